// The table's pending edit: opened on the current row or as a new one,
// filled in, then judged, written to the file or dropped.
#include "store/Table.h"

#include "store/TableStatements.h"

#include <algorithm>
#include <limits>
#include <utility>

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
    // An edit left open on another row by a move ends before this one.
    writeOrDrop();
    if (m_current >= 0) {
        const qint64 key = m_keys[m_current];
        std::vector<ColumnValue> values = storedValues();
        const SealedColumn::InEdit sealed = m_sealed.openForEdit(values, key);
        m_pending = {key, -1, values, values, sealed};
        m_state = State::Edit;
    } else {
        const std::vector<ColumnValue> empty(columns().size());
        m_pending = {0, -1, empty, empty, {}};
        m_state = State::Insert;
    }
}

void Table::insert()
{
    writeOrDrop();
    const std::vector<ColumnValue> empty(columns().size());
    m_pending = {0, m_current, empty, empty, {}};
    m_state = State::Insert;
    m_current = -1;
    showRow();
}

void Table::setValue(const QString &column, const ColumnValue &value)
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

ColumnValue Table::pendingName() const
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
        const ColumnValue &value = m_pending.values[i];
        if (value && !QStringView(*value).isValidUtf16())
            throw StoreError(QStringLiteral("The %1 cannot be saved: it holds half of a "
                                            "character (a lone surrogate). Correct it and save "
                                            "again.")
                                 .arg(columns().value(int(i))));
    }
    if (m_state == State::Edit) {
        Q_ASSERT(indexOfKey(m_pending.key) >= 0); // an edit's row leaves only by a delete,
                                                  // which drops the edit
        std::vector<ColumnValue> stored = m_pending.values;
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
// transaction, so the file never holds the row half written: the caller's
// when one is open, else one of its own.
void Table::insertPending()
{
    std::vector<ColumnValue> stored = m_pending.values;
    const int c = m_sealed.index();
    const bool sealAfter = m_sealed.sealsAfterInsert(stored);
    const bool ownTransaction = sealAfter && !m_inTransaction;
    if (sealAfter)
        stored[c] = std::nullopt;
    if (ownTransaction)
        file().beginTransaction();
    qint64 key = 0;
    try {
        key = file().insert(stored, keyForNewRow());
        if (sealAfter) {
            stored[c] = m_sealed.seal(m_pending.values[c], key);
            file().updateColumn(key, c, stored[c]);
        }
        if (ownTransaction)
            file().commit();
    } catch (const StoreError &) {
        if (ownTransaction)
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

int Table::keepInserted(qint64 key, std::vector<ColumnValue> stored)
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
