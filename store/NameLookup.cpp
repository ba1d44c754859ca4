#include "NameLookup.h"

#include "TADOTable.h"

bool findByName(TADOTable &table, const QString &name)
{
    table.first();
    const int rows = table.RecordCount();
    for (int i = 0; i < rows; ++i) {
        // A null name (nullopt) equals no text; QString compares code units.
        if (table.name() == name)
            return true;
        table.next();
    }
    return false;
}
