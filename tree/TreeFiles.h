#pragma once

#include "CatalogueModel.h"
#include "TreeError.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

// The two files that keep the catalogue tree between runs: the tree file
// (one caption per line, one tab per level, CR LF endings, UTF-8) and the
// record-number file (one decimal number per node, same order).
//
// Every function throws TreeError with the message the user is shown.
namespace TreeFiles {

inline const QString TreeFileName = QStringLiteral("myitems.dat");
inline const QString RecordNumberFileName = QStringLiteral("settings.dat");

// Splits a file's bytes into lines: the text ends at the first NUL; a line
// ends at CR, LF or CR LF; an ending at the very end starts no empty line.
std::vector<QByteArray> splitLines(const QByteArray &bytes);

// Whether a caption written as a tree-file line one level below the root
// reads back as the same caption at the same level: the reader takes leading
// blanks for depth, ends the text at a NUL and a line at CR or LF, and drops
// a leading byte-order mark; UTF-8 cannot hold a lone surrogate.
bool carries(QStringView caption);

// "  42", "-7", "$1F", "0x1f", "x1F" ...; throws "'%s' is not a valid integer value".
int parseInteger(const QString &line);

// The tree file. Saving replaces the file whole in one step, so a failed or
// interrupted save leaves the previous file intact.
void saveTreeFile(const CatalogueModel &nodes, const QString &path);
void loadTreeFile(CatalogueModel &nodes, const QString &path);

// Start-up loading from the program folder (which ends with a separator):
// the tree file if present, then record numbers and node kinds from the
// record-number file if present. Anything under a file's name counts as
// present (a folder there fails to open). Views are told by model resets.
// The temporary files an interrupted save left beside the two are removed
// first (removeLeftovers).
void loadAtStartup(CatalogueModel &nodes, const QString &programFolder);

// Removes the temporary files a save stopped before its renames left beside
// the two files; nothing else. A start that may still have to put one in
// place (finishSave) does that first.
void removeLeftovers(const QString &programFolder);

// The same loading in two halves, so that the files can be read while other
// start-up work goes on: readAtStartup() touches no model and may run on any
// thread; applyAtStartup() puts what it read into the nodes and then throws
// the error that stopped the reading, if one did.
struct StartupRead
{
    // The tree file's nodes, with the numbers and kinds given so far.
    std::optional<DetachedNodes> tree;
    // Without a tree file: the record-number file, for the nodes there are.
    std::optional<QByteArray> recordNumbers;
    std::optional<TreeError> error;
};
StartupRead readAtStartup(const QString &programFolder);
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

} // namespace TreeFiles
