#include "tree/TreeFilesAtStartup.h"

#include "tree/TreeFileFormat.h"
#include "tree/TreeFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace TreeFiles {

namespace {

QByteArray readWhole(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw TreeError(QStringLiteral("Cannot open file \"%1\". %2")
                            .arg(QDir::toNativeSeparators(path), file.errorString()));
    return file.readAll();
}

} // namespace

StartupRead readAtStartup(const QString &programFolder, const QStringList &unfinishedSave)
{
    // Each file the unfinished save would put in place is read in place of
    // the one it replaces, so that what shows is what that save left.
    QString treePath = treeFilePath(programFolder);
    QString recordPath = recordNumberFilePath(programFolder);
    for (const QString &name : unfinishedSave) {
        if (const std::optional<WaitingFile> waiting = waitingFile(programFolder, name)) {
            for (QString *path : {&treePath, &recordPath}) {
                if (*path == waiting->replaced)
                    *path = waiting->temporary;
            }
        }
    }
    // Anything standing under a file's name counts as present, so that a
    // folder there is reported as unreadable instead of silently skipped.
    StartupRead read;
    try {
        if (!QFileInfo::exists(treePath)) {
            // Any error from here on, applying the numbers included, is this
            // file's.
            if (QFileInfo::exists(recordPath)) {
                read.faultyFile = RecordNumberFile;
                read.recordNumbers = readWhole(recordPath);
            }
            return read;
        }
        read.faultyFile = TreeFile;
        // The record numbers go onto the nodes before the model takes them,
        // so the view is told once; whatever stops either file, the tree
        // file's nodes go in, with the numbers given so far. A fault of the
        // tree file counts before any of the record-number file.
        const QByteArray treeBytes = readWhole(treePath);
        std::optional<QByteArray> numberBytes;
        std::optional<TreeError> numbersUnreadable;
        if (QFileInfo::exists(recordPath)) {
            try {
                numberBytes = readWhole(recordPath);
            } catch (const TreeError &e) {
                numbersUnreadable = e;
            }
        }
        ReadTree tree = readTree(treeBytes, numberBytes ? &*numberBytes : nullptr);
        // Without a line there is not even a root: the designed one stays,
        // shown, and the catalogue is not taken for a fresh one.
        if (!tree.error && tree.nodes.topLevelNodes().empty()) {
            read.error = TreeError(QStringLiteral("Invalid index"));
            return read;
        }
        read.tree = std::move(tree.nodes);
        read.error = tree.error          ? tree.error
                     : numbersUnreadable ? numbersUnreadable
                                         : tree.numbersError;
        if (!tree.error)
            read.faultyFile = RecordNumberFile;
    } catch (const TreeError &e) {
        read.error = e;
    }
    if (!read.error)
        read.faultyFile.clear();
    return read;
}

void applyAtStartup(CatalogueModel &nodes, StartupRead read)
{
    if (read.tree)
        nodes.replaceAll(std::move(*read.tree));
    else if (read.recordNumbers)
        nodes.resetWhile([&] { applyRecordNumbers(nodes, *read.recordNumbers); });
    if (read.error)
        throw *read.error;
}

} // namespace TreeFiles
