#pragma once

#include <QSqlDatabase>
#include <QString>

#include <vector>

class NameColumn;

// Runs a query whose rows are (integer key, text) and appends them to keys
// and names. Through the engine's own interface, since at a hundred
// thousand rows QtSql's values per row cost more than the engine's reading.
// The text comes as QtSql gives it. Throws StoreError with the engine's text.
void readRowNames(const QSqlDatabase &db, const QString &sql, std::vector<qint64> &keys,
                  NameColumn &names);
