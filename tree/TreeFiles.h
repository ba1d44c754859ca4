#pragma once

#include "tree/CatalogueModel.h"
#include "tree/TreeError.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

// The two files that keep the catalogue tree between runs, in the program
// folder: the tree file and the record-number file (their format is
// TreeFileFormat.h's), read at start-up and replaced as a pair.
//
// Every function throws TreeError with the message the user is shown.
namespace TreeFiles {

inline const QString TreeFileName = QStringLiteral("myitems.dat");
inline const QString RecordNumberFileName = QStringLiteral("settings.dat");

// Start-up loading from the program folder (which ends with a separator):
// the tree file if present, then record numbers and node kinds from the
// record-number file if present. Anything under a file's name counts as
// present (a folder there fails to open). Views are told by model resets.
// The temporary files an interrupted save left beside the two are not
// touched: removeLeftovers() removes them, once no record of an unfinished
// command may still name them. A save that stands recorded but cannot be
// finished in this run (finishSave(), on a folder or a data file that cannot
// be written) is read as it left the pair: each of its temporary files still
// there (names as temporaryNames() gave them) in place of its file, the file
// itself for the others.
//
// It comes in two halves, so that the files can be read while other start-up
// work goes on: readAtStartup() touches no model and may run on any thread;
// applyAtStartup() puts what it read into the nodes and then throws the error
// that stopped the reading, if one did. A tree file without a line keeps the
// designed root and is the error "Invalid index".
struct StartupRead
{
    // The tree file's nodes, with the numbers and kinds given so far.
    std::optional<DetachedNodes> tree;
    // Without a tree file: the record-number file, for the nodes there are.
    std::optional<QByteArray> recordNumbers;
    std::optional<TreeError> error;
    // The name of the file the error is in (TreeFileName or
    // RecordNumberFileName); empty without an error.
    QString faultyFile;
};
StartupRead readAtStartup(const QString &programFolder, const QStringList &unfinishedSave = {});
void applyAtStartup(CatalogueModel &nodes, StartupRead read);

// Writes both files into the program folder as a pair: each is written whole
// and synced under a temporary name first, then the tree file and the
// record-number file replace the old ones, one right after the other. A
// failure before the renames leaves both old files as they were.
void saveAll(const CatalogueModel &nodes, const QString &programFolder);

// saveAll() in its two halves, for a command that records what it is about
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
    struct Writers;
    std::unique_ptr<Writers> m_writers;
    QString m_programFolder;
};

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
