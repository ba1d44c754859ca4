#pragma once

#include "exchange/CsvReader.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

// Which of an entry's fields each column of a CSV file holds, from its
// header: the program's own export's names and those of the common password
// managers' and browsers' exports, in any case.
namespace ColumnMapping {

// Group is a login's folder in a password manager, kept in its notes.
enum class Field {
    Ignored,
    Kind,
    Affiliate,
    Name,
    Url,
    LoginUrl,
    Username,
    Password,
    Notes,
    Codes,
    Group
};

// Every field in the order the user picks from, and each one's name there.
const QList<Field> &fields();
QString fieldName(Field field);

// The field a header names; Ignored for a header it does not know.
Field fieldOf(const QString &header);
QList<Field> fieldsOf(const QStringList &header);

// Whether the first record is a header: every cell of it a known header
// name, or in some column unlike the cells below it (they are web addresses,
// e-mail addresses or numbers, it is not).
bool hasHeader(const std::vector<CsvRecord> &records);

} // namespace ColumnMapping
