#include "store/NameLookup.h"

#include "store/Table.h"

#include <QScopeGuard>

bool locateByName(Table &table, const QString &name)
{
    // The bound boxes show the row the lookup stops on, not the first row.
    table.disableControls();
    const auto showStop = qScopeGuard([&] { table.enableControls(); });
    table.first();
    return table.seekName(name);
}

bool nameTaken(const Table &table, const QString &name)
{
    return table.rowNamed(name).has_value();
}
