#pragma once

#include "CatalogueDisplay.h"
#include "TreeFiles.h"

#include <QObject>
#include <QPersistentModelIndex>
#include <QString>

#include <future>

class CatalogueModel;
class CatalogueNode;
class PasswordColumn;
class Table;

// What every command that writes gives when start-up did not read the whole
// catalogue.
inline const QString ReadOnlyMessage = QStringLiteral(
    "The catalogue could not be read at start-up, so nothing will be changed until Orvanta is "
    "started again and its data file opens.");

// The catalogue: the data file's two tables ("affilates" and "program") and
// the tree of nodes, and what the commands do to them, step by step in the
// order the user sees. It holds no widget: the selection, the tree's
// redrawing and the panes are its display's, told at each step.
//
// Each operation returns its outcome or throws the error of the store, the
// tree or a file, for the application error box; an operation that writes
// first throws ReadOnlyMessage when start-up failed.
class Catalogue : public QObject
{
    Q_OBJECT
public:
    using Pane = CatalogueDisplay::Pane;

    // The tables closed and the tree of a fresh catalogue, the root alone. The
    // tree files begin to be read at once, while the windows are built.
    explicit Catalogue(CatalogueDisplay &display, QObject *parent = nullptr);
    ~Catalogue() override;

    Table &affiliates() const { return *m_affiliates; }
    Table &programs() const { return *m_programs; }
    CatalogueModel &nodes() const { return *m_nodes; }

    // Start-up, once: without a data file nothing is read and nothing
    // changes. Else the tables open, the tree files load, a tree of the root
    // alone empties both tables (their rows kept in a backup first), and the
    // root is expanded and given its kind. The passwords' key is sent for
    // first, but never waited for: the passwords open when it comes. An error
    // ends start-up at that step and leaves the catalogue read-only for the
    // run; a key that comes then opens the passwords for reading, and writes
    // nothing.
    enum class Start { Opened, NoDataFile };
    Start start();
    void requireWritable() const;

    // Shows the pane of the selected node and puts its table on the node's
    // row, found by its caption; the placeholder when no row bears it. The
    // root shows the affiliate pane as the affiliate table stands.
    void showEntry();

    // Adds an entry of this name, exactly as typed: its row, a node under the
    // root (an affiliate) or under the selected node (a program), selected
    // and shown, and both tree files written. With no node selected nothing
    // is added, and the tree files are written as they are. When the files
    // cannot be written, row and node go again before the error.
    enum class Addition { Added, NothingSelected, EmptyOrTaken, NotCarried };
    Addition addAffiliate(const QString &name);
    Addition addProgram(const QString &name);

    // Deletes the entry of the selected node, its row first and then its
    // node, shows the pane of the node selected next and writes the tree
    // files. A node with sub-items is refused; the root node and a node
    // without a kind are left alone. When the tree files cannot be written,
    // the row and the node are put back before the error.
    enum class Deletion { Deleted, NothingDeleted, HasSubItems };
    Deletion deleteSelected();

    // Writes both tree files.
    void saveTree();
    // "Save changes": writes the table's pending edit and reads its rows again.
    void saveChanges(Table &table);

signals:
    // The passwords' key came, during start-up or after it, but the data file
    // refused to encrypt the passwords it holds as plain text: they stay
    // locked. For the application error box.
    void passwordsFailed(const QString &message);

private:
    enum class NewNodeParent { Root, Selected };
    struct RemovedEntry;

    void open();
    void showRowOf(CatalogueNode *node, Table &table, QPersistentModelIndex &shownFor, Pane pane);
    Addition add(Table &table, NewNodeParent under, NodeKind kind, const QString &name);
    void undoAdd(Table &table, CatalogueNode *added, CatalogueNode *selected, const QString &name);
    void putBack(const RemovedEntry &removed);
    Table *tableOf(NodeKind kind) const;

    CatalogueDisplay &m_display;
    // The tree files read for start-up, begun before the windows are built.
    std::future<TreeFiles::StartupRead> m_treeRead;
    Table *m_affiliates;
    Table *m_programs;
    CatalogueModel *m_nodes;
    // The affiliates' passwords and their key, which may come after start-up.
    PasswordColumn *m_passwords;
    // The node each table's current row was last shown for (the root node's
    // pane shows the affiliate table's row as it stands). An edit is typed
    // only in a pane that shows, so an edit that cannot be written belongs
    // to this node.
    QPersistentModelIndex m_affiliateRowShownFor;
    QPersistentModelIndex m_programRowShownFor;
    bool m_readOnly = false;
};
