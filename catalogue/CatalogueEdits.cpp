// The catalogue's commands that change entries in place or bring them back:
// undoing deletes, renames and moves.
#include "catalogue/Catalogue.h"

#include "catalogue/CommandUnit.h"
#include "catalogue/RemovedEntry.h"
#include "store/NameColumn.h"
#include "store/NameLookup.h"
#include "store/Table.h"
#include "tree/CatalogueModel.h"
#include "tree/TreeFileFormat.h"
#include "tree/TreeFiles.h"

#include <algorithm>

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
        emit nodeExpanded(parent);
    select(node);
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
    return run([this] { return applyUndoDelete(); });
}

Catalogue::Undoing Catalogue::applyUndoDelete()
{
    requireWritable();
    if (m_deleted.empty())
        return Undoing::NothingToUndo;
    const RemovedEntry &removed = m_deleted.back();
    // A refused one is given up, so that the deletes before it can still
    // come back.
    if (removed.parentRemoval != 0 || (!removed.topLevel && !removed.parent.isValid())) {
        m_deleted.pop_back();
        emit undoableDeletesChanged();
        return Undoing::ParentGone;
    }
    // The name would then stand for two entries; the table's pending edit is
    // written or dropped before the check, as before the add's.
    removed.table->postIfChanged();
    if (nameTaken(*removed.table, removed.caption)) {
        m_deleted.pop_back();
        emit undoableDeletesChanged();
        return Undoing::NameTaken;
    }

    // The row, its node and both tree files as one unit (CommandUnit).
    Table &table = *removed.table;
    CommandUnit unit(table);
    CatalogueNode *node = nullptr;
    try {
        node = putBack(removed);
        unit.writeTreeFiles(*m_nodes, m_programFolder);
        unit.commit();
        unit.finish([&] {
            if (!removed.stored)
                return;
            table.postIfChanged();
            if (locateByName(table, removed.caption))
                table.deleteCurrent();
        });
    } catch (...) {
        // The tree files still hold the catalogue without the entry, and its
        // row is gone again: it stays deleted, and can be brought back later.
        unit.rollBack();
        if (node && !unit.standsOnFile()) {
            removeNode(node);
            showPlaceholder();
        } else if (node) {
            bringBack(node);
        }
        throw;
    }
    bringBack(node);
    return Undoing::Undone;
}

// The delete undone, and off the stack; its children's deletes waiting
// there get the node that stands for it again.
void Catalogue::bringBack(CatalogueNode *node)
{
    const quint64 removal = m_deleted.back().removal;
    m_deleted.pop_back();
    adoptOrphans(removal, node);
    emit undoableDeletesChanged();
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
    return run([&] { return applyRename(name); });
}

Catalogue::Renaming Catalogue::applyRename(const QString &name)
{
    requireWritable();
    CatalogueNode *node = selected();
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
    if (!node->parent() ||
        !TreeFiles::keepsKinds(node->kind(), node->parent()->captionView(), name))
        return Renaming::KindsNotKept;
    // The same checks as an add's, the table's pending edit written or
    // dropped before them as before its.
    table->postIfChanged();
    if (nameTaken(*table, name))
        return Renaming::EmptyOrTaken;

    // The row's name, the caption and both tree files as one unit
    // (CommandUnit); a name the file refuses ends the command with nothing
    // renamed. A node that no row bears is renamed alone.
    const bool rowRenamed = locateByName(*table, oldName);
    CommandUnit unit(*table);
    bool captionChanged = false;
    try {
        if (rowRenamed)
            renameCurrentRow(*table, name);
        m_nodes->setCaption(node, name);
        captionChanged = true;
        unit.writeTreeFiles(*m_nodes, m_programFolder);
        unit.commit();
        unit.finish([&] {
            if (!rowRenamed)
                return;
            table->postIfChanged();
            if (locateByName(*table, name))
                renameCurrentRow(*table, oldName);
        });
    } catch (...) {
        // The tree files still hold the old name, and so does the row again.
        unit.rollBack();
        if (captionChanged && !unit.standsOnFile())
            m_nodes->setCaption(node, oldName);
        throw;
    }
    return Renaming::Renamed;
}

void Catalogue::renameCurrentRow(Table &table, const QString &name)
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

bool Catalogue::mayMove(const CatalogueNode *node, const CatalogueNode *parent) const
{
    // The root stays the first node, alone at the top.
    if (!node || !parent || node == m_nodes->root())
        return false;
    if (parent == node->parent())
        return true;
    // A program under an affiliate, an affiliate under the root, each to
    // come back with its kind at the next start.
    switch (node->kind()) {
    case NodeKind::Program:
        return parent->kind() == NodeKind::Affiliate &&
               TreeFiles::keepsKinds(NodeKind::Program, parent->captionView(), node->captionView());
    case NodeKind::Affiliate:
        return parent == m_nodes->root();
    default:
        return false;
    }
}

Catalogue::Moving Catalogue::move(CatalogueNode *node, CatalogueNode *parent, int position)
{
    return run([&] { return applyMove(node, parent, position); });
}

Catalogue::Moving Catalogue::applyMove(CatalogueNode *node, CatalogueNode *parent, int position)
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

    const bool wasSelected = selected() == node;
    m_nodes->moveNode(node, parent, position);
    emit nodeExpanded(parent);
    if (wasSelected)
        select(node);
    try {
        saveTree();
    } catch (...) {
        // The tree files still have it where it was.
        m_nodes->moveNode(node, from, fromRow);
        if (wasSelected)
            select(node);
        throw;
    }
    return Moving::Moved;
}

Catalogue::Moving Catalogue::moveSelectedBy(int step)
{
    CatalogueNode *node = selected();
    if (!node || !node->parent())
        return Moving::NotMoved;
    const int position = node->row() + step;
    if (position < 0 || position >= node->parent()->childCount())
        return Moving::NotMoved;
    return run([&] { return applyMove(node, node->parent(), position); });
}
