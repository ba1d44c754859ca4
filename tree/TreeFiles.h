#pragma once

#include "tree/CatalogueModel.h"
#include "tree/TreeError.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

// The two files that keep the catalogue tree between runs, in the program
// folder (which ends with a separator): the tree file and the record-number
// file (their format is TreeFileFormat.h's), saved as a pair. Their reading
// at start-up is TreeFilesAtStartup.h's.
//
// Every function throws TreeError with the message the user is shown.
namespace TreeFiles {

inline const QString TreeFile = QStringLiteral("myitems.dat");
inline const QString RecordNumberFile = QStringLiteral("settings.dat");

QString treeFilePath(const QString &programFolder);
QString recordNumberFilePath(const QString &programFolder);

// Saves both files into the program folder as a pair: each is written whole
// and synced under a temporary name first, then the tree file and the
// record-number file replace the old ones, one right after the other. A
// failure before the renames leaves both old files as they were.
void saveTree(const CatalogueModel &nodes, const QString &programFolder);

// saveTree() in its two halves, for a command that records what it is about
// to put in place before it does (CommandUnit). Made, it has written both
// files whole and synced under temporary names beside the old ones
// ("myitems.dat.AbCdEf"), which it removes when it goes unless they were put
// in place or kept; throws "Cannot create file" when they cannot be written,
// leaving nothing behind.
class PreparedSave
{
public:
    PreparedSave(const CatalogueModel &nodes, const QString &programFolder);
    ~PreparedSave();
    PreparedSave(const PreparedSave &) = delete;
    PreparedSave &operator=(const PreparedSave &) = delete;

    // The temporary files' names in the program folder, the tree file's
    // first: the order they are put in place.
    QStringList temporaryNames() const;
    // Renames each temporary file over its file, the tree file's first, one
    // right after the other, and syncs the folder. Throws "Cannot create
    // file"; treeInPlace() then says whether the first rename went through.
    void putInPlace();
    bool treeInPlace() const;
    // The temporary files not in place stay when this goes, for a start to
    // put in place (finishSave).
    void keep();

private:
    struct Files;
    std::unique_ptr<Files> m_files;
    QString m_programFolder;
};

// A save's temporary file of this name (in the program folder) that is still
// waiting to be put in place, and the file it replaces; std::nullopt for any
// other name. Only a save's own temporary file, a plain file in the program
// folder itself, ever counts: the names come from the data file, which
// another program may write.
struct WaitingFile
{
    QString temporary;
    QString replaced;
};
std::optional<WaitingFile> waitingFile(const QString &programFolder, const QString &name);

// Puts in place, in this order, those of a save's temporary files (names in
// the program folder, as temporaryNames() gave them) that are still there:
// what a stop between a save's record and the end of its renames left.
// Names that are not a save's temporary files are passed over. Throws
// "Cannot create file" when a rename fails.
void finishSave(const QString &programFolder, const QStringList &temporaryNames);

// Removes the temporary files a save stopped before its renames left beside
// the two files, and nothing else. Such a file never took its place: the
// files under their own names are what the next start reads.
void removeLeftovers(const QString &programFolder);

} // namespace TreeFiles
