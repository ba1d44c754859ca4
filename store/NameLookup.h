#pragma once

#include <QString>

class Table;

// The one scan that finds a row by its "name": from the first row (which
// writes or drops the table's pending edit), at most RecordCount comparisons,
// the first match in browse order wins. Names match only when they have the
// same length and the same character codes; a null name matches nothing.
//
// Found: the matching row is current. Not found: the last row is current with
// end-of-table set, or no row at all on an empty table.
bool locateByName(Table &table, const QString &name);
