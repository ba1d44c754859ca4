#pragma once

#include "tree/TreeFiles.h"
#include "tree/TreeFilesAtStartup.h"

#include <QItemSelectionModel>
#include <QObject>
#include <QPersistentModelIndex>
#include <QString>

#include <functional>
#include <future>
#include <memory>

class CatalogueModel;
class CatalogueNode;
class CommandStack;
class ImportPlan;
class NodeRefs;
class PasswordColumn;
class Table;

// What every command that writes gives when start-up did not read the whole
// catalogue.
inline const QString ReadOnlyMessage = QStringLiteral(
    "The catalogue could not be read at start-up, so nothing will be changed until Orvanta is "
    "started again and its data file opens.");

// The catalogue: the data file's two tables ("affilates" and "program") and
// the tree of nodes with its selection, and what the commands do to them,
// step by step in the order the user sees. It holds no widget: the tree
// control shows the nodes and shares the selection; what else the windows
// show follows its signals (the node selected, a node expanded, the pane
// that shows).
//
// Each operation returns its outcome or throws the error of the store, the
// tree or a file, for the application error box; an operation that writes
// first throws ReadOnlyMessage when start-up failed.
class Catalogue : public QObject
{
    Q_OBJECT
public:
    // The pane on the right that shows the selected entry.
    enum class Pane { Placeholder, Affiliate, Program };

    // The catalogue in this program folder (with its trailing separator):
    // the tables closed and the tree of a fresh catalogue, the root alone.
    // The tree files begin to be read at once, while the tables open.
    explicit Catalogue(const QString &programFolder, QObject *parent = nullptr);
    ~Catalogue() override;

    // The program folder it was given, with its trailing separator.
    const QString &programFolder() const { return m_programFolder; }
    Table &affiliates() const { return *m_affiliates; }
    Table &programs() const { return *m_programs; }
    CatalogueModel &nodes() const { return *m_nodes; }
    // One node selected at most; the tree control shares it.
    QItemSelectionModel &selection() const { return *m_selection; }
    // The selected node, or null.
    CatalogueNode *selected() const;
    // Selects the node (null: none), as the commands do: the panes follow
    // once the command is over (followSelection()), not at each step of it.
    void select(CatalogueNode *node);

    // Start-up, once: without a data file nothing is read and nothing
    // changes. Else the tables open, the tree files load, a tree of the root
    // alone empties both tables (their rows kept in a backup first), and the
    // root is given its kind. The passwords' key is sent for
    // first, but never waited for: the passwords open when it comes. An error
    // ends start-up at that step and leaves the catalogue read-only for the
    // run; a key that comes then opens the passwords for reading, and writes
    // nothing.
    enum class Start { Opened, NoDataFile };
    Start start();
    // Start-up for a run that only reads (an export from the command line,
    // also while another copy of the program has the catalogue open): the
    // same checks and reads on connections that cannot write, and nothing
    // written anywhere. A command an earlier run left unfinished is read as
    // it left the files, for the next start that writes to finish; no
    // leftovers go, a tree of the root alone empties nothing, and the key is
    // not looked for (finding it may record a first one in the data file):
    // every password stays locked. The catalogue is read-only from then on.
    Start startForReading();
    // Before start(): the credential store is asked for the passwords' key
    // only on releaseCredentialStore(), so that its first job does not delay
    // the window's first paint; a key file is read at once all the same.
    // Releasing again does nothing.
    void holdCredentialStore();
    void releaseCredentialStore();
    // Whether nothing is written in this run: start-up failed, or it was
    // for reading only.
    bool isReadOnly() const { return m_readOnly; }
    void requireWritable() const;

    // Shows the pane of the selected node and puts its table on the node's
    // row, found by its caption (a click in the tree): the table's pending
    // edit is written or dropped first. The placeholder when no row bears
    // the caption, and for the root, which has no row.
    void showEntry();
    // The one rule for every change of the selected node, whatever made it
    // (a key, a drag, the find field, a command): the entry is shown as a
    // click shows it, unless the panes show it already, its own pane on its
    // own row or the placeholder for it. So no box and no button acts on a
    // row that is not the selected node's. Every command ends with it, also
    // one that failed.
    void followSelection();
    // The placeholder alone, for the selected node: what an add shows while
    // it works, and keeps when it refuses the name.
    void showPlaceholder();

    // Adds an entry of this name, exactly as typed: its row, a node under the
    // root (an affiliate, whatever is selected) or under the selected node (a
    // program, which needs an affiliate or a program selected), selected and
    // shown, and both tree files written. A name is refused when the tree
    // files would not give it back with its kind, or a program under it with
    // its own. When the files cannot be written, row and node go again
    // before the error.
    enum class Addition { Added, EmptyOrTaken, NotCarried, NoAffiliateSelected, KindsNotKept };
    Addition addAffiliate(const QString &name);
    Addition addProgram(const QString &name);

    // Deletes the entry of the selected node, its row first and then its
    // node, selects its next sibling, else its previous one, else its parent,
    // shows that node's pane and writes the tree files. A node with sub-items is refused; the root
    // node and a node without a kind are left alone. When the tree files cannot be written, the row
    // and the node are put back before the error.
    enum class Deletion { Deleted, NothingDeleted, HasSubItems };
    Deletion deleteSelected();

    // Gives the selected entry a new name, exactly as typed: its node's
    // caption and its row's "name" together, every other column and the
    // node's programs as they were; then its pane shows and both tree files
    // are written. The add's refusals hold: an empty name, one its table
    // holds already, one the tree file cannot carry, one whose entries would
    // come back with other kinds; a refused name changes nothing. The root
    // and a node without a kind are not renamed, nor is anything for the
    // name it has. When the files cannot be written, the old name comes back
    // before the error.
    enum class Renaming { Renamed, NothingRenamed, EmptyOrTaken, NotCarried, KindsNotKept };
    Renaming renameSelected(const QString &name);

    // Moves the node with its programs to a position among parent's children
    // (the position it then has; -1 for the end), its row untouched, and
    // writes both tree files once. Within its own parent any node but the
    // root may move; to another parent only a program, under an affiliate,
    // and an affiliate, under the root (mayMove()). The node stays selected
    // if it was. When the files cannot be written, it goes back first.
    enum class Moving { Moved, NotMoved };
    bool mayMove(const CatalogueNode *node, const CatalogueNode *parent) const;
    Moving move(CatalogueNode *node, CatalogueNode *parent, int position);
    // The selected node one place up (-1) or down (+1) among its siblings.
    Moving moveSelectedBy(int step);

    // Undoes the last command done (an add, a delete, a rename, a move), or
    // redoes the last one undone, for as long as the catalogue is open, each
    // as a unit of its own: the entry it changed selected and shown after it.
    // An undone add takes its row with whatever was typed into it since, and
    // its redo brings all of it back. One that can no longer go that way (its
    // name taken meanwhile, its parent gone) is refused and given up: the next
    // undo goes on with the one before it. A new command drops what was
    // undone.
    enum class Stepping { Stepped, NothingToStep, Refused };
    struct Step
    {
        Stepping outcome = Stepping::NothingToStep;
        QString refusal; // why, for the user
    };
    Step undo();
    Step redo();
    // The commands undo() and redo() would take: the command and its entry
    // ("delete PlanA"); empty when there is none.
    QString undoName() const;
    QString redoName() const;

    // Adds what the plan adds and fills in what it fills in, as one command
    // (ImportCommand): all of it reaches the files, or none of it; one undo
    // takes all of it back. progress is asked between the rows added; when
    // it answers false nothing is imported. Nothing to import changes
    // nothing.
    enum class Importing { Imported, NothingToImport, Cancelled };
    Importing import(const ImportPlan &plan, const std::function<bool(int done)> &progress = {});

    // Writes both tree files.
    void saveTree();
    // "Save changes": writes or drops the table's pending edit and reads its
    // rows again.
    void writeEditAndReread(Table &table);

    // Deletes the node with its subtree and selects the node after it by the
    // rule of a delete: its next sibling, else its previous one, else its
    // parent.
    void deleteNode(CatalogueNode *node);

signals:
    // What undo() or redo() would take changed.
    void undoRedoChanged();
    // The catalogue selected this node (null: none), which the selection
    // model shows: the tree control brings it into sight.
    void nodeSelected(CatalogueNode *node);
    // The node's children are to show: the parent of a node added or put
    // back. (An opened catalogue shows its root's.)
    void nodeExpanded(CatalogueNode *node);
    // This pane shows, the other two are hidden.
    void paneShown(Catalogue::Pane pane);
    // The passwords' key came, during start-up or after it, but the data file
    // refused to encrypt the passwords it holds as plain text: they stay
    // locked. For the application error box.
    void passwordsFailed(const QString &message);

private:
    enum class NewNodeParent { Root, Selected };

    // Runs one command and then followSelection(), whether the command ended
    // or failed.
    template <typename Command> auto run(Command command);
    void runCommand(const std::function<void()> &command);
    // The commands' checks, before the command stack applies them.
    Addition applyAdd(Table &table, NewNodeParent under, NodeKind kind, const QString &name);
    Deletion applyDelete();
    Renaming applyRename(const QString &name);
    Moving applyMove(CatalogueNode *node, CatalogueNode *parent, int position);
    Importing applyImport(const ImportPlan &plan, const std::function<bool(int done)> &progress);
    Step step(QString (CommandStack::*way)());

    enum class Access { ReadWrite, ReadOnly };
    Start begin(Access access);
    void open(Access access);
    void showPane(Pane pane);
    bool panesShowSelected() const;
    void showRowOf(CatalogueNode *node, Table &table, QPersistentModelIndex &shownFor, Pane pane);
    Table *tableOf(NodeKind kind) const;

    const QString m_programFolder;
    // The tree files read for start-up, begun before the windows are built.
    std::future<TreeFiles::StartupRead> m_treeRead;
    Table *m_affiliates;
    Table *m_programs;
    CatalogueModel *m_nodes;
    QItemSelectionModel *m_selection;
    // The affiliates' passwords and their key, which may come after start-up.
    PasswordColumn *m_passwords;
    // The node each table's current row was last shown for. An edit is typed
    // only in a pane that shows, so an edit that cannot be written belongs
    // to this node.
    QPersistentModelIndex m_affiliateRowShownFor;
    QPersistentModelIndex m_programRowShownFor;
    // The node the panes show the entry of, and the pane that shows it.
    QPersistentModelIndex m_shownFor;
    Pane m_pane = Pane::Placeholder;
    bool m_readOnly = false;
    std::unique_ptr<NodeRefs> m_refs;
    CommandStack *m_commands;
};

template <typename Command> auto Catalogue::run(Command command)
{
    decltype(command()) outcome{};
    runCommand([&] { outcome = command(); });
    return outcome;
}
