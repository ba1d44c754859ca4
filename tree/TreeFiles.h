#pragma once

#include "CatalogueModel.h"
#include "TreeError.h"

#include <QByteArray>
#include <QString>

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
// The temporary files an interrupted save left beside the two are removed.
//
// It comes in two halves, so that the files can be read while other start-up
// work goes on: readAtStartup() touches no model and may run on any thread;
// applyAtStartup() puts what it read into the nodes and then throws the error
// that stopped the reading, if one did.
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
