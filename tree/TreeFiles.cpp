#include "tree/TreeFiles.h"

#include "tree/FileReplacement.h"
#include "tree/TreeFileLines.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace TreeFiles {

namespace {

// The name of a temporary file a save makes: a file's name, a dot and six
// letters or digits (QTemporaryFile puts them in place of "XXXXXX").
const QRegularExpression &leftoverName()
{
    static const QRegularExpression leftover(
        QStringLiteral("^(?:%1|%2)\\.[A-Za-z0-9]{6}$")
            .arg(QRegularExpression::escape(TreeFile),
                 QRegularExpression::escape(RecordNumberFile)));
    return leftover;
}

} // namespace

QString treeFilePath(const QString &programFolder)
{
    return programFolder + TreeFile;
}

QString recordNumberFilePath(const QString &programFolder)
{
    return programFolder + RecordNumberFile;
}

std::optional<WaitingFile> waitingFile(const QString &programFolder, const QString &name)
{
    if (!leftoverName().match(name).hasMatch())
        return std::nullopt;
    const QString temporary = programFolder + name;
    const QFileInfo info(temporary);
    if (!info.isFile() || info.isSymLink())
        return std::nullopt;
    return WaitingFile{temporary, programFolder + name.chopped(TemporarySuffix.size())};
}

void saveTree(const CatalogueModel &nodes, const QString &programFolder)
{
    PreparedSave(nodes, programFolder).putInPlace();
}

struct PreparedSave::Files
{
    explicit Files(const QString &programFolder)
        : tree(treeFilePath(programFolder)), records(recordNumberFilePath(programFolder))
    {
    }
    ReplacementFile tree;
    ReplacementFile records;
};

PreparedSave::PreparedSave(const CatalogueModel &nodes, const QString &programFolder)
    : m_files(std::make_unique<Files>(programFolder)), m_programFolder(programFolder)
{
    // Both files from one pass over the nodes, each whole and on the disk
    // under its temporary name before either replaces its old file. Any
    // failure leaves both old files as they were.
    ReplacementFile &treeFile = m_files->tree;
    ReplacementFile &recordFile = m_files->records;
    treeFile.requireOpen();
    recordFile.requireOpen();
    LineWriter tree(treeFile);
    LineWriter records(recordFile);
    if (CatalogueNode *first = nodes.firstNode();
        first && first->captionView().startsWith(QChar::ByteOrderMark))
        tree.appendByteOrderMark();
    TreeLines treeLines(tree, nodes.readText());
    forEachNode(nodes, [&](const CatalogueNode *node, int level) {
        treeLines.append(level, node->captionView());
        records.appendLine(node->recordNumber());
    });
    treeLines.finish();
    // Both files written out before either is synced, so that the disk
    // takes the second while the first one's sync waits.
    treeFile.flush();
    recordFile.flush();
    treeFile.finish();
    recordFile.finish();
}

PreparedSave::~PreparedSave() = default;

QStringList PreparedSave::temporaryNames() const
{
    return {m_files->tree.temporaryName(), m_files->records.temporaryName()};
}

void PreparedSave::putInPlace()
{
    // The two renames, the tree file first, one right after the other, so
    // that only a stop between them can part the pair.
    {
        const OldFilesHeld old(
            {treeFilePath(m_programFolder), recordNumberFilePath(m_programFolder)});
        m_files->tree.replace();
        m_files->records.replace();
    }
    syncFolder(m_programFolder);
}

bool PreparedSave::treeInPlace() const
{
    return m_files->tree.inPlace();
}

void PreparedSave::keep()
{
    m_files->tree.keep();
    m_files->records.keep();
}

void finishSave(const QString &programFolder, const QStringList &temporaryNames)
{
    bool renamed = false;
    for (const QString &name : temporaryNames) {
        if (const std::optional<WaitingFile> waiting = waitingFile(programFolder, name)) {
            renameOver(waiting->temporary, waiting->replaced);
            renamed = true;
        }
    }
    if (renamed)
        syncFolder(programFolder);
}

void removeLeftovers(const QString &programFolder)
{
    const QDir folder(programFolder);
    // Picked by name by hand: name filters would compile a pattern each, at
    // every start, for a folder that seldom holds a leftover.
    const auto mayBeLeftover = [](const QString &name) {
        return name.startsWith(TreeFile + QLatin1Char('.')) ||
               name.startsWith(RecordNumberFile + QLatin1Char('.'));
    };
    for (const QString &name : folder.entryList(QDir::Files | QDir::NoSymLinks)) {
        // One that cannot go now is tried again at the next start; a folder
        // where nothing can be removed fails the next save all the same.
        if (mayBeLeftover(name) && leftoverName().match(name).hasMatch())
            QFile::remove(folder.filePath(name));
    }
}

} // namespace TreeFiles
