// The catalogue's commands: their checks and outcomes, each applied through
// the command stack, and its undo and redo.
#include "catalogue/Catalogue.h"

#include "catalogue/CommandStack.h"
#include "catalogue/Commands.h"
#include "catalogue/NodeRef.h"
#include "store/NameLookup.h"
#include "store/Table.h"
#include "tree/CatalogueModel.h"
#include "tree/TreeFileFormat.h"
#include "tree/TreeFiles.h"

Catalogue::Addition Catalogue::addAffiliate(const QString &name)
{
    return run(
        [&] { return applyAdd(*m_affiliates, NewNodeParent::Root, NodeKind::Affiliate, name); });
}

Catalogue::Addition Catalogue::addProgram(const QString &name)
{
    return run(
        [&] { return applyAdd(*m_programs, NewNodeParent::Selected, NodeKind::Program, name); });
}

Catalogue::Addition Catalogue::applyAdd(Table &table, NewNodeParent under, NodeKind kind,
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

    auto add =
        std::make_unique<AddCommand>(*this, *m_refs, table, parent, kind, name, selectedBefore);
    const std::shared_ptr<NodeRef> added = add->entry();
    try {
        m_commands->perform(std::move(add));
    } catch (...) {
        // As when the store refuses the row: the node selected before, and
        // the placeholder shown.
        if (added->pointedAtOne() && !added->node())
            showPlaceholder();
        throw;
    }
    return Addition::Added;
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
    // caption. Its own pending edit goes with it, unwritten: written first,
    // a value the file refuses would stop the delete. An edit of another row
    // is written or dropped before the lookup, as always.
    table->cancelEditOfRowNamed(node->caption());
    table->postIfChanged();
    locateByName(*table, node->caption());
    m_commands->perform(std::make_unique<DeleteCommand>(*this, *m_refs, *table, node));
    return Deletion::Deleted;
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
    if (!table || name == node->caption())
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
    m_commands->perform(std::make_unique<RenameCommand>(*this, *m_refs, *table, node, name));
    return Renaming::Renamed;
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
    const int others = parent->childCount() - (parent == node->parent() ? 1 : 0);
    if (position < 0 || position > others)
        position = others;
    if (parent == node->parent() && position == node->row())
        return Moving::NotMoved;
    m_commands->perform(std::make_unique<MoveCommand>(*this, *m_refs, node, parent, position));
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

Catalogue::Step Catalogue::undo()
{
    return run([this] { return step(&CommandStack::undo); });
}

Catalogue::Step Catalogue::redo()
{
    return run([this] { return step(&CommandStack::redo); });
}

Catalogue::Step Catalogue::step(QString (CommandStack::*way)())
{
    requireWritable();
    const bool any = way == &CommandStack::undo ? !undoName().isEmpty() : !redoName().isEmpty();
    if (!any)
        return {};
    QString refusal = (m_commands->*way)();
    if (!refusal.isEmpty())
        return {Stepping::Refused, refusal};
    return {Stepping::Stepped, {}};
}

QString Catalogue::undoName() const
{
    return m_commands->undoName();
}

QString Catalogue::redoName() const
{
    return m_commands->redoName();
}
