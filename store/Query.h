#pragma once

#include "store/StoreError.h"

#include <QSqlQuery>
#include <QString>

// A statement that must go through: the engine's refusal comes out as the
// StoreError the windows show.
namespace Query {

inline void prepare(QSqlQuery &query, const QString &sql)
{
    if (!query.prepare(sql))
        throw StoreError(query.lastError());
}

// Runs `sql`, or the prepared statement when no text is given.
inline void run(QSqlQuery &query, const QString &sql = {})
{
    if (!(sql.isEmpty() ? query.exec() : query.exec(sql)))
        throw StoreError(query.lastError());
}

} // namespace Query
