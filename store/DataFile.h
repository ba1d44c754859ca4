#pragma once

#include <QString>

// Makes a new, empty data file from the schema text. Only the build (and the
// tests' fixtures) make data files: the program itself never does, since a
// missing data file means the installation is broken.
// Throws StoreError when the file exists already or the schema is refused.
void createDataFile(const QString &path, const QString &schemaSql);
