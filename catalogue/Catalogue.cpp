#include "Catalogue.h"

#include "AffiliatesTable.h"
#include "CatalogueModel.h"
#include "CommandUnit.h"
#include "DataFileCopy.h"
#include "NameColumn.h"
#include "NameLookup.h"
#include "PasswordColumn.h"
#include "Paths.h"
#include "PendingCommand.h"
#include "ProgramsTable.h"
#include "Table.h"
#include "TreeFileFormat.h"
#include "TreeFiles.h"

#include <QFileInfo>
#include <QScopeGuard>

#include <algorithm>

#include <optional>
#include <stdexcept>

// An entry as it was before its delete: its node's place and properties, and
// its row as the file held it (none when no row bore the caption).
struct Catalogue::RemovedEntry
{
    // The parent node; invalid for a top-level node, and once the parent is
    // gone. While the parent's own delete waits to be undone, that delete's
    // number is in parentRemoval instead.
    QPersistentModelIndex parent;
    bool topLevel;
    QString parentCaption;
    quint64 removal; // this delete's number
    quint64 parentRemoval;
    int row;
    QString caption;
    NodeKind kind;
    int recordNumber;
    Table *table;
    std::optional<Table::StoredRow> stored;
};

Catalogue::Catalogue(CatalogueDisplay &display, QObject *parent)
    : QObject(parent), m_display(display), m_affiliates(new Table(this)),
      m_programs(new Table(this)), m_nodes(new CatalogueModel(this)),
      m_passwords(new PasswordColumn(*m_affiliates, this))
{
    connect(m_passwords, &PasswordColumn::failed, this, &Catalogue::passwordsFailed);
    // The tree files are read on a thread of their own while the windows
    // are built and the tables open; only a folder with its data file is
    // read at all.
    if (QFileInfo(programFile(DataFileName)).isFile())
        m_treeRead = std::async(std::launch::async, TreeFiles::readAtStartup, programFolder());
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
    if (!QFileInfo(programFile(DataFileName)).isFile())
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
    const QString dataFile = programFile(DataFileName);
    // Before anything touches the file: a lock held by another program is
    // waited for once, and a damaged file or a missing table is reported in
    // the engine's words, with nothing written to it.
    requireTables(dataFile, {AffiliatesTable::Table, ProgramsTable::Table});
    // A command stopped after its rows reached the file but before both tree
    // files did is finished first, so that the tree read matches the rows.
    // The files it puts in place are read afresh; only then can the
    // leftovers of saves that never reached that point go.
    if (PendingCommand::readFrom(dataFile)) {
        m_treeRead = {};
        CommandUnit::finishPending(dataFile, programFolder());
    }
    TreeFiles::removeLeftovers(programFolder());
    m_affiliates->setDataFile(dataFile);
    m_programs->setDataFile(dataFile);
    // The passwords' key is sent for before the tables open: from a key file
    // the affiliates' table opens with its codec, as it does with every
    // password locked when there is no key. One the credential store has to
    // give comes later, with the window open.
    m_passwords->start(dataFile);
    m_affiliates->open();
    m_programs->open();

    // The nodes go in only once both tables are open, and not at all when
    // one fails.
    TreeFiles::applyAtStartup(*m_nodes, m_treeRead.valid()
                                            ? m_treeRead.get()
                                            : TreeFiles::readAtStartup(programFolder()));

    // A tree of the root alone means a fresh start: the rows of an earlier
    // catalogue belong to no node any more. They are kept in a backup first,
    // for a data file brought back without its tree files.
    // Both tables are emptied in one transaction, so that a stop leaves both
    // as they were.
    if (m_nodes->count() == 1 && (m_affiliates->rowCount() > 0 || m_programs->rowCount() > 0)) {
        const QStringList tables{AffiliatesTable::Table, ProgramsTable::Table};
        backUpDataFile(dataFile, programFile(BackupFileName), tables);
        // Taken while the key may still be on its way: passwords the file
        // holds as plain text are sealed in the copy too when it comes.
        m_passwords->sealCopyToo(programFile(BackupFileName));
        // The tables read what is left, also after a refused delete.
        const auto reread = qScopeGuard([this] {
            m_affiliates->refresh();
            m_programs->refresh();
        });
        emptyTables(dataFile, tables);
    }

    CatalogueNode *root = m_nodes->root();
    m_display.expand(root);
    m_nodes->setKind(root, NodeKind::Root);
}

void Catalogue::requireWritable() const
{
    if (m_readOnly)
        throw std::runtime_error(ReadOnlyMessage.toStdString());
}

void Catalogue::showEntry()
{
    CatalogueNode *node = m_display.selected();
    if (!node)
        return;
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
        m_display.showPane(Pane::Placeholder);
        break;
    }
}

void Catalogue::showRowOf(CatalogueNode *node, Table &table, QPersistentModelIndex &shownFor,
                          Pane pane)
{
    m_display.showPane(pane);
    bool found = false;
    try {
        found = locateByName(table, node->caption());
    } catch (...) {
        // The table's edit could not be written and stays open on its row:
        // give it back its own node, so the typing shows where it belongs
        // and can be corrected, and no other node's pane edits that row.
        if (CatalogueNode *owner = CatalogueModel::nodeOf(shownFor)) {
            m_display.select(owner);
            m_display.showPane(pane);
        } else {
            m_display.showPane(Pane::Placeholder);
        }
        throw;
    }
    if (!found) {
        m_display.showPane(Pane::Placeholder);
        return;
    }
    shownFor = m_nodes->indexOf(node);
}

Catalogue::Addition Catalogue::addAffiliate(const QString &name)
{
    return add(*m_affiliates, NewNodeParent::Root, NodeKind::Affiliate, name);
}

Catalogue::Addition Catalogue::addProgram(const QString &name)
{
    return add(*m_programs, NewNodeParent::Selected, NodeKind::Program, name);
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
    CatalogueNode *selected = m_display.selected();
    CatalogueNode *root = m_nodes->root();
    CatalogueNode *parent = under == NewNodeParent::Root ? root : selected;
    // A program under the root would come back as an affiliate at the next
    // start, with no row of that kind.
    if (!parent || (under == NewNodeParent::Selected && parent == root))
        return Addition::NoAffiliateSelected;
    // The kinds at the next start follow the parents' captions alone.
    if (!TreeFiles::keepsKinds(kind, parent->captionView(), name))
        return Addition::KindsNotKept;
    // The duplicate check scans the table from its first row, which writes
    // or drops its pending edit.
    if (locateByName(table, name))
        return Addition::EmptyOrTaken;

    // The row, its node and both tree files as one unit (CommandUnit).
    CommandUnit unit(table);
    CatalogueNode *added = nullptr;
    try {
        m_display.beginUpdate();
        {
            // Also when the store refuses the row: the tree must go on
            // redrawing.
            const auto endUpdate = qScopeGuard([this] { m_display.endUpdate(); });
            table.appendRow(name);
            added = m_nodes->addChild(parent, name);
            m_nodes->setRecordNumber(added, table.rowCount());
            m_nodes->setKind(added, kind);
            m_display.expand(parent);
            m_display.select(added);
        }
        unit.writeTreeFiles(*m_nodes, programFolder());
        unit.commit();
        unit.finish([&] {
            if (locateByName(table, name))
                table.deleteCurrent();
        });
    } catch (...) {
        // The tree files still hold the catalogue without the entry, and the
        // row is gone again: so goes the node.
        unit.rollBack();
        if (added && !unit.standsOnFile())
            undoAdd(added, selected);
        throw;
    }
    showEntry();
    return Addition::Added;
}

void Catalogue::undoAdd(CatalogueNode *added, CatalogueNode *selected)
{
    m_display.remove(added);
    // As when the store refuses the row: the node selected before and the
    // placeholder shown.
    m_display.select(selected);
    m_display.showPane(Pane::Placeholder);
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
    requireWritable();
    CatalogueNode *node = m_display.selected();
    if (!node)
        return Deletion::NothingDeleted;
    if (node->hasChildren())
        return Deletion::HasSubItems;
    if (node == m_nodes->root())
        return Deletion::NothingDeleted;
    Table *table = tableOf(node->kind());
    if (!table)
        return Deletion::NothingDeleted;

    // The boxes show the row that ends up current once, not each row the
    // lookup, the delete and the next node's lookup pass through.
    table->disableControls();
    const auto showRows = qScopeGuard([table] { table->enableControls(); });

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
        m_display.remove(node);
        nodeRemoved = true;
        unit.writeTreeFiles(*m_nodes, programFolder());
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
            showEntry();
        } else if (nodeRemoved) {
            m_deleted.push_back(std::move(removed));
        }
        throw;
    }
    m_nodes->setKind(m_nodes->root(), NodeKind::Root);
    m_deleted.push_back(std::move(removed));
    showEntry();
    return Deletion::Deleted;
}

// Row and node back where they were, the node selected. A row the file
// refuses ends it before the node is touched.
CatalogueNode *Catalogue::putBack(const RemovedEntry &removed)
{
    if (removed.stored)
        removed.table->putBack(*removed.stored);
    return putBackNode(removed);
}

CatalogueNode *Catalogue::putBackNode(const RemovedEntry &removed)
{
    CatalogueNode *parent = CatalogueModel::nodeOf(removed.parent);
    const int siblings = parent ? parent->childCount() : m_nodes->topLevelCount();
    CatalogueNode *node =
        m_nodes->insertChild(parent, std::min(removed.row, siblings), removed.caption);
    m_nodes->setKind(node, removed.kind);
    m_nodes->setRecordNumber(node, removed.recordNumber);
    if (parent)
        m_display.expand(parent);
    m_display.select(node);
    return node;
}

void Catalogue::adoptOrphans(quint64 removal, CatalogueNode *node)
{
    for (RemovedEntry &waiting : m_deleted) {
        if (waiting.parentRemoval == removal) {
            waiting.parent = m_nodes->indexOf(node);
            waiting.parentRemoval = 0;
        }
    }
}

Catalogue::Undoing Catalogue::undoDelete()
{
    requireWritable();
    if (m_deleted.empty())
        return Undoing::NothingToUndo;
    const RemovedEntry &removed = m_deleted.back();
    // A refused one is given up, so that the deletes before it can still
    // come back.
    if (removed.parentRemoval != 0 || (!removed.topLevel && !removed.parent.isValid())) {
        m_deleted.pop_back();
        return Undoing::ParentGone;
    }
    // The name would then stand for two entries; the lookup writes or drops
    // the table's pending edit, as the add's does.
    if (locateByName(*removed.table, removed.caption)) {
        m_deleted.pop_back();
        return Undoing::NameTaken;
    }

    CatalogueNode *node = nullptr;
    try {
        node = putBack(removed);
        showEntry();
        saveTree();
    } catch (...) {
        // The tree files still hold the catalogue without the entry: it stays
        // deleted, row and node, and can be brought back later.
        if (node) {
            if (removed.stored && locateByName(*removed.table, removed.caption))
                removed.table->deleteCurrent();
            m_display.remove(node);
            m_display.showPane(Pane::Placeholder);
        }
        throw;
    }
    const quint64 removal = removed.removal;
    m_deleted.pop_back();
    adoptOrphans(removal, node);
    return Undoing::Undone;
}

QString Catalogue::nextUndoName() const
{
    return m_deleted.empty() ? QString() : m_deleted.back().caption;
}

QString Catalogue::nextUndoParentName() const
{
    return m_deleted.empty() ? QString() : m_deleted.back().parentCaption;
}

Catalogue::Renaming Catalogue::renameSelected(const QString &name)
{
    requireWritable();
    CatalogueNode *node = m_display.selected();
    if (!node || node == m_nodes->root())
        return Renaming::NothingRenamed;
    Table *table = tableOf(node->kind());
    const QString oldName = node->caption();
    if (!table || name == oldName)
        return Renaming::NothingRenamed;
    if (name.isEmpty())
        return Renaming::EmptyOrTaken;
    if (!TreeFiles::carries(name))
        return Renaming::NotCarried;
    // The same checks as an add's, the lookup writing or dropping the
    // table's pending edit as its does.
    if (locateByName(*table, name))
        return Renaming::EmptyOrTaken;

    // The row first: a name the file refuses ends the command with nothing
    // renamed. A node that no row bears is renamed alone.
    const bool rowRenamed = locateByName(*table, oldName);
    if (rowRenamed) {
        try {
            table->setValue(NameColumn, name);
            table->postIfChanged();
        } catch (...) {
            table->cancel();
            throw;
        }
    }
    m_nodes->setCaption(node, name);
    try {
        showEntry();
        saveTree();
    } catch (...) {
        // The tree files still hold the old name, and so must the row.
        undoRename(table, node, oldName, name, rowRenamed);
        throw;
    }
    return Renaming::Renamed;
}

void Catalogue::undoRename(Table *table, CatalogueNode *node, const QString &oldName,
                           const QString &newName, bool rowRenamed)
{
    m_nodes->setCaption(node, oldName);
    if (rowRenamed && locateByName(*table, newName)) {
        table->setValue(NameColumn, oldName);
        table->postIfChanged();
    }
}

bool Catalogue::mayMove(const CatalogueNode *node, const CatalogueNode *parent) const
{
    // The root stays the first node, alone at the top.
    if (!node || !parent || node == m_nodes->root())
        return false;
    if (parent == node->parent())
        return true;
    switch (node->kind()) {
    case NodeKind::Program:
        return parent->kind() == NodeKind::Affiliate;
    case NodeKind::Affiliate:
        return parent == m_nodes->root();
    default:
        return false;
    }
}

Catalogue::Moving Catalogue::move(CatalogueNode *node, CatalogueNode *parent, int position)
{
    requireWritable();
    if (!mayMove(node, parent))
        return Moving::NotMoved;
    CatalogueNode *from = node->parent();
    const int fromRow = node->row();
    const int others = parent->childCount() - (parent == from ? 1 : 0);
    if (position < 0 || position > others)
        position = others;
    if (parent == from && position == fromRow)
        return Moving::NotMoved;

    const bool wasSelected = m_display.selected() == node;
    m_nodes->moveNode(node, parent, position);
    m_display.expand(parent);
    if (wasSelected)
        m_display.select(node);
    try {
        saveTree();
    } catch (...) {
        // The tree files still have it where it was.
        m_nodes->moveNode(node, from, fromRow);
        if (wasSelected)
            m_display.select(node);
        throw;
    }
    return Moving::Moved;
}

Catalogue::Moving Catalogue::moveSelectedBy(int step)
{
    CatalogueNode *node = m_display.selected();
    if (!node || !node->parent())
        return Moving::NotMoved;
    const int position = node->row() + step;
    if (position < 0 || position >= node->parent()->childCount())
        return Moving::NotMoved;
    return move(node, node->parent(), position);
}

void Catalogue::saveTree()
{
    requireWritable();
    // The pair as one unit too, with no row change: a stop between the two
    // renames is finished at the next start.
    CommandUnit unit(*m_affiliates);
    unit.writeTreeFiles(*m_nodes, programFolder());
    unit.commit();
    unit.finish({});
}

void Catalogue::saveChanges(Table &table)
{
    requireWritable();
    table.refresh();
}
