/*
 * Carries out the add, delete, rename and move of single catalogue entries, forwards and back. The
 * steps depend on their order: refusal() checks that an undo or redo still fits the catalogue and,
 * where rows will change, settles the pending edits; changeRows() then works on the table, and
 * changeNodes() on the tree, relying on the nodes refusal() has checked. Add and delete share one
 * pair of operations, bringing an entry in and taking it away, and differ in which way runs which.
 * Taking away stores what bringing back needs.
 */
#include "catalogue/Commands.h"

#include "catalogue/Catalogue.h"
#include "catalogue/NodeRef.h"
#include "store/NameColumn.h"
#include "store/NameLookup.h"
#include "tree/CatalogueModel.h"
#include "tree/TreeFileFormat.h"
#include "tree/TreeFiles.h"

#include <algorithm>

namespace {

// How a refusal ends: the command that is given up.
QString givenUp(const QString &command, Command::Way way)
{
    // Undoing an add gives " Its add is no longer undone."; the leading space lets it follow a
    // finished sentence.
    return QStringLiteral(" Its %1 is no longer %2.")
        .arg(command,
             way == Command::Way::Undo ? QStringLiteral("undone") : QStringLiteral("redone"));
}

void renameCurrentRow(Table &table, const QString &name)
{
    try {
        table.setValue(NameColumn, name);
        table.postIfChanged();
    } catch (...) {
        // No edit stays behind to write the name later.
        table.cancel();
        throw;
    }
}

// Puts the table on the row of this name; the current row is looked at
// first, where a command's lookup before the unit left it.
bool onRowNamed(Table &table, const QString &name)
{
    return table.name() == name || locateByName(table, name);
}

} // namespace

// The captions are copied because refusals must still name the entry and its parent once their
// nodes are gone. m_topLevel keeps an entry that had no parent apart from one whose parent has
// been deleted: neither has a parent node to find.
EntryCommand::EntryCommand(Catalogue &catalogue, Table &table, std::shared_ptr<NodeRef> entry,
                           NodeRefs &refs, CatalogueNode *parent, const QString &caption,
                           NodeKind kind, const QString &command, Way bringsIn)
    : m_catalogue(catalogue), m_table(table), m_entry(std::move(entry)), m_parent(refs.of(parent)),
      m_topLevel(parent == nullptr), m_parentCaption(parent ? parent->caption() : QString()),
      m_caption(caption), m_kind(kind), m_command(command), m_bringsIn(bringsIn)
{
}

QString EntryCommand::name() const
{
    return m_command + QLatin1Char(' ') + m_caption;
}

QString EntryCommand::refusal(Way way)
{
    // This is Do for an add and Undo for a delete, so undoing an add and redoing a delete both go
    // on below to the taking away.
    if (way == m_bringsIn)
        return bringBackRefusal(way);
    QString refused = takeAwayRefusal(way);
    // A refused change leaves the pending edit as it was typed; one that goes ahead settles it
    // here, before the transaction begins.
    if (refused.isEmpty())
        beforeTakingAway();
    return refused;
}

void EntryCommand::changeRows(Way way)
{
    if (way == m_bringsIn)
        bringBackRows();
    else
        takeAwayRows();
}

void EntryCommand::changeNodes(Way way)
{
    if (way == m_bringsIn)
        bringBackNodes();
    else
        takeAwayNodes();
}

QString EntryCommand::bringBackRefusal(Way way) const
{
    // A missing parent is refused before the pending edit is touched. An entry from the top level
    // has no parent to lose and skips the test.
    if (!m_topLevel && !m_parent->node())
        return QStringLiteral("\"%1\" cannot be brought back: \"%2\", the entry it was under, is "
                              "gone.")
                   .arg(m_caption, m_parentCaption) +
               givenUp(m_command, way);
    // The name would then stand for two entries; the table's pending edit is
    // written or dropped before the check, as before the add's.
    m_table.postIfChanged();
    if (nameTaken(m_table, m_caption))
        return QStringLiteral("\"%1\" cannot be brought back: an entry of that name has been "
                              "added since.")
                   .arg(m_caption) +
               givenUp(m_command, way);
    return {};
}

QString EntryCommand::takeAwayRefusal(Way way) const
{
    const CatalogueNode *node = m_entry->node();
    if (!node)
        return QStringLiteral("\"%1\" cannot be deleted: it is gone.").arg(m_caption) +
               givenUp(m_command, way);
    // The command keeps one row and one node, so sub-items added since could not be brought back
    // with the entry.
    if (node->hasChildren())
        return QStringLiteral("\"%1\" cannot be deleted: it has sub-items now.").arg(m_caption) +
               givenUp(m_command, way);
    return {};
}

void EntryCommand::bringBackRows()
{
    // Nothing is stored when no row bore the caption as the entry was taken away; its node then
    // comes back alone.
    if (m_stored)
        m_table.putBack(*m_stored);
}

void EntryCommand::bringBackNodes()
{
    CatalogueModel &nodes = m_catalogue.nodes();
    CatalogueNode *parent = m_parent ? m_parent->node() : nullptr;
    const int siblings = parent ? parent->childCount() : nodes.topLevelCount();
    // Siblings may have gone since, so the old place is capped at the end: an entry taken from
    // position 4 goes in at 3 when three siblings are left.
    CatalogueNode *node = nodes.insertChild(parent, std::min(m_row, siblings), m_caption);
    nodes.setKind(node, m_kind);
    nodes.setRecordNumber(node, m_recordNumber);
    // The insertion made a new node. Without this, the next undo or redo would not find the entry
    // through m_entry.
    m_entry->pointAt(nodes, node);
    if (parent)
        emit m_catalogue.nodeExpanded(parent);
    m_catalogue.select(node);
}

// The row is the one that bears the node's caption: the table's current row
// may belong to another node by then. When none does, the node goes alone.
void EntryCommand::takeAwayRows()
{
    // Cleared first, so that a row kept from an earlier round is not put back when no row is found
    // this time.
    m_stored.reset();
    if (onRowNamed(m_table, m_caption)) {
        // Every column is copied while the row is still current; after the deletion there is
        // nothing left to read.
        m_stored = m_table.storedRow();
        m_table.deleteCurrent();
    }
}

void EntryCommand::takeAwayNodes()
{
    CatalogueNode *node = m_entry->node();
    // Place and record number are read before the node is deleted; bringBackNodes() sets both
    // again.
    m_row = node->row();
    m_recordNumber = node->recordNumber();
    m_catalogue.deleteNode(node);
    CatalogueModel &nodes = m_catalogue.nodes();
    nodes.setKind(nodes.root(), NodeKind::Root);
}

// No node exists yet, so the entry starts as a reference to come, which the first changeNodes()
// points at the node it adds.
AddCommand::AddCommand(Catalogue &catalogue, NodeRefs &refs, Table &table, CatalogueNode *parent,
                       NodeKind kind, const QString &name, CatalogueNode *selectedBefore)
    : EntryCommand(catalogue, table, refs.toCome(), refs, parent, name, kind, QStringLiteral("add"),
                   Way::Do),
      m_selectedBefore(refs.of(selectedBefore))
{
}

// The row goes with what was typed into it since: the pending edit is
// written first.
void AddCommand::beforeTakingAway()
{
    m_table.postIfChanged();
    // The cursor is left on the entry's row, so that takeAwayRows() finds it without a second
    // lookup.
    locateByName(m_table, m_caption);
}

void AddCommand::changeRows(Way way)
{
    // The first Do makes a fresh row, a redo puts the stored one back. m_first is cleared in
    // changeNodes(), not here, because that step still has to tell the two apart.
    if (way == Way::Do && m_first)
        m_table.appendRow(m_caption);
    else
        EntryCommand::changeRows(way);
}

void AddCommand::changeNodes(Way way)
{
    if (way == Way::Undo) {
        takeAwayNodes();
        // As before the add.
        if (m_selectedBefore && m_selectedBefore->node())
            m_catalogue.select(m_selectedBefore->node());
        return;
    }
    if (!m_first) {
        bringBackNodes();
        return;
    }
    m_first = false;
    CatalogueModel &nodes = m_catalogue.nodes();
    CatalogueNode *parent = m_parent->node();
    CatalogueNode *added = nodes.addChild(parent, m_caption);
    // The row was appended by changeRows() and is the last of its table, so the row count is its
    // number: with 7 rows before the add, the node gets 8.
    nodes.setRecordNumber(added, m_table.rowCount());
    nodes.setKind(added, m_kind);
    m_entry->pointAt(nodes, added);
    emit m_catalogue.nodeExpanded(parent);
    m_catalogue.select(added);
}

// Everything is read from the node while it is still in the tree, so the command can name the
// entry after its node is gone. The entry's place is noted later, as it is taken away.
DeleteCommand::DeleteCommand(Catalogue &catalogue, NodeRefs &refs, Table &table,
                             CatalogueNode *node)
    : EntryCommand(catalogue, table, refs.of(node), refs, node->parent(), node->caption(),
                   node->kind(), QStringLiteral("delete"), Way::Undo)
{
}

// As the delete: the row's own pending edit goes with it unwritten.
void DeleteCommand::beforeTakingAway()
{
    // The order matters: dropping this row's own edit first leaves postIfChanged() only an edit of
    // some other row to write. The other way round, it would write to the row about to be deleted.
    m_table.cancelEditOfRowNamed(m_caption);
    m_table.postIfChanged();
    locateByName(m_table, m_caption);
}

RenameCommand::RenameCommand(Catalogue &catalogue, NodeRefs &refs, Table &table,
                             CatalogueNode *node, const QString &to)
    : m_catalogue(catalogue), m_table(table), m_node(refs.of(node)), m_from(node->caption()),
      m_to(to)
{
}

QString RenameCommand::name() const
{
    // Both names go in through one arg() call, so a "%2" inside the old name stays plain text.
    return QStringLiteral("rename %1 to %2").arg(m_from, m_to);
}

QString RenameCommand::refusal(Way way)
{
    const CatalogueNode *node = m_node->node();
    const QString &from = nameBefore(way);
    const QString &to = nameAfter(way);
    const QString tail = givenUp(QStringLiteral("rename"), way);
    // A node that still exists but bears another caption counts as gone too, since the command
    // knows its row only by name.
    if (!node || node->caption() != from)
        return QStringLiteral("\"%1\" cannot be renamed: it is gone.").arg(from) + tail;
    // Checked again each time, as the node may stand under another parent by now, where the same
    // caption could make it another kind when the tree files are read.
    if (!node->parent() || !TreeFiles::keepsKinds(node->kind(), node->parent()->captionView(), to))
        return QStringLiteral("\"%1\" cannot be renamed \"%2\" where it is now: it would come "
                              "back with another kind.")
                   .arg(from, to) +
               tail;
    m_table.postIfChanged();
    if (nameTaken(m_table, to))
        return QStringLiteral("\"%1\" cannot be renamed \"%2\": an entry of that name has been "
                              "added since.")
                   .arg(from, to) +
               tail;
    return {};
}

// A node that no row bears is renamed alone.
void RenameCommand::changeRows(Way way)
{
    // For a rename from A to B, Do looks for A and writes B; Undo looks for B and writes A.
    if (onRowNamed(m_table, nameBefore(way)))
        renameCurrentRow(m_table, nameAfter(way));
}

void RenameCommand::changeNodes(Way way)
{
    CatalogueNode *node = m_node->node();
    m_catalogue.nodes().setCaption(node, nameAfter(way));
    m_catalogue.select(node);
}

// The old place is noted now, before the node moves. Its parent is held by reference rather than
// as a bare pointer, so that an undo can tell when that parent is gone.
MoveCommand::MoveCommand(Catalogue &catalogue, NodeRefs &refs, CatalogueNode *node,
                         CatalogueNode *parent, int position)
    : m_catalogue(catalogue), m_node(refs.of(node)),
      m_caption(node->caption()), m_from{refs.of(node->parent()), node->row()}, m_to{refs.of(
                                                                                         parent),
                                                                                     position},
      m_selects(catalogue.selected() == node)
{
}

QString MoveCommand::name() const
{
    return QStringLiteral("move ") + m_caption;
}

QString MoveCommand::refusal(Way way)
{
    // Until this is first called, the constructor's value holds, and only a node that was already
    // selected is selected after the move.
    m_selects = true;
    const CatalogueNode *node = m_node->node();
    const std::shared_ptr<NodeRef> &place = placeAfter(way).parent;
    const CatalogueNode *parent = place ? place->node() : nullptr;
    const QString tail = givenUp(QStringLiteral("move"), way);
    if (!node)
        return QStringLiteral("\"%1\" cannot be moved: it is gone.").arg(m_caption) + tail;
    if (!m_catalogue.mayMove(node, parent))
        return QStringLiteral("\"%1\" cannot be moved %2: the entry it was under there is gone.")
                   .arg(m_caption,
                        way == Way::Undo ? QStringLiteral("back") : QStringLiteral("again")) +
               tail;
    return {};
}

Table &MoveCommand::table() const
{
    // No row changes, but the unit still needs a table to hold its transaction and its record.
    return m_catalogue.affiliates();
}

void MoveCommand::changeNodes(Way way)
{
    CatalogueNode *node = m_node->node();
    CatalogueNode *parent = placeAfter(way).parent->node();
    // The position counts among the parent's other children. Moving within a parent of 4 leaves 3
    // others, so position 4 becomes 3, the end; under a different parent with 4 children it stays
    // 4.
    const int others = parent->childCount() - (parent == node->parent() ? 1 : 0);
    m_catalogue.nodes().moveNode(node, parent, std::min(placeAfter(way).position, others));
    emit m_catalogue.nodeExpanded(parent);
    if (m_selects)
        m_catalogue.select(node);
}
