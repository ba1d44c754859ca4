// The find field over the tree, used as a user would: Ctrl+F, typing, F3 and
// Return, Esc and clicks, over a program folder with a real data file; the
// pane follows every node found as it follows a click.
#include "catalogue/Catalogue.h"
#include "store/Table.h"
#include "tests/support/WindowTesting.h"
#include "tree/CatalogueModel.h"
#include "window/Binding.h"
#include "window/CatalogueView.h"
#include "window/FindField.h"
#include "window/MainWindow.h"

#include <QClipboard>
#include <QFrame>
#include <QPushButton>
#include <QScrollBar>
#include <QtTest>

#include <memory>

namespace {

// Ghost has no row. Only the root is expanded at start.
const QByteArray TreeFile("My Affilates\r\n\tShopA\r\n\t\tPlanA1\r\n\t\tPlanA2\r\n\tShopB\r\n"
                          "\t\tPlanB1\r\n\tGhost\r\n");
const QByteArray RecordFile("-1\r\n1\r\n1\r\n2\r\n2\r\n3\r\n-1\r\n");
const QStringList Rows{
    QStringLiteral("INSERT INTO affilates (name, mainurl) VALUES "
                   "('ShopA', 'http://a.example'), ('ShopB', 'http://b.example')"),
    QStringLiteral("INSERT INTO program (name, codes) VALUES "
                   "('PlanA1', 'code A1'), ('PlanA2', 'code A2'), ('PlanB1', 'code B1')"),
};

} // namespace

class TestFind : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void opensOverTheTree_data();
    void opensOverTheTree();
    void typingSelects_data();
    void typingSelects();
    void nextAndPrevious_data();
    void nextAndPrevious();
    void noMatch();
    void foundAsAClickWouldBe();
    void matchesShowClearOfTheField();
    void hides_data();
    void hides();

private:
    void start(const QByteArray &treeFile = TreeFile, const QByteArray &recordFile = RecordFile);
    MainWindow &window() const { return *m_window->mainWindow(); }
    FindField &field() const { return *control<FindField>(window(), "findField"); }
    CatalogueNode *node(const QString &caption) const;
    bool isExpanded(const QString &caption) const;
    // The selected node's caption, or empty.
    QString selected() const;
    // The visible pane and its name box: "Panel3 ShopA", "Panel2".
    QString pane() const;
    void openField();
    void typeInField(const QString &text);

    std::unique_ptr<WindowFixture> m_window;
};

void TestFind::init()
{
    m_window = std::make_unique<WindowFixture>();
}

void TestFind::cleanup()
{
    m_window.reset();
}

void TestFind::start(const QByteArray &treeFile, const QByteArray &recordFile)
{
    ProgramFolder &folder = m_window->folder();
    folder.write(QStringLiteral("myitems.dat"), treeFile);
    folder.write(QStringLiteral("settings.dat"), recordFile);
    for (const QString &sql : Rows)
        folder.exec(sql);
    m_window->openWindows();
    window().show();
    QVERIFY(QTest::qWaitForWindowActive(&window()));
    QVERIFY(field().isHidden());
}

CatalogueNode *TestFind::node(const QString &caption) const
{
    return nodeCalled(*treeOf(window()), caption);
}

bool TestFind::isExpanded(const QString &caption) const
{
    return treeOf(window())->isExpanded(treeOf(window())->nodes().indexOf(node(caption)));
}

QString TestFind::selected() const
{
    const CatalogueNode *n = treeOf(window())->selected();
    return n ? n->caption() : QString();
}

QString TestFind::pane() const
{
    if (control<QFrame>(window(), "Panel3")->isVisible())
        return QStringLiteral("Panel3 ") + control<BoundLineEdit>(window(), "DBEdit1")->text();
    if (control<QFrame>(window(), "Panel4")->isVisible())
        return QStringLiteral("Panel4 ") + control<BoundLineEdit>(window(), "DBEdit6")->text();
    return control<QFrame>(window(), "Panel2")->objectName();
}

void TestFind::openField()
{
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F, Qt::ControlModifier);
    QVERIFY(field().isVisible());
    QCOMPARE(QApplication::focusWidget(), &field());
}

void TestFind::typeInField(const QString &text)
{
    QTest::keyClicks(&field(), text);
}

void TestFind::opensOverTheTree_data()
{
    QTest::addColumn<QString>("focus"); // the control that has the focus at Ctrl+F
    QTest::newRow("the tree") << "TreeView1";
    QTest::newRow("a box of the affiliate pane") << "DBEdit2";
    QTest::newRow("a memo of the program pane") << "DBMemo2";
}

// Ctrl+F from anywhere in the window opens the field inside the tree's
// frame, over its last rows; the tree keeps its place and size, and nothing
// is selected by opening it.
void TestFind::opensOverTheTree()
{
    QFETCH(QString, focus);
    start();
    clickNode(*treeOf(window()), focus == QLatin1String("DBMemo2") ? QStringLiteral("PlanA1")
                                                                   : QStringLiteral("ShopA"));
    auto *target = window().findChild<QWidget *>(focus);
    target->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), target);
    const QString before = selected();

    openField();
    QCOMPARE(field().parentWidget(), treeOf(window()));
    QCOMPARE(treeOf(window())->geometry(), QRect(6, 6, 205, 280));
    const QRect inside = treeOf(window())->contentsRect();
    const QRect at = field().geometry();
    QVERIFY(inside.contains(at));
    QVERIFY(at.bottom() > inside.bottom() - 5);
    QVERIFY(at.height() < inside.height() / 8);
    QVERIFY(treeOf(window())->viewport()->geometry().bottom() < at.top());
    QCOMPARE(selected(), before);
    QVERIFY(!field().noMatch());
}

void TestFind::typingSelects_data()
{
    QTest::addColumn<QString>("from"); // selected by a click first; empty for none
    QTest::addColumn<QString>("typed");
    // After each keystroke: the selected node and the pane shown.
    QTest::addColumn<QStringList>("found");

    QTest::newRow("from no node, the first of all; then a collapsed program")
        << ""
        << "a2" << QStringList{"My Affilates|Panel2", "PlanA2|Panel4 PlanA2"};
    QTest::newRow("after the current node, not the current one")
        << "ShopA"
        << "shop"
        << QStringList{"ShopB|Panel3 ShopB", "ShopB|Panel3 ShopB", "ShopB|Panel3 ShopB",
                       "ShopB|Panel3 ShopB"};
    QTest::newRow("round the end, ignoring case")
        << "Ghost"
        << "PLANA1"
        << QStringList{"ShopA|Panel3 ShopA",   "PlanA1|Panel4 PlanA1", "PlanA1|Panel4 PlanA1",
                       "PlanA1|Panel4 PlanA1", "PlanA1|Panel4 PlanA1", "PlanA1|Panel4 PlanA1"};
    QTest::newRow("narrowing keeps the match until it no longer matches")
        << "My Affilates"
        << "planb"
        << QStringList{"ShopA|Panel3 ShopA", "PlanA1|Panel4 PlanA1", "PlanA1|Panel4 PlanA1",
                       "PlanA1|Panel4 PlanA1", "PlanB1|Panel4 PlanB1"};
    QTest::newRow("a node without a row: the placeholder")
        << "ShopB"
        << "gh" << QStringList{"Ghost|Panel2", "Ghost|Panel2"};
}

void TestFind::typingSelects()
{
    QFETCH(QString, from);
    QFETCH(QString, typed);
    QFETCH(QStringList, found);

    start();
    if (!from.isEmpty())
        clickNode(*treeOf(window()), from);
    QVERIFY(!isExpanded(QStringLiteral("ShopA")));
    QVERIFY(!isExpanded(QStringLiteral("ShopB")));
    openField();
    for (qsizetype i = 0; i < typed.size(); ++i) {
        QTest::keyClick(&field(), typed[i].toLatin1());
        QCOMPARE(selected() + QLatin1Char('|') + pane(), found[i]);
        QVERIFY(!field().noMatch());
    }
    // Its path is expanded; the others stay as they were.
    for (CatalogueNode *up = node(selected())->parent(); up; up = up->parent())
        QVERIFY(treeOf(window())->isExpanded(treeOf(window())->nodes().indexOf(up)));
    if (selected() != QLatin1String("PlanB1"))
        QVERIFY(!isExpanded(QStringLiteral("ShopB")));
    QCOMPARE(QApplication::focusWidget(), &field());
    QCOMPARE(m_window->messages(), QStringList());
}

void TestFind::nextAndPrevious_data()
{
    QTest::addColumn<QString>("typed");
    // Keys, each followed by the node selected after it; text is typed.
    QTest::addColumn<QStringList>("steps");

    QTest::newRow("F3 round the tree")
        << "plan" << QStringList{"F3", "PlanA2", "F3", "PlanB1", "F3", "PlanA1", "F3", "PlanA2"};
    QTest::newRow("Return as F3") << "plan" << QStringList{"Return", "PlanA2", "Enter", "PlanB1"};
    QTest::newRow("Shift+F3 back round the tree")
        << "plan"
        << QStringList{"Shift+F3", "PlanB1", "Shift+F3", "PlanA2", "Shift+Return", "PlanA1"};
    QTest::newRow("a longer text keeps the match stepped to")
        << "plan" << QStringList{"F3", "PlanA2", "a", "PlanA2", "F3", "PlanA1"};
    QTest::newRow("a longer text after a step back")
        << "shop" << QStringList{"Shift+F3", "ShopB", "b", "ShopB"};
    QTest::newRow("the only match stays")
        << "b1" << QStringList{"F3", "PlanB1", "Shift+F3", "PlanB1"};
}

// From the node selected now, not the one the field opened on; the pane
// follows each step.
void TestFind::nextAndPrevious()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, steps);

    start();
    clickNode(*treeOf(window()), QStringLiteral("My Affilates"));
    openField();
    typeInField(typed);
    for (qsizetype i = 0; i < steps.size(); i += 2) {
        const QString &key = steps[i];
        if (key.size() == 1)
            QTest::keyClick(&field(), key[0].toLatin1());
        else
            QTest::keySequence(&field(), QKeySequence(key));
        QCOMPARE(selected(), steps[i + 1]);
        QVERIFY2(pane().endsWith(steps[i + 1]), qPrintable(pane()));
        QVERIFY(!field().noMatch());
    }
    QCOMPARE(QApplication::focusWidget(), &field());
}

// Nothing matches: the selection and the pane stay, the field is marked (in
// red over its base colour) until a text matches again or it is empty. The
// other fields' values are not searched: captions only.
void TestFind::noMatch()
{
    start();
    clickNode(*treeOf(window()), QStringLiteral("ShopB"));
    openField();
    const QColor base = field().palette().color(QPalette::Base);
    auto background = [this] {
        return field().grab().toImage().pixelColor(field().width() - 4, 4);
    };
    QCOMPARE(background(), base);

    // Pasted whole: what is typed first may well match.
    for (const QString &text :
         {QStringLiteral("zz"), QStringLiteral("b.example"), QStringLiteral("code b1")}) {
        QGuiApplication::clipboard()->setText(text);
        QTest::keyClick(&field(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(&field(), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(field().text(), text);
        QVERIFY(field().noMatch());
        QCOMPARE(selected(), QStringLiteral("ShopB"));
        QCOMPARE(pane(), QStringLiteral("Panel3 ShopB"));
        const QColor marked = background();
        QVERIFY2(marked.red() > marked.green() + 20 && marked.red() > marked.blue() + 20,
                 qPrintable(marked.name()));
        QTest::keyClick(&field(), Qt::Key_F3);
        QCOMPARE(selected(), QStringLiteral("ShopB"));
        QVERIFY(field().noMatch());
    }

    QTest::keyClick(&field(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(&field(), Qt::Key_Backspace);
    QVERIFY(!field().noMatch());
    QCOMPARE(background(), base);
    QCOMPARE(selected(), QStringLiteral("ShopB"));
    typeInField(QStringLiteral("plan"));
    QVERIFY(!field().noMatch());
    QCOMPARE(selected(), QStringLiteral("PlanB1"));
}

// What a click does for the node it selects: the pending edit of the table
// looked up is written before the found entry shows.
void TestFind::foundAsAClickWouldBe()
{
    start();
    clickNode(*treeOf(window()), QStringLiteral("ShopA"));
    QTest::mouseClick(control<BoundLineEdit>(window(), "DBEdit2"), Qt::LeftButton);
    QTest::keyClick(control<BoundLineEdit>(window(), "DBEdit2"), Qt::Key_End);
    QTest::keyClicks(control<BoundLineEdit>(window(), "DBEdit2"), QStringLiteral("/typed"));
    openField();
    typeInField(QStringLiteral("shopb"));
    QCOMPARE(pane(), QStringLiteral("Panel3 ShopB"));
    QCOMPARE(control<BoundLineEdit>(window(), "DBEdit2")->text(),
             QStringLiteral("http://b.example"));
    QCOMPARE(
        m_window->folder().column(QStringLiteral("affilates"), QStringLiteral("mainurl")).at(0),
        "http://a.example/typed");
    QCOMPARE(window().catalogue().affiliates().state(), Table::State::Browse);
    QCOMPARE(m_window->messages(), QStringList());
}

// The field takes the room below the tree's rows, beside a scroll bar that
// comes with a path expanded: a match among the last rows shows above it.
void TestFind::matchesShowClearOfTheField()
{
    QByteArray tree("My Affilates\r\n");
    QByteArray records("-1\r\n");
    for (int i = 0; i < 12; ++i) {
        tree += QStringLiteral("\tShop %1\r\n").arg(i, 2, 10, QLatin1Char('0')).toLatin1();
        records += "-1\r\n";
        for (const char plan : {'a', 'b', 'c', 'd', 'e'}) {
            tree += QStringLiteral("\t\tPlan %1%2\r\n")
                        .arg(i, 2, 10, QLatin1Char('0'))
                        .arg(QLatin1Char(plan))
                        .toLatin1();
            records += "-1\r\n";
        }
    }
    start(tree, records);
    CatalogueView &view = *treeOf(window());
    QVERIFY(!view.verticalScrollBar()->isVisible());
    clickNode(view, QStringLiteral("My Affilates"));
    openField();
    for (const QString &text : {QStringLiteral("plan 11e"), QStringLiteral("shop 11"),
                                QStringLiteral("plan 05c"), QStringLiteral("plan 11a")}) {
        QGuiApplication::clipboard()->setText(text);
        QTest::keyClick(&field(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(&field(), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(selected().toLower(), text);
        QTRY_VERIFY(view.verticalScrollBar()->isVisible());
        const QRect rows = view.viewport()->geometry();
        QVERIFY2(field().geometry().right() <= rows.right(), qPrintable(text));
        QVERIFY2(rows.bottom() < field().geometry().top(), qPrintable(text));
        const QRect row = view.visualRect(view.nodes().indexOf(node(selected())));
        QVERIFY2(view.viewport()->rect().contains(row), qPrintable(text));
    }
}

void TestFind::hides_data()
{
    QTest::addColumn<QString>("then"); // what the user does with the field open
    QTest::addColumn<bool>("hidden");
    QTest::addColumn<QString>("selectedAfter");

    QTest::newRow("Esc") << "Esc" << true << "PlanA2";
    QTest::newRow("a click on a node") << "click ShopB" << true << "ShopB";
    QTest::newRow("a click on the tree's empty space") << "click below" << true << "PlanA2";
    QTest::newRow("a click in a box of the pane") << "click box" << false << "PlanA2";
}

void TestFind::hides()
{
    QFETCH(QString, then);
    QFETCH(bool, hidden);
    QFETCH(QString, selectedAfter);

    start();
    openField();
    typeInField(QStringLiteral("a2"));
    QCOMPARE(selected(), QStringLiteral("PlanA2"));
    CatalogueView &tree = *treeOf(window());
    if (then == QLatin1String("Esc")) {
        QTest::keyClick(&field(), Qt::Key_Escape);
        QCOMPARE(QApplication::focusWidget(), &tree);
    } else if (then == QLatin1String("click ShopB")) {
        clickNode(tree, QStringLiteral("ShopB"));
    } else if (then == QLatin1String("click below")) {
        const QRect last = tree.visualRect(tree.nodes().indexOf(node(QStringLiteral("Ghost"))));
        QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, last.bottomLeft() + QPoint(5, 5));
    } else {
        QTest::mouseClick(control<BoundTextEdit>(window(), "DBMemo2")->viewport(), Qt::LeftButton);
    }
    QCOMPARE(field().isHidden(), hidden);
    // Hidden, it gives the tree's rows their whole room back.
    QCOMPARE(tree.viewport()->geometry().bottom() == tree.contentsRect().bottom(), hidden);
    QCOMPARE(selected(), selectedAfter);
    QVERIFY2(pane().endsWith(selectedAfter), qPrintable(pane()));

    // Opened again, it holds its text selected, and typing searches from the
    // node selected now.
    openField();
    QCOMPARE(field().selectedText(), QStringLiteral("a2"));
    typeInField(QStringLiteral("shop"));
    QCOMPARE(field().text(), QStringLiteral("shop"));
    QCOMPARE(selected(), selectedAfter == QLatin1String("ShopB") ? QStringLiteral("ShopA")
                                                                 : QStringLiteral("ShopB"));
}

QTEST_MAIN(TestFind)
#include "tst_find.moc"
