#pragma once

#include "CatalogueModel.h"
#include "TreeError.h"

#include <QByteArray>
#include <QString>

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

// The kind a node comes back with at the next start, from its parent's
// caption alone: an affiliate under a parent captioned like the root, else
// a program.
NodeKind kindUnder(QStringView parentCaption);

// Whether a node of this kind and caption, added under a parent of that
// caption, comes back with its kind at the next start, and so does a
// program added under it later.
bool keepsKinds(NodeKind kind, QStringView parentCaption, QStringView caption);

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
// The temporary files an interrupted save left beside the two are removed.
void loadAtStartup(CatalogueModel &nodes, const QString &programFolder);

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

} // namespace TreeFiles
