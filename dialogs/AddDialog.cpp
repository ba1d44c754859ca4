#include "AddDialog.h"

#include "CatalogueModel.h"
#include "CatalogueView.h"
#include "FlatLook.h"
#include "Guard.h"
#include "MainWindow.h"
#include "Messages.h"
#include "NameLookup.h"
#include "ProgramIcon.h"
#include "Table.h"
#include "TreeFiles.h"
#include "WindowRoles.h"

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
void showPlaceholder(MainWindow &main)
{
    main.placeholderPane->show();
    main.affiliatePane->hide();
    main.programPane->hide();
}

} // namespace

AddDialog::AddDialog(const AddDialogDesign &design, QWidget *parent)
    : QWidget(parent,
              Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint),
      m_design(design)
{
    setObjectName(QString::fromLatin1(design.objectName));
    exposeWindowRoles();
    setWindowTitle(design.caption);
    setWindowIcon(programIcon());
    // Closing the main window ends the program, even while this one is open.
    setAttribute(Qt::WA_QuitOnClose, false);
    setFont(FlatLook::designFont());
    setFixedSize(
        design.clientSize.grownBy(QMargins(BorderWidth, BorderWidth, BorderWidth, BorderWidth)));

    auto *client = new QWidget(this);
    client->setGeometry(QRect(QPoint(BorderWidth, BorderWidth), design.clientSize));

    frame = new QFrame(client);
    frame->setObjectName(QStringLiteral("Bevel1"));
    frame->setGeometry(0, 0, 281, 89);
    frame->setFrameStyle(QFrame::Box | QFrame::Sunken);

    nameLabel = new QLabel(design.prompt, client);
    nameLabel->setObjectName(QStringLiteral("Label1"));
    // As wide as its caption, also where the font in use draws it wider.
    nameLabel->setGeometry(8, 8, qMax(design.promptWidth, nameLabel->sizeHint().width()), 13);

    nameEdit = new QLineEdit(client);
    nameEdit->setObjectName(QStringLiteral("Edit1"));
    nameEdit->setGeometry(24, 24, 241, 21);
    nameEdit->setMaxLength(std::numeric_limits<int>::max());
    // The prompt names the box, for a screen reader too.
    nameLabel->setBuddy(nameEdit);

    // Enter in the edit box and Esc press no button: this is a plain
    // window, not a QDialog, and Ok is never a default button.
    okButton = new QPushButton(QStringLiteral("Ok"), client);
    okButton->setObjectName(QStringLiteral("Button1"));
    okButton->setGeometry(200, 56, 75, 25);
    okButton->setAutoDefault(false);
    okButton->setDefault(false);

    setTabOrder(nameEdit, okButton);

    flatLook = new FlatLook(this);
    flatLook->setObjectName(QStringLiteral("XPMenu1"));

    // Centred once; later showings leave it where the user put it.
    if (const QScreen *desktop = screen())
        move(desktop->availableGeometry().center() - rect().center());

    connect(okButton, &QPushButton::clicked, this,
            [this] { guarded([this] { accept(okButton); }); });
}

void AddDialog::showModeless()
{
    show();
    raise();
    activateWindow();
}

void AddDialog::closeEvent(QCloseEvent *event)
{
    clearName(this);
    QWidget::closeEvent(event);
}

void AddDialog::clearName(QObject *)
{
    nameEdit->clear();
}

bool AddDialog::nameTaken(const QString &text)
{
    return locateByName(table(), text);
}

Table &AddDialog::table() const
{
    return *(Form1->*m_design.table);
}

void AddDialog::accept(QObject *)
{
    MainWindow &main = *Form1;
    main.requireWritable();
    showPlaceholder(main);
    main.placeholderLabel->setText(PleaseWait);

    // Exactly as typed: a name of blanks is not empty.
    const QString name = nameEdit->text();
    if (const QString refusal = refusalOf(name); refusal.isEmpty())
        add(name);
    else
        showError(refusal);

    main.placeholderLabel->setText(m_design.doneCaption);
}

QString AddDialog::refusalOf(const QString &name)
{
    if (name.isEmpty())
        return m_design.refusal;
    // A name the tree file cannot carry would come back changed, elsewhere
    // in the tree, or cut it short at the next start.
    if (!TreeFiles::carries(name))
        return UnsafeName;
    if (nameTaken(name))
        return m_design.refusal;
    return {};
}

void AddDialog::add(const QString &name)
{
    MainWindow &main = *Form1;
    CatalogueView &tree = *main.tree;
    CatalogueNode *selected = tree.selected();
    CatalogueNode *added = nullptr;
    tree.beginUpdate();
    {
        // Also when the store refuses the row: the tree must go on redrawing.
        const auto endUpdate = qScopeGuard([&tree] { tree.endUpdate(); });
        // With no node selected nothing is added, and nothing is said.
        if (selected)
            added = addNode(selected, name);
    }
    try {
        main.showEntry();
        main.saveTree();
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

void AddDialog::undoAdd(CatalogueNode *added, CatalogueNode *selected, const QString &name)
{
    MainWindow &main = *Form1;
    if (locateByName(table(), name))
        table().deleteCurrent();
    main.tree->deleteNode(added);
    // As when the store refuses the row: the node selected before, the
    // placeholder shown and the dialog left open with the name.
    main.tree->setSelected(selected);
    showPlaceholder(main);
}

CatalogueNode *AddDialog::addNode(CatalogueNode *selected, const QString &name)
{
    Table &rows = table();
    rows.appendRow(name);

    CatalogueView &tree = *Form1->tree;
    CatalogueModel &nodes = tree.items();
    CatalogueNode *parent = m_design.parent == NewNodeParent::Root ? nodes.nodeAt(0) : selected;
    CatalogueNode *node = nodes.addChild(parent, name);
    nodes.setStateIndex(node, rows.RecordCount());
    nodes.setImageIndex(node, m_design.kind);
    tree.expand(parent);
    tree.setSelected(node);
    return node;
}
