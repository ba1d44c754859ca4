#pragma once

#include <QSqlDatabase>
#include <QString>

#include <vector>

// Runs a query whose rows are (integer key, text) and appends them to keys
// and names: a null text as a null QString, any other text, the empty one
// too, as a non-null one. Through the engine's own interface, since at a
// hundred thousand rows QtSql's values per row cost more than the engine's
// reading. Throws StoreError with the engine's text.
void readRowNames(const QSqlDatabase &db, const QString &sql, std::vector<qint64> &keys,
                  std::vector<QString> &names);
