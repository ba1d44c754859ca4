/*
 * Runs a whole import, and its undo and redo, as a single command over both tables and the tree.
 * changeRows() goes first and notes the record numbers, removed rows and filled fields;
 * changeNodes() then adds or removes the nodes, using those record numbers. The notes for added
 * entries run parallel to the entries that are not fill-ins, so each loop over them must skip the
 * same ones. Undo walks the entries backwards, so that each added row and node is the last of its
 * table or parent when its turn comes.
 */
#include "catalogue/ImportCommand.h"

#include "catalogue/Catalogue.h"
#include "catalogue/NodeRef.h"
#include "store/NameColumn.h"
#include "store/NameLookup.h"
#include "tree/CatalogueModel.h"

#include <QHash>

#include <optional>

namespace {

// Keeps the bound boxes from showing each row the import passes.
class HeldControls
{
public:
    HeldControls(Table &a, Table &b) : m_a(a), m_b(b)
    {
        m_a.disableControls();
        m_b.disableControls();
    }
    // Runs when the import throws as well, for instance on Cancelled, so the bound boxes do not
    // stay switched off.
    ~HeldControls()
    {
        m_a.enableControls();
        m_b.enableControls();
    }
    // A copy would switch the controls on a second time when it went.
    HeldControls(const HeldControls &) = delete;
    HeldControls &operator=(const HeldControls &) = delete;

private:
    Table &m_a;
    Table &m_b;
};

// The affiliates under the root by their captions.
QHash<QString, CatalogueNode *> affiliatesOf(CatalogueNode *root)
{
    QHash<QString, CatalogueNode *> affiliates;
    // Of two affiliates with the same caption the later one is kept, since insert() replaces the
    // value.
    for (CatalogueNode *node : root->children())
        if (node->kind() == NodeKind::Affiliate)
            affiliates.insert(node->caption(), node);
    return affiliates;
}

bool isEmpty(const ColumnValue &value)
{
    return !value || value->isEmpty();
}

} // namespace

// The entries stay constant from here on: m_filled refers to them by index, and the record numbers
// and stored rows by their order, across every undo and redo.
ImportCommand::ImportCommand(Catalogue &catalogue, NodeRefs &refs, std::vector<ImportEntry> entries)
    : m_catalogue(catalogue), m_entries(std::move(entries)),
      m_selectedBefore(refs.of(catalogue.selected()))
{
}

QString ImportCommand::name() const
{
    // Filled-in entries count too: 3 added and 2 filled in make "import of 5 entries".
    return QStringLiteral("import of %1 entries").arg(m_entries.size());
}

// Every other row's pending edit is written or dropped before the unit; the
// stack keeps the commands in order, so the added entries are the last of
// their tables and parents whenever this one goes back.
QString ImportCommand::refusal(Way)
{
    // Both tables are settled, as the one transaction covers rows of both. An import is never
    // refused with a message.
    m_catalogue.affiliates().postIfChanged();
    m_catalogue.programs().postIfChanged();
    return {};
}

Table &ImportCommand::table() const
{
    return m_catalogue.affiliates();
}

Table &ImportCommand::tableOf(const ImportEntry &entry) const
{
    return entry.kind == NodeKind::Program ? m_catalogue.programs() : m_catalogue.affiliates();
}

void ImportCommand::changeRows(Way way)
{
    HeldControls held(m_catalogue.affiliates(), m_catalogue.programs());
    // Undo mirrors Do: the fields are restored while the added rows are still there, then the rows
    // go. A redo puts the rows back before it fills the fields again.
    if (way == Way::Undo) {
        fillRows(way);
        takeAwayRows();
        return;
    }
    if (m_first) {
        addRows();
        fillRows(way);
    } else {
        putBackRows();
        fillRows(way);
    }
}

void ImportCommand::addRows()
{
    // A first Do that failed part way may run again with m_first still set; its old numbers must
    // not shift the new ones.
    m_recordNumbers.clear();
    int done = 0;
    for (const ImportEntry &entry : m_entries) {
        if (entry.fillsIn)
            continue;
        // Asked before each added row, the first included: with three to add it hears 0, 1 and 2.
        // Stopping throws before the next row is begun; the rows already written go when the
        // transaction is rolled back.
        if (m_progress && !m_progress(done))
            throw Cancelled{};
        Table &table = tableOf(entry);
        table.insert();
        table.setValue(NameColumn, entry.name);
        for (const auto &[column, value] : entry.values)
            table.setValue(column, value);
        table.postIfChanged();
        // The new row is the last of its own table, so the row count after posting is its number.
        // With 4 affiliates and 10 programs before, one of each added gives 5 and 11.
        m_recordNumbers.push_back(table.rowCount());
        ++done;
    }
}

// The first time, the fields found empty are noted with what they held
// (null or empty); each way then writes its side.
void ImportCommand::fillRows(Way way)
{
    if (way == Way::Do && m_first) {
        for (std::size_t i = 0; i < m_entries.size(); ++i) {
            const ImportEntry &entry = m_entries[i];
            if (!entry.fillsIn)
                continue;
            Table &table = tableOf(entry);
            if (!locateByName(table, entry.name))
                continue;
            for (const auto &[column, value] : entry.values) {
                const ColumnValue before = table.value(column);
                // A field that already holds text, or a locked one, is left alone and not noted,
                // so an undo does not touch it either.
                if (isEmpty(before) && !table.isLocked(column))
                    m_filled.push_back({i, column, before, value});
            }
        }
    }
    std::size_t at = 0;
    // The notes lie in entry order, so the fields of one entry are neighbours and share one lookup
    // and one post. Notes for entries 2, 2 and 5 take two passes, the first writing two fields.
    while (at < m_filled.size()) {
        const ImportEntry &entry = m_entries[m_filled[at].entry];
        Table &table = tableOf(entry);
        locateByName(table, entry.name);
        for (; at < m_filled.size() && &m_entries[m_filled[at].entry] == &entry; ++at)
            table.setValue(m_filled[at].column,
                           way == Way::Do ? m_filled[at].after : m_filled[at].before);
        table.postIfChanged();
    }
}

// The added rows are the last of their tables, in the order they came.
void ImportCommand::takeAwayRows()
{
    // One blank slot for each added entry. A slot stays blank when its row is not found, and
    // putBackRows() passes over it.
    m_away.assign(m_recordNumbers.size(), {});
    std::size_t added = m_recordNumbers.size();
    for (auto entry = m_entries.rbegin(); entry != m_entries.rend(); ++entry) {
        if (entry->fillsIn)
            continue;
        Table &table = tableOf(*entry);
        // Counted down before any skip, to keep slots and entries in step: for add A, fill B, add
        // C, the row of C goes to slot 1 and that of A to slot 0.
        --added;
        if (table.rowCount() == 0)
            continue;
        table.moveToRow(table.rowCount());
        // The last row is normally the entry's own; the lookup by name is needed only when it is
        // not.
        if (table.name() != entry->name && !locateByName(table, entry->name))
            continue;
        m_away[added] = table.storedRow();
        table.deleteCurrent();
    }
}

void ImportCommand::putBackRows()
{
    std::size_t added = 0;
    for (const ImportEntry &entry : m_entries) {
        if (entry.fillsIn)
            continue;
        // The slot is used up even when it is blank; otherwise each later entry would get its
        // neighbour's row.
        const Table::StoredRow &row = m_away[added++];
        if (!row.values.empty())
            tableOf(entry).putBack(row);
    }
}

void ImportCommand::changeNodes(Way way)
{
    if (way == Way::Do)
        addNodes();
    else
        takeAwayNodes();
    // Cleared only after the nodes, because changeRows() has to see the first Do as the first in
    // both adding and filling.
    m_first = false;
}

void ImportCommand::addNodes()
{
    CatalogueModel &nodes = m_catalogue.nodes();
    CatalogueNode *root = nodes.root();
    // Looked up by caption only once a program needs its affiliate: a file
    // of logins alone never pays for the whole root's captions.
    std::optional<QHash<QString, CatalogueNode *>> affiliates;
    CatalogueNode *last = nullptr;
    std::size_t added = 0;
    for (const ImportEntry &entry : m_entries) {
        if (entry.fillsIn)
            continue;
        CatalogueNode *parent = root;
        if (entry.kind == NodeKind::Program) {
            if (!affiliates)
                affiliates = affiliatesOf(root);
            // A program whose affiliate is not found goes directly under the root.
            parent = affiliates->value(entry.affiliate, root);
        }
        last = nodes.addChild(parent, entry.name);
        // The kind is set at once, since affiliatesOf(), if it is built later in this loop, picks
        // out affiliates by kind.
        nodes.setKind(last, entry.kind);
        nodes.setRecordNumber(last, m_recordNumbers[added++]);
        // Once the lookup is built, it has to learn of each affiliate added here, so that the
        // programs after it in the import find it.
        if (entry.kind == NodeKind::Affiliate && affiliates)
            affiliates->insert(entry.name, last);
    }
    // An import that only fills in fields adds no node and leaves the selection where it was.
    if (last) {
        emit m_catalogue.nodeExpanded(last->parent());
        m_catalogue.select(last);
    }
}

// Each added node is the last child of its parent, taken away in reverse.
void ImportCommand::takeAwayNodes()
{
    CatalogueModel &nodes = m_catalogue.nodes();
    CatalogueNode *root = nodes.root();
    const QHash<QString, CatalogueNode *> affiliates = affiliatesOf(root);
    for (auto entry = m_entries.rbegin(); entry != m_entries.rend(); ++entry) {
        if (entry->fillsIn)
            continue;
        CatalogueNode *parent =
            entry->kind == NodeKind::Program ? affiliates.value(entry->affiliate, root) : root;
        if (!parent->hasChildren())
            continue;
        CatalogueNode *node = parent->child(parent->childCount() - 1);
        // The last child goes only if it bears the entry's name, so a different node in that place
        // is kept.
        if (node->caption() == entry->name)
            nodes.deleteNode(node);
    }
    nodes.setKind(root, NodeKind::Root);
    m_catalogue.select(m_selectedBefore ? m_selectedBefore->node() : root);
}

void ImportCommand::rowsRolledBack()
{
    // The transaction belongs to the affiliates' table, but program rows changed in it as well, so
    // the programs' table is refreshed separately.
    m_catalogue.programs().refresh();
}
