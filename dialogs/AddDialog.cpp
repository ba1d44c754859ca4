#include "AddDialog.h"

#include "FlatLook.h"
#include "Guard.h"
#include "Messages.h"
#include "NameLookup.h"
#include "TADOTable.h"
#include "TTreeNodes.h"
#include "TTreeView.h"
#include "TreeFiles.h"
#include "Unit1.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>

#include <limits>

namespace {

constexpr int BorderWidth = 5;

const QString PleaseWait = QStringLiteral("Please wait, adding data");
const QString UnsafeName =
    QStringLiteral("A name cannot begin with a space or a tab, nor contain a line break");

// The placeholder pane alone, as while an add is under way.
void showPlaceholder(TForm1 &main)
{
    main.Panel2->show();
    main.Panel3->hide();
    main.Panel4->hide();
}

} // namespace

AddDialog::AddDialog(const AddDialogDesign &design, QWidget *parent)
    : QWidget(parent,
              Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint),
      m_design(design)
{
    setObjectName(QString::fromLatin1(design.objectName));
    setWindowTitle(design.caption);
    // Closing the main window ends the program, even while this one is open.
    setAttribute(Qt::WA_QuitOnClose, false);
    setFont(FlatLook::designFont());
    setFixedSize(
        design.clientSize.grownBy(QMargins(BorderWidth, BorderWidth, BorderWidth, BorderWidth)));

    auto *client = new QWidget(this);
    client->setGeometry(QRect(QPoint(BorderWidth, BorderWidth), design.clientSize));

    Bevel1 = new QFrame(client);
    Bevel1->setObjectName(QStringLiteral("Bevel1"));
    Bevel1->setGeometry(0, 0, 281, 89);
    Bevel1->setFrameStyle(QFrame::Box | QFrame::Sunken);

    Label1 = new QLabel(design.prompt, client);
    Label1->setObjectName(QStringLiteral("Label1"));
    // As wide as its caption, also where the font in use draws it wider.
    Label1->setGeometry(8, 8, qMax(design.promptWidth, Label1->sizeHint().width()), 13);

    Edit1 = new QLineEdit(client);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setGeometry(24, 24, 241, 21);
    Edit1->setMaxLength(std::numeric_limits<int>::max());

    // Enter in the edit box and Esc press no button: this is a plain
    // window, not a QDialog, and Ok is never a default button.
    Button1 = new QPushButton(QStringLiteral("Ok"), client);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(200, 56, 75, 25);
    Button1->setAutoDefault(false);
    Button1->setDefault(false);

    setTabOrder(Edit1, Button1);

    XPMenu1 = new FlatLook(this);
    XPMenu1->setObjectName(QStringLiteral("XPMenu1"));

    // Centred once; later showings leave it where the user put it.
    if (const QScreen *desktop = screen())
        move(desktop->availableGeometry().center() - rect().center());

    connect(Button1, &QPushButton::clicked, this,
            [this] { guarded([this] { Button1Click(Button1); }); });
}

void AddDialog::showModeless()
{
    show();
    raise();
    activateWindow();
}

void AddDialog::closeEvent(QCloseEvent *event)
{
    FormClose(this);
    QWidget::closeEvent(event);
}

void AddDialog::FormClose(QObject *)
{
    Edit1->clear();
}

bool AddDialog::alreadyexists(const QString &text)
{
    return findByName(table(), text);
}

TADOTable &AddDialog::table() const
{
    return *(Form1->*m_design.table);
}

void AddDialog::Button1Click(QObject *)
{
    TForm1 &main = *Form1;
    main.requireWritable();
    showPlaceholder(main);
    main.Label9->setText(PleaseWait);

    // Exactly as typed: a name of blanks is not empty.
    const QString name = Edit1->text();
    if (const QString refusal = refusalOf(name); refusal.isEmpty())
        add(name);
    else
        showError(refusal);

    main.Label9->setText(m_design.doneCaption);
}

QString AddDialog::refusalOf(const QString &name)
{
    if (name.isEmpty())
        return m_design.refusal;
    // A name the tree file cannot carry would come back changed, elsewhere
    // in the tree, or cut it short at the next start.
    if (!TreeFiles::carries(name))
        return UnsafeName;
    if (alreadyexists(name))
        return m_design.refusal;
    return {};
}

void AddDialog::add(const QString &name)
{
    TForm1 &main = *Form1;
    TTreeView &tree = *main.TreeView1;
    TTreeNode *selected = tree.selected();
    TTreeNode *added = nullptr;
    tree.beginUpdate();
    {
        // Also when the store refuses the row: the tree must go on redrawing.
        const auto endUpdate = qScopeGuard([&tree] { tree.endUpdate(); });
        // With no node selected nothing is added, and nothing is said.
        if (selected)
            added = addNode(selected, name);
    }
    try {
        main.updateclick();
        main.savesettings();
    } catch (...) {
        // The tree files still hold the catalogue without the entry: a row
        // kept now would have no node at the next start, and its name could
        // never be added again.
        if (added)
            undoAdd(added, selected, name);
        throw;
    }
    close();
}

void AddDialog::undoAdd(TTreeNode *added, TTreeNode *selected, const QString &name)
{
    TForm1 &main = *Form1;
    if (findByName(table(), name))
        table().deleteCurrent();
    main.TreeView1->deleteNode(added);
    // As when the store refuses the row: the node selected before, the
    // placeholder shown and the dialog left open with the name.
    main.TreeView1->setSelected(selected);
    showPlaceholder(main);
}

TTreeNode *AddDialog::addNode(TTreeNode *selected, const QString &name)
{
    TADOTable &rows = table();
    rows.appendRow(name);

    TTreeView &tree = *Form1->TreeView1;
    TTreeNodes &nodes = tree.items();
    TTreeNode *parent = m_design.parent == NewNodeParent::Root ? nodes.nodeAt(0) : selected;
    TTreeNode *node = nodes.addChild(parent, name);
    nodes.setStateIndex(node, rows.RecordCount());
    nodes.setImageIndex(node, m_design.kind);
    tree.expand(parent);
    tree.setSelected(node);
    return node;
}
