#include "Table.h"

#include "DataFile.h"
#include "PasswordCodec.h"
#include "RowNames.h"
#include "RowPrefetch.h"
#include "TableShape.h"

#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlQuery>

#include <algorithm>
#include <exception>
#include <future>
#include <utility>

namespace {

// nullopt goes to the file as NULL and any text, the empty one too, as text:
// Qt would bind a null QString as NULL, so it gets a non-null empty one.
QVariant bindable(const FieldValue &value)
{
    if (!value)
        return QVariant(QMetaType::fromType<QString>());
    return value->isNull() ? QStringLiteral("") : *value;
}

// A box shows null as the empty text, so the two count as the same.
bool sameText(const FieldValue &a, const FieldValue &b)
{
    return a.value_or(QString()) == b.value_or(QString());
}

void prepare(QSqlQuery &query, const QString &sql)
{
    if (!query.prepare(sql))
        throw StoreError(query.lastError());
}

void exec(QSqlQuery &query)
{
    if (!query.exec())
        throw StoreError(query.lastError());
}

QSqlDatabase connection(const QString &name)
{
    return QSqlDatabase::database(name, false);
}

} // namespace

Table::Table(QObject *parent) : QObject(parent) {}

Table::~Table()
{
    closeQuietly();
}

void Table::setDataFile(const QString &path)
{
    m_dataFile = path;
}

void Table::setTableName(const QString &name)
{
    m_tableName = name;
}

void Table::setSealedColumn(const QString &column, std::shared_ptr<const PasswordCodec> codec,
                            const QString &whyNoCodec)
{
    m_sealedName = column;
    m_codec = std::move(codec);
    m_whyNoCodec = m_codec ? QString() : whyNoCodec;
}

// The connection made for a table and what was read on it, let go of unless
// the table takes it.
struct Table::Reading
{
    Reading() = default;
    Reading(Reading &&other) noexcept
        : connection(std::exchange(other.connection, {})), shape(std::move(other.shape)),
          failure(std::move(other.failure)), rows(std::move(other.rows))
    {
    }
    Reading &operator=(Reading &&) = delete;
    ~Reading()
    {
        if (!connection.isEmpty())
            disconnectDataFile(connection);
    }

    QString connection;
    TableShape shape;
    std::exception_ptr failure; // a step before the rows failed
    std::future<RowNames> rows;
};

Table::Reading Table::startReading(std::launch rowsRead, RowPrefetch *ahead) const
{
    Reading reading;
    try {
        reading.connection = connectDataFile(m_dataFile, FileMode::Existing);
        const QSqlDatabase db = connection(reading.connection);
        reading.shape = readTableShape(db, m_tableName);
        // A re-read of the rows scans the file on this connection too.
        mapForReading(db);
        if (ahead)
            reading.rows = ahead->take(m_dataFile, m_tableName, reading.shape.rows);
        // Connections of the reading's own: QtSql's belongs to this thread.
        if (!reading.rows.valid())
            reading.rows = std::async(rowsRead, [path = m_dataFile, source = reading.shape.rows] {
                return readRowNames(path, source);
            });
    } catch (const StoreError &) {
        reading.failure = std::current_exception();
    }
    return reading;
}

void Table::finishOpening(Reading reading)
{
    close();
    if (reading.failure)
        std::rethrow_exception(reading.failure);
    RowNames rows = reading.rows.get();
    m_connectionName = std::exchange(reading.connection, {});
    m_columns = std::move(reading.shape.columns);
    m_widths = std::move(reading.shape.widths);
    m_rowSource = std::move(reading.shape.rows);
    m_nameColumn = m_columns.indexOf(QLatin1String("name"));
    m_sealedColumn = m_sealedName.isEmpty() ? -1 : m_columns.indexOf(m_sealedName);
    m_keys = std::move(rows.keys);
    m_names = std::move(rows.names);
    m_open = true;
    m_current = m_keys.empty() ? -1 : 0;
    m_eof = m_keys.empty();
    showRow();
}

void Table::open()
{
    finishOpening(startReading(std::launch::deferred, nullptr));
}

void Table::openInOrder(const std::vector<Table *> &tables, RowPrefetch *ahead)
{
    std::vector<Reading> readings;
    readings.reserve(tables.size());
    for (const Table *table : tables)
        readings.push_back(table->startReading(std::launch::async, ahead));
    // A failure ends it here: the readings not taken wait for their threads
    // and let go of their connections.
    for (std::size_t i = 0; i < tables.size(); ++i)
        tables[i]->finishOpening(std::move(readings[i]));
}

void Table::close()
{
    if (!m_open)
        return;
    closeQuietly();
    showRow();
}

void Table::closeQuietly()
{
    m_deleteQuery.reset(); // before its connection goes
    if (!m_connectionName.isEmpty())
        disconnectDataFile(m_connectionName);
    m_connectionName.clear();
    m_open = false;
    m_columns.clear();
    m_widths.clear();
    m_rowSource = {};
    m_nameColumn = -1;
    m_sealedColumn = -1;
    m_keys.clear();
    m_names.clear();
    forgetReadRow();
    m_current = -1;
    m_eof = false;
    m_state = State::Browse;
    m_pending = {};
}

void Table::readRows()
{
    RowNames rows = readRowNames(connection(m_connectionName), m_rowSource);
    m_keys = std::move(rows.keys);
    m_names = std::move(rows.names);
    forgetReadRow();
}

const std::vector<FieldValue> &Table::storedValues() const
{
    const qint64 key = m_keys[m_current];
    if (m_readRow.key == key)
        return m_readRow.values;
    QSqlQuery query(connection(m_connectionName));
    query.setForwardOnly(true);
    prepare(query, QStringLiteral("SELECT %1 FROM %2 WHERE id = ?")
                       .arg(quotedColumns().join(QLatin1String(", ")), quotedTable()));
    query.addBindValue(key);
    exec(query);
    // A row gone from the file behind the table's back reads as null.
    std::vector<FieldValue> values(m_columns.size());
    if (query.next()) {
        for (size_t i = 0; i < values.size(); ++i) {
            const int at = static_cast<int>(i);
            if (!query.isNull(at))
                values[i] = query.value(at).toString();
        }
    } else if (query.lastError().isValid()) {
        throw StoreError(query.lastError());
    }
    m_readRow = {key, std::move(values)};
    return m_readRow.values;
}

void Table::forgetReadRow() const
{
    m_readRow = {};
}

QString Table::quotedTable() const
{
    return connection(m_connectionName)
        .driver()
        ->escapeIdentifier(m_tableName, QSqlDriver::TableName);
}

QStringList Table::quotedColumns() const
{
    const QSqlDriver *driver = connection(m_connectionName).driver();
    QStringList out;
    for (const QString &column : m_columns)
        out << driver->escapeIdentifier(column, QSqlDriver::FieldName);
    return out;
}

int Table::columnIndex(const QString &column) const
{
    return static_cast<int>(m_columns.indexOf(column));
}

int Table::requireColumn(const QString &column) const
{
    const int index = columnIndex(column);
    if (index < 0)
        throw StoreError(
            QStringLiteral("No column \"%1\" in table \"%2\"").arg(column, m_tableName));
    return index;
}

int Table::fieldWidth(const QString &column) const
{
    const int index = columnIndex(column);
    return index < 0 ? 0 : m_widths[index];
}

int Table::recNo() const
{
    return m_current + 1;
}

bool Table::hasCurrentRow() const
{
    return m_current >= 0;
}

void Table::first()
{
    writeOrDrop();
    m_current = m_keys.empty() ? -1 : 0;
    m_eof = m_keys.empty();
    showRow();
}

void Table::next()
{
    writeOrDrop();
    if (m_current + 1 < RecordCount())
        ++m_current;
    else
        m_eof = true;
    showRow();
}

void Table::moveTo(int recNo)
{
    if (recNo < 1 || recNo > RecordCount())
        throw StoreError(
            QStringLiteral("Row %1 does not exist in table \"%2\"").arg(recNo).arg(m_tableName));
    m_current = recNo - 1;
    m_eof = false;
    showRow();
}

bool Table::seekName(const QString &text)
{
    writeOrDrop();
    if (m_current < 0)
        return false;
    const int row = m_names.find(text, m_current);
    if (row >= 0) {
        m_current = row;
    } else {
        m_current = RecordCount() - 1;
        m_eof = true;
    }
    showRow();
    return row >= 0;
}

FieldValue Table::value(const QString &column) const
{
    return valueAt(columnIndex(column));
}

FieldValue Table::valueAt(int column) const
{
    if (column < 0)
        return std::nullopt;
    if (m_state != State::Browse && editShown())
        return m_pending.values[column];
    if (m_current < 0)
        return std::nullopt;
    if (column == m_nameColumn)
        return storedName(m_current);
    try {
        const FieldValue &stored = storedValues()[column];
        if (column == m_sealedColumn)
            return openSealed(stored, m_keys[m_current]).plain;
        return stored;
    } catch (const StoreError &) {
        // Shown empty; an edit reads the row again and reports the error.
        return std::nullopt;
    }
}

bool Table::isLocked(const QString &column) const
{
    const int index = columnIndex(column);
    if (index < 0 || index != m_sealedColumn)
        return false;
    // Without the key no password opens, and none can be sealed.
    if (!m_codec)
        return true;
    if (m_state != State::Browse && editShown())
        return m_pending.sealedLocked;
    if (m_current < 0)
        return false;
    try {
        return openSealed(storedValues()[index], m_keys[m_current]).locked;
    } catch (const StoreError &) {
        return false;
    }
}

Table::Opened Table::openSealed(const FieldValue &stored, qint64 key) const
{
    if (!stored || stored->isEmpty())
        return {stored, !m_codec};
    if (m_codec) {
        if (std::optional<QString> plain = m_codec->decrypt(*stored, key))
            return {std::move(*plain), false};
    }
    return {std::nullopt, true};
}

FieldValue Table::seal(const FieldValue &plain, qint64 key) const
{
    if (!plain || plain->isEmpty())
        return plain;
    Q_ASSERT(m_codec); // without one the column is locked and takes no text
    return m_codec->encrypt(*plain, key);
}

bool Table::editShown() const
{
    if (m_state == State::Insert)
        return m_current < 0;
    return m_current >= 0 && m_keys[m_current] == m_pending.key;
}

void Table::edit()
{
    if (m_state != State::Browse && editShown())
        return;
    // An edit left open on another row by moveTo() ends before this one.
    writeOrDrop();
    if (m_current >= 0) {
        const qint64 key = m_keys[m_current];
        std::vector<FieldValue> values = storedValues();
        if (m_nameColumn >= 0)
            values[m_nameColumn] = storedName(m_current);
        // The edit holds the password opened, so that "changed" compares
        // what the user sees.
        bool locked = false;
        FieldValue sealedStored;
        if (m_sealedColumn >= 0) {
            sealedStored = values[m_sealedColumn];
            Opened opened = openSealed(sealedStored, key);
            values[m_sealedColumn] = std::move(opened.plain);
            locked = opened.locked;
        }
        m_pending = {key, -1, values, values, locked, std::move(sealedStored)};
        m_state = State::Edit;
    } else {
        const std::vector<FieldValue> empty(m_columns.size());
        m_pending = {0, -1, empty, empty, false, std::nullopt};
        m_state = State::Insert;
    }
}

void Table::insert()
{
    writeOrDrop();
    const std::vector<FieldValue> empty(m_columns.size());
    m_pending = {0, m_current, empty, empty, false, std::nullopt};
    m_state = State::Insert;
    m_current = -1;
    showRow();
}

void Table::setValue(const QString &column, const FieldValue &value)
{
    const int index = requireColumn(column);
    edit();
    // A locked password is kept as stored: it may still open elsewhere.
    if (index == m_sealedColumn && (!m_codec || m_pending.sealedLocked))
        return;
    m_pending.values[index] = value;
}

void Table::postIfChanged()
{
    if (m_state == State::Browse)
        return;
    writeOrDrop();
    showRow();
}

void Table::cancel()
{
    if (m_state == State::Browse)
        return;
    dropPending();
    showRow();
}

void Table::cancelEditOfRowNamed(const QString &text)
{
    if (m_state != State::Edit)
        return;
    const int row = m_names.find(text, 0);
    if (row >= 0 && m_keys[row] == m_pending.key)
        cancel();
}

void Table::writeOrDrop()
{
    if (m_state == State::Browse)
        return;
    // Boxes showing another row have nothing to carry into this edit.
    if (editShown())
        emit aboutToWrite();
    if (pendingChanged())
        writePending();
    else
        dropPending();
}

bool Table::pendingChanged() const
{
    for (std::size_t i = 0; i < m_pending.values.size(); ++i) {
        if (!sameText(m_pending.values[i], m_pending.original[i]))
            return true;
    }
    return false;
}

void Table::writePending()
{
    if (m_state == State::Edit) {
        const int row = indexOfKey(m_pending.key);
        Q_ASSERT(row >= 0); // an edit's row leaves the table only by a delete, which drops the edit
        std::vector<FieldValue> stored = m_pending.values;
        if (const int c = m_sealedColumn; c >= 0) {
            // An unchanged password keeps its stored bytes, a locked one above all.
            const bool keep = m_pending.sealedLocked || sameText(stored[c], m_pending.original[c]);
            stored[c] = keep ? m_pending.sealedStored : seal(stored[c], m_pending.key);
        }
        QSqlQuery query(connection(m_connectionName));
        QStringList assignments;
        for (const QString &column : quotedColumns())
            assignments << column + QLatin1String(" = ?");
        prepare(query, QStringLiteral("UPDATE %1 SET %2 WHERE id = ?")
                           .arg(quotedTable(), assignments.join(QLatin1String(", "))));
        for (const FieldValue &value : stored)
            query.addBindValue(bindable(value));
        query.addBindValue(m_pending.key);
        exec(query);
        keepWritten(row, m_pending.key, std::move(stored));
    } else {
        insertPending();
    }
    m_state = State::Browse;
    m_pending = {};
}

// A password is sealed with its row's key, which a new row has only once it
// is in the file: the row goes in without it and gets it in the same
// transaction, so the file never holds the row half written.
void Table::insertPending()
{
    QSqlDatabase db = connection(m_connectionName);
    std::vector<FieldValue> stored = m_pending.values;
    const int c = m_sealedColumn;
    const bool sealAfter = c >= 0 && !stored[c].value_or(QString()).isEmpty();
    if (sealAfter) {
        stored[c] = std::nullopt;
        if (!db.transaction())
            throw StoreError(db.lastError());
    }
    qint64 key = 0;
    try {
        key = insertStored(stored, std::nullopt);
        if (sealAfter) {
            stored[c] = seal(m_pending.values[c], key);
            QSqlQuery query(db);
            prepare(query, QStringLiteral("UPDATE %1 SET %2 = ? WHERE id = ?")
                               .arg(quotedTable(), quotedColumns()[c]));
            query.addBindValue(bindable(stored[c]));
            query.addBindValue(key);
            exec(query);
            if (!db.commit())
                throw StoreError(db.lastError());
        }
    } catch (const StoreError &) {
        if (sealAfter)
            db.rollback();
        throw;
    }
    const int index = keepInserted(key, std::move(stored));
    if (m_current < 0) {
        m_current = index; // the new row was the one shown
        m_eof = false;
    } else if (m_current >= index) {
        ++m_current;
    }
}

qint64 Table::insertStored(const std::vector<FieldValue> &stored, std::optional<qint64> key)
{
    QStringList columns = quotedColumns();
    if (key)
        columns.prepend(QStringLiteral("id"));
    const QStringList marks(columns.size(), QStringLiteral("?"));
    QSqlQuery query(connection(m_connectionName));
    prepare(query, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                       .arg(quotedTable(), columns.join(QLatin1String(", ")),
                            marks.join(QLatin1String(", "))));
    if (key)
        query.addBindValue(*key);
    for (const FieldValue &value : stored)
        query.addBindValue(bindable(value));
    exec(query);
    return key ? *key : query.lastInsertId().toLongLong();
}

int Table::keepInserted(qint64 key, std::vector<FieldValue> stored)
{
    const auto at = std::upper_bound(m_keys.begin(), m_keys.end(), key);
    const int index = static_cast<int>(at - m_keys.begin());
    m_keys.insert(at, key);
    m_names.insert(index, std::nullopt);
    keepWritten(index, key, std::move(stored));
    return index;
}

void Table::dropPending()
{
    if (m_state == State::Insert && m_current < 0)
        m_current = m_pending.returnTo;
    m_state = State::Browse;
    m_pending = {};
}

void Table::appendRow(const QString &name)
{
    const int nameColumn = requireColumn(QStringLiteral("name"));
    insert();
    m_pending.values[nameColumn] = name;
    try {
        writePending();
    } catch (const StoreError &) {
        cancel();
        throw;
    }
    showRow();
}

void Table::deleteCurrent()
{
    if (m_state == State::Insert && editShown()) {
        cancel();
        return;
    }
    if (m_current < 0)
        throw StoreError(QStringLiteral("No current row to delete"));
    const qint64 key = m_keys[m_current];
    // Prepared once: emptying a table deletes its rows one by one.
    if (!m_deleteQuery) {
        auto query = std::make_unique<QSqlQuery>(connection(m_connectionName));
        prepare(*query, QStringLiteral("DELETE FROM %1 WHERE id = ?").arg(quotedTable()));
        m_deleteQuery = std::move(query);
    }
    m_deleteQuery->addBindValue(key);
    exec(*m_deleteQuery);
    if (m_state == State::Edit && m_pending.key == key)
        dropPending();
    m_keys.erase(m_keys.begin() + m_current);
    m_names.erase(m_current);
    if (m_readRow.key == key)
        forgetReadRow();
    m_current = std::min(m_current, RecordCount() - 1);
    m_eof = m_keys.empty();
    showRow();
}

Table::StoredRow Table::storedRow() const
{
    if (m_current < 0)
        throw StoreError(QStringLiteral("No current row"));
    return {m_keys[m_current], storedValues()};
}

void Table::putBack(const StoredRow &row)
{
    insertStored(row.values, row.key);
    m_current = keepInserted(row.key, row.values);
    m_eof = false;
    showRow();
}

void Table::deleteAll()
{
    QSqlDatabase db = connection(m_connectionName);
    if (!db.transaction())
        throw StoreError(db.lastError());
    disableControls();
    const auto showEnd = qScopeGuard([this] { enableControls(); });
    try {
        for (int row = RecordCount(); row >= 1; --row) {
            moveTo(row);
            deleteCurrent();
        }
    } catch (const StoreError &) {
        commitDeletes(false);
        throw;
    }
    commitDeletes(true);
}

void Table::commitDeletes(bool reportFailure)
{
    QSqlDatabase db = connection(m_connectionName);
    if (db.commit())
        return;
    const StoreError error(db.lastError());
    db.rollback();
    const int position = m_current;
    readRows();
    m_current = m_keys.empty() ? -1 : std::clamp(position, 0, RecordCount() - 1);
    m_eof = m_keys.empty();
    showRow();
    if (reportFailure)
        throw error;
}

void Table::refresh()
{
    writeOrDrop();
    const int position = m_current;
    const qint64 key = position >= 0 ? m_keys[position] : 0;
    readRows();
    int index = position >= 0 ? indexOfKey(key) : -1;
    // The row vanished from the file: the one now at its place, or the last.
    if (index < 0 && !m_keys.empty())
        index = std::clamp(position, 0, RecordCount() - 1);
    m_current = index;
    m_eof = m_keys.empty();
    showRow();
}

void Table::disableControls()
{
    ++m_controlsDisabled;
}

void Table::enableControls()
{
    if (m_controlsDisabled == 0 || --m_controlsDisabled > 0)
        return;
    if (std::exchange(m_rowChangedHeld, false))
        emit rowChanged();
}

void Table::showRow()
{
    if (m_controlsDisabled > 0)
        m_rowChangedHeld = true;
    else
        emit rowChanged();
}

int Table::indexOfKey(qint64 key) const
{
    const auto at = std::lower_bound(m_keys.begin(), m_keys.end(), key);
    return at != m_keys.end() && *at == key ? static_cast<int>(at - m_keys.begin()) : -1;
}

FieldValue Table::storedName(int row) const
{
    return m_names.at(row);
}

void Table::keepWritten(int row, qint64 key, std::vector<FieldValue> stored)
{
    if (m_nameColumn >= 0)
        m_names.replace(row, stored[m_nameColumn]);
    m_readRow = {key, std::move(stored)};
}
