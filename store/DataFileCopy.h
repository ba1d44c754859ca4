#pragma once

#include <QString>
#include <QStringList>

// What start-up may do with the data file as a whole, each on a connection
// of its own: keep a copy of it, and empty it.

// Replaces the file at backupPath with a complete copy of the data file, in
// one step: until the copy is whole, an older backup stays as it was. The
// copy is taken under a read lock, so no other connection changes the file
// meanwhile, and it is given the data file's own permissions. A backup that
// already holds every row of these tables as the data file holds it is left
// as it is: a data file that a stopped or refused start emptied in part
// never replaces the whole one kept before. Throws StoreError with the reason
// when it cannot be made.
void backUpDataFile(const QString &path, const QString &backupPath, const QStringList &tables);

// Empties these tables, in this order, each from its last row to its first,
// all in one transaction: a stop on the way leaves every one of them as it
// was. A delete refused on the way ends it with the error, and the rows
// deleted before it stay deleted, as if each had been written on its own.
void emptyTables(const QString &path, const QStringList &tables);
