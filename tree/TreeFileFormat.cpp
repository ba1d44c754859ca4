#include "tree/TreeFileFormat.h"

#include <QByteArrayView>
#include <QtEndian>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>

namespace TreeFiles {

namespace {

// A file's text: its bytes up to the first NUL.
QByteArrayView textOf(const QByteArray &bytes)
{
    const qsizetype nul = bytes.indexOf('\0');
    return nul < 0 ? QByteArrayView(bytes) : QByteArrayView(bytes).first(nul);
}

// Hands out a text's lines one by one as views into it, without copies; the
// text is bytes (QByteArrayView) or decoded characters (QStringView).
template <class View> class LineCursor
{
public:
    explicit LineCursor(View text) : m_rest(text) {}

    std::optional<View> next()
    {
        if (m_rest.isEmpty())
            return std::nullopt;
        // Up to the first CR or LF: lines are short, so a plain scan for
        // either beats a search for each.
        const auto end = std::find_if(m_rest.begin(), m_rest.end(),
                                      [](auto c) { return c == '\r' || c == '\n'; });
        const qsizetype length = end - m_rest.begin();
        const View line = m_rest.first(length);
        qsizetype skip = length;
        if (skip < m_rest.size()) {
            const bool crLf =
                m_rest[skip] == '\r' && skip + 1 < m_rest.size() && m_rest[skip + 1] == '\n';
            skip += crLf ? 2 : 1;
        }
        m_rest = m_rest.sliced(skip);
        return line;
    }

private:
    View m_rest;
};

char *endLine(char *end)
{
    *end++ = '\r';
    *end++ = '\n';
    return end;
}

// A record-number line's number. Besides plain decimals it takes leading
// spaces, a sign and hexadecimal after "$", "x" or "0x": record-number files
// written by earlier versions, or edited by hand since, may hold
// any of those, and must read as they always did. Anything else (trailing
// blanks, tabs, numbers beyond int) is refused, never guessed at.
std::optional<int> integerValue(QByteArrayView text)
{
    // Nearly every line is a plain decimal number that fits: read it at once.
    if (!text.isEmpty() && text.size() < std::numeric_limits<int>::digits10 &&
        std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        int value = 0;
        for (const char c : text)
            value = value * 10 + (c - '0');
        return value;
    }

    qsizetype at = 0;
    while (at < text.size() && text[at] == ' ')
        ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-'))
        negative = text[at++] == '-';

    int base = 10;
    const auto charAt = [&](qsizetype i) { return i < text.size() ? text[i] : '\0'; };
    if (charAt(at) == '$' || charAt(at) == 'x' || charAt(at) == 'X') {
        base = 16;
        at += 1;
    } else if (charAt(at) == '0' && (charAt(at + 1) == 'x' || charAt(at + 1) == 'X')) {
        base = 16;
        at += 2;
    }
    if (at == text.size())
        return std::nullopt;

    // One past the largest magnitude, so that the loop cannot overflow.
    constexpr qint64 limit = qint64(std::numeric_limits<int>::max()) + 2;
    qint64 value = 0;
    for (; at < text.size(); ++at) {
        const char c = text[at];
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return std::nullopt;
        value = std::min(value * base + digit, limit);
    }
    if (negative)
        value = -value;
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(value);
}

TreeError notAnInteger(const QString &line)
{
    return TreeError(QStringLiteral("'%1' is not a valid integer value").arg(line));
}

// A node's kind, from its parent's caption. A further top-level node (a
// second unindented line in the tree file) has no parent to take a kind
// from: it stays without one, matches no table and is written back as it
// was. Its children follow the rule like any other node.
template <class Nodes> void giveKind(Nodes &nodes, CatalogueNode *node)
{
    if (node->parent())
        nodes.setKind(node, kindUnder(node->parent()->captionView()));
}

// The record-number file's lines, given to nodes in absolute order: each
// node its record number, and every node but the first a kind from its
// parent's caption.
class RecordNumbers
{
public:
    explicit RecordNumbers(const QByteArray &bytes) : m_lines(textOf(bytes)) {}

    // Gives the next node its number and kind; throws at a missing or bad line.
    template <class Nodes> void give(Nodes &nodes, CatalogueNode *node)
    {
        const std::optional<QByteArrayView> line = m_lines.next();
        if (!line)
            throw TreeError(QStringLiteral("List index out of bounds (%1)").arg(m_given));
        const std::optional<int> recordNumber = integerValue(*line);
        if (!recordNumber)
            throw notAnInteger(QString::fromUtf8(*line));
        nodes.setRecordNumber(node, *recordNumber);
        giveKind(nodes, node);
        ++m_given;
    }

private:
    LineCursor<QByteArrayView> m_lines;
    int m_given = 0;
};

} // namespace

ReadTree readTree(const QByteArray &bytes, const QByteArray *numberBytes)
{
    ReadTree tree;
    // The whole text is decoded at once, and the captions are parts of it.
    QStringView text = tree.nodes.keepUtf8(textOf(bytes));
    // A byte-order mark opening the file (another program's encoding mark)
    // belongs to no caption; one opening a caption further on is its own
    // character, kept as the writer will write it back.
    if (text.startsWith(QChar::ByteOrderMark))
        text = text.sliced(1);
    LineCursor<QStringView> lines(text);
    std::optional<RecordNumbers> numbers;
    if (numberBytes)
        numbers.emplace(*numberBytes);
    std::vector<CatalogueNode *> latest; // latest[k]: the last node made at level k
    while (const std::optional<QStringView> line = lines.next()) {
        const qsizetype depth = std::find_if(line->begin(), line->end(),
                                             [](QChar c) { return c != u'\t' && c != u' '; }) -
                                line->begin();
        const QStringView caption = line->sliced(depth);
        // The first line is a top-level node whatever its depth.
        const qsizetype level = latest.empty() ? 0 : depth;
        if (level > qsizetype(latest.size())) {
            tree.error = TreeError(QStringLiteral("Invalid level (%1) for item \"%2\"")
                                       .arg(QString::number(depth), caption.toString()));
            break;
        }
        CatalogueNode *parent = level > 0 ? latest[static_cast<size_t>(level) - 1] : nullptr;
        latest.resize(static_cast<size_t>(level));
        CatalogueNode *node = tree.nodes.appendKept(parent, caption);
        latest.push_back(node);
        // The kinds follow the parents' captions whatever the record-number
        // file holds, or when there is none.
        giveKind(tree.nodes, node);
        // Numbered while the node is at hand rather than in a second pass.
        if (numbers && !tree.numbersError) {
            try {
                numbers->give(tree.nodes, node);
            } catch (const TreeError &e) {
                tree.numbersError = e;
            }
        }
    }
    // A tree file that stops early gives its nodes no numbers at all.
    if (tree.error && numbers) {
        forEachNode(tree.nodes,
                    [&](CatalogueNode *node, int) { tree.nodes.setRecordNumber(node, -1); });
    }
    return tree;
}

void applyRecordNumbers(CatalogueModel &nodes, const QByteArray &bytes)
{
    RecordNumbers numbers(bytes);
    forEachNode(nodes, [&](CatalogueNode *node, int) { numbers.give(nodes, node); });
}

namespace {

// A line's tabs, up to this many, go in as one word, written whole and
// overwritten past the last tab: lines are seldom deeper, and a call to fill
// a few bytes would cost more than the bytes themselves.
constexpr char WordOfTabs[] = "\t\t\t\t\t\t\t\t";
constexpr int TabsInAWord = sizeof WordOfTabs - 1;

} // namespace

qsizetype captionLineSize(int tabs, QStringView caption)
{
    // UTF-8 takes at most three bytes for each UTF-16 code unit.
    return std::max(tabs, TabsInAWord) + 3 * caption.size() + 2;
}

char *putCaptionLine(char *out, int tabs, QStringView caption, QStringEncoder &utf8)
{
    if (tabs <= TabsInAWord) {
        std::memcpy(out, WordOfTabs, TabsInAWord);
        out += tabs;
    } else {
        out = std::fill_n(out, tabs, '\t');
    }
    return endLine(utf8.appendToBuffer(out, caption));
}

QStringEncoder treeFileEncoder()
{
    return QStringEncoder(QStringEncoder::Utf8, QStringConverter::Flag::Stateless);
}

namespace {

constexpr char DigitPairs[] = "00010203040506070809101112131415161718192021222324"
                              "25262728293031323334353637383940414243444546474849"
                              "50515253545556575859606162636465666768697071727374"
                              "75767778798081828384858687888990919293949596979899";

// Two decimal digits as they lie in memory, in a word's order.
std::uint64_t digitPair(std::uint32_t twoDigits)
{
    return qFromLittleEndian<std::uint16_t>(DigitPairs + 2 * twoDigits);
}

// How many decimal digits a number below 10^8 has, one at least.
int decimalDigits(std::uint32_t value)
{
    if (value >= 10000)
        return value >= 1000000 ? (value >= 10000000 ? 8 : 7) : (value >= 100000 ? 6 : 5);
    return value >= 100 ? (value >= 1000 ? 4 : 3) : (value >= 10 ? 2 : 1);
}

} // namespace

char *putNumberLine(char *out, int number)
{
    // A record number is nearly always below 10^8. Its eight digits, leading
    // zeros included, are made two at a time from its two halves, whose
    // divisions do not wait for each other, in one word stored from its first
    // digit that is not a zero; std::to_chars's every division waits for the
    // one before.
    constexpr int LowestOfNine = 100000000;
    if (number < 0 || number >= LowestOfNine)
        return endLine(std::to_chars(out, out + NumberLineSize - 2, number).ptr);
    const auto value = std::uint32_t(number);
    const std::uint32_t high = value / 10000;
    const std::uint32_t low = value % 10000;
    const std::uint64_t digits = digitPair(high / 100) | digitPair(high % 100) << 16 |
                                 digitPair(low / 100) << 32 | digitPair(low % 100) << 48;
    const int length = decimalDigits(value);
    // All eight bytes stored: the line's end overwrites those past its digits.
    qToLittleEndian(digits >> 8 * (8 - length), out);
    return endLine(out + length);
}

bool carries(QStringView caption)
{
    // What the reader does to a caption's line one level below the root,
    // asked of the caption itself: leading blanks would read as depth, a
    // NUL ends the text, CR or LF the line, and a lone surrogate has no
    // UTF-8 form to come back from. Every import row asks, so no line is
    // written and read for it.
    if (!caption.isEmpty() && (caption.front() == u'\t' || caption.front() == u' '))
        return false;
    const bool cut = std::any_of(caption.begin(), caption.end(),
                                 [](QChar c) { return c == u'\0' || c == u'\r' || c == u'\n'; });
    return !cut && caption.isValidUtf16();
}

NodeKind kindUnder(QStringView parentCaption)
{
    return parentCaption == RootCaption ? NodeKind::Affiliate : NodeKind::Program;
}

bool keepsKinds(NodeKind kind, QStringView parentCaption, QStringView caption)
{
    return kindUnder(parentCaption) == kind && kindUnder(caption) == NodeKind::Program;
}

} // namespace TreeFiles
