#include "store/TableStatements.h"

#include "store/NameColumn.h"
#include "store/PendingCommand.h"
#include "store/Query.h"
#include "store/StoreError.h"

#include <QSqlDriver>
#include <QSqlQuery>

#include <algorithm>
#include <charconv>
#include <utility>

namespace {

// nullopt goes to the file as NULL and any text, the empty one too, as text:
// Qt would bind a null QString as NULL, so it gets a non-null empty one.
//
// Bound as text, a leading byte-order mark would be taken for one and dropped
// by the engine: such a value goes as its UTF-8 bytes instead, which the
// statements' CAST(? AS TEXT) (valueMark) stores as text, mark included.
QVariant bindable(const ColumnValue &value)
{
    if (!value)
        return QVariant(QMetaType::fromType<QString>());
    if (value->startsWith(QChar::ByteOrderMark))
        return value->toUtf8();
    return value->isNull() ? QStringLiteral("") : *value;
}

// The placeholder of a column's value.
const QString valueMark = QStringLiteral("CAST(? AS TEXT)");

// "VARCHAR(255)" -> 255; a type without a size (TEXT) is unbounded: 0.
// Read by hand: a pattern would be compiled at every start for this alone.
int declaredWidth(const QString &type)
{
    const qsizetype open = type.indexOf(QLatin1Char('('));
    if (open < 0)
        return 0;
    const QStringView size = QStringView(type).sliced(open + 1).trimmed();
    qsizetype digits = 0;
    while (digits < size.size() && size[digits] >= u'0' && size[digits] <= u'9')
        ++digits;
    return size.first(digits).toInt();
}

} // namespace

TableStatements::TableStatements(ScopedConnection connection, const QString &table)
    : m_connection(std::move(connection))
{
    const QSqlDatabase db = this->db();
    const QSqlDriver *driver = db.driver();
    m_table = driver->escapeIdentifier(table, QSqlDriver::TableName);
    QSqlQuery query(db);
    query.setForwardOnly(true);
    Query::prepare(query,
                   QStringLiteral("SELECT name, type FROM pragma_table_info(?) ORDER BY cid"));
    query.addBindValue(table);
    Query::run(query);
    while (query.next()) {
        const QString column = query.value(0).toString();
        if (column.compare(QLatin1String("id"), Qt::CaseInsensitive) == 0)
            continue;
        m_columns << column;
        m_quotedColumns << driver->escapeIdentifier(column, QSqlDriver::FieldName);
        m_widths.push_back(declaredWidth(query.value(1).toString()));
    }
    m_nameColumn = int(m_columns.indexOf(NameColumn));
    if (m_nameColumn >= 0)
        addNameIndex(table);
}

TableStatements::~TableStatements() = default;

QSqlDatabase TableStatements::db() const
{
    return m_connection.db();
}

// The lookup compares as the engine's binary collation does, whatever the
// column declares, so the index is made with that collation: else the engine
// could not use it. The name is the one the schema gives it. Making it is a
// write, which a read-only file or a full disk refuses: the lookup then
// scans, with the same outcome, and so the refusal is not reported.
void TableStatements::addNameIndex(const QString &table) const
{
    QSqlQuery query(db());
    query.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2 (%3 COLLATE BINARY)")
                   .arg(db().driver()->escapeIdentifier(table + QLatin1String("_name"),
                                                        QSqlDriver::TableName),
                        m_table, m_quotedColumns[m_nameColumn]));
}

QStringList TableStatements::names() const
{
    QStringList names;
    if (m_nameColumn < 0)
        return names;
    QSqlQuery query(db());
    query.setForwardOnly(true);
    Query::prepare(query, QStringLiteral("SELECT %1 FROM %2 WHERE %1 IS NOT NULL")
                              .arg(m_quotedColumns[m_nameColumn], m_table));
    Query::run(query);
    while (query.next())
        names << query.value(0).toString();
    return names;
}

// Read a row at a time, every key costs an engine step and a QtSql value, far
// more than the pages it comes from: both ways below answer in one row.
std::vector<qint64> TableStatements::keys() const
{
    // Counting walks the pages of the table's smallest b-tree (the index of
    // "name", where there is one) without reading its rows, and the lowest
    // and highest key are a seek each. Keys are unique (id is the rowid), so
    // a table with as many rows as that range holds keys has every one: as it
    // does until a row other than the last is deleted, since a new row takes
    // the next key.
    QSqlQuery query(db());
    query.setForwardOnly(true);
    Query::prepare(query,
                   QStringLiteral("SELECT (SELECT count(*) FROM %1), (SELECT min(id) FROM %1), "
                                  "(SELECT max(id) FROM %1)")
                       .arg(m_table));
    Query::run(query);
    if (!query.next())
        throw StoreError(query.lastError());
    const qint64 count = query.value(0).toLongLong();
    const qint64 lowest = query.value(1).toLongLong();
    std::vector<qint64> keys;
    // Unsigned: the range of the extreme keys is wider than qint64 holds.
    if (count == 0 ||
        quint64(query.value(2).toLongLong()) - quint64(lowest) == quint64(count - 1)) {
        keys.resize(size_t(count));
        // Not std::iota, which steps past the highest key.
        for (qint64 offset = 0; offset < count; ++offset)
            keys[size_t(offset)] = lowest + offset;
        return keys;
    }

    // A table with gaps: the engine lists its keys in one value, read from
    // the smallest b-tree again, so in that b-tree's order. As a blob, QtSql
    // hands its bytes over as they are.
    Query::prepare(query,
                   QStringLiteral("SELECT CAST(group_concat(id) AS BLOB) FROM %1").arg(m_table));
    Query::run(query);
    if (!query.next())
        throw StoreError(query.lastError());
    const QByteArray list = query.value(0).toByteArray();
    keys.reserve(size_t(count));
    for (const char *at = list.cbegin(); at < list.cend(); ++at) {
        qint64 key = 0;
        const auto [end, error] = std::from_chars(at, list.cend(), key);
        if (error != std::errc())
            throw StoreError(
                QStringLiteral("The keys of table %1 do not read as numbers").arg(m_table));
        keys.push_back(key);
        at = end;
    }
    if (!std::is_sorted(keys.begin(), keys.end()))
        std::sort(keys.begin(), keys.end());
    return keys;
}

std::optional<qint64> TableStatements::firstNamed(const QString &text, qint64 from) const
{
    // Text with a lone surrogate has no UTF-8 form, so no stored name has
    // its characters.
    if (m_nameColumn < 0 || !QStringView(text).isValidUtf16())
        return std::nullopt;
    QSqlQuery query(db());
    query.setForwardOnly(true);
    Query::prepare(query,
                   QStringLiteral("SELECT id FROM %1 WHERE %2 = CAST(? AS TEXT) COLLATE BINARY "
                                  "AND id >= ? ORDER BY id LIMIT 1")
                       .arg(m_table, m_quotedColumns[m_nameColumn]));
    // Its UTF-8 bytes: bound as text, a leading byte-order mark would be
    // taken for one and dropped.
    query.addBindValue(text.toUtf8());
    query.addBindValue(from);
    Query::run(query);
    if (query.next())
        return query.value(0).toLongLong();
    if (query.lastError().isValid())
        throw StoreError(query.lastError());
    return std::nullopt;
}

std::vector<ColumnValue> TableStatements::columnsFrom(const QSqlQuery &query, int first) const
{
    std::vector<ColumnValue> values(m_columns.size());
    for (size_t i = 0; i < values.size(); ++i) {
        const int at = first + static_cast<int>(i);
        if (!query.isNull(at))
            values[i] = query.value(at).toString();
    }
    return values;
}

std::vector<ColumnValue> TableStatements::row(qint64 key) const
{
    QSqlQuery query(db());
    query.setForwardOnly(true);
    Query::prepare(query, QStringLiteral("SELECT %1 FROM %2 WHERE id = ?")
                              .arg(m_quotedColumns.join(QLatin1String(", ")), m_table));
    query.addBindValue(key);
    Query::run(query);
    if (query.next())
        return columnsFrom(query, 0);
    if (query.lastError().isValid())
        throw StoreError(query.lastError());
    return std::vector<ColumnValue>(m_columns.size());
}

std::vector<TableStatements::KeyedRow> TableStatements::everyRow() const
{
    QSqlQuery query(db());
    query.setForwardOnly(true);
    Query::prepare(query, QStringLiteral("SELECT id, %1 FROM %2 ORDER BY id")
                              .arg(m_quotedColumns.join(QLatin1String(", ")), m_table));
    Query::run(query);
    std::vector<KeyedRow> rows;
    while (query.next()) {
        rows.push_back({query.value(0).toLongLong(), columnsFrom(query, 1)});
    }
    if (query.lastError().isValid())
        throw StoreError(query.lastError());
    return rows;
}

void TableStatements::update(qint64 key, const std::vector<ColumnValue> &values)
{
    QStringList assignments;
    for (const QString &column : m_quotedColumns)
        assignments << column + QLatin1String(" = ") + valueMark;
    QSqlQuery query(db());
    Query::prepare(query, QStringLiteral("UPDATE %1 SET %2 WHERE id = ?")
                              .arg(m_table, assignments.join(QLatin1String(", "))));
    for (const ColumnValue &value : values)
        query.addBindValue(bindable(value));
    query.addBindValue(key);
    Query::run(query);
}

void TableStatements::updateColumn(qint64 key, int column, const ColumnValue &value)
{
    QSqlQuery query(db());
    Query::prepare(query, QStringLiteral("UPDATE %1 SET %2 = %3 WHERE id = ?")
                              .arg(m_table, m_quotedColumns[column], valueMark));
    query.addBindValue(bindable(value));
    query.addBindValue(key);
    Query::run(query);
}

qint64 TableStatements::insert(const std::vector<ColumnValue> &values, std::optional<qint64> key)
{
    std::unique_ptr<QSqlQuery> &query = key ? m_insertWithKey : m_insert;
    if (!query) {
        QStringList columns = m_quotedColumns;
        QStringList marks(m_quotedColumns.size(), valueMark);
        if (key) {
            columns.prepend(QStringLiteral("id"));
            marks.prepend(QStringLiteral("?"));
        }
        auto prepared = std::make_unique<QSqlQuery>(db());
        Query::prepare(*prepared, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                      .arg(m_table, columns.join(QLatin1String(", ")),
                                           marks.join(QLatin1String(", "))));
        query = std::move(prepared);
    }
    if (key)
        query->addBindValue(*key);
    for (const ColumnValue &value : values)
        query->addBindValue(bindable(value));
    Query::run(*query);
    const qint64 inserted = key ? *key : query->lastInsertId().toLongLong();
    query->finish();
    return inserted;
}

void TableStatements::remove(qint64 key)
{
    if (!m_remove) {
        auto query = std::make_unique<QSqlQuery>(db());
        Query::prepare(*query, QStringLiteral("DELETE FROM %1 WHERE id = ?").arg(m_table));
        m_remove = std::move(query);
    }
    m_remove->addBindValue(key);
    Query::run(*m_remove);
}

void TableStatements::beginTransaction()
{
    QSqlDatabase db = this->db();
    if (!db.transaction())
        throw StoreError(db.lastError());
}

void TableStatements::commit()
{
    QSqlDatabase db = this->db();
    if (!db.commit())
        throw StoreError(db.lastError());
}

void TableStatements::rollback()
{
    db().rollback();
}

void TableStatements::writePendingCommand(const std::optional<QString> &record)
{
    PendingCommand::write(db(), record);
}
