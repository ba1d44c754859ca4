#pragma once

#include <QString>

#include <stdexcept>

inline const QString DataFileName = QStringLiteral("affilates.dat");
// The data file as it was before start-up last emptied it.
inline const QString BackupFileName = QStringLiteral("affilates.dat.bak");

// The folder a program in `own` keeps its files in (both with their trailing
// separators): `own` when it holds a data file (a portable folder, or a
// build), or when there is no installed `freshDataFile` beside it either
// (start-up then says the data file cannot be found); else, installed,
// `userData`, given a copy of `freshDataFile` when it holds no data file.
// Throws FolderError when the copy cannot be made.
QString chooseProgramFolder(const QString &own, const QString &userData,
                            const QString &freshDataFile);

// The program folder, with its trailing separator: chooseProgramFolder for
// this program, run once at start before any file is looked for, over its
// own folder (the executable's), the user's folder (UserFolder::path()) and
// the fresh data file installed with the program's shared data. The
// program's run gives it to what needs it.
QString findProgramFolder();

class FolderError : public std::runtime_error
{
public:
    explicit FolderError(const QString &message) : std::runtime_error(message.toStdString()) {}
};
