#pragma once

#include <QString>

#include <stdexcept>

inline const QString DataFileName = QStringLiteral("affilates.dat");
// The data file as it was before start-up last emptied it.
inline const QString BackupFileName = QStringLiteral("affilates.dat.bak");

// The program folder, with its trailing separator: the executable's folder,
// taken afresh each time a file name is needed; or, for an installed program
// (its own folder holds no data file, its shared data a fresh one), the
// user's data folder (settleProgramFolder decides which, once, at start).
QString programFolder();
QString programFile(const QString &name);

// The folder a program in `own` keeps its files in (both with their trailing
// separators): `own` when it holds a data file (a portable folder, or a
// build), or when there is no installed `freshDataFile` beside it either
// (start-up then says the data file cannot be found); else, installed,
// `userData`, given a copy of `freshDataFile` when it holds no data file.
// Throws FolderError when the copy cannot be made.
QString chooseProgramFolder(const QString &own, const QString &userData,
                            const QString &freshDataFile);

// Runs chooseProgramFolder for this program once, before any file is looked
// for: its own folder, the user's folder (UserFolder::path()) and the
// fresh data file installed with the program's shared data.
void settleProgramFolder();

class FolderError : public std::runtime_error
{
public:
    explicit FolderError(const QString &message) : std::runtime_error(message.toStdString()) {}
};

// For tests only: run against another folder (with its trailing separator);
// an empty text goes back to the executable's folder.
void setProgramFolderForTests(const QString &folder);
