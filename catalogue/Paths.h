#pragma once

#include <QString>

inline const QString DataFileName = QStringLiteral("affilates.dat");
// The data file as it was before start-up last emptied it.
inline const QString BackupFileName = QStringLiteral("affilates.dat.bak");

// The program folder: the executable's folder with its trailing separator.
// It is taken afresh each time a file name is needed.
QString programFolder();
QString programFile(const QString &name);

// For tests only: run against another folder (with its trailing separator);
// an empty text goes back to the executable's folder.
void setProgramFolderForTests(const QString &folder);
