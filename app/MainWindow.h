#pragma once

#include "TreeFiles.h"

#include <QPersistentModelIndex>
#include <QWidget>

#include <future>

class FlatLook;
class PictureList;
class QAction;
class QFrame;
class QLabel;
class QMenu;
class QPushButton;
class Table;
class Binding;
class BoundLineEdit;
class BoundTextEdit;
class CatalogueNode;
class CatalogueView;

// The main window: the catalogue tree on the left, on the right the
// placeholder pane and the two detail panes bound to the catalogue's tables.
// Its construction runs the start-up (start).
class MainWindow : public QWidget
{
    Q_OBJECT
public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    QFrame *treePanel;
    CatalogueView *tree;
    QFrame *placeholderPane;
    QFrame *affiliatePane;
    QFrame *programPane;
    QFrame *programFrame;
    QFrame *affiliateFrame;
    QLabel *affiliateNameLabel;
    BoundLineEdit *affiliateNameEdit;
    QLabel *mainUrlLabel;
    BoundLineEdit *mainUrlEdit;
    QLabel *loginUrlLabel;
    BoundLineEdit *loginUrlEdit;
    QLabel *affiliateNotesLabel;
    BoundTextEdit *affiliateNotesEdit;
    QPushButton *deleteAffiliateButton;
    QPushButton *saveAffiliateButton;
    QLabel *programNameLabel;
    QLabel *codesLabel;
    QLabel *usernameLabel;
    QLabel *passwordLabel;
    BoundLineEdit *usernameEdit;
    BoundLineEdit *passwordEdit;
    BoundTextEdit *codesEdit;
    BoundLineEdit *programNameEdit;
    QPushButton *deleteProgramButton;
    QPushButton *saveProgramButton;
    Binding *affiliateBinding;
    Binding *programBinding;
    Table *affiliates;
    Table *programs;
    PictureList *nodePictures;
    QLabel *placeholderLabel;
    QLabel *treeHint;
    QMenu *treeMenu;
    QAction *addAffiliateAction;
    QAction *addProgramAction;
    QAction *menuSeparator;
    QAction *removeSelectedAction;
    FlatLook *flatLook;

    void start(QObject *Sender);
    void showSelectedEntry(QObject *Sender);
    void deleteAffiliate(QObject *Sender);
    void saveAffiliate(QObject *Sender);
    void deleteProgram(QObject *Sender);
    void saveProgram(QObject *Sender);
    void openAddAffiliate(QObject *Sender);
    void openAddProgram(QObject *Sender);
    void removeSelected(QObject *Sender);
    void showEntry();
    void saveTree();

    // True when start-up found no data file: the program ends without
    // showing a window.
    bool startupEnded() const { return m_startupEnded; }
    // Throws the error that the commands show when start-up did not read the
    // whole catalogue: that run changes no row and no file.
    void requireWritable() const;

private:
    // Start-up's steps after the data file check.
    void openCatalogue();
    void holdReadOnly();
    void buildLayout();
    void buildTree();
    void buildPlaceholderPane();
    void buildAffiliatePane();
    void buildProgramPane();
    void buildPopupMenu();
    void connectHandlers();
    // Shows one of the three panes on the right and hides the other two.
    void showPane(QFrame *pane);
    // Shows the detail pane on the node's row, found by its caption, or the
    // placeholder when no row bears it.
    void showRowOf(CatalogueNode *node, Table *table, QFrame *pane);

    QWidget *m_client; // the client area, inside the window's 5-pixel border
    // The node each table's current row was last shown for (the root node's
    // pane shows the affiliate table's row as it stands). An edit is typed
    // only in a pane that shows, so an edit that cannot be written belongs
    // to this node.
    QPersistentModelIndex m_affiliateRowShownFor;
    QPersistentModelIndex m_programRowShownFor;
    bool m_startupEnded = false;
    bool m_readOnly = false;
    // The tree files read for start-up, begun before the controls are built.
    std::future<TreeFiles::StartupRead> m_treeRead;
};

extern MainWindow *Form1;
