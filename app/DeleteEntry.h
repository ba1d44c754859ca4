#pragma once

class MainWindow;

// "Delete affilate", "Delete program" and "Remove selected": deletes the entry
// of the selected node, its row first and then its node, and shows the pane of
// the node selected next. A node with sub-items is refused; the root node and
// a node without a kind are left alone.
//
// The row is the one of the node's own kind's table that bears its caption,
// found afresh just before the delete: the table's current row may belong to
// another node by then. A pending edit of that row is dropped with it, not
// written. When no row bears the caption, the node goes alone. When the tree
// files cannot be written, the row and the node are put back.
void deleteSelectedEntry(MainWindow &form);
