#pragma once

#include <QString>
#include <QStringList>

// What start-up does with the data file as a whole, each on a connection of
// its own: check that it opens with its tables, and keep a copy of it.

// Throws StoreError with the engine's text unless the data file opens and
// holds every one of these tables. Reads only: the file is not changed, and
// a lock held by another program is waited for once, here.
void requireTables(const QString &path, const QStringList &tables);

// Replaces the file at backupPath with a complete copy of the data file, in
// one step: until the copy is whole, an older backup stays as it was. The
// copy is taken under a read lock, so no other connection changes the file
// meanwhile. Throws StoreError with the reason when it cannot be made.
void backUpDataFile(const QString &path, const QString &backupPath);
