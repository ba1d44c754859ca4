#include "Catalogue.h"

#include "AffiliatesTable.h"
#include "CatalogueModel.h"
#include "DataFileCopy.h"
#include "NameLookup.h"
#include "PasswordColumn.h"
#include "Paths.h"
#include "ProgramsTable.h"
#include "Table.h"
#include "TreeFiles.h"

#include <QFileInfo>
#include <QScopeGuard>

#include <optional>
#include <stdexcept>

// An entry as it was before its delete: its node's place and properties, and
// its row as the file held it (none when no row bore the caption).
struct Catalogue::RemovedEntry
{
    CatalogueNode *parent;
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
    if (m_nodes->count() == 1) {
        if (m_affiliates->rowCount() > 0 || m_programs->rowCount() > 0)
            backUpDataFile(dataFile, programFile(BackupFileName));
        m_affiliates->deleteAll();
        m_programs->deleteAll();
    }

    CatalogueNode *root = m_nodes->nodeAt(0);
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
    case NodeKind::Root:
        // The root has no row of its own: its pane shows wherever the
        // affiliate table stands, and what is typed there is typed for it.
        m_display.showPane(Pane::Affiliate);
        m_affiliateRowShownFor = m_nodes->indexOf(node);
        break;
    default:
        // A node without a kind belongs to no table; leaving another node's
        // pane open would let its row be edited from here.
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
    // The duplicate check scans the table from its first row, which writes
    // or drops its pending edit.
    if (locateByName(table, name))
        return Addition::EmptyOrTaken;

    CatalogueNode *selected = m_display.selected();
    CatalogueNode *added = nullptr;
    m_display.beginUpdate();
    {
        // Also when the store refuses the row: the tree must go on redrawing.
        const auto endUpdate = qScopeGuard([this] { m_display.endUpdate(); });
        // With no node selected nothing is added, and nothing is said.
        if (selected) {
            table.appendRow(name);
            CatalogueNode *parent = under == NewNodeParent::Root ? m_nodes->nodeAt(0) : selected;
            added = m_nodes->addChild(parent, name);
            m_nodes->setRecordNumber(added, table.rowCount());
            m_nodes->setKind(added, kind);
            m_display.expand(parent);
            m_display.select(added);
        }
    }
    try {
        showEntry();
        saveTree();
    } catch (...) {
        // The tree files still hold the catalogue without the entry: a row
        // kept now would have no node at the next start, and its name could
        // never be added again.
        if (added)
            undoAdd(table, added, selected, name);
        throw;
    }
    return added ? Addition::Added : Addition::NothingSelected;
}

void Catalogue::undoAdd(Table &table, CatalogueNode *added, CatalogueNode *selected,
                        const QString &name)
{
    if (locateByName(table, name))
        table.deleteCurrent();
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
    if (node == m_nodes->nodeAt(0))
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
    RemovedEntry removed{node->parent(),       node->row(), caption,     node->kind(),
                         node->recordNumber(), table,       std::nullopt};
    if (locateByName(*table, caption)) {
        removed.stored = table->storedRow();
        table->deleteCurrent();
    }
    m_display.remove(node);

    // The row and the node are gone, so the tree files must follow even when
    // showing the next node fails (the store refusing to write that node's
    // pending edit); else the entry would come back at the next start. When
    // they cannot be written they still hold the entry, and so it comes back
    // now, row and node, as it was before the delete.
    const auto writeTree = [&] {
        try {
            saveTree();
        } catch (...) {
            putBack(removed);
            throw;
        }
        m_nodes->setKind(m_nodes->nodeAt(0), NodeKind::Root);
    };
    try {
        showEntry();
    } catch (...) {
        writeTree();
        throw;
    }
    writeTree();
    return Deletion::Deleted;
}

// Node and row back where they were, the node selected and its pane shown.
void Catalogue::putBack(const RemovedEntry &removed)
{
    CatalogueNode *node = m_nodes->insertChild(removed.parent, removed.row, removed.caption);
    m_nodes->setKind(node, removed.kind);
    m_nodes->setRecordNumber(node, removed.recordNumber);
    if (removed.parent)
        m_display.expand(removed.parent);
    m_display.select(node);
    if (removed.stored)
        removed.table->putBack(*removed.stored);
    showEntry();
}

void Catalogue::saveTree()
{
    requireWritable();
    TreeFiles::saveAll(*m_nodes, programFolder());
}

void Catalogue::saveChanges(Table &table)
{
    requireWritable();
    table.refresh();
}
