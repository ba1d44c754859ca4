/*
 * Starts reading the tree files on another thread if the data file exists; takeTree waits for that
 * result.
 */
#include "StartupReads.h"

#include "Paths.h"

#include <QFileInfo>

StartupReads::StartupReads(const QString &programFolder, const QStringList &tableNames)
    : m_programFolder(programFolder)
{
    const QString dataFile = programFolder + DataFileName;
    if (!QFileInfo(dataFile).isFile())
        return;
    m_tree = std::async(std::launch::async, TreeFiles::readAtStartup, programFolder);
    m_rows = std::make_unique<RowPrefetch>(dataFile, tableNames);
}

StartupReads::~StartupReads() = default;

TreeFiles::StartupRead StartupReads::takeTree()
{
    // get() empties the future, so a later call reads the files again.
    return m_tree.valid() ? m_tree.get() : TreeFiles::readAtStartup(m_programFolder);
}
