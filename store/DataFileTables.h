#pragma once

#include <QSqlDatabase>
#include <QStringList>

// Throws StoreError with the engine's text unless the data file this
// connection is open on holds every one of these tables. Reads only: the file
// is not changed, and a lock held by another program is waited for once,
// here.
void requireTables(const QSqlDatabase &db, const QStringList &tables);
