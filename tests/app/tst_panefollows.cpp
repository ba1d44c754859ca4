// Whatever changes the selected node, the pane shows that node's entry, and
// its delete button deletes that entry and no other: used as a user would,
// over a program folder with a real data file.
#include "Binding.h"
#include "CatalogueModel.h"
#include "CatalogueTesting.h"
#include "CatalogueView.h"
#include "FindField.h"
#include "MainWindow.h"
#include "WindowTesting.h"

#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QtTest>

#include <memory>

namespace {

// Runs each way of changing the selection through the real main window and checks that tree, pane
// and stored data agree afterwards. For every data row, init() writes the tree file, the settings
// file and the table rows, then opens the window with its nodes expanded. changeSelection()
// performs one Way, after which the test compares the visible pane with the expected caption,
// presses that pane's delete button and looks in the folder for what has gone. Nodes and rows are
// matched by caption, so the captions in Sample and in the two row lists must stay the same and
// unique.
const QString TreeFile = QStringLiteral("myitems.dat");
const QString Affilates = QStringLiteral("affilates");
const QString Program = QStringLiteral("program");

// Alpha > (Basic, Gold), Beta > Solo, Gamma.
const QByteArray Sample = crlfLines(
    {"My Affilates", "\tAlpha", "\t\tBasic", "\t\tGold", "\tBeta", "\t\tSolo", "\tGamma"});
const QStringList AffiliateRows{"Alpha", "Beta", "Gamma"};
const QStringList ProgramRows{"Basic", "Gold", "Solo"};

// The ways a user changes the selected node.
enum class Way { Drag, RefusedDrag, ArrowKey, MoveTo, CtrlUp, Undo, Find, RefusedRename };

} // namespace

class TestPaneFollows : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void paneShowsTheSelectedEntry_data();
    void paneShowsTheSelectedEntry();

private:
    MainWindow &window() const { return *m_window->mainWindow(); }
    CatalogueView &treeView() const { return *window().tree; }
    // Null when no node bears the caption; the checks after a delete rely on that.
    CatalogueNode *node(const QString &caption) const { return nodeCalled(treeView(), caption); }
    void click(const QString &caption) { clickNode(treeView(), caption); }
    QPoint middleOf(const QString &caption) const { return centreOf(treeView(), node(caption)); }
    // The tree's popup menu at the selected node, open.
    QMenu *openMenu();
    void changeSelection(Way way);

    std::unique_ptr<WindowFixture> m_window;
};

void TestPaneFollows::init()
{
    m_window = std::make_unique<WindowFixture>();
    ProgramFolder &folder = m_window->folder();
    folder.write(TreeFile, Sample);
    // Seven values beside the seven lines of Sample: -1 beside the root, and beside each other
    // line the place of its caption in its own row list, such as 2 for Gold and 3 for Solo.
    folder.write(QStringLiteral("settings.dat"), "-1\n1\n1\n2\n2\n3\n3\n");
    folder.addRows(Affilates, AffiliateRows);
    folder.addRows(Program, ProgramRows);
    m_window->openExpanded();
}

void TestPaneFollows::cleanup()
{
    m_window.reset();
}

// Opens the menu by keyboard, with Shift+F10, so it belongs to the selected node and not to a
// mouse position. Returns null if the menu does not become visible in time, which the caller has
// to check.
QMenu *TestPaneFollows::openMenu()
{
    QTest::keyClick(&treeView(), Qt::Key_F10, Qt::ShiftModifier);
    QMenu *menu = window().treeMenu;
    return QTest::qWaitFor([menu] { return menu->isVisible(); }) ? menu : nullptr;
}

// Where the way itself is meant to move the selection, a different node is clicked first, so a
// pane that failed to follow would still show the wrong name.
void TestPaneFollows::changeSelection(Way way)
{
    switch (way) {
    case Way::Drag:
        click(QStringLiteral("Alpha"));
        dragNode(treeView(), QStringLiteral("Solo"), middleOf(QStringLiteral("Gamma")));
        break;
    case Way::RefusedDrag:
        // A program onto a program: the drop asks for nothing, but the
        // press selected the dragged node all the same.
        click(QStringLiteral("Alpha"));
        dragNode(treeView(), QStringLiteral("Basic"), middleOf(QStringLiteral("Solo")));
        break;
    case Way::ArrowKey:
        click(QStringLiteral("Alpha"));
        // Alpha is expanded, so Down goes to its first child, Basic.
        QTest::keyClick(&treeView(), Qt::Key_Down);
        break;
    case Way::MoveTo: {
        click(QStringLiteral("Basic"));
        QMenu *menu = openMenu();
        QVERIFY(menu);
        QAction *moveTo = menuItem(*menu, QStringLiteral("Move to..."));
        QVERIFY(moveTo);
        // Highlighting the item and pressing Right opens the submenu as the keyboard would; its
        // entries can be chosen once it is visible.
        menu->setActiveAction(moveTo);
        QTest::keyClick(menu, Qt::Key_Right);
        QTRY_VERIFY(moveTo->menu()->isVisible());
        chooseMenuItem(moveTo->menu(), QStringLiteral("Gamma"));
        // Gamma is the last line of the file, so Basic as its child has to end the file. Waiting
        // for this means the move has been saved before the pane is checked.
        QTRY_VERIFY(m_window->folder().read(TreeFile).endsWith("\tGamma\r\n\t\tBasic\r\n"));
        break;
    }
    case Way::CtrlUp:
        click(QStringLiteral("Gold"));
        QTest::keyClick(&treeView(), Qt::Key_Up, Qt::ControlModifier);
        break;
    case Way::Undo:
        click(QStringLiteral("Gamma"));
        QTest::mouseClick(window().deleteAffiliateButton, Qt::LeftButton);
        QVERIFY(!node(QStringLiteral("Gamma")));
        // Moves the selection off the deleted node's place, so the undo has to bring it back to
        // Gamma by itself.
        click(QStringLiteral("Solo"));
        QTest::keyClick(&treeView(), Qt::Key_Z, Qt::ControlModifier);
        break;
    case Way::Find:
        click(QStringLiteral("Alpha"));
        QTest::keyClick(&treeView(), Qt::Key_F, Qt::ControlModifier);
        QTest::keyClicks(window().findField, QStringLiteral("sol"));
        break;
    case Way::RefusedRename: {
        // The check for the name looks the other entry's row up.
        click(QStringLiteral("Gamma"));
        QTest::keyClick(&treeView(), Qt::Key_F2);
        auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        QVERIFY(editor);
        editor->selectAll();
        QTest::keyClicks(editor, QStringLiteral("Beta"));
        QTest::keyClick(editor, Qt::Key_Return);
        QTRY_COMPARE(m_window->messages().size(), 1);
        // The refusal is expected here; left in the list, it would fail the later check that the
        // delete showed no message.
        m_window->messages().clear();
        break;
    }
    }
}

// Each expected node has no children at the end of its way, so the delete button can remove it
// without touching another entry.
void TestPaneFollows::paneShowsTheSelectedEntry_data()
{
    QTest::addColumn<Way>("way");
    QTest::addColumn<QString>("selected");
    QTest::newRow("a program dragged onto another affiliate") << Way::Drag << "Solo";
    QTest::newRow("a drag let go where nothing drops") << Way::RefusedDrag << "Basic";
    QTest::newRow("the arrow key") << Way::ArrowKey << "Basic";
    QTest::newRow("Move to...") << Way::MoveTo << "Basic";
    QTest::newRow("Ctrl+Up") << Way::CtrlUp << "Gold";
    QTest::newRow("an undone delete") << Way::Undo << "Gamma";
    QTest::newRow("the find field") << Way::Find << "Solo";
    QTest::newRow("a rename to a taken name") << Way::RefusedRename << "Gamma";
}

void TestPaneFollows::paneShowsTheSelectedEntry()
{
    QFETCH(Way, way);
    QFETCH(QString, selected);

    changeSelection(way);

    QCOMPARE(treeView().selected(), node(selected));
    // Read before the delete, since the node no longer exists after it, and reused to choose the
    // button and the list.
    const bool affiliate = node(selected)->kind() == NodeKind::Affiliate;
    QCOMPARE(window().affiliatePane->isVisible(), affiliate);
    QCOMPARE(window().programPane->isVisible(), !affiliate);
    QCOMPARE(affiliate ? window().affiliateNameEdit->text() : window().programNameEdit->text(),
             selected);

    // The button beside those details deletes them, and nothing else.
    QTest::mouseClick(affiliate ? window().deleteAffiliateButton : window().deleteProgramButton,
                      Qt::LeftButton);
    QCOMPARE(m_window->messages(), QStringList());
    QVERIFY(!node(selected));
    // The expected rows are the starting lists less one name: with Gold selected, the programs
    // left are Basic and Solo and the affiliates are unchanged.
    QStringList affiliates = AffiliateRows;
    QStringList programs = ProgramRows;
    (affiliate ? affiliates : programs).removeOne(selected);
    QCOMPARE(m_window->folder().names(Affilates), affiliates);
    QCOMPARE(m_window->folder().names(Program), programs);
    // A plain text search is enough because no caption in Sample is part of another.
    QVERIFY(!m_window->folder().read(TreeFile).contains(selected.toUtf8()));
}

QTEST_MAIN(TestPaneFollows)
#include "tst_panefollows.moc"
