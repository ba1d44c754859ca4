// Importing a CSV file without a window: the rows as entries, the clashes
// settled one way for all, rule-breaking rows skipped, and the whole import
// undone and redone in one step.
#include "catalogue/Catalogue.h"
#include "catalogue/ImportFile.h"
#include "catalogue/ImportPlan.h"
#include "exchange/ExchangeError.h"
#include "store/Table.h"
#include "tests/support/CatalogueTesting.h"
#include "tests/support/FileSizeLimit.h"
#include "tree/CatalogueModel.h"

#include <QtTest>

#include <memory>

namespace {

// Runs an import from CSV bytes to stored result, without any dialog. The plan helper parses the
// bytes into rows and settles them against the catalogue as it stands. Catalogue::import then
// carries the plan out, and the tests read the tables and the two tree files back from the
// fixture's folder. The sample catalogue must therefore be started before a plan is made. Tests of
// refused rows stop at the plan, and tests of unreadable files stop at the parser and need no
// catalogue.
const QString TreeFile = QStringLiteral("myitems.dat");
const QString RecordNumberFile = QStringLiteral("settings.dat");
// Spelled as the table is in the INSERT statements of startSample; changing the spelling here
// alone would make the reads look for another table.
const QString Affilates = QStringLiteral("affilates");
const QString Program = QStringLiteral("program");

} // namespace

// QTest carries data columns in a QVariant, so the clash column that clashes_data fills and
// clashes fetches needs NameClash as a metatype.
Q_DECLARE_METATYPE(NameClash)

class TestImport : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void loginsBecomeAffiliates_data();
    void loginsBecomeAffiliates();
    void ownExportComesBack();
    void clashes_data();
    void clashes();
    void ruleBreakingRowsSkipped();
    void undoneAndRedoneInOneStep();
    void treeFilesNotWrittenChangesNothing();
    void badFiles_data();
    void badFiles();

private:
    // Padding is the number of filler lines added to the tree file; only the test that limits the
    // file size needs them.
    void startSample(int padding = 0);
    ImportPlan plan(const QByteArray &bytes, NameClash clash = NameClash::Skip);
    // The stored state as one list, rows of both tables first and the two tree files after them,
    // so that two moments can be compared whole.
    QStringList onFile() const;

    std::unique_ptr<CatalogueFixture> m_fixture;
};

void TestImport::init()
{
    // QTest calls init before each data row too, so records added by one row cannot shift the
    // numbers that the next one expects.
    m_fixture = std::make_unique<CatalogueFixture>();
}

void TestImport::cleanup()
{
    m_fixture.reset();
}

// Alpha > Basic, and Beta.
void TestImport::startSample(int padding)
{
    // Tabs give the depth, and line n of the numbers belongs to line n of the tree: -1 for the
    // root, 1 for Alpha, 1 for Basic, 2 for Beta. Alpha and Basic can both be 1 because affiliates
    // and programs are numbered in separate tables.
    QByteArray tree = crlfLines({"My Affilates", "\tAlpha", "\t\tBasic", "\tBeta"});
    QByteArray numbers = crlfLines({"-1", "1", "1", "2"});
    for (int i = 0; i < padding; ++i) {
        // A filler line takes 101 or 102 bytes, so 20 of them add 2030 bytes to the tree file. Its
        // number is -1, as it has no row in either table, but it still needs a line there to keep
        // the two files in step.
        tree += "\tFiller " + QByteArray::number(i) + QByteArray(90, '-') + "\r\n";
        numbers += "-1\r\n";
    }
    m_fixture->folder().write(TreeFile, tree);
    m_fixture->folder().write(RecordNumberFile, numbers);
    m_fixture->folder().exec(QStringLiteral(
        "INSERT INTO affilates (id, name, mainurl, membersurl, username, password, notes) VALUES "
        "(1, 'Alpha', 'https://alpha', NULL, 'al', NULL, 'first'), "
        "(2, 'Beta', NULL, NULL, NULL, NULL, NULL)"));
    m_fixture->folder().exec(
        QStringLiteral("INSERT INTO program (id, name, codes) VALUES (1, 'Basic', 'b')"));
    // Comes last, because the catalogue has to find the files and rows already in place when it
    // starts.
    m_fixture->start();
}

// Makes the plan and imports nothing; the caller hands the result to Catalogue::import. The plan
// fits the catalogue of this moment, so a test must not change the catalogue between the two
// calls.
ImportPlan TestImport::plan(const QByteArray &bytes, NameClash clash)
{
    return ImportPlan(ImportFile(bytes).rows(), clash, m_fixture->catalogue());
}

QStringList TestImport::onFile() const
{
    return m_fixture->folder().rows(Affilates) + m_fixture->folder().rows(Program) +
           QStringList{QString::fromUtf8(m_fixture->folder().read(TreeFile)),
                       QString::fromUtf8(m_fixture->folder().read(RecordNumberFile))};
}

// The same two shops in three layouts. The expected notes follow the table's order: Alpha, Beta,
// ShopC, ShopD.
void TestImport::loginsBecomeAffiliates_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("notes");

    QTest::newRow("browser") << QByteArray("name,url,username,password,note\r\n"
                                           "ShopC,https://c.example,cc,,hello\r\n"
                                           "ShopD,https://d.example,dd,,\r\n")
                             << QStringList{"first", "", "hello", ""};
    // The folder is kept as a line after the note: "hello" in folder "Shops" becomes
    // "hello\nGroup: Shops". ShopD has neither and gets no text at all.
    QTest::newRow("password manager, folders")
        << QByteArray("folder,favorite,type,name,notes,fields,reprompt,login_uri,login_username,"
                      "login_password,login_totp\n"
                      "Shops,,login,ShopC,hello,,0,https://c.example,cc,,\n"
                      ",,login,ShopD,,,0,https://d.example,dd,,\n")
        << QStringList{"first", "", "hello\nGroup: Shops", ""};
    // With a group and no note, the group line stands alone without a leading line break, as
    // ShopD's "Group: Root" shows.
    QTest::newRow("password manager, groups")
        << QByteArray("\"Group\",\"Title\",\"Username\",\"Password\",\"URL\",\"Notes\"\n"
                      "\"Root/Web\",\"ShopC\",\"cc\",\"\",\"https://c.example\",\"hello\"\n"
                      "\"Root\",\"ShopD\",\"dd\",\"\",\"https://d.example\",\"\"\n")
        << QStringList{"first", "", "hello\nGroup: Root/Web", "Group: Root"};
}

void TestImport::loginsBecomeAffiliates()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, notes);
    startSample();
    Catalogue &catalogue = m_fixture->catalogue();

    const ImportPlan planned = plan(bytes);
    QCOMPARE(planned.counts().affiliatesAdded, 2);
    QCOMPARE(catalogue.import(planned), Catalogue::Importing::Imported);

    QCOMPARE(m_fixture->folder().names(Affilates),
             (QStringList{"Alpha", "Beta", "ShopC", "ShopD"}));
    QStringList shown;
    // A missing value is shown as an empty string, so this comparison does not tell a null note
    // from an empty one.
    for (const auto &value : m_fixture->folder().column(Affilates, "notes"))
        shown << value.value_or(QString());
    QCOMPARE(shown, notes);
    // Positions count from 0 after the two sample rows: 2 is ShopC and 3 is ShopD.
    QCOMPARE(m_fixture->folder().column(Affilates, "mainurl").at(2), u"https://c.example"_qs);
    QCOMPARE(m_fixture->folder().column(Affilates, "username").at(3), u"dd"_qs);
    // Groups never become parents.
    QCOMPARE(m_fixture->folder().read(TreeFile),
             crlfLines({"My Affilates", "\tAlpha", "\t\tBasic", "\tBeta", "\tShopC", "\tShopD"}));
}

// The program's own export, guarded cells and a program under an affiliate
// the catalogue lacks, read back as it was written.
void TestImport::ownExportComesBack()
{
    startSample();
    // The apostrophe before =SUM(1) and +2 is the export's guard and must be gone after reading.
    // The codes cell of Plan1 holds doubled quotes and a line break, so one record spans two lines
    // of the file.
    const QByteArray bytes("kind,affiliate,name,url,login_url,username,password,notes,codes\r\n"
                           "affiliate,,Gamma,https://g,https://g/in,gg,,'=SUM(1),\r\n"
                           "program,Gamma,Plan1,,,,,,\"<a href=\"\"x\"\">\r\n</a>\"\r\n"
                           "program,Delta,Plan2,,,,,,'+2\r\n"
                           "program,Alpha,Plan3,,,,,,\r\n");
    const ImportPlan planned = plan(bytes);
    // Gamma has a row of its own; Delta is named only by Plan2's affiliate cell and is created for
    // it, which makes two.
    QCOMPARE(planned.counts().affiliatesAdded, 2);
    QCOMPARE(planned.counts().programsAdded, 3);
    m_fixture->catalogue().import(planned);

    // A program goes after the programs its affiliate already has, so Plan3 follows Basic under
    // Alpha, while new affiliates go after Beta in the order the file first names them.
    QCOMPARE(m_fixture->folder().read(TreeFile),
             crlfLines({"My Affilates", "\tAlpha", "\t\tBasic", "\t\tPlan3", "\tBeta", "\tGamma",
                        "\t\tPlan1", "\tDelta", "\t\tPlan2"}));
    // Skips the sample's Alpha and Beta. Empty cells are stored as null, not as empty text, and
    // Delta has nothing but its name.
    QCOMPARE(m_fixture->folder().rows(Affilates).mid(2),
             (QStringList{"3|Gamma|https://g|https://g/in|gg|<null>|=SUM(1)",
                          "4|Delta|<null>|<null>|<null>|<null>|<null>"}));
    // Table rows follow the order of the file, not that of the tree: Plan3 is last here though it
    // stands before Plan1 in the tree. The positions 1 and 2 used below rest on this.
    QCOMPARE(m_fixture->folder().names(Program), (QStringList{"Basic", "Plan1", "Plan2", "Plan3"}));
    QCOMPARE(m_fixture->folder().column(Program, "codes").at(1), u"<a href=\"x\">\r\n</a>"_qs);
    QCOMPARE(m_fixture->folder().column(Program, "codes").at(2), u"+2"_qs);
}

// One file of three rows under each way of settling: Alpha and Beta clash with the sample, ShopC
// does not. The three counts of a row therefore add up to 3.
void TestImport::clashes_data()
{
    QTest::addColumn<NameClash>("clash");
    QTest::addColumn<QList<int>>("counts"); // added, filled, skipped
    QTest::addColumn<QStringList>("affiliates");

    QTest::newRow("skip") << NameClash::Skip << QList<int>{1, 0, 2}
                          << QStringList{"1|Alpha|https://alpha|<null>|al|<null>|first",
                                         "2|Beta|<null>|<null>|<null>|<null>|<null>",
                                         "3|ShopC|<null>|<null>|cc|<null>|<null>"};
    // The newcomer takes the suffix and the stored entry keeps its name. Numbers are given in file
    // order: 3 for Alpha (2), 4 for Beta (2), 5 for ShopC.
    QTest::newRow("keep both") << NameClash::KeepBoth << QList<int>{3, 0, 0}
                               << QStringList{"1|Alpha|https://alpha|<null>|al|<null>|first",
                                              "2|Beta|<null>|<null>|<null>|<null>|<null>",
                                              "3|Alpha (2)|https://new|<null>|xx|<null>|<null>",
                                              "4|Beta (2)|<null>|<null>|bb|<null>|<null>",
                                              "5|ShopC|<null>|<null>|cc|<null>|<null>"};
    // Alpha has an address and a username already: its row fills in nothing
    // and is skipped; Beta's empty username is filled.
    QTest::newRow("fill in") << NameClash::FillIn << QList<int>{1, 1, 1}
                             << QStringList{"1|Alpha|https://alpha|<null>|al|<null>|first",
                                            "2|Beta|<null>|<null>|bb|<null>|<null>",
                                            "3|ShopC|<null>|<null>|cc|<null>|<null>"};
}

void TestImport::clashes()
{
    QFETCH(NameClash, clash);
    QFETCH(QList<int>, counts);
    QFETCH(QStringList, affiliates);
    startSample();

    const ImportPlan planned =
        plan("name,url,username\nAlpha,https://new,xx\nBeta,,bb\nShopC,,cc\n", clash);
    const ImportPlan::Counts &c = planned.counts();
    // The counts come from the plan before the import and the rows from the table after it, so a
    // plan that reports one thing and does another fails here.
    QCOMPARE((QList<int>{c.affiliatesAdded, c.affiliatesFilled, c.skipped}), counts);
    m_fixture->catalogue().import(planned);
    QCOMPARE(m_fixture->folder().rows(Affilates), affiliates);
}

void TestImport::ruleBreakingRowsSkipped()
{
    startSample();
    // One character over the limit of 100, the shortest name that must be refused.
    const QByteArray longName(101, 'u');
    const ImportPlan planned =
        plan("kind,affiliate,name,url,login_url,username,password,notes,codes\n"
             "affiliate,,,,,,,,\n"
             "affiliate,,\" Indented\",,,,,,\n"
             "affiliate,,Fine,,," +
             longName +
             ",,,\n"
             "shop,,Odd,,,,,,\n"
             "program,,Orphan,,,,,,\n"
             "affiliate,,My Affilates,,,,,,\n"
             "affiliate,,Kept,,,,,,\n");
    QStringList skipped;
    for (const SkippedRow &row : planned.skipped())
        skipped << QString::number(row.line) + ": " + row.reason;
    QCOMPARE(
        skipped,
        (QStringList{"2: it has no name",
                     "3: its name \" Indented\" cannot be kept in the tree file (a line break, a "
                     "space or tab at its start, or a NUL)",
                     "4: its username is longer than 100 characters",
                     "5: its kind \"shop\" is neither affiliate nor program",
                     "6: it is a program and names no affiliate",
                     "7: its name \"My Affilates\" would come back as another kind of entry"}));
    QCOMPARE(planned.counts().affiliatesAdded, 1);
}

void TestImport::undoneAndRedoneInOneStep()
{
    startSample();
    Catalogue &catalogue = m_fixture->catalogue();
    const QStringList before = onFile();
    // Three kinds of change in one plan: Beta's empty address is filled, Gamma is created along
    // with Plan1, and Plan2 joins the existing Alpha.
    const ImportPlan planned = plan("kind,affiliate,name,url,login_url,username,password,notes,"
                                    "codes\naffiliate,,Beta,https://b,,,,,\n"
                                    "program,Gamma,Plan1,,,,,,c1\nprogram,Alpha,Plan2,,,,,,\n",
                                    NameClash::FillIn);
    catalogue.import(planned);
    const QStringList after = onFile();
    // Without this check, an import that did nothing would pass the comparisons below.
    QVERIFY(after != before);

    QCOMPARE(catalogue.undo().outcome, Catalogue::Stepping::Stepped);
    QCOMPARE(onFile(), before);
    // The lists hold record numbers as well, so redo has to bring the entries back under the
    // numbers they had after the import.
    QCOMPARE(catalogue.redo().outcome, Catalogue::Stepping::Stepped);
    QCOMPARE(onFile(), after);
    QCOMPARE(catalogue.undo().outcome, Catalogue::Stepping::Stepped);
    QCOMPARE(onFile(), before);
    // Nothing is left to undo after a single step back, which shows that the import was recorded
    // as one step and not one per row.
    QCOMPARE(catalogue.undoName(), QString());
}

void TestImport::treeFilesNotWrittenChangesNothing()
{
    ORVANTA_NEED_FILE_SIZE_LIMIT();
    startSample(20);
    Catalogue &catalogue = m_fixture->catalogue();
    const auto files = m_fixture->folder().snapshot();
    const QStringList nodes = m_fixture->dumpNodes();
    // Alpha already has a username, so "zz" fills nothing in; the new ShopC is what makes the tree
    // file grow.
    const ImportPlan planned = plan("name,username\nShopC,cc\nAlpha,zz\n", NameClash::FillIn);
    {
        // The limit equals the present size of the tree file. A line for ShopC needs 8 more bytes
        // (tab, five letters, line break), so the longer file cannot be written. The braces end
        // the limit's life before the state is read back.
        FileSizeLimit limit(m_fixture->folder().read(TreeFile).size());
        QVERIFY_THROWS_EXCEPTION(std::exception, catalogue.import(planned));
    }
    // The files, the nodes, the affiliate list and the undo name are checked separately, as a
    // rollback could miss one of them and still restore the others.
    QVERIFY(m_fixture->folder().snapshot() == files);
    QCOMPARE(m_fixture->dumpNodes(), nodes);
    // Alpha and Beta; the fillers are tree lines without a row in the table.
    QCOMPARE(catalogue.affiliates().rowCount(), 2);
    QCOMPARE(catalogue.undoName(), QString());
}

void TestImport::badFiles_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");

    QTest::newRow("empty") << QByteArray() << "The file is empty: it holds no rows to import.";
    // Blank lines are not records, so this file counts as empty and not as one with a header
    // alone.
    QTest::newRow("blank lines") << QByteArray("\r\n\r\n")
                                 << "The file is empty: it holds no rows to import.";
    QTest::newRow("header alone") << QByteArray("name,url\r\n")
                                  << "The file has a header row and no rows to import.";
    QTest::newRow("unterminated quote")
        << QByteArray("name,url\r\nA,\"x\r\n") << "The quote that opens on line 2 is never closed.";
    // The length is given because a QByteArray made from a plain literal would end at the NUL and
    // hold just "name".
    QTest::newRow("not text") << QByteArray("name\0url", 8)
                              << "The file is not a text file: it holds bytes that no text has (a "
                                 "NUL byte). Choose a CSV file.";
}

void TestImport::badFiles()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    try {
        ImportFile(bytes).rows();
        // Reached only if rows() returned; without it, a file that is wrongly accepted would pass
        // the test.
        QFAIL("read");
    } catch (const ExchangeError &error) {
        QCOMPARE(QString::fromUtf8(error.what()), message);
    }
}

QTEST_GUILESS_MAIN(TestImport)
#include "tst_import.moc"
