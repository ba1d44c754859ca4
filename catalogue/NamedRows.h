#pragma once

#include "store/Table.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <vector>

class CatalogueNode;

// A table's rows read once, each found by its name as the lookup on a click
// finds it: the first in browse order that bears it exactly. For a walk down
// the whole tree (an export, an import of another catalogue) that asks the
// file once, not once per node.
class NamedRows
{
public:
    // Throws StoreError when the table's rows cannot be read.
    NamedRows(const Table &table, const QStringList &columns);

    const Table::OpenedRow *named(const QString &name) const;
    // The row's value of the i-th column asked for; empty where the file
    // lacks the column or holds null.
    QString value(const Table::OpenedRow &row, int i) const;

private:
    std::vector<int> m_columns;
    std::vector<Table::OpenedRow> m_rows;
    QHash<QString, size_t> m_byName;
};

// The caption of the affiliate node a program is under, however deep.
QString affiliateOf(const CatalogueNode *program);
