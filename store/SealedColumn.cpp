/*
 * Translates one column between its encrypted form and the text shown, passing the row's key to
 * both encrypt and decrypt. The column is named first, and attach() then finds the position that
 * the edit methods rely on. An edit goes through openForEdit(), which puts the plain text among
 * the values, and ends in sealEdited(), which puts back the old bytes or a fresh encryption.
 */
#include "store/SealedColumn.h"

#include "store/PasswordCodec.h"

#include <utility>

void SealedColumn::configure(const QString &column, std::shared_ptr<const PasswordCodec> codec,
                             const QString &whyNoCodec)
{
    m_name = column;
    m_codec = std::move(codec);
    m_whyNoCodec = m_codec ? QString() : whyNoCodec;
    m_codecPending = false;
}

void SealedColumn::awaitCodec(const QString &column)
{
    configure(column, nullptr, {});
    // Set after configure(), which resets the flag.
    m_codecPending = true;
}

void SealedColumn::attach(const QStringList &columns)
{
    m_index = m_name.isEmpty() ? -1 : int(columns.indexOf(m_name));
}

SealedColumn::Opened SealedColumn::open(const ColumnValue &stored, qint64 key) const
{
    // Needs no decryption, yet counts as locked without a codec, so that no text is typed that
    // seal() could not encrypt.
    if (!stored || stored->isEmpty())
        return {stored, !m_codec};
    if (m_codec) {
        if (std::optional<QString> plain = m_codec->decrypt(*stored, key))
            return {std::move(*plain), false};
    }
    return {std::nullopt, true};
}

SealedColumn::InEdit SealedColumn::openForEdit(std::vector<ColumnValue> &values, qint64 key) const
{
    if (m_index < 0)
        return {};
    // The stored value is copied here before the opened one overwrites it.
    InEdit edit{false, values[m_index]};
    Opened opened = open(edit.stored, key);
    values[m_index] = std::move(opened.plain);
    edit.locked = opened.locked;
    return edit;
}

void SealedColumn::sealEdited(std::vector<ColumnValue> &values, const ColumnValue &opened,
                              const InEdit &edit, qint64 key) const
{
    if (m_index < 0)
        return;
    ColumnValue &value = values[m_index];
    const bool keep = edit.locked || sameText(value, opened);
    value = keep ? edit.stored : seal(value, key);
}

bool SealedColumn::sealsAfterInsert(const std::vector<ColumnValue> &values) const
{
    return m_index >= 0 && !values[m_index].value_or(QString()).isEmpty();
}

ColumnValue SealedColumn::seal(const ColumnValue &plain, qint64 key) const
{
    if (!plain || plain->isEmpty())
        return plain;
    Q_ASSERT(m_codec); // without one the column is locked and takes no text
    return m_codec->encrypt(*plain, key);
}
