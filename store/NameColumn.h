#pragma once

#include <QString>
#include <QStringView>

#include <optional>
#include <vector>

// Every row's "name" in browse order, the characters of all of them in one
// buffer: reading them costs no allocation per row, and the name lookup
// runs through memory in order. A name replaced or removed leaves its
// characters behind until the column is read afresh.
class NameColumn
{
public:
    int size() const { return static_cast<int>(m_spans.size()); }
    void clear();

    // Adds a row's name at the end: its characters, or null.
    void append(QStringView name);
    void appendNull();
    // Adds another column's rows at the end, in their order.
    void append(const NameColumn &rows);
    // Room for this many more rows and characters in all, so that adding
    // them moves nothing already there.
    void reserve(qsizetype rows, qsizetype chars);
    qsizetype charCount() const { return qsizetype(m_chars.size()); }
    // Room at the end for the code units of a name, at most `most` of them,
    // in place of any room asked for before and not committed; commit() then
    // adds the name made of the `used` first of them.
    char16_t *room(qsizetype most);
    void commit(qsizetype used);

    void insert(int row, const std::optional<QString> &name);
    void replace(int row, const std::optional<QString> &name);
    void erase(int row);

    std::optional<QString> at(int row) const;

    // The first row from `from` on whose name has exactly text's code units;
    // a null name matches nothing. -1 when no row has it.
    int find(QStringView text, int from) const;

private:
    struct Span
    {
        qsizetype start;
        qsizetype length; // -1 for null
    };
    Span spanOf(const std::optional<QString> &name);

    std::vector<char16_t> m_chars;
    std::vector<Span> m_spans;
    qsizetype m_room = -1; // where the room asked for begins; -1 for none
};
