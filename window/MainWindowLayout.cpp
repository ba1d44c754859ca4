// The main window's controls, laid out where the window's design puts them.
#include "window/MainWindow.h"

#include "catalogue/Catalogue.h"
#include "data/icon/ProgramIcon.h"
#include "desktop/WindowPlace.h"
#include "store/AffiliatesTable.h"
#include "store/ProgramsTable.h"
#include "tree/CatalogueModel.h"
#include "widgets/AnchoredLayout.h"
#include "widgets/FlatLook.h"
#include "widgets/Messages.h"
#include "widgets/WindowRoles.h"
#include "window/Binding.h"
#include "window/CatalogueView.h"
#include "window/PasswordEdit.h"
#include "window/PictureList.h"

#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>

#include <initializer_list>
#include <utility>

namespace {

// The window's fixed layout: its client area inside a 5-pixel border.
constexpr int BorderWidth = 5;
// The width is the sum of the two columns and the gap between them: PaneColumn starts at 224 and
// is 465 wide, 689 together. Change one of these numbers and the others have to follow.
constexpr QSize ClientSize(689, 305);
// The client area's two columns: the tree's panel on the left, the panes
// right of a gap.
constexpr int TreeColumnWidth = 217;
// Starts 7 pixels right of where the tree's column ends (224 - 217); buildSplitter turns that gap
// into the handle's width.
constexpr QRect PaneColumn(224, 0, 465, 305);

// Hands back the widget with its own type, so that making, naming and placing it fit in one
// expression. The geometry is relative to the widget's parent.
template <class Widget> Widget *place(Widget *widget, const char *name, const QRect &geometry)
{
    widget->setObjectName(QString::fromLatin1(name));
    widget->setGeometry(geometry);
    return widget;
}

QFrame *panel(QWidget *parent, const char *name, const QRect &geometry)
{
    auto *frame = place(new QFrame(parent), name, geometry);
    frame->setProperty(FlatLook::PanelProperty, true);
    return frame;
}

// A pane makes its bevel before its labels and boxes: siblings made later lie on top, so the frame
// stays behind them.
QFrame *bevel(QWidget *parent, const char *name, const QRect &geometry)
{
    auto *frame = place(new QFrame(parent), name, geometry);
    frame->setFrameStyle(QFrame::Box | QFrame::Sunken);
    return frame;
}

// A label is as wide as its caption: the designed width, or more where the
// font in use draws the caption wider than the designed one.
QLabel *label(QWidget *parent, const char *name, const QRect &geometry, const QString &caption)
{
    auto *text = place(new QLabel(caption, parent), name, geometry);
    // Only the right edge gives way. "Notes" is designed 28 wide: a font that needs 35 makes the
    // label 35 wide, one that needs 25 leaves it at 28. The height stays as designed either way.
    text->resize(qMax(geometry.width(), text->sizeHint().width()), geometry.height());
    return text;
}

// A box bound to one column of its binding's table.
template <class Box>
Box *bound(QWidget *parent, const char *name, const QRect &geometry, Binding *binding,
           const QString &column)
{
    auto *box = place(new Box(parent), name, geometry);
    // Box can be any widget with a bind() that takes a binding and a column; the caller gets the
    // concrete type back.
    box->bind(binding, column);
    return box;
}

QPushButton *button(QWidget *parent, const char *name, const QRect &geometry,
                    const QString &caption)
{
    return place(new QPushButton(caption, parent), name, geometry);
}

// The container's children keep their designed places, each growing or
// moving with the edges it is anchored to as the window grows.
void anchor(QWidget *container,
            std::initializer_list<std::pair<QWidget *, AnchoredLayout::Anchors>> children)
{
    // The container's size at this moment is handed over as the designed one, so the container and
    // its children must have their designed geometry before this is called.
    auto *layout = new AnchoredLayout(container, container->size());
    for (const auto &[child, anchors] : children)
        layout->anchor(child, anchors);
}

constexpr AnchoredLayout::Anchors TopLeft = AnchoredLayout::TopLeft;
constexpr AnchoredLayout::Anchors TopWide = AnchoredLayout::TopWide;
constexpr AnchoredLayout::Anchors BottomRight = AnchoredLayout::BottomRight;
constexpr AnchoredLayout::Anchors AllSides = AnchoredLayout::AllSides;
// Without the top edge: a child anchored so keeps its height and its distance from the bottom
// while its width follows the container.
constexpr AnchoredLayout::Anchors BottomWide{AnchoredLayout::Left | AnchoredLayout::Right |
                                             AnchoredLayout::Bottom};
// No edge at all is set.
constexpr AnchoredLayout::Anchors Centred{};

} // namespace

// Runs before everything else in the constructor: the find field is made over the tree, and
// connectHandlers connects the actions made here. The detail panes are left out, so their pointers
// are still null afterwards.
void MainWindow::buildLayout()
{
    setObjectName(QStringLiteral("Form1"));
    exposeWindowRoles();
    setWindowTitle(ApplicationTitle);
    setWindowIcon(programIcon());
    // Set before any child is made: children inherit the font, and label() measures its caption
    // with it to decide the width.
    setFont(FlatLook::designFont());
    // The designed size is the smallest; the window grows from it.
    const QSize designed =
        ClientSize.grownBy(QMargins(BorderWidth, BorderWidth, BorderWidth, BorderWidth));
    // 689 x 305 with 5 pixels added on each side gives 699 x 315.
    setMinimumSize(designed);
    resize(designed);

    treeSplitter = place(new QSplitter(this), "Splitter1",
                         QRect(QPoint(BorderWidth, BorderWidth), ClientSize));
    // Takes the window's current size as the designed one, hence after the resize above.
    anchor(this, {{treeSplitter, AllSides}});

    // Both bindings are made here and not with the panes, since the constructor may call
    // refuseEdits on them while the panes do not exist yet.
    affiliateBinding = new Binding(this);
    affiliateBinding->setObjectName(QStringLiteral("DataSource1"));
    affiliateBinding->setTable(&m_catalogue->affiliates());
    programBinding = new Binding(this);
    programBinding->setObjectName(QStringLiteral("DataSource2"));
    programBinding->setTable(&m_catalogue->programs());
    // Made before the tree, which takes its node icons from it.
    nodePictures = new PictureList(this);
    nodePictures->setObjectName(QStringLiteral("ImageList1"));

    // The order matters from here on: the placeholder pane needs the column, the splitter needs
    // both of its columns, and the popup menu adds its keys to the tree.
    buildTree();
    buildPaneColumn();
    buildPlaceholderPane();
    m_paneLayout->anchor(placeholderPane, AllSides);
    buildSplitter();
    buildPopupMenu();
    tree->setPopupMenu(treeMenu);
    // Last, because a restored place may change the window's size and the splitter's: by now the
    // layouts have been given the designed sizes and the splitter holds its columns.
    placeWindow();
}

void MainWindow::buildPaneColumn()
{
    // The panes lie on one another in the column right of the tree's and
    // grow with it in both directions.
    m_paneColumn = new QWidget(treeSplitter);
    // Gives the column its designed 465 x 305, which the next line reads back as the layout's
    // reference size, before the splitter can resize it.
    m_paneColumn->setGeometry(PaneColumn);
    m_paneLayout = new AnchoredLayout(m_paneColumn, m_paneColumn->size());
}

void MainWindow::buildSplitter()
{
    // The handle fills the gap the design leaves between the tree's panel
    // and the panes, so at the designed size everything is where the design
    // puts it. Each column is never narrower than designed: the tree widens
    // into what the window has grown by beyond the designed width, and the
    // panes take the growth while the handle is not moved.
    treeSplitter->setHandleWidth(PaneColumn.left() - TreeColumnWidth);
    // Otherwise dragging the handle far enough would fold a column away to nothing.
    treeSplitter->setChildrenCollapsible(false);
    treeSplitter->addWidget(treePanel);
    treeSplitter->addWidget(m_paneColumn);
    treeSplitter->setStretchFactor(0, 0);
    treeSplitter->setStretchFactor(1, 1);
    // 217 + 7 for the handle + 465 fill the splitter's designed width of 689 exactly.
    treeSplitter->setSizes({TreeColumnWidth, PaneColumn.width()});
}

void MainWindow::buildDetailPanes()
{
    // The affiliate pane's pointer doubles as the "already made" mark. showPane may get here
    // before the first paint does; the call that firstPainted then brings must not make a second
    // set of panes.
    if (affiliatePane)
        return;
    buildAffiliatePane();
    buildProgramPane();
    // The column may have grown by now, but its layout was made with the designed size, which is
    // also the size the new panes have, so the anchors still refer to matching measures.
    m_paneLayout->anchor(affiliatePane, AllSides);
    m_paneLayout->anchor(programPane, AllSides);
    // This and the next call use the boxes and buttons directly, so both panes must exist.
    buildBoxActions();
    connectPaneButtons();

    // One focus chain through the panes in their tab orders; hidden and
    // disabled boxes drop out of it by themselves.
    const QList<QWidget *> tabOrder{tree,
                                    affiliateNameEdit,
                                    mainUrlEdit,
                                    loginUrlEdit,
                                    affiliateNotesEdit,
                                    deleteAffiliateButton,
                                    saveAffiliateButton,
                                    usernameEdit,
                                    passwordEdit,
                                    codesEdit,
                                    programNameEdit,
                                    deleteProgramButton,
                                    saveProgramButton};
    // Links each widget behind the one before it, front to back: 13 widgets, 12 links. The chain
    // does not follow the places on screen: Username and Password come after the affiliate's
    // buttons, and the program's name after its codes.
    for (qsizetype i = 1; i < tabOrder.size(); ++i)
        setTabOrder(tabOrder[i - 1], tabOrder[i]);
}

void MainWindow::placeWindow()
{
    // A successful restore has placed the window, so the centring below is skipped.
    if (WindowPlace::restore(*this, *treeSplitter))
        return;
    // Subtracts the window's own middle from that of the screen area free of taskbars. With 1920 x
    // 1040 free at the origin and a window of 699 x 315: (959, 519) - (349, 157) puts the corner
    // at (610, 362). Without a screen the window is not moved.
    if (const QScreen *desktop = screen())
        move(desktop->availableGeometry().center() - rect().center());
}

void MainWindow::buildTree()
{
    treePanel = panel(treeSplitter, "Panel1", {0, 0, TreeColumnWidth, ClientSize.height()});
    // The view works on the catalogue's own selection model, the one connectHandlers listens to,
    // so a click in the tree and a selection made by a command are the same selection.
    tree = place(new CatalogueView(m_catalogue->selection(), treePanel), "TreeView1",
                 {6, 6, 205, 280});
    tree->setAccessibleName(QStringLiteral("Catalogue"));
    tree->setIndentation(19);
    tree->setIconSize(QSize(PictureList::Size, PictureList::Size));
    tree->nodes().setImages(nodePictures->nodeIcons());

    // Sits directly under the tree, which ends at 6 + 280 = 286, and leaves 6 pixels to the
    // panel's lower edge.
    treeHint = label(treePanel, "Label10", {6, 286, 205, 13},
                     QStringLiteral("( right click for options )"));
    treeHint->setAlignment(Qt::AlignCenter);
    // The tree takes all the growth in height; the hint moves down with the edge.
    anchor(treePanel, {{tree, AllSides}, {treeHint, BottomWide}});
}

void MainWindow::buildPlaceholderPane()
{
    // Not hidden, unlike the detail panes: it is what shows until an entry does, and showPane
    // relies on that when it returns early.
    placeholderPane = panel(m_paneColumn, "Panel2", {QPoint(), PaneColumn.size()});
    placeholderLabel = label(placeholderPane, "Label9", {120, 128, 174, 13},
                             QStringLiteral("Nothing selected or affilate not found"));
    // The add dialogs give it longer captions later: it reaches to the
    // pane's edge, so each shows whole from the same place.
    placeholderLabel->resize(placeholderPane->width() - placeholderLabel->x(),
                             placeholderLabel->height());
    // The label is 345 wide by now (465 - 120), and that is the geometry the layout gets.
    anchor(placeholderPane, {{placeholderLabel, Centred}});
}

void MainWindow::buildAffiliatePane()
{
    affiliatePane = panel(m_paneColumn, "Panel3", {QPoint(), PaneColumn.size()});
    // A child made before its window shows would appear along with it; hidden explicitly, it waits
    // for showPane.
    affiliatePane->hide();
    affiliateFrame = bevel(affiliatePane, "Bevel2", {6, 6, 453, 293});

    affiliateNameLabel =
        label(affiliatePane, "Label1", {40, 28, 63, 13}, QStringLiteral("Affiliate name"));
    affiliateNameEdit = bound<BoundLineEdit>(affiliatePane, "DBEdit1", {120, 24, 257, 21},
                                             affiliateBinding, AffiliatesTable::Name);
    // A name is changed in the tree's caption instead, where rename() reports one that is empty or
    // taken.
    affiliateNameEdit->setShowOnly();
    mainUrlLabel = label(affiliatePane, "Label2", {56, 60, 48, 13}, QStringLiteral("Main URL"));
    mainUrlEdit = bound<BoundLineEdit>(affiliatePane, "DBEdit2", {120, 56, 321, 21},
                                       affiliateBinding, AffiliatesTable::MainUrl);
    // The tightest label of this pane: it ends at 16 + 95 = 111, so a wider font has 9 pixels
    // before it reaches the box at 120.
    loginUrlLabel =
        label(affiliatePane, "Label3", {16, 92, 95, 13}, QStringLiteral("Members/login URL"));
    loginUrlEdit = bound<BoundLineEdit>(affiliatePane, "DBEdit3", {120, 88, 321, 21},
                                        affiliateBinding, AffiliatesTable::MembersUrl);
    usernameLabel = label(affiliatePane, "Label7", {64, 124, 48, 13}, QStringLiteral("Username"));
    usernameEdit = bound<BoundLineEdit>(affiliatePane, "DBEdit4", {120, 120, 161, 21},
                                        affiliateBinding, AffiliatesTable::Username);
    passwordLabel = label(affiliatePane, "Label8", {64, 156, 46, 13}, QStringLiteral("Password"));
    // Kept in a BoundLineEdit pointer, so PasswordEdit has to stay derived from that class.
    passwordEdit = bound<PasswordEdit>(affiliatePane, "DBEdit5", {120, 152, 161, 21},
                                       affiliateBinding, AffiliatesTable::Password);
    affiliateNotesLabel =
        label(affiliatePane, "Label4", {80, 184, 28, 13}, QStringLiteral("Notes"));
    // Ends at 184 + 73 = 257, 7 pixels above the buttons. The notes stretch downwards while the
    // buttons move with the bottom edge, so that distance holds as the pane grows.
    affiliateNotesEdit = bound<BoundTextEdit>(affiliatePane, "DBMemo1", {120, 184, 321, 73},
                                              affiliateBinding, AffiliatesTable::Notes);
    deleteAffiliateButton =
        button(affiliatePane, "Button1", {205, 264, 115, 25}, QStringLiteral("Delete affilate"));
    saveAffiliateButton =
        button(affiliatePane, "Button2", {328, 264, 115, 25}, QStringLiteral("Save changes"));

    // The captions contain no "&", so the buddies add no shortcut letters; they tell accessibility
    // tools which label names which box.
    affiliateNameLabel->setBuddy(affiliateNameEdit);
    mainUrlLabel->setBuddy(mainUrlEdit);
    loginUrlLabel->setBuddy(loginUrlEdit);
    usernameLabel->setBuddy(usernameEdit);
    passwordLabel->setBuddy(passwordEdit);
    affiliateNotesLabel->setBuddy(affiliateNotesEdit);

    // The boxes grow in width, the notes in both directions; the buttons
    // stay in the bottom right corner.
    anchor(affiliatePane, {{affiliateFrame, AllSides},
                           {affiliateNameLabel, TopLeft},
                           {affiliateNameEdit, TopWide},
                           {mainUrlLabel, TopLeft},
                           {mainUrlEdit, TopWide},
                           {loginUrlLabel, TopLeft},
                           {loginUrlEdit, TopWide},
                           {usernameLabel, TopLeft},
                           {usernameEdit, TopWide},
                           {passwordLabel, TopLeft},
                           {passwordEdit, TopWide},
                           {affiliateNotesLabel, TopLeft},
                           {affiliateNotesEdit, AllSides},
                           {deleteAffiliateButton, BottomRight},
                           {saveAffiliateButton, BottomRight}});
}

void MainWindow::buildProgramPane()
{
    programPane = panel(m_paneColumn, "Panel4", {QPoint(), PaneColumn.size()});
    // Hidden for the same reason as the affiliate's pane; showPane makes at most one of the three
    // visible.
    programPane->hide();
    programFrame = bevel(programPane, "Bevel1", {6, 6, 453, 293});

    programNameLabel =
        label(programPane, "Label5", {16, 28, 102, 13}, QStringLiteral("Affilate program name"));
    programNameEdit = bound<BoundLineEdit>(programPane, "DBEdit6", {136, 24, 305, 21},
                                           programBinding, ProgramsTable::Name);
    // As with the affiliate's name, changing it goes through the tree.
    programNameEdit->setShowOnly();
    codesLabel = label(programPane, "Label6", {16, 60, 167, 13},
                       QStringLiteral("Notes / linking code / banner code"));
    // Ends at 80 + 177 = 257, level with the affiliate's notes, so the buttons of both panes sit
    // at the same height.
    codesEdit = bound<BoundTextEdit>(programPane, "DBMemo2", {24, 80, 417, 177}, programBinding,
                                     ProgramsTable::Codes);
    deleteProgramButton =
        button(programPane, "Button3", {208, 264, 113, 25}, QStringLiteral("Delete program"));
    saveProgramButton =
        button(programPane, "Button4", {328, 264, 113, 25}, QStringLiteral("Save changes"));

    programNameLabel->setBuddy(programNameEdit);
    codesLabel->setBuddy(codesEdit);

    // Done while the pane still has its designed size; buildDetailPanes hands it to the column's
    // layout only afterwards.
    anchor(programPane, {{programFrame, AllSides},
                         {programNameLabel, TopLeft},
                         {programNameEdit, TopWide},
                         {codesLabel, TopLeft},
                         {codesEdit, AllSides},
                         {deleteProgramButton, BottomRight},
                         {saveProgramButton, BottomRight}});
}

void MainWindow::buildPopupMenu()
{
    // Only the items are made here; connectHandlers gives them their handlers, so an item added
    // here needs its connection there.
    treeMenu = new QMenu(this);
    treeMenu->setObjectName(QStringLiteral("PopupMenu1"));
    addAffiliateAction = treeMenu->addAction(QStringLiteral("Add affilate"));
    addAffiliateAction->setObjectName(QStringLiteral("Addaffilate1"));
    addProgramAction = treeMenu->addAction(QStringLiteral("Add affilate program"));
    addProgramAction->setObjectName(QStringLiteral("Addaffilateprogram1"));
    menuSeparator = treeMenu->addSeparator();
    menuSeparator->setObjectName(QStringLiteral("N1"));
    removeSelectedAction = treeMenu->addAction(QStringLiteral("Remove selected"));
    removeSelectedAction->setObjectName(QStringLiteral("Removeselected1"));

    // The tree's own keys work while it has the focus; the items show them.
    renameAction = treeMenu->addAction(QStringLiteral("Rename"));
    renameAction->setObjectName(QStringLiteral("renameAction"));
    renameAction->setShortcut(Qt::Key_F2);
    // Stays empty until fitPopupMenu fills it with the affiliates the selected program may move
    // to.
    moveToMenu = treeMenu->addMenu(QStringLiteral("Move to..."));
    moveToMenu->setObjectName(QStringLiteral("moveToMenu"));
    // This item and the redo item get their texts from fitUndoItems, which hides each while it has
    // no command to name.
    undoAction = treeMenu->addAction(QString());
    undoAction->setObjectName(QStringLiteral("undoAction"));
    redoAction = treeMenu->addAction(QString());
    redoAction->setObjectName(QStringLiteral("redoAction"));
    // The catalogue's data in and out of files.
    dataSeparator = treeMenu->addSeparator();
    dataSeparator->setObjectName(QStringLiteral("dataSeparator"));
    importAction = treeMenu->addAction(QStringLiteral("Import..."));
    importAction->setObjectName(QStringLiteral("importAction"));
    importCatalogueAction = treeMenu->addAction(QStringLiteral("Import catalogue..."));
    importCatalogueAction->setObjectName(QStringLiteral("importCatalogueAction"));
    exportAction = treeMenu->addAction(QStringLiteral("Export..."));
    exportAction->setObjectName(QStringLiteral("exportAction"));
    backUpAction = treeMenu->addAction(QStringLiteral("Back up..."));
    backUpAction->setObjectName(QStringLiteral("backUpAction"));
    // Anywhere in the window; a box with the focus takes its own keys first,
    // for its typing.
    undoAction->setShortcut(QKeySequence::Undo);
    // isUndoOrRedoKey reads these lists, so a key added here is also kept from the catalogue while
    // a text box has the focus.
    redoAction->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
    // Being in a popup menu alone would not make the keys work while the menu is closed; the
    // window has to own the actions as well.
    addActions({undoAction, redoAction});
    // Called directly because undoRedoChanged is connected only later, in connectHandlers.
    fitUndoItems();
    // The two move actions are in no menu: their keys are the only way to trigger them.
    moveUpAction = new QAction(QStringLiteral("Move up"), this);
    moveUpAction->setShortcut(Qt::CTRL | Qt::Key_Up);
    moveDownAction = new QAction(QStringLiteral("Move down"), this);
    moveDownAction->setShortcut(Qt::CTRL | Qt::Key_Down);
    for (QAction *key : {renameAction, moveUpAction, moveDownAction}) {
        // Limits the keys to the moments when the tree itself has the focus, so F2 or Ctrl+Up
        // pressed in one of the boxes does not rename or move an entry.
        key->setShortcutContext(Qt::WidgetShortcut);
        // The shortcut context is judged by the widgets an action was added to, so without this
        // line the keys would do nothing in the tree.
        tree->addAction(key);
    }
    // Fitted anew at each opening, since the selection and the affiliates may have changed since
    // the last one.
    connect(treeMenu, &QMenu::aboutToShow, this, &MainWindow::fitPopupMenu);
    // Also once now, which hides "Move to..." unless a program is selected.
    fitPopupMenu();
}
