// Start-up of the main window over a program folder: the data file check, the
// tables, the tree files, the fresh-tree wipe and the failure handling.
#include "app/StartUp.h"
#include "catalogue/Catalogue.h"
#include "catalogue/Paths.h"
#include "store/Table.h"
#include "tests/support/ProgramFolder.h"
#include "tests/support/WindowTesting.h"
#include "tree/CatalogueModel.h"
#include "window/CatalogueView.h"
#include "window/MainWindow.h"

#include <QDir>
#include <QFileInfo>
#include <QtTest>

#include <memory>

namespace {

// Prepares a program folder for each data row, opens a Catalogue on it and checks the recorded
// messages, the tree and what is left in the folder. startup() uses Fresh and NotADatabase, where
// openCatalogue() succeeds and a MainWindow is built over the catalogue; missingDataFile() uses
// Missing and Folder, where it fails and no window is made. The folder is listed before the
// catalogue is opened and again after window and catalogue are gone, so whatever they write while
// closing counts too.
enum class DataFile { Fresh, Missing, Folder, NotADatabase };

const QStringList SampleAffiliates{QStringLiteral("ShopA"), QStringLiteral("ShopB")};
const QStringList SamplePrograms{QStringLiteral("PlanB")};
const QByteArray NotADatabaseBytes("this is a text file, not a database\r\n");

// Each node as "<one tab per level>caption [kind]", with "+" after a node
// that has children and is expanded.
QStringList dumpTree(const CatalogueView &tree)
{
    QStringList out;
    const CatalogueModel &nodes = tree.nodes();
    for (CatalogueNode *node = nodes.firstNode(); node; node = nodes.nextNode(node)) {
        // The kind is printed as its number, so the expected trees depend on the values of the
        // enum: a node at level 1 with kind 2 gives "\tShopA [2]".
        QString line = QString(node->level(), QLatin1Char('\t')) + node->caption() +
                       QStringLiteral(" [%1]").arg(qToUnderlying(node->kind()));
        // A node without children gets no "+", whatever the view says about it.
        if (node->hasChildren() && tree.isExpanded(nodes.indexOf(node)))
            line += QLatin1Char('+');
        out << line;
    }
    return out;
}

} // namespace

// Lets QTest::addColumn and QFETCH carry the enum in a QVariant. The macro has to stand at global
// scope, hence after the unnamed namespace.
Q_DECLARE_METATYPE(DataFile)

class TestStartup : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void startup_data();
    void startup();
    void missingDataFile_data();
    void missingDataFile();

private:
    std::unique_ptr<MessageRecorder> m_recorder;
};

void TestStartup::init()
{
    // A new recorder for each data row, so that no row sees the messages of the one before.
    m_recorder = std::make_unique<MessageRecorder>();
}

void TestStartup::cleanup()
{
    // Runs after a failed check as well, when the test function has returned early.
    m_recorder.reset();
}

void TestStartup::startup_data()
{
    QTest::addColumn<DataFile>("dataFile");
    QTest::addColumn<QVariant>("treeFile");     // invalid: no such file
    QTest::addColumn<QVariant>("settingsFile"); // invalid: no such file
    QTest::addColumn<QStringList>("messages");  // "title|text"; a trailing "*" matches any rest
    QTest::addColumn<QStringList>("tree");
    QTest::addColumn<bool>("rowsKept");

    const QVariant none;
    const QByteArray threeNodes("My Affilates\r\n\tShopA\r\n\t\tPlanB\r\n");
    const QStringList rootAlone{QStringLiteral("My Affilates [1]")};

    // In this row and the next two the tree has nothing below its root, which start-up takes as a
    // fresh tree: the rows of both tables are expected to be gone. A leftover settings.dat does
    // not change that.
    QTest::newRow("first run: no tree files")
        << DataFile::Fresh << none << none << QStringList() << rootAlone << false;
    QTest::newRow("tree file of one line")
        << DataFile::Fresh << QVariant(QByteArray("My Affilates\r\n"))
        << QVariant(QByteArray("-1\r\n")) << QStringList() << rootAlone << false;
    QTest::newRow("record numbers without a tree file")
        << DataFile::Fresh << none << QVariant(QByteArray("7\r\n")) << QStringList() << rootAlone
        << false;
    // settings.dat has one line per node, in the order of the tree: -1 for the root, then 1 for
    // ShopA and 1 for PlanB.
    QTest::newRow("three nodes with record numbers")
        << DataFile::Fresh << QVariant(threeNodes) << QVariant(QByteArray("-1\r\n1\r\n1\r\n"))
        << QStringList() << QStringList{"My Affilates [1]+", "\tShopA [2]", "\t\tPlanB [3]"}
        << true;
    // One node below the root is enough to keep the rows, even without settings.dat.
    QTest::newRow("two nodes without record numbers")
        << DataFile::Fresh << QVariant(QByteArray("My Affilates\r\n\tShopA\r\n")) << none
        << QStringList() << QStringList{"My Affilates [1]+", "\tShopA [2]"} << true;

    // A QVariant holding an empty QByteArray is still valid, so the file is written with no bytes,
    // unlike with none. The tree ends up as the root alone, yet the rows stay: a failed load must
    // not wipe the tables.
    QTest::newRow("empty tree file")
        << DataFile::Fresh << QVariant(QByteArray()) << none
        << QStringList{"Orvanta|Invalid index.\n\nmyitems.dat in *"} << rootAlone << true;
    // Two tabs straight after the root skip level 1. The root stays, but with kind 0 and not the 1
    // of a good load.
    QTest::newRow("bad level") << DataFile::Fresh
                               << QVariant(QByteArray("My Affilates\r\n\t\tDeep\r\n")) << none
                               << QStringList{"Orvanta|Invalid level (2) for item \"Deep\"\n\n"
                                              "myitems.dat in *"}
                               << QStringList{"My Affilates [0]"} << true;
    QTest::newRow("bad integer") << DataFile::Fresh
                                 << QVariant(QByteArray("My Affilates\r\n\tShopA\r\n"))
                                 << QVariant(QByteArray("-1\r\nabc\r\n"))
                                 << QStringList{"Orvanta|'abc' is not a valid integer value.\n\n"
                                                "settings.dat in *"}
                                 << QStringList{"My Affilates [0]", "\tShopA [2]"} << true;
    // Three nodes but two numbers: the third node asks for index 2, which is the one named in the
    // message.
    QTest::newRow("record-number file too short")
        << DataFile::Fresh << QVariant(threeNodes) << QVariant(QByteArray("-1\r\n5\r\n"))
        << QStringList{"Orvanta|List index out of bounds (2)\n\nsettings.dat in *"}
        << QStringList{"My Affilates [0]", "\tShopA [2]", "\t\tPlanB [3]"} << true;

    // The tree file is good here, but the root stands alone because the tables could not be
    // opened.
    QTest::newRow("data file is not a database")
        << DataFile::NotADatabase << QVariant(threeNodes) << none << QStringList{"Orvanta|*"}
        << rootAlone << true;
}

void TestStartup::startup()
{
    QFETCH(DataFile, dataFile);
    QFETCH(QVariant, treeFile);
    QFETCH(QVariant, settingsFile);
    QFETCH(QStringList, messages);
    QFETCH(QStringList, tree);
    QFETCH(bool, rowsKept);

    ProgramFolder folder;
    folder.addRows(QStringLiteral("affilates"), SampleAffiliates);
    folder.addRows(QStringLiteral("program"), SamplePrograms);
    if (dataFile == DataFile::NotADatabase)
        folder.write(DataFileName, NotADatabaseBytes);
    if (treeFile.isValid())
        folder.write(QStringLiteral("myitems.dat"), treeFile.toByteArray());
    if (settingsFile.isValid())
        folder.write(QStringLiteral("settings.dat"), settingsFile.toByteArray());
    const QStringList entriesBefore = folder.entries();

    auto catalogue = std::make_unique<Catalogue>(folder.path());
    QVERIFY(openCatalogue(*catalogue));
    auto form = std::make_unique<MainWindow>(*catalogue);

    QCOMPARE(m_recorder->messages.size(), messages.size());
    for (qsizetype i = 0; i < messages.size(); ++i) {
        if (messages[i].endsWith(QLatin1Char('*')))
            QVERIFY2(m_recorder->messages[i].startsWith(messages[i].chopped(1)) &&
                         m_recorder->messages[i].size() > messages[i].size(),
                     qPrintable(m_recorder->messages[i]));
        else
            QCOMPARE(m_recorder->messages[i], messages[i]);
    }
    QCOMPARE(dumpTree(*treeOf(*form)), tree);
    // Start-up selects nothing: the placeholder shows until the first click.
    QCOMPARE(treeOf(*form)->selected(), nullptr);

    if (dataFile == DataFile::NotADatabase) {
        QVERIFY(!form->catalogue().affiliates().isOpen());
        QVERIFY(!form->catalogue().programs().isOpen());
        form.reset();
        catalogue.reset();
        QCOMPARE(folder.read(DataFileName), NotADatabaseBytes);
        QCOMPARE(folder.entries(), entriesBefore);
        return;
    }
    QVERIFY(form->catalogue().affiliates().isOpen());
    QVERIFY(form->catalogue().programs().isOpen());
    form.reset();
    catalogue.reset();
    QCOMPARE(folder.names(QStringLiteral("affilates")),
             rowsKept ? SampleAffiliates : QStringList());
    QCOMPARE(folder.names(QStringLiteral("program")), rowsKept ? SamplePrograms : QStringList());
    // Start-up writes neither tree file; a wipe keeps the rows it deletes.
    QStringList entriesAfter = entriesBefore;
    if (!rowsKept) {
        entriesAfter << BackupFileName;
        entriesAfter.sort();
    }
    QCOMPARE(folder.entries(), entriesAfter);
}

void TestStartup::missingDataFile_data()
{
    QTest::addColumn<DataFile>("dataFile");
    QTest::newRow("no data file") << DataFile::Missing;
    QTest::newRow("a folder named like the data file") << DataFile::Folder;
}

void TestStartup::missingDataFile()
{
    QFETCH(DataFile, dataFile);

    // Made without a data file; otherwise the mkdir() below would fail on the name already taken.
    ProgramFolder folder(false);
    if (dataFile == DataFile::Folder)
        QVERIFY(QDir(folder.path()).mkdir(DataFileName));
    // Tree files that would each raise an error if start-up read them.
    folder.write(QStringLiteral("myitems.dat"), "My Affilates\r\n\t\tDeep\r\n");
    folder.write(QStringLiteral("settings.dat"), "x\r\n");
    // Even a save's leftover stays: without a data file nothing is touched.
    folder.write(QStringLiteral("myitems.dat.AbCdEf"), "My Affilates\r\n");
    const QStringList entriesBefore = folder.entries();

    auto catalogue = std::make_unique<Catalogue>(folder.path());
    QVERIFY(!openCatalogue(*catalogue));

    // The whole list is compared, so a second message, such as one from the bad tree files, would
    // fail the test.
    QCOMPARE(m_recorder->messages, QStringList{"Error|Can't find data file, please re-install"});
    QVERIFY(!catalogue->affiliates().isOpen());
    QVERIFY(!catalogue->programs().isOpen());
    catalogue.reset();
    QCOMPARE(folder.entries(), entriesBefore);
    QCOMPARE(folder.read(QStringLiteral("myitems.dat")),
             QByteArray("My Affilates\r\n\t\tDeep\r\n"));
    // The list of names cannot tell a folder from a file put in its place.
    if (dataFile == DataFile::Folder)
        QVERIFY(QFileInfo(folder.file(DataFileName)).isDir());
}

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
