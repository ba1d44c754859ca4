#pragma once

#include <QString>

#include <stdexcept>

inline const QString DataFileName = QStringLiteral("affilates.dat");
// The data file as it was before start-up last emptied it.
inline const QString BackupFileName = QStringLiteral("affilates.dat.bak");

// The program folder, with its trailing separator: the executable's folder,
// taken afresh each time a file name is needed; or, for an installed program
// whose own folder holds no data file and cannot be written, the user's data
// folder (settleProgramFolder decides which, once, at start).
QString programFolder();
QString programFile(const QString &name);

// The folder a program in `own` keeps its files in (both with their trailing
// separators): `own` when it holds a data file or can be written, else
// `userData`, given a copy of `freshDataFile` when it holds no data file
// (none is made when that file is missing too: start-up then says the data
// file cannot be found). Throws FolderError when the copy cannot be made.
QString chooseProgramFolder(const QString &own, const QString &userData,
                            const QString &freshDataFile);

// Runs chooseProgramFolder for this program once, before any file is looked
// for: its own folder, the user's data folder (AppLocalDataLocation) and the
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
