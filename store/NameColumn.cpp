/*
 * Holds a column of texts as one run of UTF-16 characters plus a start and length for each row.
 * Length -1 marks a null, length 0 an empty text. Rows are added by append(), or by room() and
 * then commit() when the caller writes the characters itself; at() and find() read through the
 * spans. Replacing or erasing a row drops only its span: the old characters stay in the run until
 * clear().
 */
#include "NameColumn.h"

#include <algorithm>
#include <cstring>

void NameColumn::clear()
{
    m_chars.clear();
    m_spans.clear();
    m_room = -1;
}

void NameColumn::append(QStringView name)
{
    std::copy(name.utf16(), name.utf16() + name.size(), room(name.size()));
    commit(name.size());
}

void NameColumn::appendNull()
{
    m_spans.push_back({0, -1});
}

void NameColumn::append(const NameColumn &rows)
{
    reserve(rows.size(), rows.charCount());
    const qsizetype shift = qsizetype(m_chars.size());
    m_chars.insert(m_chars.end(), rows.m_chars.begin(), rows.m_chars.end());
    // With 40 characters already here, a span {5, 3} becomes {45, 3}; null rows keep their -1.
    for (const Span &span : rows.m_spans)
        m_spans.push_back(span.length < 0 ? span : Span{span.start + shift, span.length});
}

void NameColumn::reserve(qsizetype rows, qsizetype chars)
{
    m_spans.reserve(m_spans.size() + size_t(rows));
    m_chars.reserve(m_chars.size() + size_t(chars));
}

char16_t *NameColumn::room(qsizetype most)
{
    // A second call before commit() starts at the same place, so a caller can drop a first try and
    // write again.
    if (m_room < 0)
        m_room = qsizetype(m_chars.size());
    m_chars.resize(size_t(m_room + most));
    return m_chars.data() + m_room;
}

void NameColumn::commit(qsizetype used)
{
    m_spans.push_back({m_room, used});
    m_chars.resize(size_t(m_room + used));
    m_room = -1;
}

NameColumn::Span NameColumn::spanOf(const std::optional<QString> &name)
{
    if (!name)
        return {0, -1};
    const Span span{qsizetype(m_chars.size()), name->size()};
    m_chars.insert(m_chars.end(), name->utf16(), name->utf16() + name->size());
    return span;
}

void NameColumn::insert(int row, const std::optional<QString> &name)
{
    m_spans.insert(m_spans.begin() + row, spanOf(name));
}

void NameColumn::replace(int row, const std::optional<QString> &name)
{
    m_spans[size_t(row)] = spanOf(name);
}

void NameColumn::erase(int row)
{
    m_spans.erase(m_spans.begin() + row);
}

std::optional<QString> NameColumn::at(int row) const
{
    const Span &span = m_spans[size_t(row)];
    if (span.length < 0)
        return std::nullopt;
    return QString(reinterpret_cast<const QChar *>(m_chars.data() + span.start), span.length);
}

int NameColumn::find(QStringView text, int from) const
{
    const qsizetype length = text.size();
    const size_t bytes = size_t(length) * sizeof(char16_t);
    const char16_t *chars = m_chars.data();
    for (int row = from; row < size(); ++row) {
        const Span &span = m_spans[size_t(row)];
        // Length 0 is settled before memcmp, since the character pointers may then be null; a null
        // row's -1 equals no text's length.
        if (span.length == length &&
            (length == 0 || std::memcmp(chars + span.start, text.utf16(), bytes) == 0))
            return row;
    }
    return -1;
}
