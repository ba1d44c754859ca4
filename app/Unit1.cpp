#include "Unit1.h"

#include "DataAware.h"
#include "DataFile.h"
#include "DeleteEntry.h"
#include "FlatLook.h"
#include "Guard.h"
#include "Messages.h"
#include "NameLookup.h"
#include "PasswordColumn.h"
#include "PasswordEdit.h"
#include "Paths.h"
#include "PictureList.h"
#include "StartupReads.h"
#include "TADOTable.h"
#include "TTreeNodes.h"
#include "TTreeView.h"
#include "TreeFiles.h"
#include "Unit2.h"
#include "Unit3.h"

#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScreen>

#include <stdexcept>
#include <type_traits>

TForm1 *Form1 = nullptr;

namespace {

// The window as designed: its client area inside a 5-pixel border.
constexpr int BorderWidth = 5;
constexpr QSize ClientSize(689, 305);

// The data file's tables that ADOTable1 and ADOTable2 show.
const QString AffiliateTable = QStringLiteral("affilates");
const QString ProgramTable = QStringLiteral("program");

const QString ReadOnlyMessage = QStringLiteral(
    "The catalogue could not be read at start-up, so nothing will be changed until Orvanta is "
    "started again and its data file opens.");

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
Box *bound(QWidget *parent, const char *name, const QRect &geometry, TDataSource *source,
           const QString &field)
{
    auto *box = place(new Box(parent), name, geometry);
    box->setDataSource(source);
    box->setDataField(field);
    if constexpr (std::is_same_v<Box, TDBMemo>)
        box->setTabChangesFocus(true); // Tab leaves a memo, as in every other box
    return box;
}

QPushButton *button(QWidget *parent, const char *name, const QRect &geometry,
                    const QString &caption)
{
    return place(new QPushButton(caption, parent), name, geometry);
}

} // namespace

TForm1::TForm1(QWidget *parent)
    : QWidget(parent), m_reads(std::make_unique<StartupReads>(
                           programFolder(), QStringList{AffiliateTable, ProgramTable}))
{
    buildLayout();
    connectHandlers();
    guarded([this] { FormCreate(this); });
    // Start-up reads nothing more.
    m_reads.reset();
}

TForm1::~TForm1() = default;

void TForm1::buildLayout()
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(ApplicationTitle);
    setFont(FlatLook::designFont());
    setFixedSize(ClientSize.grownBy(QMargins(BorderWidth, BorderWidth, BorderWidth, BorderWidth)));
    if (const QScreen *desktop = screen())
        move(desktop->availableGeometry().center() - rect().center());

    m_client = new QWidget(this);
    m_client->setGeometry(QRect(QPoint(BorderWidth, BorderWidth), ClientSize));

    ADOTable1 = new TADOTable(this);
    ADOTable1->setObjectName(QStringLiteral("ADOTable1"));
    ADOTable1->setTableName(AffiliateTable);
    ADOTable2 = new TADOTable(this);
    ADOTable2->setObjectName(QStringLiteral("ADOTable2"));
    ADOTable2->setTableName(ProgramTable);
    DataSource1 = new TDataSource(this);
    DataSource1->setObjectName(QStringLiteral("DataSource1"));
    DataSource1->setDataSet(ADOTable1);
    DataSource2 = new TDataSource(this);
    DataSource2->setObjectName(QStringLiteral("DataSource2"));
    DataSource2->setDataSet(ADOTable2);
    ImageList1 = new PictureList(this);
    ImageList1->setObjectName(QStringLiteral("ImageList1"));

    buildTree();
    buildPlaceholderPane();
    buildAffiliatePane();
    buildProgramPane();
    buildPopupMenu();
    TreeView1->setPopupMenu(PopupMenu1);

    // One focus chain through the panes in their tab orders; hidden and
    // disabled boxes drop out of it by themselves.
    const QList<QWidget *> tabOrder{TreeView1, DBEdit1, DBEdit2, DBEdit3, DBMemo1, Button1, Button2,
                                    DBEdit4,   DBEdit5, DBMemo2, DBEdit6, Button3, Button4};
    for (qsizetype i = 1; i < tabOrder.size(); ++i)
        setTabOrder(tabOrder[i - 1], tabOrder[i]);

    XPMenu1 = new FlatLook(this);
    XPMenu1->setObjectName(QStringLiteral("XPMenu1"));
}

void TForm1::buildTree()
{
    Panel1 = panel(m_client, "Panel1", {0, 0, 217, 305});
    TreeView1 = place(new TTreeView(Panel1), "TreeView1", {6, 6, 205, 280});
    TreeView1->setIndentation(19);
    TreeView1->setIconSize(QSize(PictureList::Size, PictureList::Size));
    TTreeNodes &nodes = TreeView1->items();
    nodes.setImages(ImageList1->nodeIcons());
    nodes.setImageIndex(nodes.addChild(nullptr, RootCaption), NodeKind::Root);

    Label10 =
        label(Panel1, "Label10", {6, 286, 205, 13}, QStringLiteral("( right click for options )"));
    Label10->setAlignment(Qt::AlignCenter);
}

void TForm1::buildPlaceholderPane()
{
    Panel2 = panel(m_client, "Panel2", {224, 0, 465, 305});
    Label9 = label(Panel2, "Label9", {120, 128, 174, 13},
                   QStringLiteral("Nothing selected or affilate not found"));
    // The add dialogs give it longer captions later: it reaches to the
    // pane's edge, so each shows whole from the same place.
    Label9->resize(Panel2->width() - Label9->x(), Label9->height());
}

void TForm1::buildAffiliatePane()
{
    Panel3 = panel(m_client, "Panel3", {224, 0, 465, 305});
    Panel3->hide();
    Bevel2 = bevel(Panel3, "Bevel2", {6, 6, 453, 293});

    Label1 = label(Panel3, "Label1", {40, 28, 63, 13}, QStringLiteral("Affiliate name"));
    DBEdit1 =
        bound<TDBEdit>(Panel3, "DBEdit1", {120, 24, 257, 21}, DataSource1, QStringLiteral("name"));
    DBEdit1->setEnabled(false);
    Label2 = label(Panel3, "Label2", {56, 60, 48, 13}, QStringLiteral("Main URL"));
    DBEdit2 = bound<TDBEdit>(Panel3, "DBEdit2", {120, 56, 321, 21}, DataSource1,
                             QStringLiteral("mainurl"));
    Label3 = label(Panel3, "Label3", {16, 92, 95, 13}, QStringLiteral("Members/login URL"));
    DBEdit3 = bound<TDBEdit>(Panel3, "DBEdit3", {120, 88, 321, 21}, DataSource1,
                             QStringLiteral("membersurl"));
    Label7 = label(Panel3, "Label7", {64, 124, 48, 13}, QStringLiteral("Username"));
    DBEdit4 = bound<TDBEdit>(Panel3, "DBEdit4", {120, 120, 161, 21}, DataSource1,
                             QStringLiteral("username"));
    Label8 = label(Panel3, "Label8", {64, 156, 46, 13}, QStringLiteral("Password"));
    DBEdit5 = bound<PasswordEdit>(Panel3, "DBEdit5", {120, 152, 161, 21}, DataSource1,
                                  QStringLiteral("password"));
    Label4 = label(Panel3, "Label4", {80, 184, 28, 13}, QStringLiteral("Notes"));
    DBMemo1 = bound<TDBMemo>(Panel3, "DBMemo1", {120, 184, 321, 73}, DataSource1,
                             QStringLiteral("notes"));
    Button1 = button(Panel3, "Button1", {205, 264, 115, 25}, QStringLiteral("Delete affilate"));
    Button2 = button(Panel3, "Button2", {328, 264, 115, 25}, QStringLiteral("Save changes"));

    Label1->setBuddy(DBEdit1);
    Label2->setBuddy(DBEdit2);
    Label3->setBuddy(DBEdit3);
    Label7->setBuddy(DBEdit4);
    Label8->setBuddy(DBEdit5);
    Label4->setBuddy(DBMemo1);
}

void TForm1::buildProgramPane()
{
    Panel4 = panel(m_client, "Panel4", {224, 0, 465, 305});
    Panel4->hide();
    Bevel1 = bevel(Panel4, "Bevel1", {6, 6, 453, 293});

    Label5 = label(Panel4, "Label5", {16, 28, 102, 13}, QStringLiteral("Affilate program name"));
    DBEdit6 =
        bound<TDBEdit>(Panel4, "DBEdit6", {136, 24, 305, 21}, DataSource2, QStringLiteral("name"));
    DBEdit6->setEnabled(false);
    Label6 = label(Panel4, "Label6", {16, 60, 167, 13},
                   QStringLiteral("Notes / linking code / banner code"));
    DBMemo2 =
        bound<TDBMemo>(Panel4, "DBMemo2", {24, 80, 417, 177}, DataSource2, QStringLiteral("codes"));
    Button3 = button(Panel4, "Button3", {208, 264, 113, 25}, QStringLiteral("Delete program"));
    Button4 = button(Panel4, "Button4", {328, 264, 113, 25}, QStringLiteral("Save changes"));

    Label5->setBuddy(DBEdit6);
    Label6->setBuddy(DBMemo2);
}

void TForm1::buildPopupMenu()
{
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Addaffilate1 = PopupMenu1->addAction(QStringLiteral("Add affilate"));
    Addaffilate1->setObjectName(QStringLiteral("Addaffilate1"));
    Addaffilateprogram1 = PopupMenu1->addAction(QStringLiteral("Add affilate program"));
    Addaffilateprogram1->setObjectName(QStringLiteral("Addaffilateprogram1"));
    N1 = PopupMenu1->addSeparator();
    N1->setObjectName(QStringLiteral("N1"));
    Removeselected1 = PopupMenu1->addAction(QStringLiteral("Remove selected"));
    Removeselected1->setObjectName(QStringLiteral("Removeselected1"));
}

void TForm1::connectHandlers()
{
    // Every handler runs inside the guard that turns an error into the
    // application error box.
    auto handler = [this](void (TForm1::*run)(QObject *), QObject *sender) {
        return [this, run, sender] { guarded([&] { (this->*run)(sender); }); };
    };
    // The pane follows every change of the selected node, not only clicks,
    // so it never shows (and edits) the row of another node.
    connect(TreeView1, &TTreeView::Click, this, handler(&TForm1::TreeView1Click, TreeView1));
    connect(TreeView1, &TTreeView::Change, this, handler(&TForm1::TreeView1Click, TreeView1));
    connect(Button1, &QPushButton::clicked, this, handler(&TForm1::Button1Click, Button1));
    connect(Button2, &QPushButton::clicked, this, handler(&TForm1::Button2Click, Button2));
    connect(Button3, &QPushButton::clicked, this, handler(&TForm1::Button3Click, Button3));
    connect(Button4, &QPushButton::clicked, this, handler(&TForm1::Button4Click, Button4));
    connect(Addaffilate1, &QAction::triggered, this,
            handler(&TForm1::Addaffilate1Click, Addaffilate1));
    connect(Addaffilateprogram1, &QAction::triggered, this,
            handler(&TForm1::Addaffilateprogram1Click, Addaffilateprogram1));
    connect(Removeselected1, &QAction::triggered, this,
            handler(&TForm1::Removeselected1Click, Removeselected1));
}

void TForm1::FormCreate(QObject *)
{
    if (!QFileInfo(programFile(DataFileName)).isFile()) {
        showError(QStringLiteral("Can't find data file, please re-install"));
        m_startupEnded = true;
        return;
    }
    try {
        openCatalogue();
    } catch (...) {
        // What did load stays for reading; writing any of it would replace
        // the catalogue on file with this part of it.
        holdReadOnly();
        throw;
    }
}

void TForm1::openCatalogue()
{
    const QString dataFile = programFile(DataFileName);
    // Before anything touches the file: a lock held by another program is
    // waited for once, and a damaged file or a missing table is reported in
    // the engine's words, with nothing written to it.
    requireTables(dataFile, {AffiliateTable, ProgramTable});
    ADOTable1->setDataFile(dataFile);
    ADOTable2->setDataFile(dataFile);
    // The passwords' key is found before the tables open: the affiliates'
    // table opens with its codec, or with every password locked when there
    // is no key. The rows' keys and names, read ahead, hold no password.
    sealPasswordColumn(*ADOTable1, dataFile, m_reads->mayHoldPlainPasswords());
    TADOTable::openInOrder({ADOTable1, ADOTable2}, m_reads->rows());

    TTreeNodes &nodes = TreeView1->items();
    // Read ahead while the window was built; the nodes go in only once both
    // tables are open, and not at all when one fails.
    TreeFiles::applyAtStartup(nodes, m_reads->takeTree());

    // A tree of the root alone means a fresh start: the rows of an earlier
    // catalogue belong to no node any more. They are kept in a backup first,
    // for a data file brought back without its tree files.
    if (nodes.count() == 1) {
        if (ADOTable1->RecordCount() > 0 || ADOTable2->RecordCount() > 0)
            backUpDataFile(dataFile, programFile(BackupFileName));
        ADOTable1->deleteAll();
        ADOTable2->deleteAll();
    }

    TTreeNode *root = nodes.nodeAt(0);
    TreeView1->expand(root);
    nodes.setImageIndex(root, NodeKind::Root);
}

void TForm1::holdReadOnly()
{
    m_readOnly = true;
    DataSource1->refuseEdits(ReadOnlyMessage);
    DataSource2->refuseEdits(ReadOnlyMessage);
}

void TForm1::requireWritable() const
{
    if (m_readOnly)
        throw std::runtime_error(ReadOnlyMessage.toStdString());
}

void TForm1::TreeView1Click(QObject *)
{
    updateclick();
}

void TForm1::Button1Click(QObject *)
{
    deleteSelectedEntry(*this);
}

void TForm1::Button2Click(QObject *)
{
    requireWritable();
    ADOTable1->refresh();
}

void TForm1::Button3Click(QObject *)
{
    deleteSelectedEntry(*this);
}

void TForm1::Button4Click(QObject *)
{
    requireWritable();
    ADOTable2->refresh();
}

void TForm1::Addaffilate1Click(QObject *)
{
    Form2->showModeless();
}

void TForm1::Addaffilateprogram1Click(QObject *)
{
    Form3->showModeless();
}

void TForm1::Removeselected1Click(QObject *)
{
    deleteSelectedEntry(*this);
}

void TForm1::updateclick()
{
    TTreeNode *node = TreeView1->selected();
    if (!node)
        return;
    switch (node->imageIndex()) {
    case NodeKind::Affiliate:
        showRowOf(node, ADOTable1, Panel3);
        break;
    case NodeKind::Program:
        showRowOf(node, ADOTable2, Panel4);
        break;
    case NodeKind::Root:
        // The root has no row of its own: its pane shows wherever the
        // affiliate table stands, and what is typed there is typed for it.
        showPane(Panel3);
        m_affiliateRowShownFor = TreeView1->items().indexOf(node);
        break;
    default:
        // A node without a kind belongs to no table; leaving another node's
        // pane open would let its row be edited from here.
        showPane(Panel2);
        break;
    }
}

void TForm1::showRowOf(TTreeNode *node, TADOTable *table, QFrame *pane)
{
    QPersistentModelIndex &shownFor =
        table == ADOTable1 ? m_affiliateRowShownFor : m_programRowShownFor;
    showPane(pane);
    try {
        getrecno(node->caption(), table);
    } catch (...) {
        // The table's edit could not be written and stays open on its row:
        // give it back its own node, so the typing shows where it belongs
        // and can be corrected, and no other node's pane edits that row.
        if (TTreeNode *owner = TTreeNodes::nodeOf(shownFor)) {
            TreeView1->setSelected(owner);
            showPane(pane);
        } else {
            showPane(Panel2);
        }
        throw;
    }
    if (!recfound) {
        showPane(Panel2);
        return;
    }
    shownFor = TreeView1->items().indexOf(node);
}

void TForm1::showPane(QFrame *pane)
{
    for (QFrame *each : {Panel2, Panel3, Panel4})
        each->setVisible(each == pane);
}

void TForm1::savesettings()
{
    requireWritable();
    TreeFiles::saveAll(TreeView1->items(), programFolder());
}

void TForm1::getrecno(const QString &text, TADOTable *table)
{
    recfound = findByName(*table, text);
}
