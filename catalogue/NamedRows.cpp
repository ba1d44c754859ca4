#include "catalogue/NamedRows.h"

#include "store/NameColumn.h"
#include "tree/CatalogueNode.h"

NamedRows::NamedRows(const Table &table, const QStringList &columns)
{
    // A start-up that failed before the table opened shows no entry of it:
    // its nodes find no row.
    if (!table.isOpen())
        return;
    for (const QString &column : columns)
        m_columns.push_back(table.columnIndex(column));
    m_rows = table.everyRow();
    const int name = table.columnIndex(NameColumn);
    if (name < 0)
        return;
    m_byName.reserve(qsizetype(m_rows.size()));
    // From the last row up, so that the first of a name is the one kept.
    for (size_t i = m_rows.size(); i-- > 0;) {
        if (const ColumnValue &rowName = m_rows[i].values[size_t(name)])
            m_byName.insert(*rowName, i);
    }
}

const Table::OpenedRow *NamedRows::named(const QString &name) const
{
    const auto found = m_byName.constFind(name);
    return found == m_byName.cend() ? nullptr : &m_rows[*found];
}

QString NamedRows::value(const Table::OpenedRow &row, int i) const
{
    const int column = m_columns[size_t(i)];
    return column < 0 ? QString() : row.values[size_t(column)].value_or(QString());
}

QString affiliateOf(const CatalogueNode *program)
{
    for (const CatalogueNode *up = program->parent(); up; up = up->parent()) {
        if (up->kind() == NodeKind::Affiliate)
            return up->caption();
    }
    return {};
}
