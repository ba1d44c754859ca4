#include "Table.h"

#include "NameColumn.h"
#include "TableStatements.h"

#include <QScopeGuard>

#include <algorithm>
#include <limits>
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
    const bool reopen = m_state == State::Edit && c >= 0 && sealed.hasCodec();
    std::vector<FieldValue> opened;
    SealedColumn::InEdit reopened;
    if (reopen) {
        opened = file().row(m_pending.key);
        reopened = sealed.openForEdit(opened, m_pending.key);
    }
    m_sealed = std::move(sealed);
    forgetReadRow();
    if (reopen) {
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
    auto file = std::make_unique<TableStatements>(m_dataFile, m_tableName);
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

const std::vector<FieldValue> &Table::storedValues() const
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

int Table::fieldWidth(const QString &column) const
{
    const int index = columnIndex(column);
    return index < 0 ? 0 : file().widths()[index];
}

void Table::first()
{
    writeOrDrop();
    m_current = m_keys.empty() ? -1 : 0;
    showRow();
}

void Table::moveTo(int recNo)
{
    if (recNo < 1 || recNo > rowCount())
        throw StoreError(
            QStringLiteral("Row %1 does not exist in table \"%2\"").arg(recNo).arg(m_tableName));
    m_current = recNo - 1;
    showRow();
}

bool Table::seekName(const QString &text)
{
    writeOrDrop();
    if (m_current < 0)
        return false;
    // A row the file gained behind the table's back is not one of its rows
    // until they are read again.
    const std::optional<qint64> key = file().firstNamed(text, m_keys[m_current]);
    const int row = key ? indexOfKey(*key) : -1;
    m_current = row >= 0 ? row : rowCount() - 1;
    showRow();
    return row >= 0;
}

FieldValue Table::value(const QString &column) const
{
    return valueAt(columnIndex(column));
}

FieldValue Table::name() const
{
    return valueAt(m_nameColumn);
}

FieldValue Table::valueAt(int column) const
{
    if (column < 0)
        return std::nullopt;
    if (m_state != State::Browse && editShown())
        return m_pending.values[column];
    if (m_current < 0)
        return std::nullopt;
    try {
        const FieldValue &stored = storedValues()[column];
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
        const SealedColumn::InEdit sealed = m_sealed.openForEdit(values, key);
        m_pending = {key, -1, values, values, sealed};
        m_state = State::Edit;
    } else {
        const std::vector<FieldValue> empty(columns().size());
        m_pending = {0, -1, empty, empty, {}};
        m_state = State::Insert;
    }
}

void Table::insert()
{
    writeOrDrop();
    const std::vector<FieldValue> empty(columns().size());
    m_pending = {0, m_current, empty, empty, {}};
    m_state = State::Insert;
    m_current = -1;
    showRow();
}

void Table::setValue(const QString &column, const FieldValue &value)
{
    const int index = requireColumn(column);
    edit();
    if (index == m_sealed.index() && !m_sealed.takesTyping(m_pending.sealed))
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

bool Table::hasChanges()
{
    if (m_state == State::Browse)
        return false;
    if (editShown())
        emit aboutToWrite();
    return pendingChanged();
}

FieldValue Table::pendingName() const
{
    if (m_state == State::Browse || m_nameColumn < 0)
        return std::nullopt;
    return m_pending.values[static_cast<std::size_t>(m_nameColumn)];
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
    if (file().firstNamed(text, std::numeric_limits<qint64>::min()) == m_pending.key)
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
    // Half a character has no form in the file: it would come back as U+FFFD,
    // a password among them no longer the one typed. Refused, the edit stays
    // as typed, for the user to correct.
    for (std::size_t i = 0; i < m_pending.values.size(); ++i) {
        const FieldValue &value = m_pending.values[i];
        if (value && !QStringView(*value).isValidUtf16())
            throw StoreError(QStringLiteral("The %1 cannot be saved: it holds half of a "
                                            "character (a lone surrogate). Correct it and save "
                                            "again.")
                                 .arg(columns().value(int(i))));
    }
    if (m_state == State::Edit) {
        Q_ASSERT(indexOfKey(m_pending.key) >= 0); // an edit's row leaves only by a delete,
                                                  // which drops the edit
        std::vector<FieldValue> stored = m_pending.values;
        if (const int c = m_sealed.index(); c >= 0)
            m_sealed.sealEdited(stored, m_pending.original[c], m_pending.sealed, m_pending.key);
        file().update(m_pending.key, stored);
        m_readRow = {m_pending.key, std::move(stored)};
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
    std::vector<FieldValue> stored = m_pending.values;
    const int c = m_sealed.index();
    const bool sealAfter = m_sealed.sealsAfterInsert(stored);
    if (sealAfter) {
        stored[c] = std::nullopt;
        file().beginTransaction();
    }
    qint64 key = 0;
    try {
        key = file().insert(stored, keyForNewRow());
        if (sealAfter) {
            stored[c] = m_sealed.seal(m_pending.values[c], key);
            file().updateColumn(key, c, stored[c]);
            file().commit();
        }
    } catch (const StoreError &) {
        if (sealAfter)
            file().rollback();
        throw;
    }
    const int index = keepInserted(key, std::move(stored));
    if (m_current < 0) {
        m_current = index; // the new row was the one shown
    } else if (m_current >= index) {
        ++m_current;
    }
}

std::optional<qint64> Table::keyForNewRow() const
{
    // The file would give the highest key there is plus one: the key of the
    // last row, were it the one just deleted.
    const qint64 highest = m_keys.empty() ? 0 : m_keys.back();
    if (m_highestDeletedKey > highest)
        return m_highestDeletedKey + 1;
    return std::nullopt;
}

int Table::keepInserted(qint64 key, std::vector<FieldValue> stored)
{
    const auto at = std::upper_bound(m_keys.begin(), m_keys.end(), key);
    const int index = static_cast<int>(at - m_keys.begin());
    m_keys.insert(at, key);
    m_readRow = {key, std::move(stored)};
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
    const int nameColumn = requireColumn(NameColumn);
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
    file().remove(key);
    m_highestDeletedKey = std::max(m_highestDeletedKey, key);
    if (m_state == State::Edit && m_pending.key == key)
        dropPending();
    m_keys.erase(m_keys.begin() + m_current);
    if (m_readRow.key == key)
        forgetReadRow();
    m_current = std::min(m_current, rowCount() - 1);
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
    file().insert(row.values, row.key);
    m_current = keepInserted(row.key, row.values);
    showRow();
}

void Table::refresh()
{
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
}

void Table::commitTransaction(const std::optional<QString> &pendingCommand)
{
    try {
        file().writePendingCommand(pendingCommand);
        file().commit();
    } catch (const StoreError &) {
        rollbackTransaction();
        throw;
    }
}

void Table::rollbackTransaction()
{
    file().rollback();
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
