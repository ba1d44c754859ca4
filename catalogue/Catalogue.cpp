#include "catalogue/Catalogue.h"

#include "catalogue/CommandStack.h"
#include "catalogue/CommandUnit.h"
#include "catalogue/NodeRef.h"
#include "catalogue/Paths.h"
#include "store/AffiliatesTable.h"
#include "store/NameLookup.h"
#include "store/PasswordColumn.h"
#include "store/ProgramsTable.h"
#include "store/Table.h"
#include "tree/CatalogueModel.h"
#include "tree/TreeFileFormat.h"

#include <QFileInfo>
#include <QScopeGuard>

#include <stdexcept>
#include <string>
#include <string_view>

Catalogue::Catalogue(const QString &programFolder, QObject *parent)
    : QObject(parent), m_programFolder(programFolder), m_affiliates(new Table(this)),
      m_programs(new Table(this)), m_nodes(new CatalogueModel(this)),
      m_selection(new QItemSelectionModel(m_nodes, this)),
      m_passwords(new PasswordColumn(*m_affiliates, this)),
      m_refs(std::make_unique<NodeRefs>(*m_nodes)), m_commands(new CommandStack(*this, *m_refs))
{
    connect(m_commands, &CommandStack::changed, this, &Catalogue::undoRedoChanged);
    connect(m_passwords, &PasswordColumn::failed, this, &Catalogue::passwordsFailed);
    // The tree files are read on a thread of their own while the tables
    // open; only a folder with its data file is read at all.
    if (QFileInfo(m_programFolder + DataFileName).isFile())
        m_treeRead = std::async(std::launch::async, TreeFiles::readAtStartup, m_programFolder,
                                QStringList());
    m_affiliates->setObjectName(QStringLiteral("affiliatesTable"));
    m_affiliates->setTableName(AffiliatesTable::Table);
    m_programs->setObjectName(QStringLiteral("programsTable"));
    m_programs->setTableName(ProgramsTable::Table);
    m_nodes->setKind(m_nodes->addChild(nullptr, RootCaption), NodeKind::Root);
}

Catalogue::~Catalogue() = default;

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
// lookup for another name (a duplicate check) moves the table too.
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

void Catalogue::deleteNode(CatalogueNode *node)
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

void Catalogue::saveTree()
{
    requireWritable();
    // The pair as one unit too, with no row change: a stop between the two
    // renames is finished at the next start.
    CommandUnit unit(*m_affiliates);
    unit.saveTree(*m_nodes, m_programFolder);
    unit.commit();
    unit.finish({});
}

void Catalogue::writeEditAndReread(Table &table)
{
    requireWritable();
    table.refresh();
}
