#include "MainWindow.h"

#include "AddDialog.h"
#include "AffiliatesTable.h"
#include "AnchoredLayout.h"
#include "Binding.h"
#include "BoxMenu.h"
#include "Catalogue.h"
#include "CatalogueModel.h"
#include "CatalogueView.h"
#include "FindField.h"
#include "FlatLook.h"
#include "Guard.h"
#include "LinkOpener.h"
#include "Messages.h"
#include "PasswordEdit.h"
#include "PictureList.h"
#include "ProgramIcon.h"
#include "ProgramsTable.h"
#include "WholeTextTip.h"
#include "WindowPlace.h"
#include "WindowRoles.h"

#include <QClipboard>
#include <QCloseEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>

#include <initializer_list>
#include <type_traits>
#include <utility>

namespace {

// The window's fixed layout: its client area inside a 5-pixel border.
constexpr int BorderWidth = 5;
constexpr QSize ClientSize(689, 305);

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
    text->resize(qMax(geometry.width(), text->sizeHint().width()), geometry.height());
    return text;
}

// A box bound to one column of its data source's table.
template <class Box>
Box *bound(QWidget *parent, const char *name, const QRect &geometry, Binding *source,
           const QString &field)
{
    auto *box = place(new Box(parent), name, geometry);
    box->setDataSource(source);
    box->setDataField(field);
    if constexpr (std::is_same_v<Box, BoundTextEdit>)
        box->setTabChangesFocus(true); // Tab leaves a memo, as in every other box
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
    auto *layout = new AnchoredLayout(container, container->size());
    for (const auto &[child, anchors] : children)
        layout->anchor(child, anchors);
}

constexpr AnchoredLayout::Anchors TopLeft = AnchoredLayout::TopLeft;
constexpr AnchoredLayout::Anchors TopWide = AnchoredLayout::TopWide;
constexpr AnchoredLayout::Anchors BottomRight = AnchoredLayout::BottomRight;
constexpr AnchoredLayout::Anchors AllSides = AnchoredLayout::AllSides;
constexpr AnchoredLayout::Anchors Tall{AnchoredLayout::Left | AnchoredLayout::Top |
                                       AnchoredLayout::Bottom};
constexpr AnchoredLayout::Anchors BottomWide{AnchoredLayout::Left | AnchoredLayout::Right |
                                             AnchoredLayout::Bottom};
constexpr AnchoredLayout::Anchors Centred{};

} // namespace

MainWindow::MainWindow(QWidget *parent) : QWidget(parent), m_catalogue(new Catalogue(*this, this))
{
    buildLayout();
    buildBoxActions();
    buildFindField();
    buildShortcuts();
    connectHandlers();
    guarded([this] { start(); });
}

MainWindow::~MainWindow()
{
    // The controls go before the catalogue whose tables and nodes they show.
    delete m_client;
}

void MainWindow::buildLayout()
{
    setObjectName(QStringLiteral("Form1"));
    exposeWindowRoles();
    setWindowTitle(ApplicationTitle);
    setWindowIcon(programIcon());
    setFont(FlatLook::designFont());
    // The designed size is the smallest; the window grows from it.
    const QSize designed =
        ClientSize.grownBy(QMargins(BorderWidth, BorderWidth, BorderWidth, BorderWidth));
    setMinimumSize(designed);
    resize(designed);

    m_client = new QWidget(this);
    m_client->setGeometry(QRect(QPoint(BorderWidth, BorderWidth), ClientSize));
    anchor(this, {{m_client, AllSides}});

    affiliateBinding = new Binding(this);
    affiliateBinding->setObjectName(QStringLiteral("DataSource1"));
    affiliateBinding->setTable(&m_catalogue->affiliates());
    programBinding = new Binding(this);
    programBinding->setObjectName(QStringLiteral("DataSource2"));
    programBinding->setTable(&m_catalogue->programs());
    nodePictures = new PictureList(this);
    nodePictures->setObjectName(QStringLiteral("ImageList1"));

    buildTree();
    buildPlaceholderPane();
    buildAffiliatePane();
    buildProgramPane();
    buildPopupMenu();
    tree->setPopupMenu(treeMenu);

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
    for (qsizetype i = 1; i < tabOrder.size(); ++i)
        setTabOrder(tabOrder[i - 1], tabOrder[i]);

    // The tree grows in height, the panes in both directions.
    anchor(m_client, {{treePanel, Tall},
                      {placeholderPane, AllSides},
                      {affiliatePane, AllSides},
                      {programPane, AllSides}});
    placeWindow();
}

void MainWindow::placeWindow()
{
    if (WindowPlace::restore(*this))
        return;
    if (const QScreen *desktop = screen())
        move(desktop->availableGeometry().center() - rect().center());
}

void MainWindow::buildTree()
{
    treePanel = panel(m_client, "Panel1", {0, 0, 217, 305});
    tree = place(new CatalogueView(m_catalogue->nodes(), treePanel), "TreeView1", {6, 6, 205, 280});
    tree->setAccessibleName(QStringLiteral("Catalogue"));
    tree->setIndentation(19);
    tree->setIconSize(QSize(PictureList::Size, PictureList::Size));
    tree->nodes().setImages(nodePictures->nodeIcons());

    treeHint = label(treePanel, "Label10", {6, 286, 205, 13},
                     QStringLiteral("( right click for options )"));
    treeHint->setAlignment(Qt::AlignCenter);
    anchor(treePanel, {{tree, AllSides}, {treeHint, BottomWide}});
}

void MainWindow::buildPlaceholderPane()
{
    placeholderPane = panel(m_client, "Panel2", {224, 0, 465, 305});
    placeholderLabel = label(placeholderPane, "Label9", {120, 128, 174, 13},
                             QStringLiteral("Nothing selected or affilate not found"));
    // The add dialogs give it longer captions later: it reaches to the
    // pane's edge, so each shows whole from the same place.
    placeholderLabel->resize(placeholderPane->width() - placeholderLabel->x(),
                             placeholderLabel->height());
    anchor(placeholderPane, {{placeholderLabel, Centred}});
}

void MainWindow::buildAffiliatePane()
{
    affiliatePane = panel(m_client, "Panel3", {224, 0, 465, 305});
    affiliatePane->hide();
    affiliateFrame = bevel(affiliatePane, "Bevel2", {6, 6, 453, 293});

    affiliateNameLabel =
        label(affiliatePane, "Label1", {40, 28, 63, 13}, QStringLiteral("Affiliate name"));
    affiliateNameEdit = bound<BoundLineEdit>(affiliatePane, "DBEdit1", {120, 24, 257, 21},
                                             affiliateBinding, AffiliatesTable::Name);
    affiliateNameEdit->setEnabled(false);
    mainUrlLabel = label(affiliatePane, "Label2", {56, 60, 48, 13}, QStringLiteral("Main URL"));
    mainUrlEdit = bound<BoundLineEdit>(affiliatePane, "DBEdit2", {120, 56, 321, 21},
                                       affiliateBinding, AffiliatesTable::MainUrl);
    loginUrlLabel =
        label(affiliatePane, "Label3", {16, 92, 95, 13}, QStringLiteral("Members/login URL"));
    loginUrlEdit = bound<BoundLineEdit>(affiliatePane, "DBEdit3", {120, 88, 321, 21},
                                        affiliateBinding, AffiliatesTable::MembersUrl);
    usernameLabel = label(affiliatePane, "Label7", {64, 124, 48, 13}, QStringLiteral("Username"));
    usernameEdit = bound<BoundLineEdit>(affiliatePane, "DBEdit4", {120, 120, 161, 21},
                                        affiliateBinding, AffiliatesTable::Username);
    passwordLabel = label(affiliatePane, "Label8", {64, 156, 46, 13}, QStringLiteral("Password"));
    passwordEdit = bound<PasswordEdit>(affiliatePane, "DBEdit5", {120, 152, 161, 21},
                                       affiliateBinding, AffiliatesTable::Password);
    affiliateNotesLabel =
        label(affiliatePane, "Label4", {80, 184, 28, 13}, QStringLiteral("Notes"));
    affiliateNotesEdit = bound<BoundTextEdit>(affiliatePane, "DBMemo1", {120, 184, 321, 73},
                                              affiliateBinding, AffiliatesTable::Notes);
    deleteAffiliateButton =
        button(affiliatePane, "Button1", {205, 264, 115, 25}, QStringLiteral("Delete affilate"));
    saveAffiliateButton =
        button(affiliatePane, "Button2", {328, 264, 115, 25}, QStringLiteral("Save changes"));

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
    programPane = panel(m_client, "Panel4", {224, 0, 465, 305});
    programPane->hide();
    programFrame = bevel(programPane, "Bevel1", {6, 6, 453, 293});

    programNameLabel =
        label(programPane, "Label5", {16, 28, 102, 13}, QStringLiteral("Affilate program name"));
    programNameEdit = bound<BoundLineEdit>(programPane, "DBEdit6", {136, 24, 305, 21},
                                           programBinding, ProgramsTable::Name);
    programNameEdit->setEnabled(false);
    codesLabel = label(programPane, "Label6", {16, 60, 167, 13},
                       QStringLiteral("Notes / linking code / banner code"));
    codesEdit = bound<BoundTextEdit>(programPane, "DBMemo2", {24, 80, 417, 177}, programBinding,
                                     ProgramsTable::Codes);
    deleteProgramButton =
        button(programPane, "Button3", {208, 264, 113, 25}, QStringLiteral("Delete program"));
    saveProgramButton =
        button(programPane, "Button4", {328, 264, 113, 25}, QStringLiteral("Save changes"));

    programNameLabel->setBuddy(programNameEdit);
    codesLabel->setBuddy(codesEdit);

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
}

void MainWindow::buildBoxActions()
{
    auto *copy = new QAction(QStringLiteral("Copy username"), usernameEdit);
    connect(copy, &QAction::triggered, this, guardedSlot([this] { copyUsername(); }));
    BoxMenu::addItems(usernameEdit, {copy});

    for (BoundLineEdit *box : {mainUrlEdit, loginUrlEdit}) {
        auto *open = new QAction(QStringLiteral("Open link"), box);
        open->setShortcuts(
            {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)});
        // Two boxes carry the same keys. As shortcuts of the whole window they would be ambiguous
        // and neither action would run; this way the box with the focus opens its own link.
        open->setShortcutContext(Qt::WidgetShortcut);
        box->addAction(open);
        connect(open, &QAction::triggered, this, guardedSlot([this, box] { openLink(box); }));
        BoxMenu::addItems(box, {open});
    }

    // Not the Password box: its tooltip explains a lock, and never shows
    // the password.
    for (QLineEdit *box :
         {affiliateNameEdit, mainUrlEdit, loginUrlEdit, usernameEdit, programNameEdit})
        WholeTextTip::attach(box);
}

void MainWindow::buildFindField()
{
    findField = new FindField(tree);
    connect(findField, &FindField::found, this, guardedSlot([this] { showSelectedEntry(); }));
}

void MainWindow::buildShortcuts()
{
    auto *find = new QShortcut(QKeySequence::Find, this);
    connect(find, &QShortcut::activated, this, guardedSlot([this] { openFind(); }));
    // A QShortcut works in the whole window by default, so this saves with the focus in the tree
    // as well as in a box.
    auto *save = new QShortcut(QKeySequence::Save, this);
    connect(save, &QShortcut::activated, this, guardedSlot([this] { saveShownPane(); }));
}

void MainWindow::connectHandlers()
{
    // The pane follows every change of the selected node, not only clicks,
    // so it never shows (and edits) the row of another node.
    connect(tree, &CatalogueView::leftClicked, this, guardedSlot([this] { showSelectedEntry(); }));
    connect(tree, &CatalogueView::selectionMoved, this,
            guardedSlot([this] { showSelectedEntry(); }));
    for (QPushButton *remove : {deleteAffiliateButton, deleteProgramButton})
        connect(remove, &QPushButton::clicked, this,
                guardedSlot([this] { deleteSelectedEntry(); }));
    connect(removeSelectedAction, &QAction::triggered, this,
            guardedSlot([this] { deleteSelectedEntry(); }));
    connect(saveAffiliateButton, &QPushButton::clicked, this,
            guardedSlot([this] { saveAffiliate(); }));
    connect(saveProgramButton, &QPushButton::clicked, this, guardedSlot([this] { saveProgram(); }));
    connect(addAffiliateAction, &QAction::triggered, this,
            guardedSlot([this] { openAddAffiliate(); }));
    connect(addProgramAction, &QAction::triggered, this, guardedSlot([this] { openAddProgram(); }));
    // The passwords' key may come at any time, outside every handler.
    connect(m_catalogue, &Catalogue::passwordsFailed, this, &showApplicationError);
}

void MainWindow::setAddDialogs(AddDialog &addAffiliate, AddDialog &addProgram)
{
    m_addAffiliateDialog = &addAffiliate;
    m_addProgramDialog = &addProgram;
    for (AddDialog *dialog : {&addAffiliate, &addProgram}) {
        connect(dialog, &AddDialog::placeholderShown, this, [this](const QString &caption) {
            showPane(Pane::Placeholder);
            placeholderLabel->setText(caption);
        });
        connect(dialog, &AddDialog::placeholderCaptionSet, placeholderLabel, &QLabel::setText);
    }
}

bool MainWindow::event(QEvent *event)
{
    // The window paints before its children do, in the same frame: the
    // frame is whole once the events queued meanwhile come.
    if (event->type() == QEvent::Paint && !m_painted) {
        // Set before the signal is queued, so that later paints queue no second one.
        m_painted = true;
        QMetaObject::invokeMethod(this, &MainWindow::firstPainted, Qt::QueuedConnection);
    }
    return QWidget::event(event);
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    if (event->isAccepted())
        WindowPlace::remember(*this);
}

void MainWindow::start()
{
    try {
        if (m_catalogue->start() == Catalogue::Start::NoDataFile) {
            showError(QStringLiteral("Can't find data file, please re-install"));
            m_startupEnded = true;
        }
    } catch (...) {
        // What did load stays for reading only.
        affiliateBinding->refuseEdits(ReadOnlyMessage);
        programBinding->refuseEdits(ReadOnlyMessage);
        throw;
    }
}

void MainWindow::showSelectedEntry()
{
    m_catalogue->showEntry();
}

void MainWindow::saveAffiliate()
{
    m_catalogue->saveChanges(m_catalogue->affiliates());
}

void MainWindow::saveProgram()
{
    m_catalogue->saveChanges(m_catalogue->programs());
}

void MainWindow::openAddAffiliate()
{
    // The dialogs are made on demand: a directly connected receiver can call setAddDialogs()
    // before the emit returns, which is why the pointer is looked at again. If it is still null,
    // nothing opens.
    if (!m_addAffiliateDialog)
        emit addDialogsWanted();
    if (m_addAffiliateDialog)
        m_addAffiliateDialog->showModeless();
}

void MainWindow::openAddProgram()
{
    // setAddDialogs() sets both dialogs, so once either command has had them made, neither asks
    // again.
    if (!m_addProgramDialog)
        emit addDialogsWanted();
    if (m_addProgramDialog)
        m_addProgramDialog->showModeless();
}

void MainWindow::copyUsername()
{
    // An empty box leaves the clipboard as it is.
    if (!usernameEdit->text().isEmpty())
        QGuiApplication::clipboard()->setText(usernameEdit->text());
}

void MainWindow::openLink(const QLineEdit *box)
{
    LinkOpener::open(box->text());
}

void MainWindow::openFind()
{
    findField->open();
}

// As a click on the button would: its handler, with the focus left where it is.
void MainWindow::saveShownPane()
{
    if (affiliatePane->isVisible())
        saveAffiliateButton->click();
    else if (programPane->isVisible())
        saveProgramButton->click();
}

void MainWindow::deleteSelectedEntry()
{
    if (m_catalogue->deleteSelected() == Catalogue::Deletion::HasSubItems)
        showError(QStringLiteral("You must delete the sub-items first"));
}

CatalogueNode *MainWindow::selected() const
{
    return tree->selected();
}

void MainWindow::select(CatalogueNode *node)
{
    tree->setSelected(node);
}

void MainWindow::expand(CatalogueNode *node)
{
    tree->expand(node);
}

void MainWindow::remove(CatalogueNode *node)
{
    tree->deleteNode(node);
}

void MainWindow::beginUpdate()
{
    tree->beginUpdate();
}

void MainWindow::endUpdate()
{
    tree->endUpdate();
}

void MainWindow::showPane(Pane pane)
{
    const QFrame *shown = pane == Pane::Affiliate ? affiliatePane
                          : pane == Pane::Program ? programPane
                                                  : placeholderPane;
    for (QFrame *each : {placeholderPane, affiliatePane, programPane})
        each->setVisible(each == shown);
}
