#pragma once

#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <vector>

// One record of a CSV file: its cells and the line it starts on (1-based),
// which a quoted line break makes differ from its place among the records.
struct CsvRecord
{
    int line = 0;
    QStringList cells;
};

// CSV as spreadsheets and password managers write it: records ended by CR
// LF, LF or CR; a cell in double quotes may hold the delimiter, line breaks
// and doubled quotes. Lines that hold nothing are no records.
namespace CsvReader {

// The delimiters a file may use, in the order the user picks from.
const QList<QChar> &delimiters();
QString delimiterName(QChar delimiter);

// The delimiter of the text: of comma, semicolon and tab the one that splits
// the first few records into the same number of cells, the most cells
// first, a semicolon or a tab before a comma on a tie; a comma when none
// splits.
QChar detectDelimiter(QStringView text);

// Every record of the text. Throws ExchangeError naming the line of a quote
// that is never closed.
std::vector<CsvRecord> read(QStringView text, QChar delimiter);

} // namespace CsvReader
