#pragma once

#include <QByteArray>
#include <QStringList>

class QIODevice;

// CSV onto a device a row at a time, as RFC 4180 writes it: cells apart by
// commas, each line ended by CR LF, the text in UTF-8. A cell that holds a
// comma, a quote, CR or LF is quoted, its quotes doubled; any other goes as
// it is. Only the row being written is held, so a file of any length takes
// the memory of its longest row.
class CsvWriter
{
public:
    explicit CsvWriter(QIODevice &device);

    // The UTF-8 byte-order mark, first: without it a spreadsheet on Windows
    // reads the file in the system's code page and garbles every letter
    // outside ASCII.
    void writeByteOrderMark();
    void writeRow(const QStringList &cells);

    // Whether a write fell short: the device's errorString() says why. Once
    // set it stays, and later rows are not written.
    bool failed() const { return m_failed; }

private:
    void appendCell(const QString &cell);
    void put(const QByteArray &bytes);

    QIODevice &m_device;
    QByteArray m_line; // the row being written, kept for its capacity
    bool m_failed = false;
};
