#include "StartupReads.h"

#include "Paths.h"

#include <QFileInfo>

StartupReads::StartupReads(const QString &programFolder) : m_programFolder(programFolder)
{
    if (QFileInfo(programFolder + DataFileName).isFile())
        m_tree = std::async(std::launch::async, TreeFiles::readAtStartup, programFolder);
}

StartupReads::~StartupReads() = default;

TreeFiles::StartupRead StartupReads::takeTree()
{
    return m_tree.valid() ? m_tree.get() : TreeFiles::readAtStartup(m_programFolder);
}
