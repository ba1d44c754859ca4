// The detail panes following the selected node, used as a user would:
// clicking tree rows and typing in the boxes over a program folder with a
// real data file; what is typed reaches the file exactly when it should, and
// only the row it was typed on.
#include "catalogue/Catalogue.h"
#include "store/Table.h"
#include "tests/support/ProgramFolder.h"
#include "tests/support/WindowTesting.h"
#include "tree/CatalogueModel.h"
#include "window/Binding.h"
#include "window/CatalogueView.h"
#include "window/MainWindow.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

#include <memory>

namespace {

// Drives the real main window with clicks and keys and checks three things against each other: the
// selected node, the visible pane and the rows in the data file. Selecting an affiliate or a
// program looks its caption up in that kind's table, and a pending edit of that same table is
// written first; nodes of the other table, the root and nodes without a kind leave the edit
// pending. Each table is in Browse or Edit state, and the boxes, the save buttons and the closing
// window all act on it. Tests call start() first and install the refusing triggers only
// afterwards, since the set-up itself writes rows.
const QString Affilates = QStringLiteral("affilates");
const QString Program = QStringLiteral("program");
const QString Root = QStringLiteral("My Affilates");
const QString AffilateNotFound = QStringLiteral("Nothing selected or affilate not found");
const QString ProgramNotFound = QStringLiteral("Nothing selected or program not found");
// Title and text as the window fixture records them. The triggers raise the same words without a
// period; the application error box adds it after the final letter.
const QString Refused = QStringLiteral("Orvanta|refused for the test.");

// Ghost and PlanGhost have no row; Loose, a second top-level line, has no
// kind though a row of "affilates" bears its caption.
const QByteArray TreeFile("My Affilates\r\n\tShopA\r\n\t\tPlanA1\r\n\t\tPlanA2\r\n\tShopB\r\n"
                          "\tGhost\r\n\t\tPlanGhost\r\nLoose\r\n");
// One value beside each line of TreeFile, in order: -1 beside the root, Ghost and PlanGhost, which
// have no row, and beside the others the place of the row in its table, such as 2 for both PlanA2
// and ShopB.
const QByteArray RecordFile("-1\r\n1\r\n1\r\n2\r\n2\r\n-1\r\n-1\r\n3\r\n");
// One statement each: the driver runs one statement at a time.
const QStringList Rows{
    QStringLiteral("INSERT INTO affilates (name, mainurl, username, notes) VALUES "
                   "('ShopA', 'http://a.example', 'ann', 'notes of A'), "
                   "('ShopB', 'http://b.example', NULL, NULL), "
                   "('Loose', 'http://loose.example', NULL, NULL)"),
    QStringLiteral(
        "INSERT INTO program (name, codes) VALUES ('PlanA1', 'code A1'), ('PlanA2', 'code A2')"),
};

// Writes whose text holds "bad" are refused by the engine.
const QStringList RefuseBadValues{
    QStringLiteral("CREATE TRIGGER bad_affilate BEFORE UPDATE ON affilates "
                   "WHEN NEW.mainurl LIKE '%bad%' "
                   "BEGIN SELECT RAISE(ABORT, 'refused for the test'); END"),
    QStringLiteral("CREATE TRIGGER bad_program BEFORE UPDATE ON program "
                   "WHEN NEW.codes LIKE '%bad%' "
                   "BEGIN SELECT RAISE(ABORT, 'refused for the test'); END"),
};
// Any write at all is refused: proves that nothing was written.
const QStringList RefuseAnyWrite{
    QStringLiteral("CREATE TRIGGER no_update_a BEFORE UPDATE ON affilates "
                   "BEGIN SELECT RAISE(ABORT, 'written'); END"),
    QStringLiteral("CREATE TRIGGER no_insert_a BEFORE INSERT ON affilates "
                   "BEGIN SELECT RAISE(ABORT, 'written'); END"),
    QStringLiteral("CREATE TRIGGER no_update_p BEFORE UPDATE ON program "
                   "BEGIN SELECT RAISE(ABORT, 'written'); END"),
};

// Stands both for filling the tables and for installing triggers; the statements run in list
// order.
void run(const ProgramFolder &folder, const QStringList &statements)
{
    for (const QString &sql : statements)
        folder.exec(sql);
}

enum class Typing { Append, Replace };

} // namespace

class TestPanes : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void paneOfTheSelectedNode_data();
    void paneOfTheSelectedNode();
    void editWrittenByTheNextLookupOfItsTable_data();
    void editWrittenByTheNextLookupOfItsTable();
    void editKeptAcrossTheOtherTablesNode_data();
    void editKeptAcrossTheOtherTablesNode();
    void escapeLeavesNothingToWrite_data();
    void escapeLeavesNothingToWrite();
    void saveChanges_data();
    void saveChanges();
    void ctrlSOnThePlaceholderDoesNothing();
    void panesMadeAfterTheFirstPaint_data();
    void panesMadeAfterTheFirstPaint();
    void closeAsksAboutUnsavedEdits_data();
    void closeAsksAboutUnsavedEdits();
    void singleLineBoxesStopAtTheColumnWidth_data();
    void singleLineBoxesStopAtTheColumnWidth();
    void nameBoxesTakeNeitherFocusNorTyping_data();
    void nameBoxesTakeNeitherFocusNorTyping();
    void keyboardSelectionMovesThePane();
    void collapseHidingTheSelectedNodeMovesThePane_data();
    void collapseHidingTheSelectedNodeMovesThePane();
    void ctrlLeavesTheNodeSelected_data();
    void ctrlLeavesTheNodeSelected();
    void rootShowsNoRow_data();
    void rootShowsNoRow();
    void refusedWriteAtAClick_data();
    void refusedWriteAtAClick();
    void refusedWriteAtAKeyboardMove();
    void refusedWriteAtSave_data();
    void refusedWriteAtSave();

private:
    // The catalogue in a fresh folder (or the root alone, which empties both
    // tables); then the window, shown with every node expanded.
    void start(bool rootAlone = false);

    CatalogueNode *node(const QString &caption) const;
    void click(const QString &caption);
    void clickBelowTheNodes();
    void keyInTree(Qt::Key key);
    void typeInto(QWidget *box, const QString &text, Typing typing = Typing::Append);
    // Finds a box by its object name, which must exist: a misspelt name stops at the assertion
    // instead of handing a null pointer to the test.
    QWidget *box(const QString &name) const;
    static QString textOf(const QWidget *box);
    Table *tableOf(const QString &name) const;
    QPushButton *saveButtonOf(const QString &table) const;
    // The stored value of a column on the row of this name.
    std::optional<QString> stored(const QString &table, const QString &column,
                                  const QString &name) const;

    // The visible pane's name and what it shows: the name box and the next
    // one of a detail pane, the placeholder's caption.
    QStringList shown() const;
    // Empty when the visible pane is the selected node's: its kind's pane on
    // the row of its caption, else (the root included) the placeholder.
    // Otherwise what is wrong.
    QString paneMismatch() const;

    // Made and destroyed around every data row, so no row sees the files, triggers or pending
    // edits of another.
    std::unique_ptr<WindowFixture> m_window;
};

// Makes only the fixture. The window is opened later, by start() or by the test itself, because
// the files have to be written first.
void TestPanes::init()
{
    m_window = std::make_unique<WindowFixture>();
}

void TestPanes::cleanup()
{
    m_window.reset();
}

// Writes both files and the rows before the window opens over them. The rows go in for the root
// alone as well; opening that tree is what leaves "affilates" empty, as rootShowsNoRow() checks
// with a count of 0.
void TestPanes::start(bool rootAlone)
{
    ProgramFolder &folder = m_window->folder();
    folder.write(QStringLiteral("myitems.dat"), rootAlone ? "My Affilates\r\n" : TreeFile);
    folder.write(QStringLiteral("settings.dat"), rootAlone ? "-1\r\n" : RecordFile);
    run(folder, Rows);
    m_window->openExpanded();
}

CatalogueNode *TestPanes::node(const QString &caption) const
{
    return nodeCalled(*treeOf(*m_window->mainWindow()), caption);
}

void TestPanes::click(const QString &caption)
{
    clickNode(*treeOf(*m_window->mainWindow()), caption);
}

// Clicks 20 pixels under the last row, where no node lies. Loose is the last line of TreeFile, so
// a node added after it would have to take its place here; the check on indexAt() catches a point
// that hits a row.
void TestPanes::clickBelowTheNodes()
{
    CatalogueView &tree = *treeOf(*m_window->mainWindow());
    const QModelIndex last = tree.nodes().indexOf(node(QStringLiteral("Loose")));
    const QPoint below = tree.visualRect(last).bottomLeft() + QPoint(5, 20);
    QVERIFY(!tree.indexAt(below).isValid());
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, below);
}

void TestPanes::keyInTree(Qt::Key key)
{
    // The key is sent straight to the tree, so this check is what proves that a user's key press
    // would have arrived there too.
    QCOMPARE(QApplication::focusWidget(), treeOf(*m_window->mainWindow()));
    QTest::keyClick(treeOf(*m_window->mainWindow()), key);
}

// Types as a user would: a click for the focus, a key to place the cursor or select the text, then
// the characters. The box must be visible, so its node has to be selected beforehand.
void TestPanes::typeInto(QWidget *target, const QString &text, Typing typing)
{
    QVERIFY(target->isVisible());
    auto *memo = qobject_cast<BoundTextEdit *>(target);
    // A text edit gets its mouse events through its viewport, though the focus then goes to the
    // edit itself.
    QTest::mouseClick(memo ? memo->viewport() : target, Qt::LeftButton);
    QCOMPARE(QApplication::focusWidget(), target);
    // In a memo End alone stops at the end of the line, so Ctrl+End is used to reach the end of
    // the whole text.
    if (typing == Typing::Replace)
        QTest::keyClick(target, Qt::Key_A, Qt::ControlModifier);
    else
        QTest::keyClick(target, Qt::Key_End, memo ? Qt::ControlModifier : Qt::NoModifier);
    QTest::keyClicks(target, text);
}

QWidget *TestPanes::box(const QString &name) const
{
    auto *found = m_window->mainWindow()->findChild<QWidget *>(name);
    Q_ASSERT(found);
    return found;
}

// Anything that is not a memo must be a BoundLineEdit, as the result of the second cast is used
// without a check.
QString TestPanes::textOf(const QWidget *target)
{
    if (const auto *memo = qobject_cast<const BoundTextEdit *>(target))
        return memo->toPlainText();
    return qobject_cast<const BoundLineEdit *>(target)->text();
}

// Any name other than "affilates" gives the program table. The table belongs to the window's
// catalogue, so the pointer must not be used once the window has gone.
Table *TestPanes::tableOf(const QString &name) const
{
    return name == Affilates ? &m_window->mainWindow()->catalogue().affiliates()
                             : &m_window->mainWindow()->catalogue().programs();
}

// Each detail pane has its own save button: Button2 for affiliates, Button4 for programs.
QPushButton *TestPanes::saveButtonOf(const QString &table) const
{
    return table == Affilates ? control<QPushButton>(*m_window->mainWindow(), "Button2")
                              : control<QPushButton>(*m_window->mainWindow(), "Button4");
}

// Reads the data file through the folder and not the window's table, so an edit that is still
// pending shows its old value here. Names and column values are matched by position, and the name
// must be present.
std::optional<QString> TestPanes::stored(const QString &table, const QString &column,
                                         const QString &name) const
{
    const qsizetype row = m_window->folder().names(table).indexOf(name);
    Q_ASSERT(row >= 0);
    return m_window->folder().column(table, column).at(row);
}

QStringList TestPanes::shown() const
{
    const MainWindow &f = *m_window->mainWindow();
    QStringList out;
    for (const QFrame *pane : {control<QFrame>(f, "Panel2"), control<QFrame>(f, "Panel3"),
                               control<QFrame>(f, "Panel4")}) {
        if (pane->isVisible())
            out << pane->objectName();
    }
    if (control<QFrame>(f, "Panel2")->isVisible())
        out << control<QLabel>(f, "Label9")->text();
    if (control<QFrame>(f, "Panel3")->isVisible())
        out << control<BoundLineEdit>(f, "DBEdit1")->text()
            << control<BoundLineEdit>(f, "DBEdit2")->text();
    if (control<QFrame>(f, "Panel4")->isVisible())
        out << control<BoundLineEdit>(f, "DBEdit6")->text()
            << control<BoundTextEdit>(f, "DBMemo2")->toPlainText();
    return out;
}

// Compares what should agree after any change of selection and describes a mismatch in words, so a
// failed comparison with the empty string prints the reason.
QString TestPanes::paneMismatch() const
{
    const MainWindow &f = *m_window->mainWindow();
    const CatalogueNode *selected = treeOf(f)->selected();
    if (!selected)
        return QStringLiteral("no node selected");
    const QString caption = selected->caption();
    const QStringList panes = shown();
    // The pane, the row the table stands on and the name box must all belong to the caption.
    // Checking the table as well catches a pane that shows the right name while edits would go to
    // another row.
    auto onRow = [&](const char *pane, const Table *table) {
        if (panes.value(0) != QLatin1String(pane) || table->name() != caption ||
            panes.value(1) != caption)
            return QStringLiteral("%1 shows %2").arg(caption, panes.join(QLatin1Char('|')));
        return QString();
    };
    // For an affiliate or a program the placeholder passes too, since a node such as Ghost has no
    // row to show. Tests that need to know which of the two appeared compare shown() as well.
    switch (selected->kind()) {
    case NodeKind::Affiliate:
        return control<QFrame>(f, "Panel2")->isVisible()
                   ? QString()
                   : onRow("Panel3", &f.catalogue().affiliates());
    case NodeKind::Program:
        return control<QFrame>(f, "Panel2")->isVisible()
                   ? QString()
                   : onRow("Panel4", &f.catalogue().programs());
    // The root and a node without a kind, such as Loose, own no row in either table, so only the
    // placeholder is right for them.
    default:
        return control<QFrame>(f, "Panel2")->isVisible()
                   ? QString()
                   : caption + QStringLiteral(" shows ") + panes[0];
    }
}

// The rows cover a node with a row, a node without one and a node without a kind, each after a
// different pane, so that nothing of the earlier pane may remain.
void TestPanes::paneOfTheSelectedNode_data()
{
    QTest::addColumn<QString>("before");  // clicked first; empty for none
    QTest::addColumn<QString>("caption"); // clicked then
    QTest::addColumn<QString>("lastSet"); // the placeholder's caption as last set
    QTest::addColumn<QStringList>("shown");

    QTest::newRow("affiliate") << ""
                               << "ShopB" << AffilateNotFound
                               << QStringList{"Panel3", "ShopB", "http://b.example"};
    QTest::newRow("affiliate after another")
        << "ShopA"
        << "ShopB" << AffilateNotFound << QStringList{"Panel3", "ShopB", "http://b.example"};
    QTest::newRow("program after an affiliate")
        << "ShopB"
        << "PlanA2" << AffilateNotFound << QStringList{"Panel4", "PlanA2", "code A2"};
    QTest::newRow("affiliate without a row")
        << "ShopA"
        << "Ghost" << AffilateNotFound << QStringList{"Panel2", AffilateNotFound};
    // Selecting a node does not set the placeholder's caption; it shows whatever was set last. The
    // program wording is therefore expected here only because "lastSet" holds it.
    QTest::newRow("program without a row, after a program's add")
        << "PlanA1"
        << "PlanGhost" << ProgramNotFound << QStringList{"Panel2", ProgramNotFound};
    // The table does hold a row named Loose, but the node's kind decides whether a lookup is made,
    // not a matching caption.
    QTest::newRow("node without a kind, with a row of its caption")
        << "ShopA"
        << "Loose" << AffilateNotFound << QStringList{"Panel2", AffilateNotFound};
}

void TestPanes::paneOfTheSelectedNode()
{
    QFETCH(QString, before);
    QFETCH(QString, caption);
    QFETCH(QString, lastSet);
    QFETCH(QStringList, shown);

    start();
    // Set before the clicks, to show that they leave the caption alone.
    control<QLabel>(*m_window->mainWindow(), "Label9")->setText(lastSet);
    if (!before.isEmpty())
        click(before);
    click(caption);
    QCOMPARE(treeOf(*m_window->mainWindow())->selected(), node(caption));
    QCOMPARE(this->shown(), shown);
    QCOMPARE(paneMismatch(), QString());
    QCOMPARE(m_window->messages(), QStringList());
}

// Each "next" makes the edited table look a row up again, and that lookup must write the pending
// edit to the row it was typed on before it moves. "written" is the stored value with "/x" added.
void TestPanes::editWrittenByTheNextLookupOfItsTable_data()
{
    QTest::addColumn<QString>("owner");
    QTest::addColumn<QString>("boxName");
    QTest::addColumn<QString>("next"); // empty: the empty space below the nodes
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("written");
    QTest::addColumn<QStringList>("shown");

    QTest::newRow("another affiliate")
        << "ShopA"
        << "DBEdit2"
        << "ShopB" << Affilates << "mainurl"
        << "http://a.example/x" << QStringList{"Panel3", "ShopB", "http://b.example"};
    QTest::newRow("the same affiliate again")
        << "ShopA"
        << "DBEdit2"
        << "ShopA" << Affilates << "mainurl"
        << "http://a.example/x" << QStringList{"Panel3", "ShopA", "http://a.example/x"};
    // The click hits no node, so ShopA stays selected, yet it has the same effect as clicking
    // ShopA again: the edit is written and the pane shows the new value.
    QTest::newRow("empty space below the nodes")
        << "ShopA"
        << "DBEdit2"
        << "" << Affilates << "mainurl"
        << "http://a.example/x" << QStringList{"Panel3", "ShopA", "http://a.example/x"};
    // The lookup finds no row for Ghost, but the notes typed for ShopA are written all the same
    // before the placeholder appears.
    QTest::newRow("affiliate notes, an affiliate without a row")
        << "ShopA"
        << "DBMemo1"
        << "Ghost" << Affilates << "notes"
        << "notes of A/x" << QStringList{"Panel2", AffilateNotFound};
    QTest::newRow("another program") << "PlanA1"
                                     << "DBMemo2"
                                     << "PlanA2" << Program << "codes"
                                     << "code A1/x" << QStringList{"Panel4", "PlanA2", "code A2"};
    QTest::newRow("a program without a row")
        << "PlanA1"
        << "DBMemo2"
        << "PlanGhost" << Program << "codes"
        << "code A1/x" << QStringList{"Panel2", AffilateNotFound};
}

void TestPanes::editWrittenByTheNextLookupOfItsTable()
{
    QFETCH(QString, owner);
    QFETCH(QString, boxName);
    QFETCH(QString, next);
    QFETCH(QString, table);
    QFETCH(QString, column);
    QFETCH(QString, written);
    QFETCH(QStringList, shown);

    start();
    click(owner);
    typeInto(box(boxName), QStringLiteral("/x"));
    // Typing alone puts the table into Edit; without this check a test whose typing never arrived
    // would fail later and less clearly.
    QCOMPARE(tableOf(table)->state(), Table::State::Edit);
    if (next.isEmpty())
        clickBelowTheNodes();
    else
        click(next);

    // The value is looked up under the owner's name, so an edit written to the row of "next" would
    // be noticed.
    QCOMPARE(stored(table, column, owner), written);
    QCOMPARE(tableOf(table)->state(), Table::State::Browse);
    QCOMPARE(this->shown(), shown);
    QCOMPARE(paneMismatch(), QString());
    QCOMPARE(m_window->messages(), QStringList());
}

// The two tables keep their edits apart: visiting a node of the other table makes no lookup in the
// edited one, so the edit stays pending until a node of its own table is selected.
void TestPanes::editKeptAcrossTheOtherTablesNode_data()
{
    QTest::addColumn<QString>("owner");
    QTest::addColumn<QString>("boxName");
    QTest::addColumn<QString>("other"); // a node of the other table
    QTest::addColumn<QString>("next");  // then a node of the edit's table
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("before");

    QTest::newRow("affiliate across a program") << "ShopA"
                                                << "DBEdit2"
                                                << "PlanA1"
                                                << "ShopB" << Affilates << "mainurl"
                                                << "http://a.example";
    QTest::newRow("program across an affiliate") << "PlanA1"
                                                 << "DBMemo2"
                                                 << "ShopB"
                                                 << "PlanA2" << Program << "codes"
                                                 << "code A1";
}

void TestPanes::editKeptAcrossTheOtherTablesNode()
{
    QFETCH(QString, owner);
    QFETCH(QString, boxName);
    QFETCH(QString, other);
    QFETCH(QString, next);
    QFETCH(QString, table);
    QFETCH(QString, column);
    QFETCH(QString, before);

    start();
    click(owner);
    typeInto(box(boxName), QStringLiteral("/kept"));
    click(other);
    QCOMPARE(paneMismatch(), QString());
    QCOMPARE(tableOf(table)->state(), Table::State::Edit);
    // The file still has the old value while the other pane is shown, which proves that the edit
    // was kept and not written early.
    QCOMPARE(stored(table, column, owner), before);

    click(next);
    QCOMPARE(stored(table, column, owner), before + QStringLiteral("/kept"));
    // The row moved to must hold its own value; "/kept" appearing here would mean the edit had
    // gone to the wrong row.
    QCOMPARE(stored(table, column, next), table == Affilates ? "http://b.example" : "code A2");
    QCOMPARE(paneMismatch(), QString());
    QCOMPARE(m_window->messages(), QStringList());
}

// Both kinds of box and both tables are covered, as a line edit and a memo handle Esc in classes
// of their own.
void TestPanes::escapeLeavesNothingToWrite_data()
{
    QTest::addColumn<QString>("owner");
    QTest::addColumn<QString>("boxName");
    QTest::addColumn<QString>("next");
    QTest::addColumn<QString>("table");

    QTest::newRow("affiliate line") << "ShopA"
                                    << "DBEdit2"
                                    << "ShopB" << Affilates;
    QTest::newRow("affiliate memo") << "ShopA"
                                    << "DBMemo1"
                                    << "ShopB" << Affilates;
    QTest::newRow("program memo") << "PlanA1"
                                  << "DBMemo2"
                                  << "PlanA2" << Program;
}

void TestPanes::escapeLeavesNothingToWrite()
{
    QFETCH(QString, owner);
    QFETCH(QString, boxName);
    QFETCH(QString, next);
    QFETCH(QString, table);

    start();
    click(owner);
    QWidget *target = box(boxName);
    // Taken from the box before typing, so the comparison after Esc is with what the user saw and
    // not with a fixed text.
    const QString before = textOf(target);
    typeInto(target, QStringLiteral("/gone"));
    QTest::keyClick(target, Qt::Key_Escape);
    QCOMPARE(textOf(target), before);
    QVERIFY(m_window->mainWindow()->isVisible()); // Esc closes nothing

    // From here on an update would raise an error box, so the empty message list after the next
    // click shows that Esc left no edit behind. Comparing stored values alone would miss a write
    // of the same value.
    run(m_window->folder(), RefuseAnyWrite);
    click(next);
    QCOMPARE(m_window->messages(), QStringList());
    QCOMPARE(tableOf(table)->state(), Table::State::Browse);
    QCOMPARE(paneMismatch(), QString());
}

void TestPanes::saveChanges_data()
{
    QTest::addColumn<QString>("owner");
    QTest::addColumn<QString>("boxName");
    QTest::addColumn<QString>("typed"); // empty: nothing typed
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("shows");
    QTest::addColumn<bool>("byKey"); // Ctrl+S where the focus is, else the button

    // Runs the four cases twice, once with the button and once with Ctrl+S, which makes eight rows
    // with the same expectations.
    for (const bool byKey : {false, true}) {
        const char *how = byKey ? "Ctrl+S" : "Save changes";
        // The rows inserted at the start give no "membersurl", so the typed address is the whole
        // expected value. The program rows add "/more" to the stored "code A1" instead.
        QTest::addRow("affiliate, typed, %s", how)
            << "ShopA"
            << "DBEdit3"
            << "http://m.example" << Affilates << "membersurl"
            << "http://m.example" << byKey;
        QTest::addRow("affiliate, nothing typed, %s", how) << "ShopA"
                                                           << "DBEdit3"
                                                           << "" << Affilates << "membersurl"
                                                           << "stored elsewhere" << byKey;
        QTest::addRow("program, typed, %s", how) << "PlanA1"
                                                 << "DBMemo2"
                                                 << "/more" << Program << "codes"
                                                 << "code A1/more" << byKey;
        QTest::addRow("program, nothing typed, %s", how) << "PlanA1"
                                                         << "DBMemo2"
                                                         << "" << Program << "codes"
                                                         << "stored elsewhere" << byKey;
    }
}

// Save writes what was typed, or with nothing typed writes nothing and shows
// the stored values again (here changed in the file behind the window's back).
// Ctrl+S does the same for the pane shown, the focus still in the box typed in.
void TestPanes::saveChanges()
{
    QFETCH(QString, owner);
    QFETCH(QString, boxName);
    QFETCH(QString, typed);
    QFETCH(QString, table);
    QFETCH(QString, column);
    QFETCH(QString, shows);
    QFETCH(bool, byKey);

    start();
    click(owner);
    QWidget *target = box(boxName);
    if (typed.isEmpty()) {
        // Changes the row behind the window's back, so that the pane now shows an old value. It
        // has to come before the triggers, which would refuse this update too.
        m_window->folder().exec(
            QStringLiteral("UPDATE %1 SET %2 = 'stored elsewhere' WHERE name = '%3'")
                .arg(table, column, owner));
        run(m_window->folder(), RefuseAnyWrite);
    } else {
        typeInto(target, typed);
    }
    // The row stays the one shown: the same key.
    const qint64 row = tableOf(table)->storedRow().key;

    // The key goes to whatever has the focus: the box if something was typed, else the tree that
    // was clicked. Both must lead to the save of the visible pane.
    if (byKey)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
    else
        QTest::mouseClick(saveButtonOf(table), Qt::LeftButton);
    QCOMPARE(m_window->messages(), QStringList());
    QCOMPARE(stored(table, column, owner), shows);
    // The box must show the stored value again. With nothing typed that is "stored elsewhere", so
    // saving has to read the row afresh and not just keep the old text.
    QCOMPARE(textOf(target), shows);
    QCOMPARE(tableOf(table)->state(), Table::State::Browse);
    // Reading the row again must not move the table to another one, or the next edit would go to
    // the wrong entry.
    QCOMPARE(tableOf(table)->storedRow().key, row);
    QCOMPARE(treeOf(*m_window->mainWindow())->selected(), node(owner));
    QCOMPARE(paneMismatch(), QString());
}

// The program's window makes its detail panes once it has painted, or as
// soon as an entry is to show before: either way the clicked node's row
// shows in a pane that fills the window at its present size, the boxes keep
// their focus chain, and what is typed is saved to the data file.
void TestPanes::panesMadeAfterTheFirstPaint_data()
{
    QTest::addColumn<bool>("entryFirst"); // an entry shown before the first paint
    QTest::addColumn<QSize>("size");      // the window's size before it shows

    // A default QSize is not valid, so this row keeps the window at the size it opens with.
    QTest::newRow("after the first paint") << false << QSize();
    QTest::newRow("after the first paint, a grown window") << false << QSize(900, 480);
    QTest::newRow("for an entry before the first paint") << true << QSize(900, 480);
}

// Repeats the set-up of start(), because the window has to be opened with its panes put off and
// shown by the test itself, after the checks that come before the first paint.
void TestPanes::panesMadeAfterTheFirstPaint()
{
    QFETCH(bool, entryFirst);
    QFETCH(QSize, size);

    ProgramFolder &folder = m_window->folder();
    folder.write(QStringLiteral("myitems.dat"), TreeFile);
    folder.write(QStringLiteral("settings.dat"), RecordFile);
    run(folder, Rows);
    QVERIFY(m_window->openWindows(MainWindow::DetailPanes::AfterFirstPaint));
    MainWindow &f = *m_window->mainWindow();
    // No detail pane may exist yet; otherwise the rest would only test panes made at the opening.
    QVERIFY(!f.findChild<QFrame *>(QStringLiteral("Panel3")));
    if (size.isValid())
        f.resize(size);
    if (entryFirst) {
        // Asking for an entry's pane while the window is still hidden must make the panes at once,
        // without waiting for a paint.
        m_window->catalogue()->select(node(QStringLiteral("ShopA")));
        m_window->catalogue()->showEntry();
        QVERIFY(f.findChild<QFrame *>(QStringLiteral("Panel3")));
    }
    // The spy is connected before show(), so the signal cannot be missed, and the count of 1 below
    // also shows that it was not sent twice.
    QSignalSpy painted(&f, &MainWindow::firstPainted);
    f.show();
    QVERIFY(QTest::qWaitForWindowActive(&f));
    QTRY_COMPARE(painted.size(), 1);
    QVERIFY(f.findChild<QFrame *>(QStringLiteral("Panel3")) &&
            f.findChild<QFrame *>(QStringLiteral("Panel4")));
    // The lookups start only when the affiliate table no longer reports this as pending.
    QTRY_VERIFY(!f.catalogue().affiliates().codecPending());

    click(QStringLiteral("PlanA1"));
    QCOMPARE(paneMismatch(), QString());
    click(QStringLiteral("ShopA"));
    QCOMPARE(paneMismatch(), QString());
    // The placeholder exists from the start and follows the window's size, so panes made later
    // must match it exactly and not the size the window was designed with.
    QCOMPARE(control<QFrame>(f, "Panel3")->geometry(), control<QFrame>(f, "Panel2")->geometry());
    QCOMPARE(control<QFrame>(f, "Panel4")->geometry(), control<QFrame>(f, "Panel2")->geometry());
    // Ties the width to the window's present one: with the window 900 wide the pane has to be 666.
    QCOMPARE(control<QFrame>(f, "Panel3")->width(), f.width() - 10 - 224);

    typeInto(control<BoundLineEdit>(f, "DBEdit2"), QStringLiteral("/x"));
    // Panes made late must still join the focus chain in order, so Tab has to go from DBEdit2 to
    // DBEdit3.
    QTest::keyClick(control<BoundLineEdit>(f, "DBEdit2"), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), control<BoundLineEdit>(f, "DBEdit3"));
    QTest::mouseClick(control<QPushButton>(f, "Button2"), Qt::LeftButton);
    QCOMPARE(m_window->messages(), QStringList());
    QCOMPARE(stored(Affilates, QStringLiteral("mainurl"), QStringLiteral("ShopA")),
             QStringLiteral("http://a.example/x"));
}

// With the placeholder shown there is no "Save changes" to do: the edit
// left in the hidden affiliate pane stays pending, unwritten (a program
// without a row shows the placeholder without a lookup of "affilates").
void TestPanes::ctrlSOnThePlaceholderDoesNothing()
{
    start();
    click(QStringLiteral("ShopA"));
    typeInto(control<BoundLineEdit>(*m_window->mainWindow(), "DBEdit2"), QStringLiteral("/typed"));
    click(QStringLiteral("PlanGhost"));
    QVERIFY(control<QFrame>(*m_window->mainWindow(), "Panel2")->isVisible());
    // Installed after the typing and before the key, so any attempt to save the hidden pane would
    // show up as a message.
    run(m_window->folder(), RefuseAnyWrite);
    QTest::keyClick(treeOf(*m_window->mainWindow()), Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(m_window->messages(), QStringList());
    // The edit is neither written nor dropped; it can still be saved when its own pane returns.
    QCOMPARE(tableOf(Affilates)->state(), Table::State::Edit);
    QCOMPARE(shown(), (QStringList{"Panel2", AffilateNotFound}));
}

void TestPanes::closeAsksAboutUnsavedEdits_data()
{
    // "X": a click on node X; "DBEdit2+text": text typed at the end of that
    // box; "DBEdit2-2": two Backspaces in it. The focus stays where the
    // last step leaves it.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<bool>("refuseBad");      // the file refuses values holding "bad"
    QTest::addColumn<QString>("answers");     // in turn: Save, Discard, Cancel
    QTest::addColumn<QStringList>("asked");   // the names asked about
    QTest::addColumn<QStringList>("refused"); // the errors shown after the questions
    QTest::addColumn<bool>("closed");
    QTest::addColumn<QString>("mainUrl"); // ShopA's stored "mainurl" afterwards
    QTest::addColumn<QString>("codes");   // PlanA1's stored "codes"

    const QString a = QStringLiteral("http://a.example");
    const QString typedA = a + QStringLiteral("/new");
    const QString c = QStringLiteral("code A1");
    const QString typedC = c + QStringLiteral("/new");
    const QStringList none;
    // Starts one edit. The list below it starts a second one in the other table, and the click on
    // PlanA1 in between leaves the first pending, so both are open at the close.
    const QStringList typeA{"ShopA", "DBEdit2+/new"};
    const QStringList typeBoth{"ShopA", "DBEdit2+/new", "PlanA1", "DBMemo2+/new"};

    QTest::newRow("nothing typed: closes at once")
        << QStringList{"ShopA"} << false << "" << none << none << true << a << c;
    // "/x" is two characters and two Backspaces remove them. The text equals the stored value
    // again, so no question is asked even though the box was typed in.
    QTest::newRow("typing undone: nothing to ask")
        << QStringList{"ShopA", "DBEdit2+/x", "DBEdit2-2"} << false << "" << none << none << true
        << a << c;
    QTest::newRow("Save, the focus still in the box")
        << typeA << false << "S" << QStringList{"ShopA"} << none << true << typedA << c;
    QTest::newRow("Discard") << typeA << false << "D" << QStringList{"ShopA"} << none << true << a
                             << c;
    QTest::newRow("Cancel: the window stays")
        << typeA << false << "C" << QStringList{"ShopA"} << none << false << a << c;
    // The question is answered with Save, the file refuses the value, and the window must then
    // stay open so the typed text is not lost.
    QTest::newRow("Save refused: the window stays")
        << QStringList{"ShopA", "DBEdit2+/bad"} << true << "S" << QStringList{"ShopA"}
        << QStringList{Refused} << false << a << c;
    // The root makes no lookup, so the edit is still open when the window closes, although its
    // pane is hidden.
    QTest::newRow("an edit of a hidden pane, across the root")
        << QStringList{"ShopA", "DBEdit2+/new", Root} << false << "S" << QStringList{"ShopA"}
        << none << true << typedA << c;
    // The answers are taken in the order of the questions, the affiliate first: S saves ShopA, D
    // drops the edit of PlanA1.
    QTest::newRow("both panes: Save, then Discard")
        << typeBoth << false << "SD" << QStringList{"ShopA", "PlanA1"} << none << true << typedA
        << c;
    QTest::newRow("both panes: Discard, then Save")
        << typeBoth << false << "DS" << QStringList{"ShopA", "PlanA1"} << none << true << a
        << typedC;
    // The edit answered Discard stays until the window really closes.
    QTest::newRow("both panes: Discard, then Cancel")
        << typeBoth << false << "DC" << QStringList{"ShopA", "PlanA1"} << none << false << a << c;
}

void TestPanes::closeAsksAboutUnsavedEdits()
{
    QFETCH(QStringList, steps);
    QFETCH(bool, refuseBad);
    QFETCH(QString, answers);
    QFETCH(QStringList, asked);
    QFETCH(QStringList, refused);
    QFETCH(bool, closed);
    QFETCH(QString, mainUrl);
    QFETCH(QString, codes);

    start();
    if (refuseBad)
        run(m_window->folder(), RefuseBadValues);
    for (const QString &step : steps) {
        // Tells a click from a box step by the first plus or minus sign, which no caption used
        // here contains. In "DBEdit2+/new" it stands at 7, so the box is "DBEdit2" and the text
        // "/new"; in "DBEdit2-2" the rest is the number of Backspaces.
        const qsizetype at = step.indexOf(QRegularExpression(QStringLiteral("[+-]")));
        if (at < 0) {
            click(step);
            continue;
        }
        QWidget *target = box(step.left(at));
        if (step[at] == QLatin1Char('+')) {
            typeInto(target, step.mid(at + 1));
        } else {
            for (int i = step.mid(at + 1).toInt(); i > 0; --i)
                QTest::keyClick(target, Qt::Key_Backspace);
        }
    }
    // Kept for the rows where the window stays open, which must show the very same pane and text
    // afterwards.
    const QStringList shownBefore = shown();
    // Queued before close(), because the questions are asked and answered inside that call. Any
    // letter but S and D stands for Cancel.
    for (const QChar answer : answers)
        m_window->answers() << (answer == u'S'   ? SaveAnswer::Save
                                : answer == u'D' ? SaveAnswer::Discard
                                                 : SaveAnswer::Cancel);

    QCOMPARE(m_window->mainWindow()->close(), closed);

    QStringList expected;
    for (const QString &name : asked)
        expected << QStringLiteral("Orvanta|Save changes to \"%1\" before closing?").arg(name);
    // Questions and errors go into one list, so this also checks that the error comes after the
    // questions.
    QCOMPARE(m_window->messages(), expected + refused);
    // An answer left over would mean that a question was never asked.
    QCOMPARE(m_window->answers(), QList<SaveAnswer>());
    QCOMPARE(m_window->mainWindow()->isVisible(), !closed);
    QCOMPARE(stored(Affilates, QStringLiteral("mainurl"), QStringLiteral("ShopA")), mainUrl);
    QCOMPARE(stored(Program, QStringLiteral("codes"), QStringLiteral("PlanA1")), codes);
    if (!closed) {
        // Everything typed is still there, to be saved or corrected.
        QCOMPARE(shown(), shownBefore);
        // Holds for the row answered Discard, then Cancel too: the first answer alone must not
        // throw the edit away.
        QCOMPARE(tableOf(Affilates)->state(), Table::State::Edit);
        m_window->messages().clear();
        // The queue of answers is empty by now. The first question is cancelled and ends the
        // attempt, so one message is expected even with two edits open.
        QCOMPARE(m_window->mainWindow()->close(), false); // asked again, and Cancel
        QCOMPARE(m_window->messages().size(), 1);
    }
    // Ends the window for good. The stored values are compared once more after it, since an edit
    // still open here must not be written on the way out.
    m_window->closeWindows();
    // Nothing more is written when the program ends.
    QCOMPARE(stored(Affilates, QStringLiteral("mainurl"), QStringLiteral("ShopA")), mainUrl);
    QCOMPARE(stored(Program, QStringLiteral("codes"), QStringLiteral("PlanA1")), codes);
}

void TestPanes::singleLineBoxesStopAtTheColumnWidth_data()
{
    QTest::addColumn<QString>("boxName");
    QTest::addColumn<QString>("column");
    QTest::addColumn<int>("width");

    QTest::newRow("Main URL") << "DBEdit2"
                              << "mainurl" << 255;
    QTest::newRow("Members/login URL") << "DBEdit3"
                                       << "membersurl" << 255;
    QTest::newRow("Username") << "DBEdit4"
                              << "username" << 100;
}

void TestPanes::singleLineBoxesStopAtTheColumnWidth()
{
    QFETCH(QString, boxName);
    QFETCH(QString, column);
    QFETCH(int, width);

    start();
    click(QStringLiteral("ShopA"));
    QWidget *target = box(boxName);
    // One character short of the limit, so of "xyz" only the x still fits: for a width of 100 that
    // is 99 times w and one x.
    const QString fits(width - 1, QLatin1Char('w'));
    // Replaces the stored address, as any text kept from it would use up part of the width.
    typeInto(target, fits + QStringLiteral("xyz"), Typing::Replace);
    QCOMPARE(textOf(target), fits + QLatin1Char('x'));
    QTest::mouseClick(control<QPushButton>(*m_window->mainWindow(), "Button2"), Qt::LeftButton);
    // The longest text the box takes must also reach the file whole, with nothing cut off and no
    // error shown.
    QCOMPARE(stored(Affilates, column, QStringLiteral("ShopA")), fits + QLatin1Char('x'));
    QCOMPARE(m_window->messages(), QStringList());
}

void TestPanes::nameBoxesTakeNeitherFocusNorTyping_data()
{
    QTest::addColumn<QString>("owner");
    QTest::addColumn<QString>("boxName");
    QTest::addColumn<QString>("table");

    QTest::newRow("affiliate name") << "ShopA"
                                    << "DBEdit1" << Affilates;
    QTest::newRow("program name") << "PlanA1"
                                  << "DBEdit6" << Program;
}

void TestPanes::nameBoxesTakeNeitherFocusNorTyping()
{
    QFETCH(QString, owner);
    QFETCH(QString, boxName);
    QFETCH(QString, table);

    start();
    click(owner);
    QWidget *target = box(boxName);
    QTest::mouseClick(target, Qt::LeftButton);
    QVERIFY(QApplication::focusWidget() != target);
    // The keys are sent to the box itself although it has no focus, so this tests that the box
    // refuses them and not only that a user cannot reach it.
    QTest::keyClicks(target, QStringLiteral("zz"));
    QTest::keyClick(target, Qt::Key_Backspace);
    QCOMPARE(textOf(target), owner);
    // The keys must not have begun an edit either, or the next lookup would have something to
    // write.
    QCOMPARE(tableOf(table)->state(), Table::State::Browse);
}

// The arrow keys move the pane with the selection, and run the lookup as a
// click does: the edit typed for ShopA is written on reaching ShopB.
void TestPanes::keyboardSelectionMovesThePane()
{
    start();
    click(QStringLiteral("ShopA"));
    typeInto(control<BoundLineEdit>(*m_window->mainWindow(), "DBEdit2"), QStringLiteral("/k"));
    // Shift+Tab from the first usable box has to lead back to the tree; keyInTree() checks that
    // the focus really arrived.
    QTest::keyClick(control<BoundLineEdit>(*m_window->mainWindow(), "DBEdit2"), Qt::Key_Tab,
                    Qt::ShiftModifier); // past the disabled name

    // Walks down through the expanded nodes and partly back, then jumps to both ends. The edit of
    // ShopA stays pending over PlanA1 and PlanA2, which belong to the other table, and is written
    // when the third Down reaches ShopB.
    const struct
    {
        Qt::Key key;
        const char *selected;
        QStringList shown;
    } steps[] = {
        {Qt::Key_Down, "PlanA1", {"Panel4", "PlanA1", "code A1"}},
        {Qt::Key_Down, "PlanA2", {"Panel4", "PlanA2", "code A2"}},
        {Qt::Key_Down, "ShopB", {"Panel3", "ShopB", "http://b.example"}},
        {Qt::Key_Down, "Ghost", {"Panel2", AffilateNotFound}},
        {Qt::Key_Down, "PlanGhost", {"Panel2", AffilateNotFound}},
        {Qt::Key_Up, "Ghost", {"Panel2", AffilateNotFound}},
        {Qt::Key_Up, "ShopB", {"Panel3", "ShopB", "http://b.example"}},
        {Qt::Key_End, "Loose", {"Panel2", AffilateNotFound}},
        {Qt::Key_Home, "My Affilates", {"Panel2", AffilateNotFound}},
    };
    for (const auto &step : steps) {
        keyInTree(step.key);
        QCOMPARE(treeOf(*m_window->mainWindow())->selected(),
                 node(QString::fromLatin1(step.selected)));
        // Checked after every key, so a pane that lags one step behind the selection is caught at
        // once.
        QCOMPARE(shown(), step.shown);
        QCOMPARE(paneMismatch(), QString());
    }
    QCOMPARE(stored(Affilates, QStringLiteral("mainurl"), QStringLiteral("ShopA")),
             "http://a.example/k");
    QCOMPARE(m_window->messages(), QStringList());
}

// The node expected in "selected" is the collapsed one, the nearest that is still visible: ShopA
// for its own button, the root when the root is collapsed.
void TestPanes::collapseHidingTheSelectedNodeMovesThePane_data()
{
    QTest::addColumn<QString>("before"); // clicked first
    // "button X": a click on X's expand button; "Left": the key in the tree.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QStringList>("shown");

    const QStringList shopA{"Panel3", "ShopA", "http://a.example"};
    const QStringList placeholder{"Panel2", AffilateNotFound};
    QTest::newRow("button of the program's affiliate")
        << "PlanA1" << QStringList{"button ShopA"} << "ShopA" << shopA;
    QTest::newRow("button of the root, a program selected")
        << "PlanA1" << QStringList{"button My Affilates"} << Root << placeholder;
    QTest::newRow("button of the root, an affiliate selected")
        << "ShopB" << QStringList{"button My Affilates"} << Root << placeholder;
    // Every node starts expanded, the leaf PlanA1 too: the first Left folds
    // it, the second goes up to ShopA, the third collapses ShopA.
    QTest::newRow("Left up to the affiliate, Left to collapse it")
        << "PlanA1" << QStringList{"Left", "Left", "Left"} << "ShopA" << shopA;
}

// A collapse never leaves a hidden node selected: its pane would stay, and
// "Remove selected" would delete a node the user cannot see.
void TestPanes::collapseHidingTheSelectedNodeMovesThePane()
{
    QFETCH(QString, before);
    QFETCH(QStringList, steps);
    QFETCH(QString, selected);
    QFETCH(QStringList, shown);

    start();
    click(before);
    CatalogueView &tree = *treeOf(*m_window->mainWindow());
    for (const QString &step : steps) {
        if (step == QStringLiteral("Left")) {
            keyInTree(Qt::Key_Left);
            continue;
        }
        // Everything after the first space is the caption, so "button My Affilates" gives the
        // root's full name.
        const QRect row =
            tree.visualRect(tree.nodes().indexOf(node(step.section(QLatin1Char(' '), 1))));
        // The expand button is drawn in the indentation to the left of the row's rectangle, so the
        // click goes half an indentation left of its edge, at mid height.
        const QPoint button(row.left() - tree.indentation() / 2, row.center().y());
        QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, button);
    }

    // Makes sure the clicks or keys really collapsed the node; a click that missed the button
    // would prove nothing about hidden nodes.
    QVERIFY(!tree.isExpanded(tree.nodes().indexOf(node(selected))));
    QCOMPARE(tree.selected(), node(selected));
    QCOMPARE(this->shown(), shown);
    QCOMPARE(paneMismatch(), QString());

    // The command acts on the selected node. Being refused because of sub-items shows that it
    // aimed at the collapsed parent and not at the hidden program, which would have been deleted.
    control<QAction>(*m_window->mainWindow(), "Removeselected1")->trigger();
    QCOMPARE(m_window->messages(),
             QStringList{QStringLiteral("Error|You must delete the sub-items first")});
    QVERIFY(node(before));
    // Both tables keep the rows they started with, two programs and three affiliates.
    QCOMPARE(m_window->folder().rowCount(Program), 2);
    QCOMPARE(m_window->folder().rowCount(Affilates), 3);
}

// In a Qt item view with single selection, Ctrl with a click or with Space can deselect the
// current item, so both routes are tried on a node that is already selected.
void TestPanes::ctrlLeavesTheNodeSelected_data()
{
    QTest::addColumn<bool>("byMouse");
    QTest::newRow("Ctrl+click") << true;
    QTest::newRow("Ctrl+Space") << false;
}

// A node once selected stays selected until another is: else the pane would
// go on showing a row no selected node owns.
void TestPanes::ctrlLeavesTheNodeSelected()
{
    QFETCH(bool, byMouse);

    start();
    click(QStringLiteral("ShopA"));
    if (byMouse)
        clickNode(*treeOf(*m_window->mainWindow()), QStringLiteral("ShopA"), Qt::ControlModifier);
    else
        QTest::keyClick(treeOf(*m_window->mainWindow()), Qt::Key_Space, Qt::ControlModifier);
    QCOMPARE(treeOf(*m_window->mainWindow())->selected(), node(QStringLiteral("ShopA")));
    QCOMPARE(paneMismatch(), QString());
}

// Different nodes are visited before the root, so the test would notice a row left over from an
// earlier pane. The last row has no affiliates at all to fall back on.
void TestPanes::rootShowsNoRow_data()
{
    QTest::addColumn<bool>("rootAlone");     // the affiliate table empty
    QTest::addColumn<QStringList>("before"); // clicked first
    QTest::addColumn<QString>("lastSet");    // the placeholder's caption as last set

    QTest::newRow("at start") << false << QStringList() << AffilateNotFound;
    QTest::newRow("after an affiliate") << false << QStringList{"ShopB"} << AffilateNotFound;
    QTest::newRow("after a program, with the caption of a program's add")
        << false << QStringList{"ShopB", "PlanA2"} << ProgramNotFound;
    QTest::newRow("over an empty table") << true << QStringList() << AffilateNotFound;
}

// The root has no row: it shows the placeholder with the caption last set,
// and neither the keys nor the buttons reach the row of an affiliate shown
// before, nor begin a new one.
void TestPanes::rootShowsNoRow()
{
    QFETCH(bool, rootAlone);
    QFETCH(QStringList, before);
    QFETCH(QString, lastSet);

    start(rootAlone);
    // Installed after start(), whose inserts it would refuse. From here a changed row or a newly
    // begun affiliate that is written would show up as a message.
    run(m_window->folder(), RefuseAnyWrite);
    control<QLabel>(*m_window->mainWindow(), "Label9")->setText(lastSet);
    for (const QString &caption : before)
        click(caption);
    click(Root);
    QCOMPARE(shown(), (QStringList{"Panel2", lastSet}));
    QCOMPARE(paneMismatch(), QString());

    // Through the whole focus chain, typing and saving as it goes.
    CatalogueView *tree = treeOf(*m_window->mainWindow());
    // Six rounds of Tab must not once land in a box or on a button: with the placeholder shown,
    // the focus is on the tree or nowhere. Each round also types and presses Ctrl+S, so a hidden
    // pane that still listened would react.
    for (int i = 0; i < 6; ++i) {
        QWidget *focused = QApplication::focusWidget();
        QVERIFY(focused == tree || !focused);
        QTest::keyClicks(focused, QStringLiteral("zz"));
        QTest::keyClick(focused, Qt::Key_S, Qt::ControlModifier);
        QTest::keyClick(focused, Qt::Key_Tab);
    }
    QCOMPARE(m_window->messages(), QStringList());
    // Even an edit that was begun and never written would show here as a state other than Browse.
    QCOMPARE(tableOf(Affilates)->state(), Table::State::Browse);
    QCOMPARE(tableOf(Program)->state(), Table::State::Browse);
    QCOMPARE(m_window->folder().rowCount(Affilates), rootAlone ? 0 : 3);
}

void TestPanes::refusedWriteAtAClick_data()
{
    QTest::addColumn<QStringList>("before"); // the last one is where the edit is typed
    QTest::addColumn<QString>("boxName");
    QTest::addColumn<QStringList>("clicks"); // the last one runs the refused lookup
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("row"); // the edited row
    QTest::addColumn<QString>("stored");

    const QString a = QStringLiteral("http://a.example");
    QTest::newRow("another affiliate")
        << QStringList{"ShopA"} << "DBEdit2" << QStringList{"ShopB"} << Affilates << "ShopA" << a;
    QTest::newRow("the same affiliate")
        << QStringList{"ShopA"} << "DBEdit2" << QStringList{"ShopA"} << Affilates << "ShopA" << a;
    QTest::newRow("an affiliate without a row")
        << QStringList{"ShopA"} << "DBEdit2" << QStringList{"Ghost"} << Affilates << "ShopA" << a;
    // The click on PlanA1 succeeds, as it makes no lookup in "affilates"; the refusal comes at
    // ShopB. The selection must then return to ShopA, where the text was typed, and not to PlanA1,
    // which was selected just before.
    QTest::newRow("an affiliate, across a program")
        << QStringList{"ShopA"} << "DBEdit2" << QStringList{"PlanA1", "ShopB"} << Affilates
        << "ShopA" << a;
    QTest::newRow("an affiliate, across the root")
        << QStringList{"ShopB"} << "DBEdit2" << QStringList{"My Affilates", "ShopA"} << Affilates
        << "ShopB"
        << "http://b.example";
    QTest::newRow("another program")
        << QStringList{"PlanA1"} << "DBMemo2" << QStringList{"PlanA2"} << Program << "PlanA1"
        << "code A1";
    // Only the last of the three clicks looks up a program, so the other two pass quietly and a
    // single error is expected.
    QTest::newRow("a program, across an affiliate and the root")
        << QStringList{"PlanA1"} << "DBMemo2" << QStringList{"ShopB", "My Affilates", "PlanA2"}
        << Program << "PlanA1"
        << "code A1";
}

// The edit that cannot be written stays open on its row with what was typed;
// the selection goes back to the node it was typed for, whose pane shows it,
// so no other node's pane edits that row, and a corrected value saves.
void TestPanes::refusedWriteAtAClick()
{
    QFETCH(QStringList, before);
    QFETCH(QString, boxName);
    QFETCH(QStringList, clicks);
    QFETCH(QString, table);
    QFETCH(QString, row);
    QFETCH(QString, stored);

    start();
    run(m_window->folder(), RefuseBadValues);
    for (const QString &caption : before)
        click(caption);
    QWidget *target = box(boxName);
    typeInto(target, QStringLiteral("bad"));
    const QString typed = textOf(target);
    for (const QString &caption : clicks)
        click(caption);

    // The column each trigger watches, which is also the one behind the box used for that table.
    const QString column = table == Affilates ? QStringLiteral("mainurl") : QStringLiteral("codes");
    // One message for the whole series of clicks: going back to the edited node must not try the
    // write again and show the error twice.
    QCOMPARE(m_window->messages(), QStringList{Refused});
    QCOMPARE(treeOf(*m_window->mainWindow())->selected(), node(before.last()));
    QCOMPARE(paneMismatch(), QString());
    QVERIFY(target->isVisible());
    QCOMPARE(textOf(target), typed);
    QCOMPARE(tableOf(table)->state(), Table::State::Edit);
    // The table has to stay on the edited row; had it moved on, the text still in the box would be
    // saved under another name.
    QCOMPARE(tableOf(table)->name(), row);
    QCOMPARE(this->stored(table, column, row), stored);

    // The whole value is replaced, since adding to it would leave "bad" in the text and the save
    // would be refused again.
    typeInto(target, QStringLiteral("good"), Typing::Replace);
    QTest::mouseClick(saveButtonOf(table), Qt::LeftButton);
    QCOMPARE(m_window->messages(), QStringList{Refused});
    QCOMPARE(this->stored(table, column, row), "good");
    // The click that was refused before must now go through, which shows that the failed attempt
    // left nothing blocking the table.
    click(clicks.last());
    QCOMPARE(m_window->messages(), QStringList{Refused});
    QCOMPARE(paneMismatch(), QString());
}

// The refusal comes inside the keyboard's own move: the selection and the
// tree's current node both go back, so the next key moves on from there.
void TestPanes::refusedWriteAtAKeyboardMove()
{
    start();
    run(m_window->folder(), RefuseBadValues);
    click(QStringLiteral("ShopA"));
    typeInto(control<BoundLineEdit>(*m_window->mainWindow(), "DBEdit2"), QStringLiteral("bad"));
    QTest::keyClick(control<BoundLineEdit>(*m_window->mainWindow(), "DBEdit2"), Qt::Key_Tab,
                    Qt::ShiftModifier);
    // The first two moves reach PlanA1 and PlanA2 and look up programs only, so the affiliate edit
    // is not tried until the third.
    keyInTree(Qt::Key_Down);
    keyInTree(Qt::Key_Down);
    keyInTree(Qt::Key_Down); // ShopB: the lookup of "affilates" is refused

    CatalogueView &tree = *treeOf(*m_window->mainWindow());
    QCOMPARE(m_window->messages(), QStringList{Refused});
    QCOMPARE(tree.selected(), node(QStringLiteral("ShopA")));
    // The current node is kept apart from the selection in a Qt view, and the arrow keys start
    // from it, so both have to be set back.
    QCOMPARE(tree.currentIndex(), tree.nodes().indexOf(node(QStringLiteral("ShopA"))));
    QCOMPARE(paneMismatch(), QString());
    QCOMPARE(control<BoundLineEdit>(*m_window->mainWindow(), "DBEdit2")->text(),
             QStringLiteral("http://a.examplebad"));

    // From ShopA this leads to PlanA1. Had the current node stayed on ShopB, the same key would
    // have gone to Ghost.
    keyInTree(Qt::Key_Down);
    QCOMPARE(tree.selected(), node(QStringLiteral("PlanA1")));
    QCOMPARE(paneMismatch(), QString());
}

void TestPanes::refusedWriteAtSave_data()
{
    QTest::addColumn<QString>("owner");
    QTest::addColumn<QString>("boxName");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("stored");

    QTest::newRow("affiliate") << "ShopA"
                               << "DBEdit2" << Affilates << "mainurl"
                               << "http://a.example";
    QTest::newRow("program") << "PlanA1"
                             << "DBMemo2" << Program << "codes"
                             << "code A1";
}

// Here the refusal comes from the save button and no other node is involved, so the selection has
// nowhere to go back to and must simply stay.
void TestPanes::refusedWriteAtSave()
{
    QFETCH(QString, owner);
    QFETCH(QString, boxName);
    QFETCH(QString, table);
    QFETCH(QString, column);
    QFETCH(QString, stored);

    start();
    run(m_window->folder(), RefuseBadValues);
    click(owner);
    QWidget *target = box(boxName);
    typeInto(target, QStringLiteral("bad"));
    QTest::mouseClick(saveButtonOf(table), Qt::LeftButton);

    QCOMPARE(m_window->messages(), QStringList{Refused});
    // Box and file differ on purpose after the refusal: the box keeps the typed text, while the
    // row still holds the old value.
    QCOMPARE(textOf(target), stored + QStringLiteral("bad"));
    QCOMPARE(tableOf(table)->state(), Table::State::Edit);
    QCOMPARE(this->stored(table, column, owner), stored);
    QCOMPARE(paneMismatch(), QString());

    typeInto(target, QStringLiteral("good"), Typing::Replace);
    QTest::mouseClick(saveButtonOf(table), Qt::LeftButton);
    // Still the one message from the first attempt, so the corrected save showed no error.
    QCOMPARE(m_window->messages(), QStringList{Refused});
    QCOMPARE(this->stored(table, column, owner), "good");
    QCOMPARE(textOf(target), QStringLiteral("good"));
}

QTEST_MAIN(TestPanes)
#include "tst_panes.moc"
