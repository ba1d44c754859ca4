// The catalogue's commands without a window: over a program folder with a
// real data file, on a display that records what each command asks of it.
#include "catalogue/Catalogue.h"
#include "catalogue/Paths.h"
#include "store/AffiliatesTable.h"
#include "store/Table.h"
#include "tests/support/CatalogueTesting.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/ReadOnlyFile.h"
#include "tree/CatalogueModel.h"
#include "tree/TreeError.h"

#include <QFileInfo>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// The caption of the i-th of the long affiliates that make a catalogue's
// tree files take room.
QString paddingCaption(int i)
{
    // The 80 dots set the size: a padding line takes 91 bytes plus the digits of its number,
    // counting the tab and the line end. 2000 of them bring the sample tree file to 188946 bytes.
    return QStringLiteral("Padding %1").arg(i) + QString(80, u'.');
}
// The last of them, in a catalogue padded with 2000.
const QString LastPadding = paddingCaption(1999);

// Tells a data row which of the two add commands to run and which table to look at afterwards.
enum class Entry { Affiliate, Program };

const QString TreeFile = QStringLiteral("myitems.dat");
const QString RecordNumberFile = QStringLiteral("settings.dat");
const QString Affilates = QStringLiteral("affilates");
const QString Program = QStringLiteral("program");

// My Affilates > ShopA > (PlanA, PlanB), ShopB; ShopC has no row.
const QByteArray
    SampleTree("My Affilates\r\n\tShopA\r\n\t\tPlanA\r\n\t\tPlanB\r\n\tShopB\r\n\tShopC\r\n");
// One line for each line of the tree file, in the same order: -1 for the root, then 1 for ShopA, 1
// and 2 for its programs, 2 for ShopB and 3 for ShopC. The numbers count within each table, so an
// affiliate and a program can share one. ShopC's 3 lies past the two rows the sample puts in the
// table.
const QByteArray SampleSettings("-1\r\n1\r\n1\r\n2\r\n2\r\n3\r\n");
// How dumpNodes() writes a node: a tab for each level, the caption, a number in brackets (1 for
// the root, 2 for an affiliate, 3 for a program) and, after the #, the record number from the
// settings file. A selected node ends in " *"; here none is.
const QStringList SampleNodes{"My Affilates [1] #-1", "\tShopA [2] #1", "\t\tPlanA [3] #1",
                              "\t\tPlanB [3] #2",     "\tShopB [2] #2", "\tShopC [2] #3"};
// ShopC is left out on purpose: it is the node whose lookup finds no row.
const QStringList SampleAffiliates{QStringLiteral("ShopA"), QStringLiteral("ShopB")};
const QStringList SamplePrograms{QStringLiteral("PlanA"), QStringLiteral("PlanB")};

// What the folder holds of the catalogue: the rows' names of both tables,
// both tree files and which files there are. For commands whose undo leaves
// the same rows in a data file that was written.
QStringList catalogueOnFile(const ProgramFolder &folder)
{
    return {folder.names(Affilates).join(QLatin1Char('|')),
            folder.names(Program).join(QLatin1Char('|')), QString::fromUtf8(folder.read(TreeFile)),
            QString::fromUtf8(folder.read(RecordNumberFile)),
            folder.entries().join(QLatin1Char('|'))};
}

} // namespace

// Lets a test data column hold an Entry and QFETCH take it out again. The macro specialises a Qt
// template, so it has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Entry)

class TestCatalogue : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init() before and cleanup() after each data row, not just once for each test
    // function, so no row sees what another has written.
    void init();
    void cleanup();

    void start();
    void startWithoutDataFile();
    void startOnAWriteProtectedDataFile_data();
    void startOnAWriteProtectedDataFile();
    void startForReading_data();
    void startForReading();
    void showEntry_data();
    void showEntry();
    void refusedWriteGivesTheRowBackItsNode();
    void add_data();
    void add();
    void refusedInsertAddsNothing();
    void failedSaveUndoesTheAdd_data();
    void failedSaveUndoesTheAdd();
    void deleteSelected_data();
    void deleteSelected();
    void refusedDeleteChangesNothing();
    void failedSavePutsTheEntryBack();
    void writeEditAndReread();
    void readOnlyRefusesEveryWrite();
    void kindsWithoutRecordNumberFile();
    void captionOpeningWithByteOrderMark();

private:
    // The sample catalogue, the tree file padded far beyond the data file
    // when asked, so that a file size limit between the two stops only the
    // tree files.
    void sampleCatalogue(int padding = 0);
    // Goes through m_fixture at each call, so it follows a fixture that a test has replaced. The
    // tests call it after the fixture's open() or start().
    Catalogue &catalogue() { return m_fixture->catalogue(); }
    Table &table(Entry entry)
    {
        return entry == Entry::Affiliate ? catalogue().affiliates() : catalogue().programs();
    }

    // Made anew by init(); startWithoutDataFile() puts another in its place. References taken from
    // it, such as folder(), end with it.
    std::unique_ptr<CatalogueFixture> m_fixture;
};

void TestCatalogue::init()
{
    m_fixture = std::make_unique<CatalogueFixture>();
}

void TestCatalogue::cleanup()
{
    m_fixture.reset();
}

void TestCatalogue::sampleCatalogue(int padding)
{
    QByteArray tree = SampleTree;
    QByteArray settings = SampleSettings;
    for (int i = 0; i < padding; ++i) {
        tree += '\t' + paddingCaption(i).toUtf8() + "\r\n";
        settings += "-1\r\n";
    }
    ProgramFolder &folder = m_fixture->folder();
    folder.write(TreeFile, tree);
    folder.write(RecordNumberFile, settings);
    folder.addRows(Affilates, SampleAffiliates);
    folder.addRows(Program, SamplePrograms);
}

void TestCatalogue::start()
{
    sampleCatalogue();
    // open() gives the catalogue before its start-up has run, so the state on both sides of
    // start() can be looked at.
    Catalogue &opened = m_fixture->open();
    // Before start-up: the root alone, the tables closed.
    QCOMPARE(m_fixture->dumpNodes(), QStringList{"My Affilates [1] #-1"});
    QVERIFY(!opened.affiliates().isOpen());

    // The data file, the tree file and the settings file agree here, so start-up has nothing to
    // report and both tables are open afterwards.
    QCOMPARE(opened.start(), Catalogue::Start::Opened);
    // Start-up announces nothing: the window shows an opened catalogue.
    QCOMPARE(m_fixture->display().steps, QStringList());
    QCOMPARE(m_fixture->dumpNodes(), SampleNodes);
    QCOMPARE(opened.affiliates().rowCount(), 2);
    QCOMPARE(opened.programs().rowCount(), 2);
    // Start-up selects no node, although each table already stands on its first row (see
    // showEntry_data()).
    QCOMPARE(m_fixture->catalogue().selected(), nullptr);
}

void TestCatalogue::startWithoutDataFile()
{
    // Replaces the fixture init() made with one whose folder has no data file.
    m_fixture = std::make_unique<CatalogueFixture>(false);
    // The second line is two levels below the first. The test expects neither a node nor an error
    // from it: without a data file the tree stays at the root alone.
    m_fixture->folder().write(TreeFile, "My Affilates\r\n\t\tDeep\r\n");
    const auto before = m_fixture->folder().snapshot();

    QCOMPARE(m_fixture->open().start(), Catalogue::Start::NoDataFile);
    QCOMPARE(m_fixture->display().steps, QStringList());
    QCOMPARE(m_fixture->dumpNodes(), QStringList{"My Affilates [1] #-1"});
    QVERIFY(!catalogue().affiliates().isOpen());
    QVERIFY(!catalogue().programs().isOpen());
    // Start-up must not leave a new data file behind, nor write the tree file again.
    QVERIFY(m_fixture->folder().snapshot() == before);
}

void TestCatalogue::startOnAWriteProtectedDataFile_data()
{
    QTest::addColumn<bool>("keyRecorded");
    QTest::newRow("its passwords' key recorded by an earlier start") << true;
    QTest::newRow("no key recorded yet") << false;
}

// A data file that no one may write: start-up's looks at it (its tables, the
// pending command, the key record) find nothing amiss, and the catalogue
// opens whole, not for reading only. The passwords open with the key an
// earlier start recorded; without one they stay locked, since the file would
// not keep the record of a new key. The file is left as it was.
void TestCatalogue::startOnAWriteProtectedDataFile()
{
    QFETCH(bool, keyRecorded);
    sampleCatalogue();
    ProgramFolder &folder = m_fixture->folder();
    // Put in as plain text straight through SQL, before any start, so the password is there for
    // whichever start first gets a key.
    folder.exec(QStringLiteral("UPDATE affilates SET password = 'secret' WHERE name = 'ShopA'"));
    // A whole start-up while the file can still be written, to get the key recorded. The key
    // arrives some time after start() returns, so the test runs the event loop until nothing is
    // pending; an empty whyNoCodec() then means that it worked.
    if (keyRecorded) {
        m_fixture->start();
        QVERIFY(QTest::qWaitFor([this] { return !catalogue().affiliates().codecPending(); }));
        QCOMPARE(catalogue().affiliates().whyNoCodec(), QString());
    }
    // Taken after the first start, which may itself have written the key record, and before the
    // file is protected: only the second start is measured.
    const auto before = folder.snapshot();
    // A named object, because the protection has to last until the end of the test; a temporary
    // would end with its own statement.
    const ReadOnlyFile readOnly(folder.file(DataFileName));
    // Some users, root on Unix for one, can write a file whatever its permissions say. The test
    // would then prove nothing, so it is skipped.
    if (!readOnly.holds())
        QSKIP("This system lets the test's user write a read-only file.");

    Catalogue &opened = m_fixture->open();
    QCOMPARE(opened.start(), Catalogue::Start::Opened);
    // Start::Opened alone would not tell: the catalogue must not have fallen back to the state in
    // which commands refuse to write.
    QVERIFY(!opened.isReadOnly());
    QCOMPARE(m_fixture->dumpNodes(), SampleNodes);
    QCOMPARE(opened.affiliates().rowCount(), 2);
    QCOMPARE(opened.programs().rowCount(), 2);
    // The wait ends in both cases, with a key or with a reason why there is none. Looking at the
    // password earlier would depend on timing.
    QVERIFY(QTest::qWaitFor([&opened] { return !opened.affiliates().codecPending(); }));
    // choose() only selects the node; showEntry() then makes ShopA the current row, which value()
    // and isLocked() are asked about below.
    m_fixture->choose(QStringLiteral("ShopA"));
    opened.showEntry();
    QCOMPARE(opened.affiliates().name(), QStringLiteral("ShopA"));
    if (keyRecorded) {
        QCOMPARE(opened.affiliates().whyNoCodec(), QString());
        QCOMPARE(opened.affiliates().value(AffiliatesTable::Password), QStringLiteral("secret"));
    } else {
        // The reason comes from SQLite, whose message for such a write is "attempt to write a
        // readonly database"; the test looks for one word of it.
        QVERIFY2(opened.affiliates().whyNoCodec().contains(QStringLiteral("readonly")),
                 qPrintable(opened.affiliates().whyNoCodec()));
        QVERIFY(opened.affiliates().isLocked(AffiliatesTable::Password));
    }
    QVERIFY(folder.snapshot() == before);
}

void TestCatalogue::startForReading_data()
{
    QTest::addColumn<QByteArray>("tree");
    QTest::addColumn<QString>("sql"); // what else the data file holds
    QTest::addColumn<QStringList>("nodes");
    QTest::newRow("a password in clear, which a start would seal with a new key")
        << SampleTree
        << QStringLiteral("UPDATE affilates SET password = 'secret' WHERE name = 'ShopA'")
        << SampleNodes;
    QTest::newRow("no index of the names, which opening a table would make")
        << SampleTree << QStringLiteral("DROP INDEX affilates_name") << SampleNodes;
    QTest::newRow("a tree of the root alone, whose start would empty the tables")
        << QByteArray("My Affilates\r\n") << QString() << QStringList{"My Affilates [1] #-1"};
}

// A start for reading only shows what a start shows and writes nothing: not
// the data file, not a save's leftover, no backup; the passwords stay
// locked, and no key is looked for.
void TestCatalogue::startForReading()
{
    QFETCH(QByteArray, tree);
    QFETCH(QString, sql);
    QFETCH(QStringList, nodes);
    sampleCatalogue();
    ProgramFolder &folder = m_fixture->folder();
    folder.write(TreeFile, tree);
    if (!sql.isEmpty())
        folder.exec(sql);
    folder.write(TreeFile + QStringLiteral(".Ab12Cd"), "My Affilates\r\n");
    folder.closeDataFile();
    const auto before = folder.snapshot();

    Catalogue &opened = m_fixture->open();
    QCOMPARE(opened.startForReading(), Catalogue::Start::Opened);
    QVERIFY(opened.isReadOnly());
    QCOMPARE(m_fixture->dumpNodes(), nodes);
    QCOMPARE(opened.affiliates().rowCount(), 2);
    QCOMPARE(opened.programs().rowCount(), 2);
    QVERIFY(!opened.affiliates().codecPending());
    QVERIFY(opened.affiliates().isLocked(AffiliatesTable::Password));
    QVERIFY(!opened.affiliates().whyNoCodec().isEmpty());
    QTest::qWait(0);
    QVERIFY(folder.snapshot() == before);
}

void TestCatalogue::showEntry_data()
{
    QTest::addColumn<QString>("select"); // empty: none
    QTest::addColumn<bool>("withoutKind");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("affiliateRow"); // the tables' current rows after
    QTest::addColumn<QString>("programRow");

    // After start-up each table is on its first row.
    QTest::newRow("nothing selected") << "" << false << QStringList() << "ShopA"
                                      << "PlanA";
    // Only the table of the selected kind moves: showing ShopB leaves the programs on PlanA, and
    // showing PlanB leaves the affiliates on ShopA.
    QTest::newRow("affiliate") << "ShopB" << false << QStringList{"pane Affiliate"} << "ShopB"
                               << "PlanA";
    QTest::newRow("program") << "PlanB" << false << QStringList{"pane Program"} << "ShopA"
                             << "PlanB";
    // The lookup leaves the last row current.
    QTest::newRow("affiliate without a row")
        << "ShopC" << false << QStringList{"pane Affiliate", "pane Placeholder"} << "ShopB"
        << "PlanA";
    // The root has no row: no box may edit one from there.
    QTest::newRow("root: the placeholder")
        << RootCaption << false << QStringList{"pane Placeholder"} << "ShopA"
        << "PlanA";
    // The caption PlanB would find a row. That the programs stay on PlanA shows that the kind is
    // looked at before any lookup by name.
    QTest::newRow("node without a kind")
        << "PlanB" << true << QStringList{"pane Placeholder"} << "ShopA"
        << "PlanA";
}

void TestCatalogue::showEntry()
{
    QFETCH(QString, select);
    QFETCH(bool, withoutKind);
    QFETCH(QStringList, steps);
    QFETCH(QString, affiliateRow);
    QFETCH(QString, programRow);
    sampleCatalogue();
    m_fixture->start();
    m_fixture->select(select);
    if (withoutKind)
        m_fixture->nodes().setKind(m_fixture->node(select), NodeKind::None);

    catalogue().showEntry();

    QCOMPARE(m_fixture->display().steps, steps);
    QCOMPARE(catalogue().affiliates().name(), affiliateRow);
    QCOMPARE(catalogue().programs().name(), programRow);
}

// The pending edit of the shown affiliate cannot be written when another
// affiliate is shown: the edit's own node is selected again with its pane.
void TestCatalogue::refusedWriteGivesTheRowBackItsNode()
{
    sampleCatalogue();
    m_fixture->folder().exec(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON affilates "
                                            "BEGIN SELECT RAISE(ABORT, 'not now'); END"));
    m_fixture->start();
    m_fixture->choose(QStringLiteral("ShopA"));
    catalogue().affiliates().setValue(QStringLiteral("mainurl"), QStringLiteral("http://a"));
    m_fixture->select(QStringLiteral("ShopB"));
    m_fixture->display().steps.clear();

    QVERIFY_THROWS_EXCEPTION(StoreError, catalogue().showEntry());

    QCOMPARE(m_fixture->display().steps,
             (QStringList{"pane Affiliate", "select ShopA", "pane Affiliate"}));
    QCOMPARE(catalogue().affiliates().state(), Table::State::Edit);
    QCOMPARE(catalogue().affiliates().name(), QStringLiteral("ShopA"));
}

void TestCatalogue::add_data()
{
    QTest::addColumn<Entry>("entry");
    QTest::addColumn<QString>("select");
    QTest::addColumn<QString>("name");
    QTest::addColumn<Catalogue::Addition>("outcome");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("nodes");
    QTest::addColumn<QByteArray>("treeFile");
    QTest::addColumn<QByteArray>("settingsFile");

    using A = Catalogue::Addition;
    // The sample's nodes with this one marked selected (none for an empty caption).
    auto selectedIn = [](const QString &select) {
        QStringList nodes = SampleNodes;
        for (QString &line : nodes) {
            if (!select.isEmpty() && line.trimmed().startsWith(select + QLatin1Char(' ')))
                line += QStringLiteral(" *");
        }
        return nodes;
    };
    auto refused = [&](const char *row, Entry entry, const QString &name, A outcome,
                       const QString &select = QStringLiteral("ShopA")) {
        QTest::newRow(row) << entry << select << name << outcome << QStringList()
                           << selectedIn(select) << SampleTree << SampleSettings;
    };
    refused("affiliate: empty", Entry::Affiliate, QString(), A::EmptyOrTaken);
    // The duplicate check moves no table: the selected entry's pane stays as
    // it was, not shown again.
    QTest::newRow("affiliate: taken") << Entry::Affiliate << "ShopA"
                                      << "ShopB" << A::EmptyOrTaken << QStringList()
                                      << selectedIn("ShopA") << SampleTree << SampleSettings;
    refused("program: taken under another affiliate", Entry::Program, QStringLiteral("PlanB"),
            A::EmptyOrTaken);
    refused("program: begins with a blank", Entry::Program, QStringLiteral(" PlanC"),
            A::NotCarried);
    refused("affiliate: NUL inside", Entry::Affiliate,
            QStringLiteral("Shop") + QChar(u'\0') + QStringLiteral("A"), A::NotCarried);
    // A program goes under an affiliate (or a program): under the root it
    // would come back as an affiliate.
    refused("program: nothing selected", Entry::Program, QStringLiteral("PlanC"),
            A::NoAffiliateSelected, QString());
    refused("program: the root selected", Entry::Program, QStringLiteral("PlanC"),
            A::NoAffiliateSelected, RootCaption);
    // The entries under one captioned like the root would come back as
    // affiliates.
    refused("affiliate: named like the root", Entry::Affiliate, RootCaption, A::KindsNotKept);
    refused("program: named like the root", Entry::Program, RootCaption, A::KindsNotKept);

    QTest::newRow("affiliate: under the root while a program is selected")
        << Entry::Affiliate << "PlanA"
        << "ShopD" << A::Added
        << QStringList{"expand My Affilates", "select ShopD", "pane Affiliate"}
        << SampleNodes + QStringList{"\tShopD [2] #3 *"} << SampleTree + "\tShopD\r\n"
        << SampleSettings + "3\r\n";
    QTest::newRow("affiliate: named like a program")
        << Entry::Affiliate << "ShopB"
        << "PlanA" << A::Added
        << QStringList{"expand My Affilates", "select PlanA", "pane Affiliate"}
        << SampleNodes + QStringList{"\tPlanA [2] #3 *"} << SampleTree + "\tPlanA\r\n"
        << SampleSettings + "3\r\n";
    QTest::newRow("program: under the selected program")
        << Entry::Program << "PlanA"
        << "PlanC" << A::Added << QStringList{"expand PlanA", "select PlanC", "pane Program"}
        << QStringList{"My Affilates [1] #-1", "\tShopA [2] #1",   "\t\tPlanA [3] #1",
                       "\t\t\tPlanC [3] #3 *", "\t\tPlanB [3] #2", "\tShopB [2] #2",
                       "\tShopC [2] #3"}
        << QByteArray("My Affilates\r\n\tShopA\r\n\t\tPlanA\r\n\t\t\tPlanC\r\n\t\tPlanB\r\n"
                      "\tShopB\r\n\tShopC\r\n")
        << QByteArray("-1\r\n1\r\n1\r\n3\r\n2\r\n2\r\n3\r\n");
    QTest::newRow("affiliate: under the root with nothing selected")
        << Entry::Affiliate << ""
        << "ShopD" << A::Added
        << QStringList{"expand My Affilates", "select ShopD", "pane Affiliate"}
        << SampleNodes + QStringList{"\tShopD [2] #3 *"} << SampleTree + "\tShopD\r\n"
        << SampleSettings + "3\r\n";
}

void TestCatalogue::add()
{
    QFETCH(Entry, entry);
    QFETCH(QString, select);
    QFETCH(QString, name);
    QFETCH(Catalogue::Addition, outcome);
    QFETCH(QStringList, steps);
    QFETCH(QStringList, nodes);
    QFETCH(QByteArray, treeFile);
    QFETCH(QByteArray, settingsFile);
    sampleCatalogue();
    m_fixture->start();
    m_fixture->choose(select);
    ProgramFolder &folder = m_fixture->folder();
    const QString tableName = entry == Entry::Affiliate ? Affilates : Program;
    const QStringList rowsBefore = folder.names(tableName);

    const Catalogue::Addition added =
        entry == Entry::Affiliate ? catalogue().addAffiliate(name) : catalogue().addProgram(name);

    QCOMPARE(added, outcome);
    QCOMPARE(m_fixture->display().steps, steps);
    QCOMPARE(m_fixture->dumpNodes(), nodes);
    QCOMPARE(folder.read(TreeFile), treeFile);
    QCOMPARE(folder.read(RecordNumberFile), settingsFile);
    if (outcome == Catalogue::Addition::Added) {
        QCOMPARE(folder.names(tableName), rowsBefore + QStringList{name});
        // The new row is the one shown.
        QCOMPARE(table(entry).name(), name);
    } else {
        QCOMPARE(folder.names(tableName), rowsBefore);
        // A pane that shows, shows the selected entry's own row.
        if (m_fixture->display().pane == Catalogue::Pane::Affiliate)
            QCOMPARE(catalogue().affiliates().name(), select);
    }
}

void TestCatalogue::refusedInsertAddsNothing()
{
    sampleCatalogue();
    // Created after the sample rows are in, as it would refuse those too.
    m_fixture->folder().exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON program "
                                            "BEGIN SELECT RAISE(ABORT, 'the disk is full'); END"));
    m_fixture->start();
    m_fixture->choose(QStringLiteral("ShopA"));
    const QStringList nodesBefore = m_fixture->dumpNodes();
    // Taken after start(), which may write to the data file itself.
    const QStringList before = catalogueOnFile(m_fixture->folder());

    QVERIFY_THROWS_EXCEPTION(StoreError, catalogue().addProgram(QStringLiteral("PlanC")));

    // The tree redraws again all the same.
    QCOMPARE(m_fixture->display().steps, QStringList());
    // The row is inserted before the node is made, as the empty list of steps shows. A refused
    // insert therefore leaves no node to take away.
    QCOMPARE(m_fixture->dumpNodes(), nodesBefore);
    QCOMPARE(catalogueOnFile(m_fixture->folder()), before);
    // The table has given up the new row. Left in its insert state, it would try to write that row
    // again later.
    QCOMPARE(catalogue().programs().state(), Table::State::Browse);
}

void TestCatalogue::failedSaveUndoesTheAdd_data()
{
    QTest::addColumn<Entry>("entry");
    QTest::addColumn<QStringList>("steps");
    // ShopD becomes the root's last child, so taking it away moves the selection to its previous
    // sibling, the last padding node. Then ShopA, selected before the add, is selected again.
    QTest::newRow("affiliate") << Entry::Affiliate
                               << QStringList{"expand My Affilates", "select ShopD",
                                              "remove ShopD",        "select " + LastPadding,
                                              "select ShopA",        "pane Placeholder"};
    // The same course one level down: under ShopA the previous sibling is PlanB.
    QTest::newRow("program") << Entry::Program
                             << QStringList{"expand ShopA", "select ShopD", "remove ShopD",
                                            "select PlanB", "select ShopA", "pane Placeholder"};
}

// The tree files cannot be written (a full disk): the new row and node go
// again, and the error goes on to the caller.
void TestCatalogue::failedSaveUndoesTheAdd()
{
    QFETCH(Entry, entry);
    QFETCH(QStringList, steps);
    sampleCatalogue(2000);
    m_fixture->start();
    m_fixture->choose(QStringLiteral("ShopA"));
    const QStringList nodesBefore = m_fixture->dumpNodes();
    const QStringList before = catalogueOnFile(m_fixture->folder());
    // Half of the tree file's 188946 bytes, that is 94473. The settings file, at about 8000 bytes,
    // would still fit, so it is the tree file that fails.
    const qint64 limit = m_fixture->folder().read(TreeFile).size() / 2;
    // Checks that the test is set up soundly: the data file needs room to grow below the limit, or
    // the insert would fail first with a StoreError and the undo would not be reached.
    QVERIFY(QFileInfo(m_fixture->folder().file(DataFileName)).size() < limit / 2);

    {
        ORVANTA_NEED_FILE_SIZE_LIMIT();
        // The limit holds until the end of this block. It must be gone before the second add at
        // the end, which has to write the tree files.
        const FileSizeLimit full(limit);
        const QString name = QStringLiteral("ShopD");
        QVERIFY_THROWS_EXCEPTION(TreeError, entry == Entry::Affiliate
                                                ? catalogue().addAffiliate(name)
                                                : catalogue().addProgram(name));
    }

    QCOMPARE(m_fixture->display().steps, steps);
    QCOMPARE(m_fixture->dumpNodes(), nodesBefore);
    // Covers the undone row as well as the files' text and the list of files, so a half-written
    // file left in the folder would show.
    QCOMPARE(catalogueOnFile(m_fixture->folder()), before);
    // The name is free for the next try.
    QCOMPARE(entry == Entry::Affiliate ? catalogue().addAffiliate(QStringLiteral("ShopD"))
                                       : catalogue().addProgram(QStringLiteral("ShopD")),
             Catalogue::Addition::Added);
}

void TestCatalogue::deleteSelected_data()
{
    QTest::addColumn<QString>("select"); // empty: none
    QTest::addColumn<bool>("withoutKind");
    QTest::addColumn<Catalogue::Deletion>("outcome");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("nodes"); // after a delete
    QTest::addColumn<QStringList>("affiliates");
    QTest::addColumn<QStringList>("programs");
    QTest::addColumn<QByteArray>("treeFile");

    using D = Catalogue::Deletion;
    // The nodes column stays empty for these rows, because deleteSelected() compares the tree with
    // its own dump from before the command and returns early.
    auto kept = [](const char *row, const QString &select, bool withoutKind, D outcome) {
        QTest::newRow(row) << select << withoutKind << outcome << QStringList() << QStringList()
                           << SampleAffiliates << SamplePrograms << SampleTree;
    };
    kept("nothing selected", QString(), false, D::NothingDeleted);
    kept("affiliate with programs", QStringLiteral("ShopA"), false, D::HasSubItems);
    kept("root with children", RootCaption, false, D::HasSubItems);
    // PlanA has a row and no children, so nothing but its kind stands in the way of deleting it.
    kept("program without a kind", QStringLiteral("PlanA"), true, D::NothingDeleted);
    // The node selected next: the next sibling, else the previous one, else
    // the parent.
    QTest::newRow("program")
        << "PlanA" << false << D::Deleted
        << QStringList{"remove PlanA", "select PlanB", "pane Program"}
        << QStringList{"My Affilates [1] #-1", "\tShopA [2] #1", "\t\tPlanB [3] #2 *",
                       "\tShopB [2] #2", "\tShopC [2] #3"}
        << SampleAffiliates << QStringList{"PlanB"}
        << QByteArray("My Affilates\r\n\tShopA\r\n\t\tPlanB\r\n\tShopB\r\n\tShopC\r\n");
    // ShopC comes next and has no row, so its affiliate pane gives way to the placeholder, just as
    // when showEntry() is called on it.
    QTest::newRow("affiliate")
        << "ShopB" << false << D::Deleted
        << QStringList{"remove ShopB", "select ShopC", "pane Affiliate", "pane Placeholder"}
        << QStringList{"My Affilates [1] #-1", "\tShopA [2] #1", "\t\tPlanA [3] #1",
                       "\t\tPlanB [3] #2", "\tShopC [2] #3 *"}
        << QStringList{"ShopA"} << SamplePrograms
        << QByteArray("My Affilates\r\n\tShopA\r\n\t\tPlanA\r\n\t\tPlanB\r\n\tShopC\r\n");
    // ShopC is the last child, so the choice falls back to the previous sibling. No row goes, so
    // both tables keep their names, and the missing row is not an error.
    QTest::newRow("affiliate without a row: the node goes alone")
        << "ShopC" << false << D::Deleted
        << QStringList{"remove ShopC", "select ShopB", "pane Affiliate"}
        << QStringList{"My Affilates [1] #-1", "\tShopA [2] #1", "\t\tPlanA [3] #1",
                       "\t\tPlanB [3] #2", "\tShopB [2] #2 *"}
        << SampleAffiliates << SamplePrograms
        << QByteArray("My Affilates\r\n\tShopA\r\n\t\tPlanA\r\n\t\tPlanB\r\n\tShopB\r\n");
}

void TestCatalogue::deleteSelected()
{
    QFETCH(QString, select);
    QFETCH(bool, withoutKind);
    QFETCH(Catalogue::Deletion, outcome);
    QFETCH(QStringList, steps);
    QFETCH(QStringList, nodes);
    QFETCH(QStringList, affiliates);
    QFETCH(QStringList, programs);
    QFETCH(QByteArray, treeFile);
    sampleCatalogue();
    m_fixture->start();
    if (withoutKind)
        m_fixture->nodes().setKind(m_fixture->node(select), NodeKind::None);
    m_fixture->choose(select);
    const QStringList nodesBefore = m_fixture->dumpNodes();
    const auto before = m_fixture->folder().snapshot();

    QCOMPARE(catalogue().deleteSelected(), outcome);

    QCOMPARE(m_fixture->display().steps, steps);
    ProgramFolder &folder = m_fixture->folder();
    if (outcome != Catalogue::Deletion::Deleted) {
        QCOMPARE(m_fixture->dumpNodes(), nodesBefore);
        QVERIFY(folder.snapshot() == before);
        return;
    }
    QCOMPARE(m_fixture->dumpNodes(), nodes);
    QCOMPARE(folder.names(Affilates), affiliates);
    QCOMPARE(folder.names(Program), programs);
    QCOMPARE(folder.read(TreeFile), treeFile);
}

void TestCatalogue::refusedDeleteChangesNothing()
{
    sampleCatalogue();
    // Stops the DELETE of the row. The lack of steps below shows that the row goes first and the
    // node after it, so there is nothing to put back in the tree.
    m_fixture->folder().exec(QStringLiteral("CREATE TRIGGER keep BEFORE DELETE ON program "
                                            "BEGIN SELECT RAISE(ABORT, 'programs are kept'); END"));
    m_fixture->start();
    m_fixture->choose(QStringLiteral("PlanB"));
    const QStringList nodesBefore = m_fixture->dumpNodes();
    const QStringList before = catalogueOnFile(m_fixture->folder());

    QVERIFY_THROWS_EXCEPTION(StoreError, catalogue().deleteSelected());

    QCOMPARE(m_fixture->display().steps, QStringList());
    QCOMPARE(m_fixture->dumpNodes(), nodesBefore);
    QCOMPARE(catalogueOnFile(m_fixture->folder()), before);
}

// The tree files cannot be written: the row and the node come back as they
// were, the node selected and shown, before the error goes on.
void TestCatalogue::failedSavePutsTheEntryBack()
{
    sampleCatalogue(2000);
    // A value besides the name, so that the test sees whether the whole row is put back. A row
    // restored by name alone would have no codes.
    m_fixture->folder().exec(
        QStringLiteral("UPDATE program SET codes = 'banner' WHERE name = 'PlanA'"));
    m_fixture->start();
    m_fixture->choose(QStringLiteral("PlanA"));
    const QStringList nodesBefore = m_fixture->dumpNodes();
    const QStringList before = catalogueOnFile(m_fixture->folder());
    const qint64 limit = m_fixture->folder().read(TreeFile).size() / 2;

    {
        ORVANTA_NEED_FILE_SIZE_LIMIT();
        // The row's deletion still fits under the limit; writing the tree file after it does not.
        const FileSizeLimit full(limit);
        QVERIFY_THROWS_EXCEPTION(TreeError, catalogue().deleteSelected());
    }

    // Up to "select PlanB" this is the course of a delete that succeeds. There the pane would
    // follow, but the files are saved before it, so the failure comes first and the node returns
    // under ShopA.
    QCOMPARE(m_fixture->display().steps,
             (QStringList{"remove PlanA", "select PlanB", "expand ShopA", "select PlanA",
                          "pane Program"}));
    QCOMPARE(m_fixture->dumpNodes(), nodesBefore);
    // PlanA has to be back in its old place before PlanB, both in the tree file and among the
    // rows' names.
    QCOMPARE(catalogueOnFile(m_fixture->folder()), before);
    QCOMPARE(catalogue().programs().name(), QStringLiteral("PlanA"));
    QCOMPARE(catalogue().programs().value(QStringLiteral("codes")), QStringLiteral("banner"));
}

void TestCatalogue::writeEditAndReread()
{
    sampleCatalogue();
    m_fixture->start();
    m_fixture->choose(QStringLiteral("PlanB"));
    catalogue().showEntry();
    catalogue().programs().setValue(QStringLiteral("codes"), QStringLiteral("<a href>"));

    catalogue().writeEditAndReread(catalogue().programs());

    QCOMPARE(catalogue().programs().state(), Table::State::Browse);
    QCOMPARE(catalogue().programs().name(), QStringLiteral("PlanB"));
    const auto codes = m_fixture->folder().column(Program, QStringLiteral("codes"));
    QCOMPARE(codes.size(), size_t(2));
    QVERIFY(!codes[0].has_value());
    QCOMPARE(codes[1], QStringLiteral("<a href>"));
}

// A start-up that failed leaves what did load for reading; every command that
// would write refuses before it changes anything.
void TestCatalogue::readOnlyRefusesEveryWrite()
{
    sampleCatalogue();
    m_fixture->folder().write(RecordNumberFile, "-1\r\n1\r\n");
    QVERIFY_THROWS_EXCEPTION(TreeError, m_fixture->open().start());
    // Taken once start-up is over: the data file may have been given its
    // passwords' key record by then.
    const auto before = m_fixture->folder().snapshot();
    m_fixture->display().steps.clear();
    m_fixture->choose(QStringLiteral("ShopB"));

    const std::pair<const char *, std::function<void()>> commands[] = {
        {"add an affiliate", [this] { catalogue().addAffiliate(QStringLiteral("ShopD")); }},
        {"add a program", [this] { catalogue().addProgram(QStringLiteral("PlanC")); }},
        {"delete", [this] { catalogue().deleteSelected(); }},
        {"save the tree files", [this] { catalogue().saveTree(); }},
        {"save an affiliate", [this] { catalogue().writeEditAndReread(catalogue().affiliates()); }},
        {"save a program", [this] { catalogue().writeEditAndReread(catalogue().programs()); }},
    };
    for (const auto &[what, command] : commands) {
        try {
            command();
            QFAIL(what);
        } catch (const std::runtime_error &e) {
            QCOMPARE(QString::fromUtf8(e.what()), ReadOnlyMessage);
        }
    }
    QCOMPARE(m_fixture->display().steps, QStringList());
    QVERIFY(m_fixture->folder().snapshot() == before);
}

// Without a record-number file the nodes still get their kinds from their
// parents' captions: the panes show and the deletes work.
void TestCatalogue::kindsWithoutRecordNumberFile()
{
    sampleCatalogue();
    QVERIFY(QFile::remove(m_fixture->folder().file(RecordNumberFile)));
    m_fixture->start();
    QCOMPARE(m_fixture->dumpNodes(),
             (QStringList{"My Affilates [1] #-1", "\tShopA [2] #-1", "\t\tPlanA [3] #-1",
                          "\t\tPlanB [3] #-1", "\tShopB [2] #-1", "\tShopC [2] #-1"}));
    m_fixture->choose(QStringLiteral("PlanA"));
    catalogue().showEntry();
    QCOMPARE(m_fixture->display().pane, Catalogue::Pane::Program);

    QCOMPARE(catalogue().deleteSelected(), Catalogue::Deletion::Deleted);

    QCOMPARE(m_fixture->folder().names(Program), QStringList{"PlanB"});
    QCOMPARE(m_fixture->folder().read(RecordNumberFile),
             QByteArray("-1\r\n-1\r\n-1\r\n-1\r\n-1\r\n"));
}

// A caption another program wrote with a byte-order mark before it is the
// rest of its line, mark included, and its row, named alike, is found.
void TestCatalogue::captionOpeningWithByteOrderMark()
{
    const QString shop = QStringLiteral("\uFEFFShopA");
    m_fixture->folder().write(TreeFile, "My Affilates\r\n\t\xEF\xBB\xBFShopA\r\n\tShopA\r\n");
    m_fixture->folder().write(RecordNumberFile, "-1\r\n1\r\n2\r\n");
    m_fixture->folder().exec(QStringLiteral("INSERT INTO affilates (name, notes) VALUES "
                                            "(CAST(X'EFBBBF53686F7041' AS TEXT), 'marked')"));
    m_fixture->folder().addRows(Affilates, {QStringLiteral("ShopA")});
    m_fixture->start();
    QVERIFY(m_fixture->node(shop));

    m_fixture->choose(shop);
    catalogue().showEntry();

    QCOMPARE(m_fixture->display().pane, Catalogue::Pane::Affiliate);
    QCOMPARE(catalogue().affiliates().name(), shop);
    QCOMPARE(catalogue().affiliates().value(QStringLiteral("notes")), QStringLiteral("marked"));
    // Written back as it was read.
    catalogue().saveTree();
    QCOMPARE(m_fixture->folder().read(TreeFile),
             QByteArray("My Affilates\r\n\t\xEF\xBB\xBFShopA\r\n\tShopA\r\n"));
}

// The class is declared in this source file, so the code moc generates for it is included below,
// after the declaration.
QTEST_MAIN(TestCatalogue)
#include "tst_catalogue.moc"
