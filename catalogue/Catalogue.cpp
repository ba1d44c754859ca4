#include "catalogue/Catalogue.h"

#include "catalogue/CommandUnit.h"
#include "catalogue/Paths.h"
#include "catalogue/RemovedEntry.h"
#include "store/AffiliatesTable.h"
#include "store/DataFileCopy.h"
#include "store/DataFileTables.h"
#include "store/NameColumn.h"
#include "store/NameLookup.h"
#include "store/PasswordColumn.h"
#include "store/PendingCommand.h"
#include "store/ProgramsTable.h"
#include "store/ScopedConnection.h"
#include "store/Table.h"
#include "tree/CatalogueModel.h"
#include "tree/TreeError.h"
#include "tree/TreeFileFormat.h"
#include "tree/TreeFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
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

Catalogue::Catalogue(const QString &programFolder, QObject *parent)
    : QObject(parent), m_programFolder(programFolder), m_affiliates(new Table(this)),
      m_programs(new Table(this)), m_nodes(new CatalogueModel(this)),
      m_selection(new QItemSelectionModel(m_nodes, this)),
      m_passwords(new PasswordColumn(*m_affiliates, this))
{
    connect(m_passwords, &PasswordColumn::failed, this, &Catalogue::passwordsFailed);
    // The tree files are read on a thread of their own while the tables
    // open; only a folder with its data file is read at all.
    if (QFileInfo(m_programFolder + DataFileName).isFile())
        m_treeRead = std::async(std::launch::async, TreeFiles::readAtStartup, m_programFolder,
                                QStringList());
    m_affiliates->setObjectName(QStringLiteral("ADOTable1"));
    m_affiliates->setTableName(AffiliatesTable::Table);
    m_programs->setObjectName(QStringLiteral("ADOTable2"));
    m_programs->setTableName(ProgramsTable::Table);
    m_nodes->setKind(m_nodes->addChild(nullptr, RootCaption), NodeKind::Root);
}

Catalogue::~Catalogue() = default;

Catalogue::Start Catalogue::start()
{
    // What start-up did not take is waited for and dropped, however it ended.
    const auto readDone = qScopeGuard([this] { m_treeRead = {}; });
    if (!QFileInfo(m_programFolder + DataFileName).isFile())
        return Start::NoDataFile;
    try {
        open();
    } catch (...) {
        // What did load stays for reading; writing any of it would replace
        // the catalogue on file with this part of it.
        m_readOnly = true;
        m_passwords->writeNothing();
        throw;
    }
    return Start::Opened;
}

void Catalogue::open()
{
    const QString dataFile = m_programFolder + DataFileName;
    // One connection for start-up's looks at the file (its tables, the
    // pending command, the passwords' key record), which then goes on as the
    // affiliates' table's: each connection of its own would open the file and
    // read its schema again.
    ScopedConnection startUp(dataFile);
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
        try {
            CommandUnit::finishPending(dataFile, m_programFolder);
        } catch (const std::runtime_error &error) {
            // The store's refusal or a tree file's.
            unfinished = withFinishingAdvice(error, m_programFolder);
            unfinishedSave = CommandUnit::temporaryNames(*record);
        }
    }
    if (unfinished)
        m_passwords->writeNothing();
    else
        TreeFiles::removeLeftovers(m_programFolder);
    m_affiliates->setDataFile(dataFile);
    m_programs->setDataFile(dataFile);
    // The passwords' key is sent for before the tables open: from a key file
    // the affiliates' table opens with its codec, as it does with every
    // password locked when there is no key. One the credential store has to
    // give comes later, with the window open.
    m_passwords->start(dataFile, startUp.db());
    m_affiliates->open(std::move(startUp));
    m_programs->open();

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
    if (!unfinished && m_nodes->count() == 1 &&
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

CatalogueNode *Catalogue::selected() const
{
    const QModelIndexList indexes = m_selection->selectedIndexes();
    return indexes.isEmpty() ? nullptr : CatalogueModel::nodeOf(indexes.first());
}

void Catalogue::select(CatalogueNode *node)
{
    if (node)
        m_selection->setCurrentIndex(m_nodes->indexOf(node), QItemSelectionModel::ClearAndSelect);
    else
        m_selection->clear();
    emit nodeSelected(node);
}

void Catalogue::holdCredentialStore()
{
    m_passwords->holdStore();
}

void Catalogue::releaseCredentialStore()
{
    m_passwords->releaseStore();
}

void Catalogue::requireWritable() const
{
    if (m_readOnly)
        throw std::runtime_error(ReadOnlyMessage.toStdString());
}

void Catalogue::showEntry()
{
    CatalogueNode *node = selected();
    if (!node)
        return;
    m_shownFor = m_nodes->indexOf(node);
    switch (node->kind()) {
    case NodeKind::Affiliate:
        showRowOf(node, *m_affiliates, m_affiliateRowShownFor, Pane::Affiliate);
        break;
    case NodeKind::Program:
        showRowOf(node, *m_programs, m_programRowShownFor, Pane::Program);
        break;
    default:
        // The root and a node without a kind have no row; leaving another
        // node's pane open would let its row be edited from here.
        showPane(Pane::Placeholder);
        break;
    }
}

void Catalogue::followSelection()
{
    if (!panesShowSelected())
        showEntry();
}

void Catalogue::showPlaceholder()
{
    m_shownFor = m_nodes->indexOf(selected());
    showPane(Pane::Placeholder);
}

void Catalogue::showPane(Pane pane)
{
    m_pane = pane;
    emit paneShown(pane);
}

// A detail pane shows only while its table is on the selected node's row: a
// lookup for another name moves the table too.
bool Catalogue::panesShowSelected() const
{
    const CatalogueNode *node = selected();
    if (node != CatalogueModel::nodeOf(m_shownFor))
        return false;
    const Table *table = m_pane == Pane::Affiliate ? m_affiliates
                         : m_pane == Pane::Program ? m_programs
                                                   : nullptr;
    return !table || (table == tableOf(node->kind()) && table->name() == node->caption());
}

void Catalogue::runCommand(const std::function<void()> &command)
{
    // The boxes show the row each table ends up on once, not each row the
    // command's lookups and changes and the next entry's lookup pass through.
    m_affiliates->disableControls();
    m_programs->disableControls();
    const auto showRows = qScopeGuard([this] {
        m_programs->enableControls();
        m_affiliates->enableControls();
    });
    try {
        command();
    } catch (const std::exception &failure) {
        // What the command left selected shows all the same; should that
        // fail too, both reasons reach the user.
        try {
            followSelection();
        } catch (const std::exception &alsoFailed) {
            // Mostly the same pending edit refused again: said once.
            if (std::string_view(alsoFailed.what()) != failure.what())
                throw std::runtime_error(std::string(failure.what()) + "\n\n" + alsoFailed.what());
        }
        throw;
    }
    followSelection();
}

void Catalogue::showRowOf(CatalogueNode *node, Table &table, QPersistentModelIndex &shownFor,
                          Pane pane)
{
    showPane(pane);
    bool found = false;
    try {
        table.postIfChanged();
        found = locateByName(table, node->caption());
    } catch (...) {
        // The table's edit could not be written and stays open on its row:
        // give it back its own node, so the typing shows where it belongs
        // and can be corrected, and no other node's pane edits that row.
        if (CatalogueNode *owner = CatalogueModel::nodeOf(shownFor)) {
            select(owner);
            m_shownFor = shownFor;
            showPane(pane);
        } else {
            showPane(Pane::Placeholder);
        }
        throw;
    }
    if (!found) {
        showPane(Pane::Placeholder);
        return;
    }
    shownFor = m_nodes->indexOf(node);
}

Catalogue::Addition Catalogue::addAffiliate(const QString &name)
{
    return run([&] { return add(*m_affiliates, NewNodeParent::Root, NodeKind::Affiliate, name); });
}

Catalogue::Addition Catalogue::addProgram(const QString &name)
{
    return run([&] { return add(*m_programs, NewNodeParent::Selected, NodeKind::Program, name); });
}

Catalogue::Addition Catalogue::add(Table &table, NewNodeParent under, NodeKind kind,
                                   const QString &name)
{
    requireWritable();
    if (name.isEmpty())
        return Addition::EmptyOrTaken;
    // A name the tree file cannot carry would come back changed, elsewhere
    // in the tree, or cut it short at the next start.
    if (!TreeFiles::carries(name))
        return Addition::NotCarried;
    CatalogueNode *selectedBefore = selected();
    CatalogueNode *root = m_nodes->root();
    CatalogueNode *parent = under == NewNodeParent::Root ? root : selectedBefore;
    // A program under the root would come back as an affiliate at the next
    // start, with no row of that kind.
    if (!parent || (under == NewNodeParent::Selected && parent == root))
        return Addition::NoAffiliateSelected;
    // The kinds at the next start follow the parents' captions alone.
    if (!TreeFiles::keepsKinds(kind, parent->captionView(), name))
        return Addition::KindsNotKept;
    // The table's pending edit is written or dropped before the duplicate
    // check.
    table.postIfChanged();
    if (nameTaken(table, name))
        return Addition::EmptyOrTaken;

    // The row, its node and both tree files as one unit (CommandUnit).
    CommandUnit unit(table);
    CatalogueNode *added = nullptr;
    try {
        table.appendRow(name);
        added = m_nodes->addChild(parent, name);
        m_nodes->setRecordNumber(added, table.rowCount());
        m_nodes->setKind(added, kind);
        emit nodeExpanded(parent);
        select(added);
        unit.writeTreeFiles(*m_nodes, m_programFolder);
        unit.commit();
        unit.finish([&] {
            table.postIfChanged();
            if (locateByName(table, name))
                table.deleteCurrent();
        });
    } catch (...) {
        // The tree files still hold the catalogue without the entry, and the
        // row is gone again: so goes the node.
        unit.rollBack();
        if (added && !unit.standsOnFile())
            undoAdd(added, selectedBefore);
        throw;
    }
    return Addition::Added;
}

void Catalogue::undoAdd(CatalogueNode *added, CatalogueNode *selected)
{
    removeNode(added);
    // As when the store refuses the row: the node selected before and the
    // placeholder shown.
    select(selected);
    showPlaceholder();
}

void Catalogue::removeNode(CatalogueNode *node)
{
    CatalogueNode *parent = node->parent();
    const int row = node->row();
    const int siblings = parent ? parent->childCount() : m_nodes->topLevelCount();
    const auto sibling = [&](int r) { return parent ? parent->child(r) : m_nodes->topLevel(r); };
    CatalogueNode *next = row + 1 < siblings ? sibling(row + 1)
                          : row > 0          ? sibling(row - 1)
                                             : parent;
    m_nodes->deleteNode(node);
    select(next);
}

Table *Catalogue::tableOf(NodeKind kind) const
{
    switch (kind) {
    case NodeKind::Affiliate:
        return m_affiliates;
    case NodeKind::Program:
        return m_programs;
    default:
        return nullptr;
    }
}

Catalogue::Deletion Catalogue::deleteSelected()
{
    return run([this] { return applyDelete(); });
}

Catalogue::Deletion Catalogue::applyDelete()
{
    requireWritable();
    CatalogueNode *node = selected();
    if (!node)
        return Deletion::NothingDeleted;
    if (node->hasChildren())
        return Deletion::HasSubItems;
    if (node == m_nodes->root())
        return Deletion::NothingDeleted;
    Table *table = tableOf(node->kind());
    if (!table)
        return Deletion::NothingDeleted;

    // The row is the one of the node's own kind's table that bears its
    // caption, found afresh: the table's current row may belong to another
    // node by then. Its own pending edit goes with it, unwritten: written by
    // the lookup, a value the file refuses would stop the delete. An edit of
    // another row is written or dropped by the lookup as always. A refused
    // write or delete ends the command here, with the node and the tree
    // files untouched. When no row bears the caption, the node goes alone.
    const QString caption = node->caption();
    table->cancelEditOfRowNamed(caption);
    CatalogueNode *parent = node->parent();
    RemovedEntry removed{m_nodes->indexOf(parent),
                         parent == nullptr,
                         parent ? parent->caption() : QString(),
                         m_lastRemoval + 1,
                         0,
                         node->row(),
                         caption,
                         node->kind(),
                         node->recordNumber(),
                         table,
                         std::nullopt};
    table->postIfChanged();
    const bool hasRow = locateByName(*table, caption);

    // The row, the node and both tree files as one unit (CommandUnit).
    CommandUnit unit(*table);
    bool nodeRemoved = false;
    try {
        if (hasRow) {
            removed.stored = table->storedRow();
            table->deleteCurrent();
        }
        ++m_lastRemoval;
        // Deletes of its programs waiting to be undone wait for this one now.
        const QModelIndex going = m_nodes->indexOf(node);
        for (RemovedEntry &waiting : m_deleted) {
            if (waiting.parentRemoval == 0 && !waiting.topLevel && waiting.parent == going)
                waiting.parentRemoval = removed.removal;
        }
        removeNode(node);
        nodeRemoved = true;
        unit.writeTreeFiles(*m_nodes, m_programFolder);
        unit.commit();
        unit.finish([&] {
            if (removed.stored)
                table->putBack(*removed.stored);
        });
    } catch (...) {
        // The tree files still hold the entry, and its row is back: so comes
        // its node, as it was before the delete. A delete that stands on file
        // can be undone like any other.
        unit.rollBack();
        if (nodeRemoved && !unit.standsOnFile()) {
            adoptOrphans(removed.removal, putBackNode(removed));
        } else if (nodeRemoved) {
            m_deleted.push_back(std::move(removed));
            emit undoableDeletesChanged();
        }
        throw;
    }
    m_nodes->setKind(m_nodes->root(), NodeKind::Root);
    m_deleted.push_back(std::move(removed));
    emit undoableDeletesChanged();
    return Deletion::Deleted;
}

void Catalogue::saveTree()
{
    requireWritable();
    // The pair as one unit too, with no row change: a stop between the two
    // renames is finished at the next start.
    CommandUnit unit(*m_affiliates);
    unit.writeTreeFiles(*m_nodes, m_programFolder);
    unit.commit();
    unit.finish({});
}

void Catalogue::saveChanges(Table &table)
{
    requireWritable();
    table.refresh();
}
