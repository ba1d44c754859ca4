#include "NameLookup.h"

#include "Table.h"

#include <QScopeGuard>

bool locateByName(Table &table, const QString &name)
{
    // The bound boxes show the row the scan stops on, not every row it passes.
    table.disableControls();
    const auto showStop = qScopeGuard([&] { table.enableControls(); });
    table.first();
    return table.seekName(name);
}
