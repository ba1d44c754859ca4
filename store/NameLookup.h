#pragma once

#include <QString>

class Table;

// The one lookup that finds a row by its "name": from the first row (which
// writes or drops the table's pending edit), the first match in browse order
// wins, asked of the data file (by the index of "name" where the file has
// one). Names match only when their stored text has exactly the same
// characters; a null name matches nothing.
//
// Found: the matching row is current. Not found: the last row is current with
// end-of-table set, or no row at all on an empty table.
bool locateByName(Table &table, const QString &name);
