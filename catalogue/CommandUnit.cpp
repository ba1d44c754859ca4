#include "catalogue/CommandUnit.h"

#include "store/PendingCommand.h"
#include "store/StoreError.h"
#include "store/Table.h"
#include "tree/TreeError.h"

#include <QStringList>

namespace {

const QLatin1Char RecordSeparator('\n');

// What the user is told when a change is kept for the next start to finish.
QString keptForTheNextStart(const std::exception &error)
{
    return QString::fromUtf8(error.what()) +
           QStringLiteral(" The change is kept, and Orvanta puts its files in place at its next "
                          "start.");
}

} // namespace

CommandUnit::CommandUnit(Table &table) : m_table(table)
{
    m_table.beginTransaction();
}

CommandUnit::~CommandUnit()
{
    try {
        rollBack();
    } catch (const StoreError &) {
        // The engine drops a transaction that is never committed.
    }
}

void CommandUnit::saveTree(const CatalogueModel &nodes, const QString &programFolder)
{
    m_save.reset();
    m_save.emplace(nodes, programFolder);
}

QString CommandUnit::record(const QStringList &temporaryNames)
{
    return temporaryNames.join(RecordSeparator);
}

void CommandUnit::commit()
{
    Q_ASSERT(m_save);
    m_open = false;
    try {
        m_table.commitTransaction(record(m_save->temporaryNames()));
    } catch (const StoreError &) {
        m_save.reset();
        throw;
    }
}

void CommandUnit::rollBack()
{
    if (!m_open)
        return;
    m_open = false;
    m_save.reset();
    m_table.rollbackTransaction();
}

void CommandUnit::finish(const std::function<void()> &undoRows)
{
    Q_ASSERT(m_save && !m_open);
    try {
        m_save->putInPlace();
    } catch (const TreeError &error) {
        if (m_save->treeInPlace()) {
            m_stands = true;
            m_save->keep();
            throw TreeError(keptForTheNextStart(error));
        }
        // Neither file moved: the row change goes again, and its record with
        // it, so that nothing is left for the next start to finish.
        try {
            m_table.beginTransaction();
            try {
                if (undoRows)
                    undoRows();
            } catch (...) {
                m_table.rollbackTransaction();
                throw;
            }
            m_table.commitTransaction(std::nullopt);
        } catch (const StoreError &) {
            m_stands = true;
            m_save->keep();
            throw TreeError(keptForTheNextStart(error));
        }
        m_save.reset();
        throw;
    }
    // A stop before the record is cleared leaves a record whose files are all
    // in place, which the next start clears. One the file refuses to clear
    // now stays for the same end, or for the next command to replace.
    try {
        m_table.beginTransaction();
        m_table.commitTransaction(std::nullopt);
    } catch (const StoreError &) {
    }
}

QStringList CommandUnit::temporaryNames(const QString &record)
{
    return record.split(RecordSeparator);
}

bool CommandUnit::finishPending(const QString &dataFile, const QString &programFolder)
{
    return PendingCommand::clearAround(dataFile, [&](const QString &record) {
        TreeFiles::finishSave(programFolder, temporaryNames(record));
    });
}
