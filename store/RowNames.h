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

// Where the rows are: the table and the text's column (or NULL), both as
// they go into SQL, quoted already. The key is the table's "id".
struct RowSource
{
    QString table;
    QString text;
    bool operator==(const RowSource &) const = default;
};

// Reads every row's key and text in key order. Through the engine's own
// interface, since at a hundred thousand rows QtSql's values per row cost
// more than the engine's reading. The text comes as QtSql gives it. Throws
// StoreError with the engine's text.
//
// On an open QtSql connection, in one scan:
RowNames readRowNames(const QSqlDatabase &db, const RowSource &source);
// On connections of their own to an existing data file, opened as
// connectDataFile opens it and closed before the rows return. A large table
// is read in ranges of keys at the same time, each on a thread and a
// connection of its own, and the pieces joined in key order: the rows and
// the error are those of one scan. Any thread may read this way.
RowNames readRowNames(const QString &dataFilePath, const RowSource &source);
