/*
 * Gathers a row in one reused buffer and hands it to the device in a single write. The first short
 * write sets a flag that turns later writes into no-ops, so a caller may write every row and ask
 * failed() once at the end.
 */
#include "exchange/CsvWriter.h"

#include <QIODevice>

namespace {

bool needsQuotes(const QString &cell)
{
    for (const QChar c : cell) {
        if (c == u',' || c == u'"' || c == u'\r' || c == u'\n')
            return true;
    }
    return false;
}

} // namespace

CsvWriter::CsvWriter(QIODevice &device) : m_device(device) {}

void CsvWriter::writeByteOrderMark()
{
    put(QByteArrayLiteral("\xEF\xBB\xBF"));
}

void CsvWriter::writeRow(const QStringList &cells)
{
    m_line.clear();
    for (qsizetype i = 0; i < cells.size(); ++i) {
        // An empty list therefore gives a bare CR LF.
        if (i > 0)
            m_line += ',';
        appendCell(cells.at(i));
    }
    m_line += "\r\n";
    put(m_line);
}

void CsvWriter::appendCell(const QString &cell)
{
    if (!needsQuotes(cell)) {
        m_line += cell.toUtf8();
        return;
    }
    m_line += '"';
    QString doubled = cell;
    // The cell a"b goes out as "a""b".
    doubled.replace(QLatin1Char('"'), QLatin1String("\"\""));
    m_line += doubled.toUtf8();
    m_line += '"';
}

void CsvWriter::put(const QByteArray &bytes)
{
    if (m_failed)
        return;
    m_failed = m_device.write(bytes) != bytes.size();
}
