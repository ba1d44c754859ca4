#pragma once

#include "catalogue/Catalogue.h"

#include <QWidget>

class AddDialog;
class AnchoredLayout;
class FindField;
class PictureList;
class QAction;
class QFrame;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QSessionManager;
class QSplitter;
class Binding;
class BoundLineEdit;
class BoundTextEdit;
class CatalogueNode;
class CatalogueView;
class ExportDialog;

// The main window: the catalogue tree on the left, on the right the
// placeholder pane and the two detail panes bound to the catalogue's tables.
// It shows an opened catalogue: its handlers give the catalogue's commands
// and show their outcomes, and it follows the catalogue's signals.
//
// Besides, for everyday use: "Copy username" in the Username box's
// context menu, "Open link" (and Ctrl+Return) in the two URL boxes', the
// whole text of a cut box in its tooltip, the find field over the tree
// (Ctrl+F), Ctrl+S for the shown pane's "Save changes", a window that
// grows from its designed size, a splitter that widens the tree, and both
// the window and its tree opening as they were last closed.
class MainWindow : public QWidget
{
    Q_OBJECT
public:
    // When the two detail panes (the affiliate's and the program's, hidden
    // until an entry is shown) are made: with the window, or once it has
    // painted, so that its first paint does not wait for them. Made later,
    // they are made sooner should an entry be shown before.
    enum class DetailPanes { WithWindow, AfterFirstPaint };

    // The catalogue, opened already, must outlive the window.
    explicit MainWindow(Catalogue &catalogue, DetailPanes panes = DetailPanes::WithWindow,
                        QWidget *parent = nullptr);

    Catalogue &catalogue() const { return *m_catalogue; }
    // The dialogs the popup menu opens; the placeholder pane shows what they
    // tell it. A popup item chosen before they are given asks for them
    // (addDialogsWanted) and opens its dialog once they are.
    void setAddDialogs(AddDialog &addAffiliate, AddDialog &addProgram);

signals:
    // The window's first frame is drawn whole: what it does not show can be
    // made from now on without delaying it.
    void firstPainted();
    // A popup item was chosen before the add dialogs were given.
    void addDialogsWanted();

protected:
    bool event(QEvent *event) override;
    // Asks about the edits not saved yet (the window stays open on Cancel),
    // then remembers the window's size and place, its splitter's and how its
    // tree is left, for the next start.
    void closeEvent(QCloseEvent *event) override;

private:
    // The handlers of the controls' clicks, items and keys.
    void showSelectedEntry();
    // "Delete affilate", "Delete program" and "Remove selected".
    void deleteSelected();
    // Opens the selected entry's caption for editing in place.
    void renameSelected();
    // The caption typed for the node: its new name.
    void rename(CatalogueNode *node, const QString &name);
    void moveSelectedBy(int step);
    void moveEntry(CatalogueNode *node, CatalogueNode *parent, int position);
    void undo();
    void redo();
    // "Export...": the file, then whether the passwords go in.
    void exportCatalogue();
    void backUp();
    void saveAffiliate();
    void saveProgram();
    void openAddAffiliate();
    void openAddProgram();
    void copyUsername();
    void openLink(const QLineEdit *box);
    void openFind();
    void openImport();
    void openImportCatalogue();
    void saveShownPane();

    // Shows this pane and hides the other two.
    void showPane(Catalogue::Pane pane);
    void focusShownEntry();
    // Whether the focus is in a text box, and whether a key is one of the
    // undo and redo items' own.
    bool isTyping() const;
    bool isUndoOrRedoKey(const QKeyEvent &key) const;

    void buildLayout();
    // The detail panes with their boxes' actions, their buttons' handlers
    // and their place in the focus chain; once.
    void buildDetailPanes();
    // The size and place of the last run, else the designed size centred.
    void placeWindow();
    void buildTree();
    void buildPaneColumn();
    // Puts the tree's panel and the pane column into the splitter.
    void buildSplitter();
    void buildPlaceholderPane();
    void buildAffiliatePane();
    void buildProgramPane();
    void buildPopupMenu();
    // The undo and redo items name what they would take, and show while
    // there is one.
    void fitUndoItems();
    // The popup's items that depend on the selected node, before it opens.
    void fitPopupMenu();
    void buildBoxActions();
    void connectPaneButtons();
    void buildFindField();
    void buildShortcuts();
    void connectHandlers();
    // The tree as it was when the window last closed over this catalogue:
    // what was expanded, and the entry selected, shown in its pane.
    void restoreTree(DetailPanes panes);
    // As a click on the node: it is selected, its pane shows and its table
    // is on its row.
    void showRememberedEntry(CatalogueNode *node);
    // The session is ending: the edits not saved yet are asked about as at
    // the close box.
    void commitData(QSessionManager &manager);

    Catalogue *m_catalogue;
    // The window's controls; their objectNames are how tools and tests find
    // them. The client area, inside the window's 5-pixel border: the tree's
    // panel and the panes' column side by side, the handle between them
    // widening the tree.
    QSplitter *treeSplitter;
    QFrame *treePanel;
    CatalogueView *tree;
    QFrame *placeholderPane;
    // The detail panes' widgets: null until the panes are made.
    QFrame *affiliatePane = nullptr;
    QFrame *programPane = nullptr;
    QFrame *programFrame = nullptr;
    QFrame *affiliateFrame = nullptr;
    QLabel *affiliateNameLabel = nullptr;
    BoundLineEdit *affiliateNameEdit = nullptr;
    QLabel *mainUrlLabel = nullptr;
    BoundLineEdit *mainUrlEdit = nullptr;
    QLabel *loginUrlLabel = nullptr;
    BoundLineEdit *loginUrlEdit = nullptr;
    QLabel *affiliateNotesLabel = nullptr;
    BoundTextEdit *affiliateNotesEdit = nullptr;
    QPushButton *deleteAffiliateButton = nullptr;
    QPushButton *saveAffiliateButton = nullptr;
    QLabel *programNameLabel = nullptr;
    QLabel *codesLabel = nullptr;
    QLabel *usernameLabel = nullptr;
    QLabel *passwordLabel = nullptr;
    BoundLineEdit *usernameEdit = nullptr;
    BoundLineEdit *passwordEdit = nullptr;
    BoundTextEdit *codesEdit = nullptr;
    BoundLineEdit *programNameEdit = nullptr;
    QPushButton *deleteProgramButton = nullptr;
    QPushButton *saveProgramButton = nullptr;

    Binding *affiliateBinding;
    Binding *programBinding;
    PictureList *nodePictures;
    QLabel *placeholderLabel;
    QLabel *treeHint;
    QMenu *treeMenu;
    QAction *addAffiliateAction;
    QAction *addProgramAction;
    QAction *menuSeparator;
    QAction *removeSelectedAction;
    // "Rename" (F2), "Move to..." for a program, "Undo <command>" (Ctrl+Z)
    // and "Redo <command>" (Ctrl+Y, Ctrl+Shift+Z) while there is one;
    // Ctrl+Up and Ctrl+Down in the tree.
    QAction *renameAction;
    QMenu *moveToMenu;
    QAction *undoAction;
    QAction *redoAction;
    QAction *moveUpAction;
    QAction *moveDownAction;
    // The catalogue's data in and out of files.
    QAction *dataSeparator;
    QAction *importAction;
    QAction *importCatalogueAction;
    QAction *exportAction;
    QAction *backUpAction;

    FindField *findField;

    // The column right of the tree's, where the panes lie on one another.
    QWidget *m_paneColumn;
    AnchoredLayout *m_paneLayout;
    AddDialog *m_addAffiliateDialog = nullptr;
    AddDialog *m_addProgramDialog = nullptr;
    // Made the first time it is asked for.
    ExportDialog *m_exportDialog = nullptr;
    bool m_painted = false;
};
