// "Delete affilate", "Delete program" and "Remove selected", used as a user
// would: clicking nodes, typing in the panes, pressing the pane's button or
// choosing the popup item, over a program folder with a real data file.
#include "catalogue/Catalogue.h"
#include "store/NameLookup.h"
#include "store/Table.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/ProgramFolder.h"
#include "tests/support/WindowTesting.h"
#include "tree/CatalogueModel.h"
#include "window/Binding.h"
#include "window/CatalogueView.h"
#include "window/MainWindow.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QMenu>
#include <QPushButton>
#include <QWindow>
#include <QtTest>

#include <memory>
#include <utility>

namespace {

enum class Command { DeleteAffilate, DeleteProgram, RemoveSelected };
constexpr std::pair<const char *, Command> Commands[] = {
    {"Delete affilate", Command::DeleteAffilate},
    {"Delete program", Command::DeleteProgram},
    {"Remove selected", Command::RemoveSelected},
};

const QString Affilates = QStringLiteral("affilates");
const QString Program = QStringLiteral("program");
const QString SubItems = QStringLiteral("Error|You must delete the sub-items first");

// The catalogue of every test: its tree file line, stored record number and
// the kind the start-up gives it. Ghost is an affiliate without a row; Loose,
// a second top-level line, has no kind (though a row of "affilates" bears its
// caption).
struct Line
{
    const char *text;
    int recordNumber;
    int kind;
};
constexpr Line Catalogue[] = {
    {"My Affilates", -1, 1}, {"\tShopA", 1, 2},  {"\t\tPlanA1", 1, 3},
    {"\t\tPlanA2", 2, 3},    {"\tShopB", 2, 2},  {"\t\tPlanB1", 3, 3},
    {"\tShopC", 3, 2},       {"\tGhost", -1, 2}, {"Loose", 4, 0},
};
const QStringList AffiliateRows{"ShopA", "ShopB", "ShopC", "Loose"};
// An affiliate and a program may share a name: "ShopC" is both.
const QStringList ProgramRows{"PlanA1", "PlanA2", "PlanB1", "ShopC"};

QString captionOf(const Line &line)
{
    return QString::fromLatin1(line.text).remove(QLatin1Char('\t'));
}

// The files as the fixture writes them end their lines in LF alone, which
// reads like CR LF: a file rewritten by the program shows by its endings.
QByteArray fixtureTreeFile()
{
    QByteArray bytes;
    for (const Line &line : Catalogue)
        bytes += QByteArray(line.text) + '\n';
    return bytes;
}

QByteArray fixtureRecordFile()
{
    QByteArray bytes;
    for (const Line &line : Catalogue)
        bytes += QByteArray::number(line.recordNumber) + '\n';
    return bytes;
}

// The files saveTree writes for the catalogue without the gone nodes.
std::pair<QByteArray, QByteArray> writtenFiles(const QStringList &gone)
{
    QByteArray tree, records;
    for (const Line &line : Catalogue) {
        if (gone.contains(captionOf(line)))
            continue;
        tree += QByteArray(line.text) + "\r\n";
        records += QByteArray::number(line.recordNumber) + "\r\n";
    }
    return {tree, records};
}

// Each node as "<tabs>caption [kind] #record number".
QString dumpLine(int level, const QString &caption, int kind, int recordNumber)
{
    return QString(level, QLatin1Char('\t')) + caption +
           QStringLiteral(" [%1] #%2").arg(kind).arg(recordNumber);
}

QStringList catalogueNodesWithout(const QStringList &gone)
{
    QStringList out;
    for (const Line &line : Catalogue) {
        const QString caption = captionOf(line);
        if (!gone.contains(caption))
            out << dumpLine(int(qstrlen(line.text)) - int(caption.size()), caption, line.kind,
                            line.recordNumber);
    }
    return out;
}

QStringList without(QStringList names, const QStringList &gone)
{
    for (const QString &name : gone)
        names.removeAll(name);
    return names;
}

} // namespace

Q_DECLARE_METATYPE(Command)

class TestDeletion : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void commands_data();
    void commands();
    void theNodesOwnRowGoes_data();
    void theNodesOwnRowGoes();
    void editOfTheDeletedRowIsDropped_data();
    void editOfTheDeletedRowIsDropped();
    void editOfAnotherRowFollowsTheLookup_data();
    void editOfAnotherRowFollowsTheLookup();
    void editOfTheOtherTableSurvives();
    void refusedDeleteChangesNothing_data();
    void refusedDeleteChangesNothing();
    void treeFilesFollowWhenShowingTheNextNodeFails();
    void failedSavePutsTheEntryBack_data();
    void failedSavePutsTheEntryBack();
    void removeSelectedTakesTheSelectedNodeNotTheOneUnderTheMouse();
    void doubleClickDeletesOneEntry();
    void noKeyDeletes_data();
    void noKeyDeletes();

private:
    // The catalogue (or the root alone) in a fresh folder, with more SQL run
    // on the data file first and as many rowless nodes as asked for at the
    // end of the tree; then the window, shown with every node expanded.
    void start(bool rootAlone = false, const QString &sql = {}, int padding = 0);
    void addCommandRows(const char *name, bool rootAlone, const QStringList &clicks,
                        const QStringList &goneNodes, const QStringList &goneAffiliates,
                        const QStringList &gonePrograms, const QString &selectedAfter, int pane,
                        const QStringList &messages);

    CatalogueNode *node(const QString &caption) const;
    void click(const QString &caption);
    void typeInto(QWidget *box, const QString &text);
    void give(Command command);
    void chooseRemoveSelected(const QPoint &at);

    QStringList dumpNodes() const;
    // 2, 3 or 4: the number of the visible pane.
    int visiblePane() const;
    void verifyUnchanged(const QString &selected, int pane);

    std::unique_ptr<WindowFixture> m_window;
};

void TestDeletion::init()
{
    m_window = std::make_unique<WindowFixture>();
}

void TestDeletion::cleanup()
{
    m_window.reset();
}

void TestDeletion::start(bool rootAlone, const QString &sql, int padding)
{
    ProgramFolder &folder = m_window->folder();
    if (rootAlone) {
        folder.write(QStringLiteral("myitems.dat"), "My Affilates\n");
        folder.write(QStringLiteral("settings.dat"), "-1\n");
    } else {
        QByteArray tree = fixtureTreeFile();
        QByteArray records = fixtureRecordFile();
        for (int i = 0; i < padding; ++i) {
            tree += "\tPadding " + QByteArray::number(i) + QByteArray(80, '.') + '\n';
            records += "-1\n";
        }
        folder.write(QStringLiteral("myitems.dat"), tree);
        folder.write(QStringLiteral("settings.dat"), records);
        folder.addRows(Affilates, AffiliateRows);
        folder.addRows(Program, ProgramRows);
    }
    if (!sql.isEmpty())
        folder.exec(sql);
    m_window->openExpanded();
}

CatalogueNode *TestDeletion::node(const QString &caption) const
{
    return nodeCalled(*treeOf(*m_window->mainWindow()), caption);
}

void TestDeletion::click(const QString &caption)
{
    clickNode(*treeOf(*m_window->mainWindow()), caption);
    QCOMPARE(treeOf(*m_window->mainWindow())->selected(), node(caption));
}

void TestDeletion::typeInto(QWidget *box, const QString &text)
{
    QVERIFY(box->isVisible());
    QTest::mouseClick(box, Qt::LeftButton);
    QTest::keyClicks(box, text);
}

void TestDeletion::give(Command command)
{
    const auto press = [](QPushButton *button) {
        // A button on a hidden pane cannot be clicked; click() stands for
        // its command reaching the handler all the same.
        if (button->isVisible())
            QTest::mouseClick(button, Qt::LeftButton);
        else
            button->click();
    };
    switch (command) {
    case Command::DeleteAffilate:
        press(control<QPushButton>(*m_window->mainWindow(), "Button1"));
        break;
    case Command::DeleteProgram:
        press(control<QPushButton>(*m_window->mainWindow(), "Button3"));
        break;
    case Command::RemoveSelected: {
        // Right-click where the selected node is, or on empty space.
        const CatalogueNode *selected = treeOf(*m_window->mainWindow())->selected();
        chooseRemoveSelected(
            selected ? centreOf(*treeOf(*m_window->mainWindow()), selected)
                     : QPoint(20, treeOf(*m_window->mainWindow())->viewport()->height() - 5));
        break;
    }
    }
}

void TestDeletion::chooseRemoveSelected(const QPoint &at)
{
    chooseTreeMenuItem(*m_window->mainWindow(), at, QStringLiteral("Remove selected"));
}

QStringList TestDeletion::dumpNodes() const
{
    QStringList out;
    const CatalogueModel &nodes = treeOf(*m_window->mainWindow())->nodes();
    for (CatalogueNode *each = nodes.firstNode(); each; each = nodes.nextNode(each))
        out << dumpLine(each->level(), each->caption(), qToUnderlying(each->kind()),
                        each->recordNumber());
    return out;
}

int TestDeletion::visiblePane() const
{
    const QFrame *panes[] = {control<QFrame>(*m_window->mainWindow(), "Panel2"),
                             control<QFrame>(*m_window->mainWindow(), "Panel3"),
                             control<QFrame>(*m_window->mainWindow(), "Panel4")};
    int visible = 0;
    for (int i = 0; i < 3; ++i) {
        if (panes[i]->isVisible())
            visible = visible ? -1 : i + 2; // -1: more than one
    }
    return visible;
}

// Rows, nodes and files as the fixture made them, the given node selected
// and its pane showing.
void TestDeletion::verifyUnchanged(const QString &selected, int pane)
{
    QCOMPARE(m_window->folder().names(Affilates), AffiliateRows);
    QCOMPARE(m_window->folder().names(Program), ProgramRows);
    QCOMPARE(dumpNodes(), catalogueNodesWithout({}));
    QCOMPARE(m_window->folder().read(QStringLiteral("myitems.dat")), fixtureTreeFile());
    QCOMPARE(m_window->folder().read(QStringLiteral("settings.dat")), fixtureRecordFile());
    QCOMPARE(treeOf(*m_window->mainWindow())->selected(), node(selected));
    QCOMPARE(visiblePane(), pane);
}

void TestDeletion::addCommandRows(const char *name, bool rootAlone, const QStringList &clicks,
                                  const QStringList &goneNodes, const QStringList &goneAffiliates,
                                  const QStringList &gonePrograms, const QString &selectedAfter,
                                  int pane, const QStringList &messages)
{
    for (const auto &[commandName, command] : Commands) {
        QTest::addRow("%s: %s", commandName, name)
            << command << rootAlone << clicks << goneNodes << goneAffiliates << gonePrograms
            << selectedAfter << pane << messages;
    }
}

void TestDeletion::commands_data()
{
    QTest::addColumn<Command>("command");
    QTest::addColumn<bool>("rootAlone");
    // Each caption is clicked and then the command given; an empty caption
    // gives the command with no node selected.
    QTest::addColumn<QStringList>("clicks");
    QTest::addColumn<QStringList>("goneNodes");
    QTest::addColumn<QStringList>("goneAffiliates");
    QTest::addColumn<QStringList>("gonePrograms");
    QTest::addColumn<QString>("selectedAfter");
    QTest::addColumn<int>("pane");
    QTest::addColumn<QStringList>("messages");

    const QStringList none;
    // Every command acts on the table of the selected node's own kind, so the
    // three give the same outcome, also where the pane showing holds the
    // other command's button.
    addCommandRows("no node selected", false, {""}, none, none, none, "", 2, none);
    addCommandRows("affiliate with programs", false, {"ShopA"}, none, none, none, "ShopA", 3,
                   {SubItems});
    addCommandRows("root with children", false, {"My Affilates"}, none, none, none, "My Affilates",
                   2, {SubItems});
    addCommandRows("root alone", true, {"My Affilates"}, none, none, none, "My Affilates", 2, none);
    addCommandRows("program, its next sibling shows", false, {"PlanA1"}, {"PlanA1"}, none,
                   {"PlanA1"}, "PlanA2", 4, none);
    addCommandRows("last program, then its affiliate", false, {"PlanB1", "ShopB"},
                   {"PlanB1", "ShopB"}, {"ShopB"}, {"PlanB1"}, "ShopC", 3, none);
    // The program row of the same name stays; the next node has no row.
    addCommandRows("affiliate, one without a row next", false, {"ShopC"}, {"ShopC"}, {"ShopC"},
                   none, "Ghost", 2, none);
    addCommandRows("node without a kind", false, {"Loose"}, none, none, none, "Loose", 2, none);
}

void TestDeletion::commands()
{
    QFETCH(Command, command);
    QFETCH(bool, rootAlone);
    QFETCH(QStringList, clicks);
    QFETCH(QStringList, goneNodes);
    QFETCH(QStringList, goneAffiliates);
    QFETCH(QStringList, gonePrograms);
    QFETCH(QString, selectedAfter);
    QFETCH(int, pane);
    QFETCH(QStringList, messages);

    start(rootAlone);
    for (const QString &caption : clicks) {
        if (!caption.isEmpty())
            click(caption);
        give(command);
    }

    QCOMPARE(m_window->messages(), messages);
    CatalogueModel &nodes = treeOf(*m_window->mainWindow())->nodes();
    QCOMPARE(nodes.root()->caption(), QStringLiteral("My Affilates"));
    QCOMPARE(nodes.root()->kind(), NodeKind::Root);
    QCOMPARE(treeOf(*m_window->mainWindow())->selected(),
             selectedAfter.isEmpty() ? nullptr : node(selectedAfter));
    QCOMPARE(visiblePane(), pane);
    // A detail pane shows the selected node's own row.
    if (pane == 3 && selectedAfter != QStringLiteral("My Affilates"))
        QCOMPARE(m_window->mainWindow()->catalogue().affiliates().name(), selectedAfter);
    if (pane == 4)
        QCOMPARE(m_window->mainWindow()->catalogue().programs().name(), selectedAfter);

    if (rootAlone) {
        // The fresh start emptied both tables; the files stay as written.
        QCOMPARE(dumpNodes(), QStringList{dumpLine(0, "My Affilates", 1, -1)});
        QCOMPARE(m_window->folder().rowCount(Affilates), 0);
        QCOMPARE(m_window->folder().rowCount(Program), 0);
        QCOMPARE(m_window->folder().read(QStringLiteral("myitems.dat")),
                 QByteArray("My Affilates\n"));
        QCOMPARE(m_window->folder().read(QStringLiteral("settings.dat")), QByteArray("-1\n"));
        return;
    }
    QCOMPARE(m_window->folder().names(Affilates), without(AffiliateRows, goneAffiliates));
    QCOMPARE(m_window->folder().names(Program), without(ProgramRows, gonePrograms));
    QCOMPARE(m_window->mainWindow()->catalogue().affiliates().rowCount(),
             m_window->folder().rowCount(Affilates));
    QCOMPARE(m_window->mainWindow()->catalogue().programs().rowCount(),
             m_window->folder().rowCount(Program));
    QCOMPARE(dumpNodes(), catalogueNodesWithout(goneNodes));
    if (goneNodes.isEmpty()) {
        QCOMPARE(m_window->folder().read(QStringLiteral("myitems.dat")), fixtureTreeFile());
        QCOMPARE(m_window->folder().read(QStringLiteral("settings.dat")), fixtureRecordFile());
    } else {
        const auto [tree, records] = writtenFiles(goneNodes);
        QCOMPARE(m_window->folder().read(QStringLiteral("myitems.dat")), tree);
        QCOMPARE(m_window->folder().read(QStringLiteral("settings.dat")), records);
    }
}

// Each step: "click <caption>", "key down|up", or "find <table> <name>" (the
// duplicate check of an add that is refused leaves the table on that row).
void TestDeletion::theNodesOwnRowGoes_data()
{
    QTest::addColumn<Command>("command");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QStringList>("goneAffiliates");
    QTest::addColumn<QStringList>("gonePrograms");

    for (const auto &[name, command] : Commands) {
        QTest::addRow("%s: after a refused add of an affiliate", name)
            << command << QStringList{"click ShopC", "find affilates ShopA"} << "ShopC"
            << QStringList{"ShopC"} << QStringList{};
        QTest::addRow("%s: after a refused add of a program", name)
            << command << QStringList{"click PlanA2", "find program PlanB1"} << "PlanA2"
            << QStringList{} << QStringList{"PlanA2"};
        // The lookup left "affilates" on its last row, Loose's: no row goes.
        QTest::addRow("%s: after a lookup that found nothing", name)
            << command << QStringList{"click ShopB", "click Ghost"} << "Ghost" << QStringList{}
            << QStringList{};
        QTest::addRow("%s: after keyboard selection", name)
            << command << QStringList{"click PlanA1", "key down"} << "PlanA2" << QStringList{}
            << QStringList{"PlanA2"};
        QTest::addRow("%s: after keyboard selection of another kind", name)
            << command << QStringList{"click ShopB", "key down"} << "PlanB1" << QStringList{}
            << QStringList{"PlanB1"};
    }
}

void TestDeletion::theNodesOwnRowGoes()
{
    QFETCH(Command, command);
    QFETCH(QStringList, steps);
    QFETCH(QString, target);
    QFETCH(QStringList, goneAffiliates);
    QFETCH(QStringList, gonePrograms);

    start();
    for (const QString &step : steps) {
        const QStringList words = step.split(QLatin1Char(' '));
        if (words[0] == QStringLiteral("click")) {
            click(words[1]);
        } else if (words[0] == QStringLiteral("key")) {
            QTest::keyClick(treeOf(*m_window->mainWindow()),
                            words[1] == QStringLiteral("down") ? Qt::Key_Down : Qt::Key_Up);
        } else {
            Table *table = words[1] == Affilates ? &m_window->mainWindow()->catalogue().affiliates()
                                                 : &m_window->mainWindow()->catalogue().programs();
            QVERIFY(locateByName(*table, words[2]));
        }
    }
    QCOMPARE(treeOf(*m_window->mainWindow())->selected(), node(target));

    give(command);

    QCOMPARE(m_window->messages(), QStringList());
    QVERIFY(!node(target));
    QCOMPARE(m_window->folder().names(Affilates), without(AffiliateRows, goneAffiliates));
    QCOMPARE(m_window->folder().names(Program), without(ProgramRows, gonePrograms));
    QCOMPARE(dumpNodes(), catalogueNodesWithout({target}));
    QCOMPARE(m_window->folder().read(QStringLiteral("myitems.dat")), writtenFiles({target}).first);
}

void TestDeletion::editOfTheDeletedRowIsDropped_data()
{
    QTest::addColumn<Command>("command");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("next"); // selected after the delete
    QTest::addColumn<int>("pane");

    // Ghost, selected next, has no row: the placeholder shows.
    QTest::newRow("Delete affilate") << Command::DeleteAffilate << "ShopC"
                                     << "Ghost" << 2;
    QTest::newRow("Remove selected, affiliate") << Command::RemoveSelected << "ShopC"
                                                << "Ghost" << 2;
    QTest::newRow("Delete program") << Command::DeleteProgram << "PlanA2"
                                    << "PlanA1" << 4;
    QTest::newRow("Remove selected, program") << Command::RemoveSelected << "PlanA2"
                                              << "PlanA1" << 4;
}

// The file refuses the typed value: had the delete written the edit first,
// the refusal would have shown and the row stayed.
void TestDeletion::editOfTheDeletedRowIsDropped()
{
    QFETCH(Command, command);
    QFETCH(QString, target);
    QFETCH(QString, next);
    QFETCH(int, pane);
    start(false, QStringLiteral("UPDATE affilates SET mainurl = 'http://' || name || '.example'"));
    ProgramFolder &folder = m_window->folder();
    folder.exec(QStringLiteral("CREATE TRIGGER typed_a BEFORE UPDATE ON affilates WHEN NEW.mainurl "
                               "LIKE '%typed%' BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    folder.exec(QStringLiteral("CREATE TRIGGER typed_p BEFORE UPDATE ON program WHEN NEW.codes "
                               "LIKE '%typed%' BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    const bool affiliate = folder.names(Affilates).contains(target);
    const QString table = affiliate ? Affilates : Program;
    const QString column = affiliate ? QStringLiteral("mainurl") : QStringLiteral("codes");
    QWidget *box =
        affiliate
            ? static_cast<QWidget *>(control<BoundLineEdit>(*m_window->mainWindow(), "DBEdit2"))
            : control<BoundTextEdit>(*m_window->mainWindow(), "DBMemo2");
    Table *rows = affiliate ? &m_window->mainWindow()->catalogue().affiliates()
                            : &m_window->mainWindow()->catalogue().programs();
    // The other rows' values as they are: the edit must reach none of them.
    std::vector<std::optional<QString>> values = folder.column(table, column);
    values.erase(values.begin() + folder.names(table).indexOf(target));

    click(target);
    typeInto(box, QStringLiteral("/typed"));
    give(command);

    QCOMPARE(m_window->messages(), QStringList());
    QVERIFY(!node(target));
    QCOMPARE(folder.names(table), without(affiliate ? AffiliateRows : ProgramRows, {target}));
    QCOMPARE(folder.column(table, column), values);
    QCOMPARE(rows->state(), Table::State::Browse);
    QCOMPARE(treeOf(*m_window->mainWindow())->selected(), node(next));
    QCOMPARE(visiblePane(), pane);

    // Nothing of the edit is left to reach another row.
    const QString other = folder.names(table).first();
    click(other);
    (affiliate ? control<QPushButton>(*m_window->mainWindow(), "Button2")
               : control<QPushButton>(*m_window->mainWindow(), "Button4"))
        ->click();
    QCOMPARE(m_window->messages(), QStringList());
    QCOMPARE(folder.column(table, column), values);
    const QString shown =
        affiliate ? control<BoundLineEdit>(*m_window->mainWindow(), "DBEdit2")->text()
                  : control<BoundTextEdit>(*m_window->mainWindow(), "DBMemo2")->toPlainText();
    QCOMPARE(shown, values.front().value_or(QString()));
}

// An edit of another row of the same table is written by the delete's lookup
// as by any lookup; refused, it stops the delete. The tree's silent selection
// (setSelected(), as the add dialogs select) leaves PlanA1 with its edit open.
void TestDeletion::editOfAnotherRowFollowsTheLookup_data()
{
    QTest::addColumn<Command>("command");
    QTest::addColumn<bool>("refused");
    for (const auto &[name, command] : Commands) {
        if (command == Command::DeleteAffilate)
            continue;
        QTest::addRow("%s: written", name) << command << false;
        QTest::addRow("%s: refused", name) << command << true;
    }
}

void TestDeletion::editOfAnotherRowFollowsTheLookup()
{
    QFETCH(Command, command);
    QFETCH(bool, refused);
    start(false, refused ? QStringLiteral("CREATE TRIGGER keep BEFORE UPDATE ON program BEGIN "
                                          "SELECT RAISE(ABORT, 'no writes now'); END")
                         : QString());
    click(QStringLiteral("PlanA1"));
    typeInto(control<BoundTextEdit>(*m_window->mainWindow(), "DBMemo2"), QStringLiteral("typed"));
    treeOf(*m_window->mainWindow())->setSelected(node(QStringLiteral("PlanA2")));

    // The command, before the queued follow of the selection has shown
    // PlanA2 (which writes the edit by itself): the menu's way to it turns
    // the event loop, and the pointer's travel onto the item lets the follow
    // run first.
    if (command == Command::RemoveSelected)
        control<QAction>(*m_window->mainWindow(), "Removeselected1")->trigger();
    else
        give(command);

    Table &programs = m_window->mainWindow()->catalogue().programs();
    if (refused) {
        // Said once, and the typing's own node selected again beside it.
        QCOMPARE(m_window->messages(), QStringList{"Orvanta|no writes now."});
        verifyUnchanged(QStringLiteral("PlanA1"), 4);
        QCOMPARE(programs.state(), Table::State::Edit);
        QCOMPARE(programs.name(), QStringLiteral("PlanA1"));
        return;
    }
    QCOMPARE(m_window->messages(), QStringList());
    QCOMPARE(m_window->folder().names(Program), without(ProgramRows, {"PlanA2"}));
    QCOMPARE(m_window->folder().column(Program, QStringLiteral("codes")),
             (std::vector<std::optional<QString>>{"typed", {}, {}}));
    QCOMPARE(dumpNodes(), catalogueNodesWithout({"PlanA2"}));
    QCOMPARE(programs.state(), Table::State::Browse);
}

void TestDeletion::editOfTheOtherTableSurvives()
{
    start();
    click(QStringLiteral("PlanA1"));
    typeInto(control<BoundTextEdit>(*m_window->mainWindow(), "DBMemo2"),
             QStringLiteral("kept code"));
    click(QStringLiteral("ShopC"));

    give(Command::DeleteAffilate);

    QCOMPARE(m_window->messages(), QStringList());
    QCOMPARE(m_window->folder().names(Affilates), (QStringList{"ShopA", "ShopB", "Loose"}));
    QCOMPARE(m_window->mainWindow()->catalogue().programs().state(), Table::State::Edit);
    QCOMPARE(m_window->folder().column(Program, QStringLiteral("codes")),
             (std::vector<std::optional<QString>>(4)));

    // The next lookup on "program" writes it, to the row it was typed on.
    click(QStringLiteral("PlanA2"));
    QCOMPARE(m_window->folder().column(Program, QStringLiteral("codes")),
             (std::vector<std::optional<QString>>{"kept code", {}, {}, {}}));
    QCOMPARE(m_window->folder().names(Program), ProgramRows);
}

void TestDeletion::refusedDeleteChangesNothing_data()
{
    QTest::addColumn<Command>("command");
    QTest::addColumn<QString>("trigger");
    QTest::addColumn<QString>("target");
    QTest::addColumn<int>("pane");
    QTest::addColumn<QString>("message");

    const QString keepPrograms = QStringLiteral(
        "CREATE TRIGGER keep BEFORE DELETE ON program BEGIN SELECT RAISE(ABORT, 'programs are "
        "kept'); END");
    const QString keepAffiliates = QStringLiteral(
        "CREATE TRIGGER keep BEFORE DELETE ON affilates BEGIN SELECT RAISE(ABORT, 'affiliates "
        "are kept'); END");
    for (const auto &[name, command] : Commands) {
        QTest::addRow("%s: program delete refused", name)
            << command << keepPrograms << "PlanA1" << 4 << "Orvanta|programs are kept.";
        QTest::addRow("%s: affiliate delete refused", name)
            << command << keepAffiliates << "ShopC" << 3 << "Orvanta|affiliates are kept.";
    }
}

void TestDeletion::refusedDeleteChangesNothing()
{
    QFETCH(Command, command);
    QFETCH(QString, trigger);
    QFETCH(QString, target);
    QFETCH(int, pane);
    QFETCH(QString, message);

    start(false, trigger);
    click(target);

    give(command);

    QCOMPARE(m_window->messages(), QStringList{message});
    verifyUnchanged(target, pane);
}

// The program's row and node are gone when showing the affiliate selected
// next fails on that affiliate's pending edit: the tree files still follow,
// or the program would come back, rowless, at the next start.
void TestDeletion::treeFilesFollowWhenShowingTheNextNodeFails()
{
    start(false, QStringLiteral("CREATE TRIGGER keep BEFORE UPDATE ON affilates BEGIN SELECT "
                                "RAISE(ABORT, 'no writes now'); END"));
    click(QStringLiteral("ShopB"));
    typeInto(control<BoundLineEdit>(*m_window->mainWindow(), "DBEdit3"),
             QStringLiteral("http://members.example"));
    click(QStringLiteral("PlanB1"));

    give(Command::DeleteProgram);

    QCOMPARE(m_window->messages(), QStringList{"Orvanta|no writes now."});
    QCOMPARE(m_window->folder().names(Program), without(ProgramRows, {"PlanB1"}));
    QCOMPARE(dumpNodes(), catalogueNodesWithout({"PlanB1"}));
    const auto [tree, records] = writtenFiles({"PlanB1"});
    QCOMPARE(m_window->folder().read(QStringLiteral("myitems.dat")), tree);
    QCOMPARE(m_window->folder().read(QStringLiteral("settings.dat")), records);
    QCOMPARE(treeOf(*m_window->mainWindow())->nodes().root()->kind(), NodeKind::Root);
    // ShopB's pane shows its edit, still open on its row.
    QCOMPARE(treeOf(*m_window->mainWindow())->selected(), node(QStringLiteral("ShopB")));
    QCOMPARE(visiblePane(), 3);
    QCOMPARE(m_window->mainWindow()->catalogue().affiliates().state(), Table::State::Edit);
    QCOMPARE(m_window->mainWindow()->catalogue().affiliates().name(), QStringLiteral("ShopB"));
    QCOMPARE(control<BoundLineEdit>(*m_window->mainWindow(), "DBEdit3")->text(),
             QStringLiteral("http://members.example"));
}

void TestDeletion::failedSavePutsTheEntryBack_data()
{
    QTest::addColumn<Command>("command");
    QTest::addColumn<QString>("target");
    QTest::addColumn<int>("pane");
    for (const auto &[name, command] : Commands) {
        if (command != Command::DeleteProgram)
            QTest::addRow("%s: affiliate with a password", name) << command << "ShopC" << 3;
        if (command != Command::DeleteAffilate) {
            QTest::addRow("%s: program with a sibling", name) << command << "PlanA1" << 4;
            QTest::addRow("%s: its affiliate's only program", name) << command << "PlanB1" << 4;
        }
    }
}

// The tree files cannot be written (a full disk) after the row and the node
// went: both come back as they were, the row under its own key (its sealed
// password still opens) and the node at its place, selected with its pane.
void TestDeletion::failedSavePutsTheEntryBack()
{
    QFETCH(Command, command);
    QFETCH(QString, target);
    QFETCH(int, pane);
    // The rowless nodes make the tree file far larger than the data file
    // and its journal: a size limit between the two stops only the tree files.
    start(false,
          QStringLiteral("UPDATE affilates SET password = 'pw-' || name, notes = 'about ' || name"),
          2000);
    click(target);
    ProgramFolder &folder = m_window->folder();
    const QStringList nodesBefore = dumpNodes();
    const QStringList entriesBefore = folder.entries();
    const QByteArray treeBefore = folder.read(QStringLiteral("myitems.dat"));
    const QByteArray recordsBefore = folder.read(QStringLiteral("settings.dat"));
    // Every row's values as the file holds them (passwords sealed), in browse order.
    const auto rows = [&folder] {
        QStringList out;
        for (const auto &[table, column] : {std::pair{Affilates, "name"},
                                            {Affilates, "password"},
                                            {Affilates, "notes"},
                                            {Program, "name"},
                                            {Program, "codes"}}) {
            QStringList values;
            for (const std::optional<QString> &value : folder.column(table, column))
                values << value.value_or(QStringLiteral("<null>"));
            out << table + QLatin1Char('.') + column + QStringLiteral(": ") +
                       values.join(QStringLiteral(" | "));
        }
        return out;
    };
    const auto rowsBefore = rows();
    const qint64 limit = treeBefore.size() / 2;
    QVERIFY(QFileInfo(folder.file(QStringLiteral("affilates.dat"))).size() < limit / 2);

    {
        ORVANTA_NEED_FILE_SIZE_LIMIT();
        const FileSizeLimit full(limit);
        give(command);
    }

    QCOMPARE(m_window->messages(),
             QStringList{
                 QStringLiteral("Orvanta|Cannot create file \"%1\". File too large.")
                     .arg(QDir::toNativeSeparators(folder.file(QStringLiteral("myitems.dat"))))});
    QCOMPARE(rows(), rowsBefore);
    QCOMPARE(dumpNodes(), nodesBefore);
    QCOMPARE(folder.read(QStringLiteral("myitems.dat")), treeBefore);
    QCOMPARE(folder.read(QStringLiteral("settings.dat")), recordsBefore);
    QCOMPARE(folder.entries(), entriesBefore);
    QCOMPARE(treeOf(*m_window->mainWindow())->selected(), node(target));
    QCOMPARE(visiblePane(), pane);
    if (pane == 3) {
        QCOMPARE(control<BoundLineEdit>(*m_window->mainWindow(), "DBEdit1")->text(), target);
        QCOMPARE(m_window->mainWindow()->catalogue().affiliates().value(QStringLiteral("password")),
                 "pw-" + target);
    } else {
        QCOMPARE(control<BoundLineEdit>(*m_window->mainWindow(), "DBEdit6")->text(), target);
    }

    // With room again the same command deletes the entry, and only it.
    m_window->messages().clear();
    give(command);
    QCOMPARE(m_window->messages(), QStringList());
    QVERIFY(!node(target));
    const bool affiliate = pane == 3;
    QCOMPARE(folder.names(Affilates), affiliate ? without(AffiliateRows, {target}) : AffiliateRows);
    QCOMPARE(folder.names(Program), affiliate ? ProgramRows : without(ProgramRows, {target}));
    QVERIFY(!folder.read(QStringLiteral("myitems.dat")).contains("\t" + target.toUtf8() + "\r\n"));
}

void TestDeletion::removeSelectedTakesTheSelectedNodeNotTheOneUnderTheMouse()
{
    start();
    click(QStringLiteral("PlanA2"));

    chooseRemoveSelected(centreOf(*treeOf(*m_window->mainWindow()), node(QStringLiteral("ShopC"))));

    QCOMPARE(m_window->messages(), QStringList());
    QCOMPARE(m_window->folder().names(Program), without(ProgramRows, {"PlanA2"}));
    QCOMPARE(m_window->folder().names(Affilates), AffiliateRows);
    QCOMPARE(dumpNodes(), catalogueNodesWithout({"PlanA2"}));
    QCOMPARE(treeOf(*m_window->mainWindow())->selected(), node(QStringLiteral("PlanA1")));
    QCOMPARE(visiblePane(), 4);
    QCOMPARE(m_window->mainWindow()->catalogue().programs().name(), QStringLiteral("PlanA1"));
}

// The second press of a double click on "Delete program" lands on "Delete
// affilate", which the pane of the affiliate selected next shows at the same
// place: it does nothing. A key presses a button every time.
void TestDeletion::doubleClickDeletesOneEntry()
{
    start();
    click(QStringLiteral("PlanB1"));
    MainWindow &window = *m_window->mainWindow();
    const QPoint at =
        control<QPushButton>(window, "Button3")
            ->mapTo(&window, control<QPushButton>(window, "Button3")->rect().center());
    QVERIFY(control<QPushButton>(window, "Button1")
                ->rect()
                .contains(control<QPushButton>(window, "Button1")->mapFrom(&window, at)));

    // Through the window system, which makes the second press a double click
    // on whatever is under the mouse by then.
    QTest::mouseDClick(window.windowHandle(), Qt::LeftButton, {}, at);

    QCOMPARE(m_window->messages(), QStringList());
    QCOMPARE(m_window->folder().names(Program), without(ProgramRows, {"PlanB1"}));
    QCOMPARE(m_window->folder().names(Affilates), AffiliateRows);
    QCOMPARE(dumpNodes(), catalogueNodesWithout({"PlanB1"}));
    QCOMPARE(visiblePane(), 3);
    QCOMPARE(control<BoundLineEdit>(window, "DBEdit1")->text(), QStringLiteral("ShopB"));

    control<QPushButton>(window, "Button1")->setFocus();
    QTest::keyClick(control<QPushButton>(window, "Button1"), Qt::Key_Space);
    QCOMPARE(m_window->folder().names(Affilates), without(AffiliateRows, {"ShopB"}));
    QCOMPARE(dumpNodes(), catalogueNodesWithout({"PlanB1", "ShopB"}));
}

void TestDeletion::noKeyDeletes_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("pane");
    QTest::addColumn<QString>("keys");

    for (const char *keys :
         {"Del", "Backspace", "Shift+Del", "Ctrl+Del", "Shift+F10, Esc", "Menu, Esc"}) {
        QTest::addRow("an affiliate, %s", keys) << "ShopC" << 3 << keys;
        QTest::addRow("a program, %s", keys) << "PlanB1" << 4 << keys;
    }
}

// The keys that delete elsewhere delete no entry here, and the popup menu
// opened from the keyboard acts only by its item.
void TestDeletion::noKeyDeletes()
{
    QFETCH(QString, caption);
    QFETCH(int, pane);
    QFETCH(QString, keys);

    start();
    click(caption);
    QCOMPARE(QApplication::focusWidget(), treeOf(*m_window->mainWindow()));
    // Each key goes where the focus is: the tree, or the menu once it opened.
    for (const QString &key : keys.split(QStringLiteral(", "))) {
        QWidget *menu = QApplication::activePopupWidget();
        QTest::keySequence(menu ? menu : treeOf(*m_window->mainWindow()), QKeySequence(key));
    }
    QTRY_VERIFY(!control<QMenu>(*m_window->mainWindow(), "PopupMenu1")->isVisible());
    verifyUnchanged(caption, pane);
    QCOMPARE(m_window->messages(), QStringList());
}

QTEST_MAIN(TestDeletion)
#include "tst_deletion.moc"
