#pragma once

#include <QString>

// Makes a new, empty data file from the schema text. Only the build (and the
// tests' fixtures) make data files: the program itself never does, since a
// missing data file means the installation is broken.
// Throws StoreError when the file exists already or the schema is refused.
void createDataFile(const QString &path, const QString &schemaSql);

// Opens a connection of its own, under a new unique name, to the SQLite file
// at path and returns that name. The path is never read as URI parameters; a
// missing file is created only when asked. Throws StoreError with the
// engine's text, leaving no connection behind. A read-only connection can
// write nothing to the file, for a run that must leave it as it is.
enum class FileMode { Existing, Create, ReadOnly };
QString connectDataFile(const QString &path, FileMode mode);
// Closes and removes a connection made by connectDataFile.
void disconnectDataFile(const QString &connectionName);
