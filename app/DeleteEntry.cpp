#include "DeleteEntry.h"

#include "CatalogueModel.h"
#include "CatalogueView.h"
#include "MainWindow.h"
#include "Messages.h"
#include "NameLookup.h"
#include "Table.h"

#include <QScopeGuard>

#include <optional>

namespace {

// The table that holds the rows of a node kind; none for the root node and
// for a node without a kind.
Table *tableOf(const MainWindow &form, int kind)
{
    switch (kind) {
    case NodeKind::Affiliate:
        return form.affiliates;
    case NodeKind::Program:
        return form.programs;
    default:
        return nullptr;
    }
}

// An entry as it was before its delete: its node's place and properties, and
// its row as the file held it (none when no row bore the caption).
struct RemovedEntry
{
    CatalogueNode *parent;
    int row;
    QString caption;
    int kind;
    int recordNumber;
    Table *table;
    std::optional<Table::StoredRow> stored;

    // Node and row back where they were, the node selected and its pane shown.
    void putBack(MainWindow &form) const
    {
        CatalogueView &tree = *form.tree;
        CatalogueModel &nodes = tree.items();
        CatalogueNode *node = nodes.insertChild(parent, row, caption);
        nodes.setImageIndex(node, kind);
        nodes.setStateIndex(node, recordNumber);
        if (parent)
            tree.expand(parent);
        tree.setSelected(node);
        if (stored)
            table->putBack(*stored);
        form.showEntry();
    }
};

} // namespace

void deleteSelectedEntry(MainWindow &form)
{
    form.requireWritable();
    CatalogueNode *node = form.tree->selected();
    if (!node)
        return;
    if (node->hasChildren()) {
        showError(QStringLiteral("You must delete the sub-items first"));
        return;
    }
    CatalogueModel &nodes = form.tree->items();
    if (node == nodes.nodeAt(0))
        return;
    Table *table = tableOf(form, node->imageIndex());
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
    if (locateByName(*table, caption)) {
        removed.stored = table->storedRow();
        table->deleteCurrent();
    }
    form.tree->deleteNode(node);

    // The row and the node are gone, so the tree files must follow even when
    // showing the next node fails (the store refusing to write that node's
    // pending edit); else the entry would come back at the next start. When
    // they cannot be written they still hold the entry, and so it comes back
    // now, row and node, as it was before the delete.
    const auto writeTree = [&] {
        try {
            form.saveTree();
        } catch (...) {
            removed.putBack(form);
            throw;
        }
        nodes.setImageIndex(nodes.nodeAt(0), NodeKind::Root);
    };
    try {
        form.showEntry();
    } catch (...) {
        writeTree();
        throw;
    }
    writeTree();
}
