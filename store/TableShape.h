#pragma once

#include "RowNames.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <vector>

// What a table's opening reads of it before its rows: its columns in file
// order without the row key, each one's declared width (0 for unbounded),
// and where its rows' keys and "name" are (NULL for a table without one).
struct TableShape
{
    QStringList columns;
    std::vector<int> widths;
    RowSource rows;
};

// Throws StoreError when the file does not give it.
TableShape readTableShape(const QSqlDatabase &db, const QString &table);
