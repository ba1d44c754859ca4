/*
 * Keeps a cursor, a one-row cache and a pending edit over the rows of one database table. The
 * cursor is an index into an ascending vector of row keys, and nearly every operation turns that
 * index into a key before asking the statements object for data. Reads prefer the pending edit
 * when it belongs to the shown row, then the cached row, then the file. Writes reach the file
 * first and the vector, cache and cursor after it, so a thrown StoreError finds them still
 * matching. Cursor and row changes end in showRow(), which signals or holds the signal back.
 */
#include "store/Table.h"

#include "store/NameColumn.h"
#include "store/TableStatements.h"

#include <algorithm>
#include <utility>

Table::Table(QObject *parent) : QObject(parent) {}

Table::~Table() = default;

void Table::setDataFile(const QString &path)
{
    m_dataFile = path;
}

void Table::setTableName(const QString &name)
{
    m_tableName = name;
}

// The new setup is built in a local object and moved into m_sealed after the reads that can throw.
// On a closed table it is stored unattached, and open() attaches it to the columns.
void Table::setSealedColumn(const QString &column, std::shared_ptr<const PasswordCodec> codec,
                            const QString &whyNoCodec)
{
    SealedColumn sealed;
    sealed.configure(column, std::move(codec), whyNoCodec);
    if (!isOpen()) {
        m_sealed = std::move(sealed);
        return;
    }
    sealed.attach(m_file->columns());
    // The edited row is read before anything changes, so that a refusal
    // leaves the table as it was.
    const int c = sealed.index();
    // A pending new row has no stored value to open, so State::Insert is left out.
    const bool reopen = m_state == State::Edit && c >= 0 && sealed.hasCodec();
    std::vector<ColumnValue> opened;
    SealedColumn::InEdit reopened;
    if (reopen) {
        opened = file().row(m_pending.key);
        reopened = sealed.openForEdit(opened, m_pending.key);
    }
    m_sealed = std::move(sealed);
    forgetReadRow();
    if (reopen) {
        // Original and value get the same opened text, so the column by itself does not count as a
        // change when the edit is judged.
        m_pending.sealed = reopened;
        m_pending.original[c] = opened[c];
        m_pending.values[c] = opened[c];
    }
    emit columnReread(column);
}

void Table::awaitSealedCodec(const QString &column)
{
    m_sealed.awaitCodec(column);
}

void Table::open()
{
    close();
    open(ScopedConnection(m_dataFile));
}

void Table::open(ScopedConnection connection)
{
    close();
    // Statements and keys are obtained before m_file is set: if either throws, isOpen() stays
    // false and the table remains closed.
    auto file = std::make_unique<TableStatements>(std::move(connection), m_tableName);
    m_keys = file->keys();
    m_file = std::move(file);
    m_nameColumn = int(m_file->columns().indexOf(NameColumn));
    m_sealed.attach(m_file->columns());
    m_current = m_keys.empty() ? -1 : 0;
    showRow();
}

void Table::close()
{
    if (!isOpen())
        return;
    closeQuietly();
    showRow();
}

void Table::closeQuietly()
{
    m_file.reset();
    m_nameColumn = -1;
    m_sealed.detach();
    m_keys.clear();
    forgetReadRow();
    m_current = -1;
    // Deleted keys matter to the file they came from, so the next open() starts counting from 0
    // again.
    m_highestDeletedKey = 0;
    m_state = State::Browse;
    m_pending = {};
}

TableStatements &Table::file() const
{
    if (!m_file)
        throw StoreError(QStringLiteral("Table \"%1\" is not open").arg(m_tableName));
    return *m_file;
}

void Table::readKeys()
{
    m_keys = file().keys();
    forgetReadRow();
}

// Needs m_current >= 0. The returned reference points into the cache, so it holds the row's values
// only until another row is read or the cache is forgotten.
const std::vector<ColumnValue> &Table::storedValues() const
{
    const qint64 key = m_keys[m_current];
    if (m_readRow.key != key)
        m_readRow = {key, file().row(key)};
    return m_readRow.values;
}

void Table::forgetReadRow() const
{
    m_readRow = {};
}

const QStringList &Table::columns() const
{
    static const QStringList none;
    return m_file ? m_file->columns() : none;
}

int Table::columnIndex(const QString &column) const
{
    return static_cast<int>(columns().indexOf(column));
}

int Table::requireColumn(const QString &column) const
{
    const int index = columnIndex(column);
    if (index < 0)
        throw StoreError(
            QStringLiteral("No column \"%1\" in table \"%2\"").arg(column, m_tableName));
    return index;
}

int Table::columnWidth(const QString &column) const
{
    const int index = columnIndex(column);
    return index < 0 ? 0 : file().widths()[index];
}

void Table::first()
{
    m_current = m_keys.empty() ? -1 : 0;
    showRow();
}

void Table::moveToRow(int row)
{
    if (row < 1 || row > rowCount())
        throw StoreError(
            QStringLiteral("Row %1 does not exist in table \"%2\"").arg(row).arg(m_tableName));
    m_current = row - 1;
    showRow();
}

bool Table::seekName(const QString &text)
{
    // indexNamed() indexes m_keys with the starting row, so an empty table or a shown new row must
    // return here.
    if (m_current < 0)
        return false;
    const int row = indexNamed(text, m_current);
    // With five rows, a match at index 4 and no match at all both end on index 4; the return value
    // tells them apart.
    m_current = row >= 0 ? row : rowCount() - 1;
    showRow();
    return row >= 0;
}

QStringList Table::names() const
{
    return file().names();
}

std::optional<int> Table::rowNamed(const QString &text) const
{
    if (m_keys.empty())
        return std::nullopt;
    const int row = indexNamed(text, 0);
    return row >= 0 ? std::optional<int>(row + 1) : std::nullopt;
}

// Rows are searched by key, not by index: with keys 2, 5, 9 and from = 1 the file is asked from
// key 5 on, and an answer of 9 becomes index 2. m_keys must not be empty.
int Table::indexNamed(const QString &text, int from) const
{
    // A row the file gained behind the table's back is not one of its rows
    // until they are read again.
    const std::optional<qint64> key = file().firstNamed(text, m_keys[from]);
    return key ? indexOfKey(*key) : -1;
}

ColumnValue Table::value(const QString &column) const
{
    return valueAt(columnIndex(column));
}

ColumnValue Table::name() const
{
    return valueAt(m_nameColumn);
}

ColumnValue Table::valueAt(int column) const
{
    if (column < 0)
        return std::nullopt;
    // This comes before the m_current test because a new row being filled in is shown with
    // m_current at -1.
    if (m_state != State::Browse && editShown())
        return m_pending.values[column];
    if (m_current < 0)
        return std::nullopt;
    try {
        const ColumnValue &stored = storedValues()[column];
        if (column == m_sealed.index())
            return m_sealed.open(stored, m_keys[m_current]).plain;
        return stored;
    } catch (const StoreError &) {
        // Shown empty; an edit reads the row again and reports the error.
        return std::nullopt;
    }
}

bool Table::isLocked(const QString &column) const
{
    const int index = columnIndex(column);
    if (index < 0 || index != m_sealed.index())
        return false;
    // Without the key no password opens, and none can be sealed.
    if (!m_sealed.hasCodec())
        return true;
    if (m_state != State::Browse && editShown())
        return m_pending.sealed.locked;
    if (m_current < 0)
        return false;
    try {
        return m_sealed.open(storedValues()[index], m_keys[m_current]).locked;
    } catch (const StoreError &) {
        return false;
    }
}

std::vector<Table::OpenedRow> Table::everyRow() const
{
    std::vector<TableStatements::KeyedRow> stored = file().everyRow();
    std::vector<OpenedRow> rows;
    rows.reserve(stored.size());
    const int sealed = m_sealed.index();
    for (TableStatements::KeyedRow &row : stored) {
        OpenedRow &opened = rows.emplace_back();
        opened.values = std::move(row.values);
        if (sealed < 0)
            continue;
        ColumnValue &value = opened.values[size_t(sealed)];
        // Taken before the value is replaced by its opened text, since a locked value would then
        // look the same as an empty one.
        const bool held = !value.value_or(QString()).isEmpty();
        SealedColumn::Opened open = m_sealed.open(value, row.key);
        value = std::move(open.plain);
        opened.locked = held && open.locked;
    }
    return rows;
}

void Table::appendRow(const QString &name)
{
    // Checked before insert(), so a table without the column throws with the pending edit
    // untouched.
    const int nameColumn = requireColumn(NameColumn);
    insert();
    m_pending.values[nameColumn] = name;
    try {
        // Calling writePending() directly sends no aboutToWrite, so bound boxes cannot carry their
        // text over the name just set.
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
    file().remove(key);
    // keyForNewRow() reads this: with keys 1, 2, 7, deleting 7 leaves 2 as the highest, yet the
    // next new row gets 8 and key 7 stays free for putBack().
    m_highestDeletedKey = std::max(m_highestDeletedKey, key);
    if (m_state == State::Edit && m_pending.key == key)
        dropPending();
    m_keys.erase(m_keys.begin() + m_current);
    if (m_readRow.key == key)
        forgetReadRow();
    // The index stays put, so the following row moves under it. Deleting index 2 of three rows
    // gives min(2, 1) = 1, and deleting the sole row gives -1.
    m_current = std::min(m_current, rowCount() - 1);
    showRow();
}

Table::StoredRow Table::storedRow() const
{
    if (m_current < 0)
        throw StoreError(QStringLiteral("No current row"));
    return {m_keys[m_current], storedValues()};
}

std::optional<Table::StoredRow> Table::storedRowNamed(const QString &text) const
{
    if (m_keys.empty())
        return std::nullopt;
    const int row = indexNamed(text, 0);
    if (row < 0)
        return std::nullopt;
    // Read straight from the file, leaving the cached current row in place.
    return StoredRow{m_keys[row], file().row(m_keys[row])};
}

void Table::putBack(const StoredRow &row)
{
    file().insert(row.values, row.key);
    m_current = keepInserted(row.key, row.values);
    showRow();
}

void Table::refresh()
{
    // A refused write throws here, before the keys are read again, so the edit and cursor survive.
    writeOrDrop();
    readKeysKeepingRow();
}

void Table::readKeysKeepingRow()
{
    const int position = m_current;
    const qint64 key = position >= 0 ? m_keys[position] : 0;
    readKeys();
    int index = position >= 0 ? indexOfKey(key) : -1;
    // The row vanished from the file: the one now at its place, or the last.
    if (index < 0 && !m_keys.empty())
        index = std::clamp(position, 0, rowCount() - 1);
    m_current = index;
    showRow();
}

void Table::beginTransaction()
{
    file().beginTransaction();
    // Set once the transaction has begun; insertPending() checks it to avoid starting a second one
    // inside it.
    m_inTransaction = true;
}

void Table::commitTransaction(const std::optional<QString> &pendingCommand)
{
    try {
        // Written before the commit, so the record and the row changes land together.
        file().writePendingCommand(pendingCommand);
        file().commit();
        m_inTransaction = false;
    } catch (const StoreError &) {
        rollbackTransaction();
        throw;
    }
}

void Table::rollbackTransaction()
{
    file().rollback();
    m_inTransaction = false;
    // A new row the transaction made is no longer the file's.
    if (m_state != State::Browse)
        dropPending();
    readKeysKeepingRow();
}

void Table::disableControls()
{
    ++m_controlsDisabled;
}

void Table::enableControls()
{
    // An unmatched call does nothing, and an inner one of a nested pair only lowers the count.
    if (m_controlsDisabled == 0 || --m_controlsDisabled > 0)
        return;
    // The flag is cleared before the signal goes out, so a slot that disables and enables controls
    // again does not resend this change.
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
    // The binary search relies on m_keys being ascending. For a key that is absent it stops at the
    // next higher one, hence the equality test.
    const auto at = std::lower_bound(m_keys.begin(), m_keys.end(), key);
    return at != m_keys.end() && *at == key ? static_cast<int>(at - m_keys.begin()) : -1;
}
