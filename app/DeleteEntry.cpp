#include "DeleteEntry.h"

#include "Messages.h"
#include "NameLookup.h"
#include "TADOTable.h"
#include "TTreeNodes.h"
#include "TTreeView.h"
#include "Unit1.h"

#include <QScopeGuard>

#include <optional>

namespace {

// The table that holds the rows of a node kind; none for the root node and
// for a node without a kind.
TADOTable *tableOf(const TForm1 &form, int kind)
{
    switch (kind) {
    case NodeKind::Affiliate:
        return form.ADOTable1;
    case NodeKind::Program:
        return form.ADOTable2;
    default:
        return nullptr;
    }
}

// An entry as it was before its delete: its node's place and properties, and
// its row as the file held it (none when no row bore the caption).
struct RemovedEntry
{
    TTreeNode *parent;
    int row;
    QString caption;
    int kind;
    int recordNumber;
    TADOTable *table;
    std::optional<TADOTable::StoredRow> stored;

    // Node and row back where they were, the node selected and its pane shown.
    void putBack(TForm1 &form) const
    {
        TTreeView &tree = *form.TreeView1;
        TTreeNodes &nodes = tree.items();
        TTreeNode *node = nodes.insertChild(parent, row, caption);
        nodes.setImageIndex(node, kind);
        nodes.setStateIndex(node, recordNumber);
        if (parent)
            tree.expand(parent);
        tree.setSelected(node);
        if (stored)
            table->putBack(*stored);
        form.updateclick();
    }
};

} // namespace

void deleteSelectedEntry(TForm1 &form)
{
    form.requireWritable();
    TTreeNode *node = form.TreeView1->selected();
    if (!node)
        return;
    if (node->hasChildren()) {
        showError(QStringLiteral("You must delete the sub-items first"));
        return;
    }
    TTreeNodes &nodes = form.TreeView1->items();
    if (node == nodes.nodeAt(0))
        return;
    TADOTable *table = tableOf(form, node->imageIndex());
    if (!table)
        return;

    // The boxes show the row that ends up current once, not each row the
    // lookup, the delete and the next node's lookup pass through.
    table->disableControls();
    const auto showRows = qScopeGuard([table] { table->enableControls(); });

    // The row's own pending edit goes with it, unwritten: written by the
    // lookup, a value the file refuses would stop the delete. An edit of
    // another row is written or dropped by the lookup as always. A refused
    // write or delete ends the command here, with the node and the tree
    // files untouched.
    const QString caption = node->caption();
    table->cancelEditOfRowNamed(caption);
    RemovedEntry removed{node->parent(),     node->row(), caption,     node->imageIndex(),
                         node->stateIndex(), table,       std::nullopt};
    if (findByName(*table, caption)) {
        removed.stored = table->storedRow();
        table->deleteCurrent();
    }
    form.TreeView1->deleteNode(node);

    // The row and the node are gone, so the tree files must follow even when
    // showing the next node fails (the store refusing to write that node's
    // pending edit); else the entry would come back at the next start. When
    // they cannot be written they still hold the entry, and so it comes back
    // now, row and node, as it was before the delete.
    const auto writeTree = [&] {
        try {
            form.savesettings();
        } catch (...) {
            removed.putBack(form);
            throw;
        }
        nodes.setImageIndex(nodes.nodeAt(0), NodeKind::Root);
    };
    try {
        form.updateclick();
    } catch (...) {
        writeTree();
        throw;
    }
    writeTree();
}
