// The catalogue's commands that change entries in place or bring them back:
// undoing deletes, renames and moves.
#include "Catalogue.h"

#include "CatalogueModel.h"
#include "NameColumn.h"
#include "NameLookup.h"
#include "RemovedEntry.h"
#include "Table.h"
#include "TreeFileFormat.h"
#include "TreeFiles.h"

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
            removeNode(node);
            emit paneShown(Pane::Placeholder);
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
    return move(node, node->parent(), position);
}
