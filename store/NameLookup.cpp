#include "NameLookup.h"

#include "TADOTable.h"

#include <QScopeGuard>

bool findByName(TADOTable &table, const QString &name)
{
    // The bound boxes show the row the scan stops on, not every row it passes.
    table.disableControls();
    const auto showStop = qScopeGuard([&] { table.enableControls(); });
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
