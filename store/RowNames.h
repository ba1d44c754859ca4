#pragma once

#include "NameColumn.h"

#include <QSqlDatabase>
#include <QString>

#include <vector>

// Each row's integer key and text, as a table's opening reads them.
struct RowNames
{
    std::vector<qint64> keys;
    NameColumn names;
};

// Runs a query whose rows are (integer key, text). Through the engine's own
// interface, since at a hundred thousand rows QtSql's values per row cost
// more than the engine's reading. The text comes as QtSql gives it. Throws
// StoreError with the engine's text.
//
// On an open QtSql connection:
RowNames readRowNames(const QSqlDatabase &db, const QString &sql);
// On a connection of its own to an existing data file, opened as
// connectDataFile opens it and closed before the rows return. It belongs to
// the calling thread alone, so any thread may read this way.
RowNames readRowNames(const QString &dataFilePath, const QString &sql);
