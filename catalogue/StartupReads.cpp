/*
 * Starts the start-up reads on other threads as soon as it is constructed and hands each result
 * over when asked. Without a data file nothing starts: the futures stay invalid and the row
 * pointer null, and each taker has its own fallback for that.
 */
#include "StartupReads.h"

#include "PasswordMigration.h"
#include "Paths.h"
#include "StoreError.h"

#include <QFileInfo>

StartupReads::StartupReads(const QString &programFolder, const QStringList &tableNames)
    : m_programFolder(programFolder)
{
    const QString dataFile = programFolder + DataFileName;
    if (!QFileInfo(dataFile).isFile())
        return;
    m_tree = std::async(std::launch::async, TreeFiles::readAtStartup, programFolder);
    m_rows = std::make_unique<RowPrefetch>(dataFile, tableNames);
    m_plainPasswords = std::async(std::launch::async, holdsPlainPasswords, dataFile);
}

// Futures from std::async block in their destructors until their threads end.
StartupReads::~StartupReads() = default;

bool StartupReads::mayHoldPlainPasswords()
{
    // A future stops being valid once its result is taken, so a second call also answers true.
    if (!m_plainPasswords.valid())
        return true;
    try {
        return m_plainPasswords.get();
    } catch (const StoreError &) {
        return true;
    }
}

TreeFiles::StartupRead StartupReads::takeTree()
{
    return m_tree.valid() ? m_tree.get() : TreeFiles::readAtStartup(m_programFolder);
}
