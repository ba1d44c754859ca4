// Renaming in place, moving by keys, by "Move to..." and by drag and drop,
// and bringing deleted entries back, used as a user would, over a program
// folder with a real data file; and after each of them, and whatever else
// changes the selected node, the pane shows that node's entry, and its delete
// button deletes that entry and no other.
#include "catalogue/Catalogue.h"
#include "store/Table.h"
#include "tests/support/CatalogueTesting.h"
#include "tests/support/WindowTesting.h"
#include "tree/CatalogueModel.h"
#include "window/Binding.h"
#include "window/CatalogueView.h"
#include "window/FindField.h"
#include "window/MainWindow.h"
#include "window/PasswordEdit.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QtTest>

#include <memory>

namespace {

// Drives the main window with synthetic keys, clicks, menu choices and drags, then compares the
// bytes of the tree file, the tables' names, the selected node and the pane's controls with what
// is expected. Every test works on a fresh fixture from init(), and must call start() before it
// touches the window, since start() fills the program folder and opens it. The helpers build on
// one another: click() selects, openMenu() opens the popup at the selection, and moveSelectedTo()
// and changeSelection() use both. A failed check inside a helper by default returns from that
// helper alone, so the test itself runs on, already marked as failed.
const QString TreeFile = QStringLiteral("myitems.dat");
// Spelled as the table is in the SQL of undoRefusedSaysWhy(); a tidied spelling here would name
// another table.
const QString Affilates = QStringLiteral("affilates");
const QString Program = QStringLiteral("program");

// Alpha > (Basic, Gold), Beta > Solo, Gamma.
const QByteArray Sample = crlfLines(
    {"My Affilates", "\tAlpha", "\t\tBasic", "\t\tGold", "\tBeta", "\t\tSolo", "\tGamma"});

// The order counts: names() is compared with lists in this order, and undoBringsThePasswordBack()
// picks Gamma's password by its index, 2.
const QStringList AffiliateRows{"Alpha", "Beta", "Gamma"};
// Only names are given to the table. Which affiliate a program is under stands in the tree sample,
// so captions there and here have to agree.
const QStringList ProgramRows{"Basic", "Gold", "Solo"};

// The ways a user changes the selected node.
enum class Way { Drag, RefusedDrag, ArrowKey, MoveTo, CtrlUp, Undo, Find, RefusedRename };

// One text answers both an empty name and a taken one, so the two refusal rows of
// renameInPlace_data() share it.
const QString ProgramRefusal =
    QStringLiteral("Error|You didn't enter a program name or program already exists");

} // namespace

// QtTest runs the private slots in the order they are declared, and takes a test's rows from the
// slot of the same name ending in _data. The helpers stand under plain private so that they are
// not run as tests.
class TestRenameMoveUndo : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void renameInPlace_data();
    void renameInPlace();
    void renameLeftByClickingElsewhere();
    void noRenameForTheRoot();
    void keysMoveAmongSiblings();
    void moveToLists_data();
    void moveToLists();
    void moveToMovesUnderTheAffiliate();
    void dragAndDrop_data();
    void dragAndDrop();
    void undoChain();
    void undoBringsThePasswordBack();
    void undoRefusedSaysWhy();
    void ctrlZInABoxUndoesTheTyping();
    void paneShowsTheSelectedEntry_data();
    void paneShowsTheSelectedEntry();

private:
    void start();
    MainWindow &window() const { return *m_window->mainWindow(); }
    CatalogueView &treeView() const { return *treeOf(window()); }
    // Looked up afresh at each call, so no pointer is kept across a delete or an undo. It is null
    // when no node has the caption, which the tests use to see that an entry has gone.
    CatalogueNode *node(const QString &caption) const { return nodeCalled(treeView(), caption); }
    void click(const QString &caption);
    // The tree's popup menu at the selected node, open.
    QMenu *openMenu();
    // "Move to..." in that menu, and the affiliate of this caption in its list.
    void moveSelectedTo(const QString &affiliate);
    // Read through the folder at each call, so a comparison sees what has been saved and not
    // merely what the view shows.
    QByteArray treeFile() const { return m_window->folder().read(TreeFile); }
    // Found by its object name, because its text changes with the delete it would undo. The item
    // exists even while it is hidden, so it can be asked whether it is visible without one to
    // undo.
    QAction &undoItem() const
    {
        return *window().findChild<QAction *>(QStringLiteral("undoAction"));
    }
    QPoint middleOf(const QString &caption) const { return centreOf(treeView(), node(caption)); }
    void changeSelection(Way way);

    std::unique_ptr<WindowFixture> m_window;
};

// Runs before each test and again before each data row, so no row sees the entries, messages or
// undo chain of another.
void TestRenameMoveUndo::init()
{
    m_window = std::make_unique<WindowFixture>();
}

void TestRenameMoveUndo::cleanup()
{
    // Destroyed here and not left to the next init(): an assignment there would build the new
    // fixture while the old window and folder were still alive.
    m_window.reset();
}

// Kept apart from init() so that a test decides when the window opens. The tree file, the settings
// and the table rows must all be in place first, because openExpanded() comes last and the tests
// expect the window to show them.
void TestRenameMoveUndo::start()
{
    ProgramFolder &folder = m_window->folder();
    folder.write(TreeFile, Sample);
    folder.write(QStringLiteral("settings.dat"), "-1\n1\n1\n2\n2\n3\n3\n");
    folder.addRows(Affilates, AffiliateRows);
    folder.addRows(Program, ProgramRows);
    m_window->openExpanded();
}

// The check after the click matters to the callers: the keys and menu choices that follow act on
// the selected node, so a click that missed would otherwise test the wrong entry.
void TestRenameMoveUndo::click(const QString &caption)
{
    clickNode(treeView(), caption);
    QCOMPARE(treeView().selected(), node(caption));
}

QMenu *TestRenameMoveUndo::openMenu()
{
    // Shift+F10 asks for the popup from the keyboard, so it opens for the selected node with no
    // mouse position involved. If the menu does not show in time the result is null, which callers
    // check before use. Whoever opens it must choose an item or close it.
    QTest::keyClick(&treeView(), Qt::Key_F10, Qt::ShiftModifier);
    QMenu *menu = control<QMenu>(window(), "PopupMenu1");
    if (!QTest::qWaitFor([menu] { return menu->isVisible(); }))
        return nullptr;
    return menu;
}

void TestRenameMoveUndo::renameInPlace_data()
{
    QTest::addColumn<QString>("select");
    QTest::addColumn<bool>("byMenu"); // else F2
    QTest::addColumn<QString>("typed");
    QTest::addColumn<Qt::Key>("key");
    // The whole file expected afterwards. A row that gives Sample here is one where the name must
    // stay, and renameInPlace() derives the expected caption from that.
    QTest::addColumn<QByteArray>("treeFile");
    QTest::addColumn<QStringList>("messages");

    QTest::newRow("F2, a new name, Enter")
        << "Gold" << false << "Platinum" << Qt::Key_Return
        << crlfLines({"My Affilates", "\tAlpha", "\t\tBasic", "\t\tPlatinum", "\tBeta", "\t\tSolo",
                      "\tGamma"})
        << QStringList();
    QTest::newRow("the popup's Rename, an affiliate")
        << "Beta" << true << "Beta Shop" << Qt::Key_Enter
        << crlfLines({"My Affilates", "\tAlpha", "\t\tBasic", "\t\tGold", "\tBeta Shop", "\t\tSolo",
                      "\tGamma"})
        << QStringList();
    QTest::newRow("Esc leaves the name")
        << "Gold" << false << "Platinum" << Qt::Key_Escape << Sample << QStringList();
    QTest::newRow("a name taken is refused")
        << "Gold" << false << "Solo" << Qt::Key_Return << Sample << QStringList{ProgramRefusal};
    QTest::newRow("an empty name is refused")
        << "Gold" << true << "" << Qt::Key_Return << Sample << QStringList{ProgramRefusal};
    // 0xDC00 is the second half of a surrogate pair, and with "o" before it in place of a first
    // half, the name is not valid UTF-16.
    QTest::newRow("half a character is refused, saying so")
        << "Gold" << false << QStringLiteral("Go") + QChar(0xDC00) + QStringLiteral("ld")
        << Qt::Key_Return << Sample
        << QStringList{"Error|A name cannot hold half of a character (a lone surrogate)"};
}

void TestRenameMoveUndo::renameInPlace()
{
    QFETCH(QString, select);
    QFETCH(bool, byMenu);
    QFETCH(QString, typed);
    QFETCH(Qt::Key, key);
    QFETCH(QByteArray, treeFile);
    QFETCH(QStringList, messages);
    start();
    click(select);
    if (byMenu)
        chooseMenuItem(openMenu(), QStringLiteral("Rename"));
    else
        QTest::keyClick(&treeView(), Qt::Key_F2);
    // The tree's in-place editor is reached as the widget that has the focus, which also proves
    // that a user could type at once.
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    QVERIFY(editor);
    QCOMPARE(editor->text(), select);
    editor->selectAll();
    // Typing an empty string sends no keys and would leave the old name standing, so the selected
    // text is deleted with a key of its own.
    if (typed.isEmpty())
        QTest::keyClick(editor, Qt::Key_Delete);
    else if (!QStringView(typed).isValidUtf16())
        editor->insert(typed); // as pasted: no key types half a character
    else
        QTest::keyClicks(editor, typed);
    QTest::keyClick(editor, key);

    // For a changed name this waits for the save. For a row that expects Sample it holds from the
    // start and proves nothing yet, which is why the file is compared again below.
    QTRY_COMPARE(this->treeFile(), treeFile);
    // Gives a wrong late save, or a message nobody expects, the time to turn up before the checks
    // that follow.
    QTest::qWait(20);
    // A refusal's box may come a moment later on a busy machine (under Wine).
    QTRY_COMPARE(m_window->messages(), messages);
    QCOMPARE(this->treeFile(), treeFile);
    // With "Gold" typed over as "Platinum" and Enter, the file differs from Sample and the caption
    // must be "Platinum"; with Esc or a refusal the file is Sample and it must still be "Gold".
    const QString shown = treeFile == Sample ? select : typed;
    QCOMPARE(treeView().selected()->caption(), shown);
    // The pane shows the row by the name it has now.
    if (messages.isEmpty())
        QCOMPARE(select == QLatin1String("Beta")
                     ? control<BoundLineEdit>(window(), "DBEdit1")->text()
                     : control<BoundLineEdit>(window(), "DBEdit6")->text(),
                 shown);
}

// Leaving the editor by a click counts as Esc does, not as Enter: the typed text is dropped
// without a message.
void TestRenameMoveUndo::renameLeftByClickingElsewhere()
{
    start();
    click(QStringLiteral("Gold"));
    QTest::keyClick(&treeView(), Qt::Key_F2);
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    QVERIFY(editor);
    QTest::keyClicks(editor, QStringLiteral("-ish"));
    click(QStringLiteral("Solo"));
    // A rename saved only after the editor has closed would slip past an immediate comparison.
    QTest::qWait(20);
    QCOMPARE(treeFile(), Sample);
    QVERIFY(node(QStringLiteral("Gold")));
    QCOMPARE(m_window->messages(), QStringList());
}

// Without an editor the focus stays on something that is no line edit, so the cast gives null.
void TestRenameMoveUndo::noRenameForTheRoot()
{
    start();
    click(RootCaption);
    QTest::keyClick(&treeView(), Qt::Key_F2);
    QVERIFY(!qobject_cast<QLineEdit *>(QApplication::focusWidget()));
}

void TestRenameMoveUndo::keysMoveAmongSiblings()
{
    start();
    click(QStringLiteral("Gold"));
    // Gold goes from row 1 to row 0 under Alpha, changing places with Basic.
    QTest::keyClick(&treeView(), Qt::Key_Up, Qt::ControlModifier);
    QCOMPARE(treeFile(), crlfLines({"My Affilates", "\tAlpha", "\t\tGold", "\t\tBasic", "\tBeta",
                                    "\t\tSolo", "\tGamma"}));
    // Still selected, so the next key moves it on: here, no further up.
    QCOMPARE(treeView().selected(), node(QStringLiteral("Gold")));
    // Gold is already first, so the key must neither move it out of Alpha nor wrap it round to the
    // end.
    QTest::keyClick(&treeView(), Qt::Key_Up, Qt::ControlModifier);
    QCOMPARE(treeView().selected()->row(), 0);

    click(QStringLiteral("Alpha"));
    // Two presses with no click between them take Alpha from row 0 to 1 and then to 2. The second
    // works only if the selection went along with the first. Its programs go with it, in the order
    // the earlier move left them: Gold, then Basic.
    QTest::keyClick(&treeView(), Qt::Key_Down, Qt::ControlModifier);
    QTest::keyClick(&treeView(), Qt::Key_Down, Qt::ControlModifier);
    QCOMPARE(treeFile(), crlfLines({"My Affilates", "\tBeta", "\t\tSolo", "\tGamma", "\tAlpha",
                                    "\t\tGold", "\t\tBasic"}));
    QCOMPARE(m_window->messages(), QStringList());
}

void TestRenameMoveUndo::moveToLists_data()
{
    QTest::addColumn<QString>("select");
    QTest::addColumn<QStringList>("affiliates"); // empty: no "Move to..."
    // The program's own affiliate is left out, as a move to it would change nothing; the others
    // keep the order of the tree.
    QTest::newRow("a program") << "Gold" << QStringList{"Beta", "Gamma"};
    QTest::newRow("another program") << "Solo" << QStringList{"Alpha", "Gamma"};
    QTest::newRow("an affiliate") << "Beta" << QStringList();
    QTest::newRow("the root") << "My Affilates" << QStringList();
}

void TestRenameMoveUndo::moveToLists()
{
    QFETCH(QString, select);
    QFETCH(QStringList, affiliates);
    start();
    click(select);
    QMenu *menu = openMenu();
    QVERIFY(menu);
    // The item is found even where it must be hidden, so its absence from the user's view is
    // checked through isVisible() and not through a null result.
    QAction *moveTo = menuItem(*menu, QStringLiteral("Move to..."));
    QVERIFY(moveTo);
    QCOMPARE(moveTo->isVisible(), !affiliates.isEmpty());
    QStringList listed;
    // The submenu is there for an affiliate and the root too, and must then be empty, so no stale
    // targets stay behind a hidden item.
    for (QAction *item : moveTo->menu()->actions())
        listed << item->text();
    QCOMPARE(listed, affiliates);
    // Nothing was chosen, so the menu would otherwise stay open as the test ends.
    menu->close();
}

// Needs a program selected, since for other nodes the item is hidden. The move may still be under
// way on return, so callers wait for the tree file.
void TestRenameMoveUndo::moveSelectedTo(const QString &affiliate)
{
    QMenu *menu = openMenu();
    QVERIFY(menu);
    QAction *moveTo = menuItem(*menu, QStringLiteral("Move to..."));
    QVERIFY(moveTo);
    // Opened and chosen from the keyboard, as the submenu's own keys do.
    menu->setActiveAction(moveTo);
    // The Right key opens the submenu of the active item, so the item has to be made active first.
    QTest::keyClick(menu, Qt::Key_Right);
    QTRY_VERIFY(moveTo->menu()->isVisible());
    chooseMenuItem(moveTo->menu(), affiliate);
}

void TestRenameMoveUndo::moveToMovesUnderTheAffiliate()
{
    start();
    click(QStringLiteral("Basic"));
    moveSelectedTo(QStringLiteral("Gamma"));

    QTRY_COMPARE(treeFile(), crlfLines({"My Affilates", "\tAlpha", "\t\tGold", "\tBeta", "\t\tSolo",
                                        "\tGamma", "\t\tBasic"}));
    QCOMPARE(treeView().selected(), node(QStringLiteral("Basic")));
    // Gamma had no children when the tree was opened expanded, so it must be expanded by the move
    // itself, or the moved program would be selected but out of sight.
    QVERIFY(treeView().isExpanded(treeView().nodes().indexOf(node(QStringLiteral("Gamma")))));
    // Its row is where it was, and its pane still shows it.
    QCOMPARE(control<BoundLineEdit>(window(), "DBEdit6")->text(), QStringLiteral("Basic"));
}

void TestRenameMoveUndo::dragAndDrop_data()
{
    QTest::addColumn<QString>("dragged");
    QTest::addColumn<QString>("target");
    // A drop on an edge means between rows, and one in the middle means onto the row, so the same
    // target can give different results.
    QTest::addColumn<int>("where"); // -1 upper edge, 0 middle, 1 lower edge
    QTest::addColumn<QByteArray>("treeFile");
    QTest::addColumn<DragMoves>("moves");

    // Adds each case twice, once for either manner of moving the mouse, with the same expected
    // file: seven calls make fourteen rows.
    const auto row = [](const char *name, const char *dragged, const char *target, int where,
                        const QByteArray &treeFile) {
        for (const auto &[way, moves] : {std::pair("in one stride", DragMoves::Stride),
                                         std::pair("in small steps", DragMoves::Steps)}) {
            QTest::addRow("%s, %s", name, way) << dragged << target << where << treeFile << moves;
        }
    };
    // Beta already holds Solo, so Basic landing after it shows that the drop appends and does not
    // insert at the front.
    row("a program onto another affiliate: at its end", "Basic", "Beta", 0,
        crlfLines(
            {"My Affilates", "\tAlpha", "\t\tGold", "\tBeta", "\t\tSolo", "\t\tBasic", "\tGamma"}));
    row("a program above its sibling", "Gold", "Basic", -1,
        crlfLines(
            {"My Affilates", "\tAlpha", "\t\tGold", "\t\tBasic", "\tBeta", "\t\tSolo", "\tGamma"}));
    row("an affiliate below another", "Alpha", "Gamma", 1,
        crlfLines(
            {"My Affilates", "\tBeta", "\t\tSolo", "\tGamma", "\tAlpha", "\t\tBasic", "\t\tGold"}));
    // The lower edge of Gold is a place among Alpha's programs, while Solo is Beta's. Another
    // affiliate's program can be dropped onto the affiliate, but not at a chosen place inside it.
    row("a program between another affiliate's programs: nothing", "Solo", "Gold", 1, Sample);
    row("a program onto a program: nothing", "Basic", "Solo", 0, Sample);
    row("an affiliate onto an affiliate: nothing", "Gamma", "Beta", 0, Sample);
    row("the root: nothing", "My Affilates", "Gamma", 1, Sample);
}

void TestRenameMoveUndo::dragAndDrop()
{
    QFETCH(QString, dragged);
    QFETCH(QString, target);
    QFETCH(int, where);
    QFETCH(QByteArray, treeFile);
    QFETCH(DragMoves, moves);
    start();
    // Measured before the drag, while the target is still at its first place.
    const QRect row = treeView().visualRect(treeView().nodes().indexOf(node(target)));
    // One pixel inside the row, so that the point is near the edge but still on the target. For a
    // row with top 40 and height 20, bottom() is 59, and the three points are at 41, 49 and 58.
    const QPoint to = where < 0   ? QPoint(row.center().x(), row.top() + 1)
                      : where > 0 ? QPoint(row.center().x(), row.bottom() - 1)
                                  : row.center();

    dragNode(treeView(), dragged, to, moves);

    QCOMPARE(this->treeFile(), treeFile);
    QCOMPARE(m_window->messages(), QStringList());
    // The dragged node is the one selected, wherever it went. The root is
    // never dragged: the press and the moves select as they always do.
    if (dragged != RootCaption)
        QCOMPARE(treeView().selected(), node(dragged));
}

// Deletes come back newest first, each at its place, while the popup menu's
// undo item, naming the delete, shows only while there is one.
void TestRenameMoveUndo::undoChain()
{
    start();
    QMenu *menu = openMenu();
    QVERIFY(menu);
    // Nothing has been deleted yet, so the item must be hidden from the start.
    QVERIFY(!undoItem().isVisible());
    menu->close();

    // Solo goes first and Beta, by then empty, second. Undone newest first, Beta is back before
    // Solo needs it as a parent.
    click(QStringLiteral("Solo"));
    QTest::mouseClick(control<QPushButton>(window(), "Button3"), Qt::LeftButton);
    click(QStringLiteral("Beta"));
    QTest::mouseClick(control<QPushButton>(window(), "Button1"), Qt::LeftButton);
    QCOMPARE(treeFile(),
             crlfLines({"My Affilates", "\tAlpha", "\t\tBasic", "\t\tGold", "\tGamma"}));

    // Another node is selected on purpose, so that Beta being selected afterwards is the work of
    // the undo.
    click(QStringLiteral("Gamma"));
    QTest::keyClick(&treeView(), Qt::Key_Z, Qt::ControlModifier);
    // Beta returns between Alpha and Gamma, and without Solo, whose delete was a step of its own.
    QCOMPARE(treeFile(),
             crlfLines({"My Affilates", "\tAlpha", "\t\tBasic", "\t\tGold", "\tBeta", "\tGamma"}));
    QCOMPARE(treeView().selected(), node(QStringLiteral("Beta")));
    QVERIFY(control<QFrame>(window(), "Panel3")->isVisible());

    menu = openMenu();
    QVERIFY(menu);
    // With Beta's delete undone, the item must name the next older one. This also covers the undo
    // by menu, where the step before used the key.
    chooseMenuItem(menu, QStringLiteral("Undo delete Solo"));
    QTRY_COMPARE(treeFile(), Sample);
    QCOMPARE(treeView().selected(), node(QStringLiteral("Solo")));
    QCOMPARE(control<BoundLineEdit>(window(), "DBEdit6")->text(), QStringLiteral("Solo"));
    QCOMPARE(m_window->folder().names(Program), (QStringList{"Basic", "Gold", "Solo"}));

    // Nothing more to bring back: the item goes, and Ctrl+Z does nothing.
    menu = openMenu();
    QVERIFY(menu);
    QVERIFY(!undoItem().isVisible());
    menu->close();
    // The key is tried as well, since a hidden item does not by itself show that the shortcut does
    // nothing.
    QTest::keyClick(&treeView(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(treeFile(), Sample);
    QCOMPARE(m_window->messages(), QStringList());
}

void TestRenameMoveUndo::undoBringsThePasswordBack()
{
    start();
    click(QStringLiteral("Gamma"));
    auto *password = control<BoundLineEdit>(window(), "DBEdit5");
    QTest::mouseClick(password, Qt::LeftButton);
    QTest::keyClicks(password, QStringLiteral("s3cret!"));
    // The typed password has to be written before the entry is deleted, or there would be nothing
    // for the undo to restore.
    QTest::mouseClick(control<QPushButton>(window(), "Button2"), Qt::LeftButton);
    // Index 2 is Gamma's row. The stored value must not contain the password as typed.
    QVERIFY(!m_window->folder().column(Affilates, QStringLiteral("password"))[2]->contains(
        QStringLiteral("s3cret!")));

    click(QStringLiteral("Gamma"));
    QTest::mouseClick(control<QPushButton>(window(), "Button1"), Qt::LeftButton);
    QCOMPARE(m_window->folder().names(Affilates), (QStringList{"Alpha", "Beta"}));
    QTest::keyClick(&treeView(), Qt::Key_Z, Qt::ControlModifier);

    QCOMPARE(treeView().selected(), node(QStringLiteral("Gamma")));
    // Read from the same box as before: the undo must select Gamma and fill the box with the
    // readable password, not with the stored form.
    QCOMPARE(password->text(), QStringLiteral("s3cret!"));
    QVERIFY(!window().catalogue().affiliates().isLocked(QStringLiteral("password")));
    QCOMPARE(m_window->messages(), QStringList());
}

void TestRenameMoveUndo::undoRefusedSaysWhy()
{
    start();
    click(QStringLiteral("Gamma"));
    QTest::mouseClick(control<QPushButton>(window(), "Button1"), Qt::LeftButton);
    // Another program gives Alpha's row the name.
    m_window->folder().exec(
        QStringLiteral("UPDATE affilates SET name = 'Gamma' WHERE name = 'Alpha'"));
    QCOMPARE(m_window->folder().names(Affilates), (QStringList{"Gamma", "Beta"}));
    // Taken after the delete, so it lacks Gamma, and a refused undo must leave it that way.
    const QByteArray before = treeFile();

    QTest::keyClick(&treeView(), Qt::Key_Z, Qt::ControlModifier);

    QCOMPARE(m_window->messages(),
             QStringList{"Error|\"Gamma\" cannot be brought back: an entry of that name has been "
                         "added since. Its delete is no longer undone."});
    QCOMPARE(treeFile(), before);
    // The refused delete is dropped and not kept for another try; as it was the only one, the item
    // disappears.
    QVERIFY(!undoItem().isVisible());
}

// Solo's delete is left waiting on purpose: if the key reached the tree instead of the box, Solo
// would come back and the test would see it.
void TestRenameMoveUndo::ctrlZInABoxUndoesTheTyping()
{
    start();
    click(QStringLiteral("Solo"));
    QTest::mouseClick(control<QPushButton>(window(), "Button3"), Qt::LeftButton);
    click(QStringLiteral("Alpha"));
    auto *notes = control<BoundLineEdit>(window(), "DBEdit2");
    QTest::mouseClick(notes, Qt::LeftButton);
    QTest::keyClicks(notes, QStringLiteral("abc"));
    QTest::keyClick(notes, Qt::Key_Z, Qt::ControlModifier);

    // The box was empty before, so undoing the typing has to leave it empty.
    QCOMPARE(notes->text(), QString());
    QVERIFY(!node(QStringLiteral("Solo")));
    QCOMPARE(undoItem().text(), QStringLiteral("Undo delete Solo"));
}

// Drag, RefusedDrag, ArrowKey, Undo and Find first select some other node, so the pane has to
// change to the new one. MoveTo, CtrlUp and RefusedRename act on the node already selected, so the
// pane has to stay with it while rows are moved or looked up.
void TestRenameMoveUndo::changeSelection(Way way)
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
        // The tree is expanded, so the row below Alpha is its first program, Basic, and not Beta.
        QTest::keyClick(&treeView(), Qt::Key_Down);
        break;
    case Way::MoveTo: {
        click(QStringLiteral("Basic"));
        moveSelectedTo(QStringLiteral("Gamma"));
        // Gamma is the last affiliate, so the moved program ends the file. Waiting for that ending
        // keeps the caller from looking at the pane before the move is done.
        QTRY_VERIFY(m_window->folder().read(TreeFile).endsWith("\tGamma\r\n\t\tBasic\r\n"));
        break;
    }
    case Way::CtrlUp:
        click(QStringLiteral("Gold"));
        QTest::keyClick(&treeView(), Qt::Key_Up, Qt::ControlModifier);
        break;
    case Way::Undo:
        click(QStringLiteral("Gamma"));
        QTest::mouseClick(control<QPushButton>(window(), "Button1"), Qt::LeftButton);
        QVERIFY(!node(QStringLiteral("Gamma")));
        // Solo is a program and Gamma an affiliate, so this undo has to swap the panels as well as
        // the text.
        click(QStringLiteral("Solo"));
        QTest::keyClick(&treeView(), Qt::Key_Z, Qt::ControlModifier);
        break;
    case Way::Find:
        click(QStringLiteral("Alpha"));
        QTest::keyClick(&treeView(), Qt::Key_F, Qt::ControlModifier);
        // Part of the name in lower case is enough to select Solo.
        QTest::keyClicks(control<FindField>(window(), "findField"), QStringLiteral("sol"));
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
        // The refusal is expected here, but the caller later requires an empty list, so it is
        // taken out.
        m_window->messages().clear();
        break;
    }
    }
}

void TestRenameMoveUndo::paneShowsTheSelectedEntry_data()
{
    QTest::addColumn<Way>("way");
    // The entry that must be selected, shown and then deleted; its kind decides which panel and
    // button are used.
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

void TestRenameMoveUndo::paneShowsTheSelectedEntry()
{
    QFETCH(Way, way);
    QFETCH(QString, selected);
    start();

    changeSelection(way);

    QCOMPARE(treeView().selected(), node(selected));
    const bool affiliate = node(selected)->kind() == NodeKind::Affiliate;
    // One panel must show and the other must not: checking only the text could pass on a box of
    // the hidden panel.
    QCOMPARE(control<QFrame>(window(), "Panel3")->isVisible(), affiliate);
    QCOMPARE(control<QFrame>(window(), "Panel4")->isVisible(), !affiliate);
    QCOMPARE(affiliate ? control<BoundLineEdit>(window(), "DBEdit1")->text()
                       : control<BoundLineEdit>(window(), "DBEdit6")->text(),
             selected);

    // The button beside those details deletes them, and nothing else.
    QTest::mouseClick(affiliate ? control<QPushButton>(window(), "Button1")
                                : control<QPushButton>(window(), "Button3"),
                      Qt::LeftButton);
    QCOMPARE(m_window->messages(), QStringList());
    QVERIFY(!node(selected));
    // Copies, from which only the chosen name is taken. For Gamma, the affiliates become Alpha and
    // Beta while the programs stay as they were, so deleting a wrong row in either table is
    // noticed.
    QStringList affiliates = AffiliateRows;
    QStringList programs = ProgramRows;
    (affiliate ? affiliates : programs).removeOne(selected);
    QCOMPARE(m_window->folder().names(Affilates), affiliates);
    QCOMPARE(m_window->folder().names(Program), programs);
    // A plain search is enough because no caption in the sample is part of another.
    QVERIFY(!m_window->folder().read(TreeFile).contains(selected.toUtf8()));
}

// Makes the application object and runs the slots. The class is declared in a source file, so its
// moc output has to be included after it.
QTEST_MAIN(TestRenameMoveUndo)
#include "tst_renamemoveundo.moc"
