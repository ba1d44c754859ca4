// The tree as the user left it: which affiliates showed their programs and
// which entry was selected come back at the next start, its pane with it,
// kept in the user's settings for each program folder apart.
#include "app/StartUp.h"
#include "catalogue/Catalogue.h"
#include "store/Table.h"
#include "tests/support/CatalogueTesting.h"
#include "tests/support/WindowTesting.h"
#include "tree/CatalogueModel.h"
#include "window/CatalogueView.h"
#include "window/MainWindow.h"

#include <QSettings>
#include <QtTest>

#include <memory>

namespace {

const QString TreeFile = QStringLiteral("myitems.dat");
const QString RecordFile = QStringLiteral("settings.dat");

// Alpha > (Basic, Gold), Beta > Alpha (a program named as the affiliate),
// Gamma > Solo, Delta.
const QByteArray Sample = crlfLines({"My Affilates", "\tAlpha", "\t\tBasic", "\t\tGold", "\tBeta",
                                     "\t\tAlpha", "\tGamma", "\t\tSolo", "\tDelta"});
const QByteArray SampleRecords = crlfLines({"-1", "1", "1", "2", "2", "3", "3", "4", "4"});

// Writes the tree files of this tree and a row for each of its entries.
void fill(const ProgramFolder &folder, const QByteArray &tree, const QByteArray &records,
          const QStringList &affiliates, const QStringList &programs)
{
    folder.write(TreeFile, tree);
    folder.write(RecordFile, records);
    folder.addRows(QStringLiteral("affilates"), affiliates);
    folder.addRows(QStringLiteral("program"), programs);
}

void fillSample(const ProgramFolder &folder)
{
    fill(folder, Sample, SampleRecords, {"Alpha", "Beta", "Gamma", "Delta"},
         {"Basic", "Gold", "Alpha", "Solo"});
}

// The node these captions lead to from the root down, or null.
CatalogueNode *nodeAlong(const CatalogueModel &nodes, const QStringList &path)
{
    CatalogueNode *node = nullptr;
    for (const QString &caption : path) {
        const auto children = node ? node->children() : nodes.topLevelNodes();
        const auto found = std::find_if(children.begin(), children.end(), [&](const auto *child) {
            return child->caption() == caption;
        });
        if (found == children.end())
            return nullptr;
        node = *found;
    }
    return node;
}

// The captions of the nodes the tree shows expanded, in the tree's order.
QStringList expandedIn(const CatalogueView &tree)
{
    QStringList expanded;
    const CatalogueModel &nodes = tree.nodes();
    for (CatalogueNode *node = nodes.firstNode(); node; node = nodes.nextNode(node))
        if (tree.isExpanded(nodes.indexOf(node)))
            expanded << node->caption();
    return expanded;
}

// The captions from the root down to the selected node; none without one.
QStringList selectedPath(const CatalogueView &tree)
{
    QStringList path;
    for (const CatalogueNode *node = tree.selected(); node; node = node->parent())
        path.prepend(node->caption());
    return path;
}

} // namespace

class TestRememberedTree : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void treeComesBackAsLeft_data();
    void treeComesBackAsLeft();
    void selectedFarDownComesInSight();
    void goneCaptionsAreSkipped();
    void eachProgramFolderKeepsItsOwn();
    void readOnlyRunRestoresAndKeepsTheMemory();
    void captionsKeptWhole_data();
    void captionsKeptWhole();

private:
    // The windows over the folder as it stands, the main one shown.
    void open(MainWindow::DetailPanes panes = MainWindow::DetailPanes::WithWindow);
    // Closes the main window as the user does, and opens the windows again.
    void restart(MainWindow::DetailPanes panes = MainWindow::DetailPanes::WithWindow);
    // Expands these nodes, as clicks on their buttons do, then selects the
    // node these captions lead to with a click (none for no captions).
    void leave(const QStringList &expand, const QStringList &select);
    // The sample catalogue's windows opened, the tree left as leave() leaves
    // it, and closed as the user does.
    void leaveSample(const QStringList &expand, const QStringList &select);
    MainWindow &window() const { return *m_window->mainWindow(); }
    CatalogueView &tree() const { return *treeOf(window()); }

    std::unique_ptr<WindowFixture> m_window;
};

void TestRememberedTree::init()
{
    m_window = std::make_unique<WindowFixture>();
}

void TestRememberedTree::cleanup()
{
    m_window.reset();
}

void TestRememberedTree::open(MainWindow::DetailPanes panes)
{
    QVERIFY(m_window->openWindows(panes));
    window().show();
    QVERIFY(QTest::qWaitForWindowExposed(&window()));
    // The passwords' key, made at the first start, is recorded in the data
    // file once it comes from the event loop.
    QTRY_VERIFY(!window().catalogue().affiliates().codecPending());
}

void TestRememberedTree::restart(MainWindow::DetailPanes panes)
{
    QVERIFY(window().close());
    open(panes);
}

void TestRememberedTree::leave(const QStringList &expand, const QStringList &select)
{
    for (const QString &caption : expand) {
        CatalogueNode *node = nodeCalled(tree(), caption);
        QVERIFY2(node, qPrintable(caption));
        tree().expand(node);
    }
    if (select.isEmpty())
        return;
    CatalogueNode *node = nodeAlong(tree().nodes(), select);
    QVERIFY2(node, qPrintable(select.join(QLatin1Char('/'))));
    QTest::mouseClick(tree().viewport(), Qt::LeftButton, {}, centreOf(tree(), node));
    QCOMPARE(tree().selected(), node);
}

void TestRememberedTree::leaveSample(const QStringList &expand, const QStringList &select)
{
    fillSample(m_window->folder());
    open();
    leave(expand, select);
    QVERIFY(window().close());
    m_window->closeWindows();
}

void TestRememberedTree::treeComesBackAsLeft_data()
{
    QTest::addColumn<QStringList>("expand");   // besides the root
    QTest::addColumn<QStringList>("select");   // the path to the entry clicked
    QTest::addColumn<bool>("collapseRoot");    // before the window closes
    QTest::addColumn<QStringList>("expanded"); // after the next start
    QTest::addColumn<QString>("pane");
    QTest::addColumn<MainWindow::DetailPanes>("panes");
    const auto now = MainWindow::DetailPanes::WithWindow;

    const QString root = RootCaption;
    QTest::newRow("a program, two affiliates expanded")
        << QStringList{"Alpha", "Gamma"} << QStringList{root, "Gamma", "Solo"} << false
        << QStringList{root, "Alpha", "Gamma"} << "Panel4 Solo" << now;
    // As the program's window makes them: the entry shown makes them sooner.
    QTest::newRow("a program, panes made after the first paint")
        << QStringList{"Alpha", "Gamma"} << QStringList{root, "Gamma", "Solo"} << false
        << QStringList{root, "Alpha", "Gamma"} << "Panel4 Solo"
        << MainWindow::DetailPanes::AfterFirstPaint;
    QTest::newRow("an affiliate without programs")
        << QStringList{"Beta"} << QStringList{root, "Delta"} << false << QStringList{root, "Beta"}
        << "Panel3 Delta" << now;
    // The same caption twice: each comes back as itself.
    QTest::newRow("the program named as an affiliate")
        << QStringList{"Beta"} << QStringList{root, "Beta", "Alpha"} << false
        << QStringList{root, "Beta"} << "Panel4 Alpha" << now;
    QTest::newRow("the affiliate named as a program")
        << QStringList{"Beta"} << QStringList{root, "Alpha"} << false << QStringList{root, "Beta"}
        << "Panel3 Alpha" << now;
    QTest::newRow("the root selected, nothing expanded")
        << QStringList{} << QStringList{root} << false << QStringList{root} << "Panel2" << now;
    QTest::newRow("nothing selected") << QStringList{"Gamma"} << QStringList{} << false
                                      << QStringList{root, "Gamma"} << "Panel2" << now;
    // What was expanded under it shows again once it is expanded.
    QTest::newRow("the root collapsed")
        << QStringList{"Alpha"} << QStringList{} << true << QStringList{"Alpha"} << "Panel2" << now;
}

void TestRememberedTree::treeComesBackAsLeft()
{
    QFETCH(QStringList, expand);
    QFETCH(QStringList, select);
    QFETCH(bool, collapseRoot);
    QFETCH(QStringList, expanded);
    QFETCH(QString, pane);
    QFETCH(MainWindow::DetailPanes, panes);
    fillSample(m_window->folder());
    open(panes);
    // A first start: the root's children show, nothing is selected.
    QCOMPARE(expandedIn(tree()), QStringList{RootCaption});
    QCOMPARE(tree().selected(), nullptr);

    leave(expand, select);
    if (collapseRoot)
        tree().collapse(tree().nodes().indexOf(tree().nodes().root()));
    const auto folderBefore = m_window->folder().snapshot();
    QVERIFY(window().close());
    QVERIFY(m_window->openWindows(panes));
    // Panes made after the first paint are not made for the remembered
    // entry before it.
    if (panes == MainWindow::DetailPanes::AfterFirstPaint)
        QVERIFY(!window().findChild<QFrame *>(QStringLiteral("Panel3")));
    window().show();
    QVERIFY(QTest::qWaitForWindowExposed(&window()));

    QCOMPARE(expandedIn(tree()), expanded);
    QTRY_COMPARE(selectedPath(tree()), select);
    QCOMPARE(visiblePane(window()), pane);
    // Where the keyboard goes on from, in sight.
    if (CatalogueNode *selected = tree().selected()) {
        const QModelIndex index = tree().nodes().indexOf(selected);
        QCOMPARE(tree().currentIndex(), index);
        QVERIFY(tree().viewport()->rect().contains(tree().visualRect(index)));
    }
    // In the user's settings; the program folder is as it was.
    QVERIFY(QFile::exists(m_window->userSettings().file()));
    QVERIFY(m_window->folder().snapshot() == folderBefore);
    QCOMPARE(m_window->messages(), QStringList());
}

void TestRememberedTree::selectedFarDownComesInSight()
{
    // Far more affiliates than the tree has rows for.
    QByteArray treeFile = crlfLines({"My Affilates"});
    QByteArray records = crlfLines({"-1"});
    QStringList affiliates;
    for (int i = 1; i <= 80; ++i) {
        affiliates << QStringLiteral("Shop %1").arg(i);
        treeFile += crlfLines({("\t" + affiliates.back().toUtf8()).constData()});
        records += crlfLines({QByteArray::number(i).constData()});
    }
    fill(m_window->folder(), treeFile, records, affiliates, {});
    open();
    CatalogueNode *shop = nodeCalled(tree(), QStringLiteral("Shop 70"));
    tree().scrollTo(tree().nodes().indexOf(shop));
    leave({}, {RootCaption, QStringLiteral("Shop 70")});
    restart();

    QCOMPARE(tree().selected(), nodeCalled(tree(), QStringLiteral("Shop 70")));
    const QModelIndex index = tree().nodes().indexOf(tree().selected());
    QVERIFY(tree().viewport()->rect().contains(tree().visualRect(index)));
    QCOMPARE(visiblePane(window()), QStringLiteral("Panel3 Shop 70"));
}

void TestRememberedTree::goneCaptionsAreSkipped()
{
    leaveSample({"Alpha", "Gamma"}, {RootCaption, "Gamma", "Solo"});
    // Meanwhile another copy of the catalogue came back from a backup: Gamma
    // is "Gamma 2" there, with its program.
    m_window->folder().write(TreeFile, crlfLines({"My Affilates", "\tAlpha", "\t\tBasic", "\tBeta",
                                                  "\t\tAlpha", "\tGamma 2", "\t\tSolo"}));
    m_window->folder().write(RecordFile, crlfLines({"-1", "1", "1", "2", "3", "3", "4"}));
    open();

    QCOMPARE(expandedIn(tree()), (QStringList{RootCaption, "Alpha"}));
    QCOMPARE(tree().selected(), nullptr);
    QCOMPARE(visiblePane(window()), QStringLiteral("Panel2"));
    QCOMPARE(m_window->messages(), QStringList());
}

void TestRememberedTree::eachProgramFolderKeepsItsOwn()
{
    leaveSample({"Alpha"}, {RootCaption, "Alpha", "Basic"});

    // Another program folder with the same captions, in the same user's
    // settings.
    {
        ProgramFolder other;
        fillSample(other);
        Catalogue catalogue(other.path());
        QVERIFY(openCatalogue(catalogue));
        auto otherWindow = std::make_unique<MainWindow>(catalogue);
        otherWindow->show();
        QVERIFY(QTest::qWaitForWindowExposed(otherWindow.get()));
        QCOMPARE(expandedIn(*treeOf(*otherWindow)), QStringList{RootCaption});
        QCOMPARE(treeOf(*otherWindow)->selected(), nullptr);
        clickNode(*treeOf(*otherWindow), QStringLiteral("Solo"));
        QVERIFY(otherWindow->close());
    }

    open();
    QCOMPARE(expandedIn(tree()), (QStringList{RootCaption, "Alpha"}));
    QCOMPARE(selectedPath(tree()), (QStringList{RootCaption, "Alpha", "Basic"}));
    QCOMPARE(visiblePane(window()), QStringLiteral("Panel4 Basic"));
}

// A run that could not read the whole catalogue shows the tree as it was
// left too, and leaves that memory as it found it, for the next whole run.
void TestRememberedTree::readOnlyRunRestoresAndKeepsTheMemory()
{
    leaveSample({"Alpha", "Gamma"}, {RootCaption, "Alpha", "Gold"});

    // A record-number file one line short: the tree loads, nothing is
    // written in this run.
    m_window->folder().write(RecordFile, crlfLines({"-1", "1", "1", "2", "2", "3", "3", "4"}));
    open();
    QCOMPARE(m_window->messages().size(), 1);
    QVERIFY(window().catalogue().isReadOnly());
    m_window->messages().clear();
    QCOMPARE(expandedIn(tree()), (QStringList{RootCaption, "Alpha", "Gamma"}));
    QCOMPARE(selectedPath(tree()), (QStringList{RootCaption, "Alpha", "Gold"}));
    QCOMPARE(visiblePane(window()), QStringLiteral("Panel4 Gold"));

    tree().collapse(tree().nodes().indexOf(nodeCalled(tree(), QStringLiteral("Alpha"))));
    clickNode(tree(), QStringLiteral("Delta"));
    const auto folderBefore = m_window->folder().snapshot();
    QVERIFY(window().close());
    m_window->closeWindows();
    QVERIFY(m_window->folder().snapshot() == folderBefore);

    m_window->folder().write(RecordFile, SampleRecords);
    open();
    QCOMPARE(m_window->messages(), QStringList());
    QCOMPARE(expandedIn(tree()), (QStringList{RootCaption, "Alpha", "Gamma"}));
    QCOMPARE(selectedPath(tree()), (QStringList{RootCaption, "Alpha", "Gold"}));
}

void TestRememberedTree::captionsKeptWhole_data()
{
    QTest::addColumn<QString>("caption");
    // What a settings file's own syntax could take for something else.
    QTest::newRow("comma") << "Shop, Ltd";
    QTest::newRow("quotes") << "\"Quoted\" shop";
    QTest::newRow("at sign first") << "@Variant(shop)";
    QTest::newRow("equals, semicolon, hash") << "a=b; #c";
    QTest::newRow("backslash and slash") << "back\\slash/shop";
    QTest::newRow("group brackets") << "[Trees]";
    QTest::newRow("beyond Latin-1") << "Ünïcødé 日本 🛒";
}

void TestRememberedTree::captionsKeptWhole()
{
    QFETCH(QString, caption);
    const QByteArray utf8 = caption.toUtf8();
    fill(m_window->folder(),
         crlfLines({"My Affilates", "\tOther", "\t\tFirst", ("\t" + utf8).constData(),
                    ("\t\t" + utf8).constData()}),
         crlfLines({"-1", "1", "1", "2", "2"}), {"Other", caption}, {"First", caption});
    open();
    leave({"Other", caption}, {RootCaption, caption, caption});
    restart();

    QCOMPARE(expandedIn(tree()), (QStringList{RootCaption, "Other", caption}));
    QCOMPARE(selectedPath(tree()), (QStringList{RootCaption, caption, caption}));
    QCOMPARE(visiblePane(window()), QStringLiteral("Panel4 ") + caption);
}

QTEST_MAIN(TestRememberedTree)
#include "tst_rememberedtree.moc"
