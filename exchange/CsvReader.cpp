#include "exchange/CsvReader.h"

#include "exchange/ExchangeError.h"

#include <algorithm>

namespace CsvReader {

namespace {

// How many records the delimiter guess looks at.
constexpr int GuessRecords = 20;

class Parser
{
public:
    Parser(QStringView text, QChar delimiter) : m_text(text), m_delimiter(delimiter) {}

    bool atEnd() const { return m_at >= m_text.size(); }

    // The next record; an empty list for a line that holds nothing.
    CsvRecord next()
    {
        CsvRecord record{m_line, {}};
        QString cell;
        bool quotedCell = false;
        while (!atEnd()) {
            const QChar c = m_text[m_at];
            if (c == u'"' && cell.isEmpty() && !quotedCell) {
                readQuoted(cell);
                quotedCell = true;
            } else if (c == m_delimiter) {
                ++m_at;
                record.cells << cell;
                cell.clear();
                quotedCell = false;
            } else if (c == u'\r' || c == u'\n') {
                skipLineBreak();
                break;
            } else {
                // The rest of an unquoted cell goes in as one piece: once it
                // holds a character, a quote in it is a plain one.
                const qsizetype from = m_at;
                while (!atEnd() && !endsCell(m_text[m_at]))
                    ++m_at;
                cell += m_text.sliced(from, m_at - from);
            }
        }
        if (!record.cells.isEmpty() || !cell.isEmpty() || quotedCell)
            record.cells << cell;
        return record;
    }

private:
    bool endsCell(QChar c) const { return c == m_delimiter || c == u'\r' || c == u'\n'; }

    void skipLineBreak()
    {
        if (m_text[m_at] == u'\r' && m_at + 1 < m_text.size() && m_text[m_at + 1] == u'\n')
            ++m_at;
        ++m_at;
        ++m_line;
    }

    // From the opening quote to the closing one; the characters after it up
    // to the cell's end are kept as they are, as spreadsheets keep them.
    void readQuoted(QString &cell)
    {
        const int opened = m_line;
        ++m_at;
        while (!atEnd()) {
            const QChar c = m_text[m_at];
            if (c == u'"') {
                if (m_at + 1 < m_text.size() && m_text[m_at + 1] == u'"') {
                    cell += c;
                    m_at += 2;
                    continue;
                }
                ++m_at;
                return;
            }
            if (c == u'\r' || c == u'\n') {
                const qsizetype from = m_at;
                skipLineBreak();
                cell += m_text.sliced(from, m_at - from);
                continue;
            }
            cell += c;
            ++m_at;
        }
        throw ExchangeError(
            QStringLiteral("The quote that opens on line %1 is never closed.").arg(opened));
    }

    QStringView m_text;
    QChar m_delimiter;
    qsizetype m_at = 0;
    int m_line = 1;
};

// The cells of the first records with this delimiter; a quote left open
// counts as no split.
std::vector<qsizetype> cellCounts(QStringView text, QChar delimiter)
{
    std::vector<qsizetype> counts;
    Parser parser(text, delimiter);
    try {
        while (!parser.atEnd() && counts.size() < GuessRecords) {
            const CsvRecord record = parser.next();
            if (!record.cells.isEmpty())
                counts.push_back(record.cells.size());
        }
    } catch (const ExchangeError &) {
        counts.clear();
    }
    return counts;
}

} // namespace

const QList<QChar> &delimiters()
{
    static const QList<QChar> all{u',', u';', u'\t'};
    return all;
}

QString delimiterName(QChar delimiter)
{
    if (delimiter == u';')
        return QStringLiteral("Semicolon");
    if (delimiter == u'\t')
        return QStringLiteral("Tab");
    return QStringLiteral("Comma");
}

QChar detectDelimiter(QStringView text)
{
    QChar best = u',';
    qsizetype bestCells = 1;
    bool bestSteady = false;
    for (const QChar delimiter : delimiters()) {
        const std::vector<qsizetype> counts = cellCounts(text, delimiter);
        if (counts.empty() || counts.front() < 2)
            continue;
        const bool steady = std::all_of(counts.begin(), counts.end(),
                                        [&](qsizetype n) { return n == counts.front(); });
        // On a tie the later one wins: a file split by semicolons or tabs
        // often has commas in its numbers, seldom the other way round.
        if ((steady && !bestSteady) || (steady == bestSteady && counts.front() >= bestCells)) {
            best = delimiter;
            bestCells = counts.front();
            bestSteady = steady;
        }
    }
    return best;
}

std::vector<CsvRecord> read(QStringView text, QChar delimiter)
{
    std::vector<CsvRecord> records;
    Parser parser(text, delimiter);
    while (!parser.atEnd()) {
        CsvRecord record = parser.next();
        if (!record.cells.isEmpty())
            records.push_back(std::move(record));
    }
    return records;
}

} // namespace CsvReader
