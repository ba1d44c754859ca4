#include "store/DataFileTables.h"

#include "store/Query.h"

#include <QSqlDriver>
#include <QSqlQuery>

void requireTables(const QSqlDatabase &db, const QStringList &tables)
{
    for (const QString &table : tables) {
        // Preparing the statement reads the schema: the engine itself says
        // when the file is locked, damaged or without the table.
        QSqlQuery q(db);
        const QString quoted = db.driver()->escapeIdentifier(table, QSqlDriver::TableName);
        Query::run(q, QStringLiteral("SELECT 1 FROM %1 LIMIT 0").arg(quoted));
    }
}
