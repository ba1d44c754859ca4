// The catalogue's start-up: the data file's checks, a command an earlier run
// left unfinished, the tables and the tree files.
#include "catalogue/Catalogue.h"

#include "catalogue/CommandUnit.h"
#include "catalogue/Paths.h"
#include "store/AffiliatesTable.h"
#include "store/DataFileCopy.h"
#include "store/DataFileTables.h"
#include "store/PasswordColumn.h"
#include "store/PendingCommand.h"
#include "store/ProgramsTable.h"
#include "store/ScopedConnection.h"
#include "store/Table.h"
#include "tree/CatalogueModel.h"
#include "tree/TreeError.h"
#include "tree/TreeFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>

#include <optional>
#include <stdexcept>
#include <utility>

namespace {

// An error's text, with the period the application error box would have
// added at its end, for a message that goes on after it.
QString asSentence(const std::exception &error)
{
    QString message = QString::fromUtf8(error.what());
    if (!message.isEmpty() && message.back().unicode() > u'.')
        message += QLatin1Char('.');
    return message;
}

// A tree file's error at start-up, and what the user can do about it: the
// run that follows is only read, and starting again alone does not help.
QString withAdvice(const TreeError &error, const QString &faultyFile, const QString &programFolder)
{
    return asSentence(error) +
           QStringLiteral("\n\n%1 in %2 cannot be read as it stands, so nothing will be changed "
                          "in this run. To mend it, close Orvanta, then either bring back %3 and "
                          "%4 together from a backup, or delete both of them to start over with "
                          "an empty catalogue: the next start keeps the entries in %5 first.")
               .arg(faultyFile, QDir::toNativeSeparators(programFolder), TreeFiles::TreeFile,
                    TreeFiles::RecordNumberFile, BackupFileName);
}

// Why a command an earlier run left unfinished on file cannot be finished at
// this start (the engine's or the tree file's words), and what the user can
// do about it: the run that follows is only read, and the next start that
// can write finishes the command.
QString withFinishingAdvice(const std::exception &error, const QString &programFolder)
{
    return asSentence(error) +
           QStringLiteral("\n\nA change made before Orvanta last stopped is not finished on file, "
                          "and it cannot be finished while %1 or its folder %2 cannot be written. "
                          "The catalogue is shown as that change left it, and nothing will be "
                          "changed in this run. To finish it, close Orvanta, make the file and "
                          "the folder writable, and start Orvanta again.")
               .arg(DataFileName, QDir::toNativeSeparators(programFolder));
}

} // namespace

Catalogue::Start Catalogue::start()
{
    return begin(Access::ReadWrite);
}

Catalogue::Start Catalogue::startForReading()
{
    const Start started = begin(Access::ReadOnly);
    m_readOnly = true;
    return started;
}

Catalogue::Start Catalogue::begin(Access access)
{
    // What start-up did not take is waited for and dropped, however it ended.
    const auto readDone = qScopeGuard([this] { m_treeRead = {}; });
    if (!QFileInfo(m_programFolder + DataFileName).isFile())
        return Start::NoDataFile;
    try {
        open(access);
    } catch (...) {
        // What did load stays for reading; writing any of it would replace
        // the catalogue on file with this part of it.
        m_readOnly = true;
        m_passwords->writeNothing();
        throw;
    }
    return Start::Opened;
}

void Catalogue::open(Access access)
{
    const QString dataFile = m_programFolder + DataFileName;
    const bool writes = access == Access::ReadWrite;
    // A run that only reads cannot write to the data file even by accident
    // (a missing index the table would make, a hot journal it would roll
    // back): its connections are read-only.
    const FileMode mode = writes ? FileMode::Existing : FileMode::ReadOnly;
    // One connection for start-up's looks at the file (its tables, the
    // pending command, the passwords' key record), which then goes on as the
    // affiliates' table's: each connection of its own would open the file and
    // read its schema again.
    ScopedConnection startUp(dataFile, mode);
    // Before anything touches the file: a lock held by another program is
    // waited for once, and a damaged file or a missing table is reported in
    // the engine's words, with nothing written to it.
    requireTables(startUp.db(), {AffiliatesTable::Table, ProgramsTable::Table});
    // A command stopped after its rows reached the file but before both tree
    // files did is finished first, so that the tree read matches the rows.
    // The files it puts in place are read afresh; only then can the
    // leftovers of saves that never reached that point go.
    // One that cannot be finished now (a data file or a folder that cannot
    // be written) leaves every file as it was: the tree files are read as the
    // command left them, as the rows are, and the run writes nothing, so that
    // its temporary files wait for a start that can put them in place.
    std::optional<QString> unfinished;
    QStringList unfinishedSave;
    if (const std::optional<QString> record = PendingCommand::read(startUp.db())) {
        m_treeRead = {};
        if (!writes) {
            unfinishedSave = CommandUnit::temporaryNames(*record);
        } else {
            try {
                CommandUnit::finishPending(dataFile, m_programFolder);
            } catch (const std::runtime_error &error) {
                // The store's refusal or a tree file's.
                unfinished = withFinishingAdvice(error, m_programFolder);
                unfinishedSave = CommandUnit::temporaryNames(*record);
            }
        }
    }
    // Whether this start may write: the leftovers, the passwords sealed once
    // the key comes, the emptying of a fresh start's tables.
    const bool mayWrite = writes && !unfinished;
    if (unfinished)
        m_passwords->writeNothing();
    if (mayWrite)
        TreeFiles::removeLeftovers(m_programFolder);
    m_affiliates->setDataFile(dataFile);
    m_programs->setDataFile(dataFile);
    // The passwords' key is sent for before the tables open: from a key file
    // the affiliates' table opens with its codec, as it does with every
    // password locked when there is no key. One the credential store has to
    // give comes later, with the window open.
    if (writes)
        m_passwords->start(dataFile, startUp.db());
    else
        m_affiliates->setSealedColumn(AffiliatesTable::Password, nullptr,
                                      QStringLiteral("A run that only reads does not look for "
                                                     "the passwords' key."));
    // Both tables on one connection, so that a command whose rows are in both
    // (an import) changes them in one transaction.
    ScopedConnection programs = startUp.share();
    m_affiliates->open(std::move(startUp));
    m_programs->open(std::move(programs));

    // The nodes go in only once both tables are open, and not at all when
    // one fails.
    TreeFiles::StartupRead read = m_treeRead.valid()
                                      ? m_treeRead.get()
                                      : TreeFiles::readAtStartup(m_programFolder, unfinishedSave);
    const QString faultyFile = read.faultyFile;
    try {
        TreeFiles::applyAtStartup(*m_nodes, std::move(read));
    } catch (const TreeError &error) {
        throw TreeError(withAdvice(error, faultyFile, m_programFolder));
    }

    // A tree of the root alone means a fresh start: the rows of an earlier
    // catalogue belong to no node any more. They are kept in a backup first,
    // for a data file brought back without its tree files.
    // Both tables are emptied in one transaction, so that a stop leaves both
    // as they were. A run that writes nothing leaves them to the next start.
    if (mayWrite && m_nodes->count() == 1 &&
        (m_affiliates->rowCount() > 0 || m_programs->rowCount() > 0)) {
        const QStringList tables{AffiliatesTable::Table, ProgramsTable::Table};
        backUpDataFile(dataFile, m_programFolder + BackupFileName, tables);
        // Taken while the key may still be on its way: passwords the file
        // holds as plain text are sealed in the copy too when it comes.
        m_passwords->sealCopyToo(m_programFolder + BackupFileName);
        // The tables read what is left, also after a refused delete.
        const auto reread = qScopeGuard([this] {
            m_affiliates->refresh();
            m_programs->refresh();
        });
        emptyTables(dataFile, tables);
    }

    m_nodes->setKind(m_nodes->root(), NodeKind::Root);
    if (unfinished)
        throw std::runtime_error(unfinished->toStdString());
}
