#pragma once

#include "tree/CatalogueModel.h"
#include "tree/TreeError.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// The start-up reading of the two tree files (TreeFiles.h) from the program
// folder (which ends with a separator): the tree file if present, then
// record numbers and node kinds from the record-number file if present.
// Anything under a file's name counts as present (a folder there fails to
// open). Views are told by model resets. The temporary files an interrupted
// save left beside the two are not touched: removeLeftovers() removes them,
// once no record of an unfinished command may still name them. A save that
// stands recorded but cannot be finished in this run (finishSave(), on a
// folder or a data file that cannot be written) is read as it left the pair:
// each of its temporary files still there (names as temporaryNames() gave
// them) in place of its file, the file itself for the others.
//
// It comes in two halves, so that the files can be read while other start-up
// work goes on: readAtStartup() touches no model and may run on any thread;
// applyAtStartup() puts what it read into the nodes and then throws the error
// that stopped the reading, if one did. A tree file without a line keeps the
// designed root and is the error "Invalid index".
namespace TreeFiles {

struct StartupRead
{
    // The tree file's nodes, with the numbers and kinds given so far.
    std::optional<DetachedNodes> tree;
    // Without a tree file: the record-number file, for the nodes there are.
    std::optional<QByteArray> recordNumbers;
    std::optional<TreeError> error;
    // The name of the file the error is in (TreeFile or RecordNumberFile);
    // empty without an error.
    QString faultyFile;
};
StartupRead readAtStartup(const QString &programFolder, const QStringList &unfinishedSave = {});
void applyAtStartup(CatalogueModel &nodes, StartupRead read);

} // namespace TreeFiles
