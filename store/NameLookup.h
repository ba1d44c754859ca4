#pragma once

#include <QString>

class Table;

// The lookup of a row by its "name": the first match in browse order wins,
// asked of the data file (by the index of "name" where the file has one).
// Names match only when their stored text has exactly the same characters; a
// null name matches nothing. Neither function writes or drops the table's
// pending edit: a caller that wants it written first calls
// Table::postIfChanged() right before.

// Puts the table's cursor on the row found. Not found: the last row is
// current, or no row at all on an empty table.
bool locateByName(Table &table, const QString &name);

// Whether a row bears the name, by the same match; moves no cursor.
bool nameTaken(const Table &table, const QString &name);
