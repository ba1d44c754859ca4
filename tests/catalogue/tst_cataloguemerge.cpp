// Importing another program folder's catalogue without a window: its entries
// in its tree order with every column, each name choice, its passwords opened
// with its own key or left out, its folder never written, and the whole
// import undone in one step.
#include "catalogue/Catalogue.h"
#include "catalogue/CatalogueMerge.h"
#include "catalogue/ImportPlan.h"
#include "store/DataKey.h"
#include "store/KeyFile.h"
#include "store/Table.h"
#include "tests/support/CatalogueTesting.h"

#include <QtTest>

#include <chrono>
#include <memory>

using namespace std::chrono_literals;

namespace {

// The two tree files are read side by side: one holds the captions, indented by tabs, and the
// other holds one record number for each of those lines.
const QString TreeFile = QStringLiteral("myitems.dat");
const QString RecordNumberFile = QStringLiteral("settings.dat");
// The spelling is the table's own, the same as in the INSERT statements of init(); a corrected one
// would name a table that is not there.
const QString Affilates = QStringLiteral("affilates");
const QString Program = QStringLiteral("program");

// Every column of the affiliates but the password, whose sealed bytes differ
// from run to run: "Alpha|https://alpha|<null>|al|first".
QStringList affiliatesOnFile(const ProgramFolder &folder)
{
    // Each column is read by its own call and the values are joined by index, so this counts on
    // column() giving the rows in the same order every time. The rows stay in file order, which is
    // how the tests see where an imported entry was added.
    QStringList rows;
    // NULL is shown as a word so that it cannot pass for an empty text: Beta, with only a name,
    // becomes "Beta|<null>|<null>|<null>|<null>".
    const auto show = [](const std::optional<QString> &v) { return v.value_or("<null>"); };
    const auto names = folder.column(Affilates, "name");
    const auto main = folder.column(Affilates, "mainurl");
    const auto members = folder.column(Affilates, "membersurl");
    const auto user = folder.column(Affilates, "username");
    const auto notes = folder.column(Affilates, "notes");
    for (std::size_t i = 0; i < names.size(); ++i)
        rows << QStringList{show(names[i]), show(main[i]), show(members[i]), show(user[i]),
                            show(notes[i])}
                    .join('|');
    return rows;
}

// The name is taken without a fallback, so every program row must have one; only the codes may be
// NULL.
QStringList programsOnFile(const ProgramFolder &folder)
{
    QStringList rows;
    const auto names = folder.column(Program, "name");
    const auto codes = folder.column(Program, "codes");
    for (std::size_t i = 0; i < names.size(); ++i)
        rows << *names[i] + '|' + codes[i].value_or("<null>");
    return rows;
}

// The password the catalogue opens for this affiliate; null when locked.
ColumnValue passwordOf(Catalogue &catalogue, const QString &name)
{
    Table &affiliates = catalogue.affiliates();
    // A name without a row gives null as well, so a null result does not by itself tell a locked
    // password from a missing affiliate.
    const std::optional<int> row = affiliates.rowNamed(name);
    if (!row)
        return std::nullopt;
    // The value is read from the table's current row, so the table has to be moved first; it is
    // left on that row afterwards.
    affiliates.moveToRow(*row);
    return affiliates.value(QStringLiteral("password"));
}

} // namespace

// Lets a data table carry the name choice as a column and QFETCH take it out again.
Q_DECLARE_METATYPE(NameClash)

class TestCatalogueMerge : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this before every test function and every data row, so each row starts from two
    // fresh folders and no import is seen by the next.
    void init();
    void cleanup();
    void entriesComeInTreeOrder_data();
    void entriesComeInTreeOrder();
    void otherFolderNeverWritten_data();
    void otherFolderNeverWritten();
    void passwordsWithTheirKey_data();
    void passwordsWithTheirKey();
    void passwordsWithoutTheirKeyLeftOut();
    void undoneInOneStep();
    void foldersThatCannotBeRead_data();
    void foldersThatCannotBeRead();

private:
    // Where the credential store holds the fixture's key (Windows' Credential
    // Manager), it is waited for as the window waits.
    OtherCatalogue other() const { return OtherCatalogue(m_other->folder().path(), 5s); }
    QString otherKeyIdentifier() const;
    std::unique_ptr<ProgramFolder> copyOfOther() const;

    // The catalogue that imports. Both catalogues stay open during a test, so other() reads a
    // folder that is in use.
    std::unique_ptr<CatalogueFixture> m_here;
    std::unique_ptr<CatalogueFixture> m_other;
};

// Here: Alpha > Basic, and Beta. The other: Alpha > Basic, Gold, and
// Gamma > Plan1, every column filled, the passwords sealed by its own key.
void TestCatalogueMerge::init()
{
    m_other = std::make_unique<CatalogueFixture>();
    ProgramFolder &there = m_other->folder();
    there.write(TreeFile, crlfLines({"My Affilates", "\tAlpha", "\t\tBasic", "\t\tGold", "\tGamma",
                                     "\t\tPlan1"}));
    // One number per tree line, and affiliates and programs are numbered apart: Alpha is affiliate
    // 1, Basic program 1, Gold program 2, Gamma affiliate 2 and Plan1 program 3. The ids in the
    // INSERT statements are written out so that they match.
    there.write(RecordNumberFile, crlfLines({"-1", "1", "1", "2", "2", "3"}));
    there.exec(QStringLiteral(
        "INSERT INTO affilates (id, name, mainurl, membersurl, username, password, notes) VALUES "
        "(1, 'Alpha', 'https://a2', 'https://a2/in', 'al2', 'secret-a', 'other notes'), "
        "(2, 'Gamma', 'https://g', 'https://g/in', 'gg', 'secret-g', 'g notes')"));
    there.exec(QStringLiteral("INSERT INTO program (id, name, codes) VALUES "
                              "(1, 'Basic', 'b2'), (2, 'Gold', 'gold'), (3, 'Plan1', 'p1')"));
    m_other->start();
    // The passwords go in as plain text and are sealed once the key has come. QTRY_VERIFY keeps
    // the event loop running meanwhile, so the key can arrive.
    QTRY_VERIFY(!m_other->catalogue().affiliates().codecPending());
    // Shows that the other catalogue opens its own password, so that a later failure points at the
    // import and not at this preparation.
    QCOMPARE(passwordOf(m_other->catalogue(), "Gamma"), u"secret-g"_qs);

    m_here = std::make_unique<CatalogueFixture>();
    ProgramFolder &here = m_here->folder();
    here.write(TreeFile, crlfLines({"My Affilates", "\tAlpha", "\t\tBasic", "\tBeta"}));
    here.write(RecordNumberFile, crlfLines({"-1", "1", "1", "2"}));
    // Alpha has a main URL but neither a members URL nor a password, so filling in has both
    // something to keep and something to fill. Beta exists only here and must come through every
    // import unchanged.
    here.exec(QStringLiteral(
        "INSERT INTO affilates (id, name, mainurl, membersurl, username, password, notes) VALUES "
        "(1, 'Alpha', 'https://alpha', NULL, 'al', NULL, 'first'), "
        "(2, 'Beta', NULL, NULL, NULL, NULL, NULL)"));
    here.exec(QStringLiteral("INSERT INTO program (id, name, codes) VALUES (1, 'Basic', 'b')"));
    m_here->start();
    // The import adds passwords to this catalogue and the tests read them back, so its own key has
    // to be there first.
    QTRY_VERIFY(!m_here->catalogue().affiliates().codecPending());
}

void TestCatalogueMerge::cleanup()
{
    m_here.reset();
    m_other.reset();
}

QString TestCatalogueMerge::otherKeyIdentifier() const
{
    // The identifier is recorded in the data file itself, so a copy of that file still tells which
    // key its passwords need. A file that records none gives an empty string.
    return recordedKeyIdentifier(m_other->folder().file("affilates.dat")).value_or(QString());
}

void TestCatalogueMerge::entriesComeInTreeOrder_data()
{
    QTest::addColumn<NameClash>("clash");
    // Compared byte for byte, so the place of each new line counts: Gold goes under Alpha, before
    // Beta, while new affiliates go after Beta.
    QTest::addColumn<QByteArray>("tree");
    QTest::addColumn<QStringList>("affiliates");
    QTest::addColumn<QStringList>("programs");
    QTest::addColumn<QStringList>("skipped");

    // Alpha and Basic are here already: the programs the other has under
    // Alpha go under this Alpha.
    QTest::newRow("skip") << NameClash::Skip
                          << crlfLines({"My Affilates", "\tAlpha", "\t\tBasic", "\t\tGold",
                                        "\tBeta", "\tGamma", "\t\tPlan1"})
                          << QStringList{"Alpha|https://alpha|<null>|al|first",
                                         "Beta|<null>|<null>|<null>|<null>",
                                         "Gamma|https://g|https://g/in|gg|g notes"}
                          << QStringList{"Basic|b", "Gold|gold", "Plan1|p1"}
                          << QStringList{"Alpha", "Basic"};
    // The other's Alpha kept as "Alpha (2)" takes its own programs along.
    QTest::newRow("keep both") << NameClash::KeepBoth
                               << crlfLines({"My Affilates", "\tAlpha", "\t\tBasic", "\tBeta",
                                             "\tAlpha (2)", "\t\tBasic (2)", "\t\tGold", "\tGamma",
                                             "\t\tPlan1"})
                               << QStringList{"Alpha|https://alpha|<null>|al|first",
                                              "Beta|<null>|<null>|<null>|<null>",
                                              "Alpha (2)|https://a2|https://a2/in|al2|other notes",
                                              "Gamma|https://g|https://g/in|gg|g notes"}
                               << QStringList{"Basic|b", "Basic (2)|b2", "Gold|gold", "Plan1|p1"}
                               << QStringList{};
    // Alpha's empty members URL (and password) are filled; Basic has codes.
    QTest::newRow("fill in") << NameClash::FillIn
                             << crlfLines({"My Affilates", "\tAlpha", "\t\tBasic", "\t\tGold",
                                           "\tBeta", "\tGamma", "\t\tPlan1"})
                             << QStringList{"Alpha|https://alpha|https://a2/in|al|first",
                                            "Beta|<null>|<null>|<null>|<null>",
                                            "Gamma|https://g|https://g/in|gg|g notes"}
                             << QStringList{"Basic|b", "Gold|gold", "Plan1|p1"}
                             << QStringList{"Basic"};
}

void TestCatalogueMerge::entriesComeInTreeOrder()
{
    QFETCH(NameClash, clash);
    QFETCH(QByteArray, tree);
    QFETCH(QStringList, affiliates);
    QFETCH(QStringList, programs);
    QFETCH(QStringList, skipped);

    const OtherCatalogue from = other();
    // The plan is worked out against the catalogue as it stands now, and nothing is written until
    // import() is given the plan.
    const ImportPlan plan(from.rows(), clash, m_here->catalogue());
    // A skipped row carries only its line in the other tree; the caption has to come from the same
    // OtherCatalogue whose rows made the plan.
    QStringList skippedNames;
    for (const SkippedRow &row : plan.skipped())
        skippedNames << from.captionAt(row.line);
    QCOMPARE(skippedNames, skipped);
    QCOMPARE(m_here->catalogue().import(plan), Catalogue::Importing::Imported);

    QCOMPARE(m_here->folder().read(TreeFile), tree);
    QCOMPARE(affiliatesOnFile(m_here->folder()), affiliates);
    QCOMPARE(programsOnFile(m_here->folder()), programs);
    // The passwords of the entries it added open here.
    QCOMPARE(passwordOf(m_here->catalogue(), "Gamma"), u"secret-g"_qs);
    // The other Alpha's password is "secret-a". Skip leaves this Alpha with its NULL, FillIn puts
    // the password into that empty column, and KeepBoth brings it in with "Alpha (2)".
    QCOMPARE(passwordOf(m_here->catalogue(), clash == NameClash::KeepBoth ? "Alpha (2)" : "Alpha"),
             clash == NameClash::Skip ? ColumnValue() : ColumnValue(u"secret-a"_qs));
}

// A copy of the other folder's files, as a backup holds them, that no
// catalogue has open.
std::unique_ptr<ProgramFolder> TestCatalogueMerge::copyOfOther() const
{
    // Starts without a data file, so all the copy holds comes from the snapshot. The key is not
    // part of it: the copied passwords stay sealed, and their key has to be found elsewhere.
    auto copy = std::make_unique<ProgramFolder>(false);
    for (const auto &[name, bytes] : m_other->folder().snapshot())
        copy->write(name, bytes);
    return copy;
}

void TestCatalogueMerge::otherFolderNeverWritten_data()
{
    QTest::addColumn<bool>("openThere");
    QTest::newRow("open in another copy") << true;
    QTest::newRow("a copy nobody has open") << false;
}

void TestCatalogueMerge::otherFolderNeverWritten()
{
    QFETCH(bool, openThere);
    const std::unique_ptr<ProgramFolder> copy = copyOfOther();
    const QString folder = openThere ? m_other->folder().path() : copy->path();
    const auto before = openThere ? m_other->folder().snapshot() : copy->snapshot();
    // The data file and the two tree files; fewer would make the comparison at the end prove too
    // little.
    QCOMPARE(before.size(), std::size_t(3));

    // No password is checked here, so no time is allowed for waiting on a credential store.
    const OtherCatalogue from(folder, 0ms);
    // Each plan is made after the import before it, so the later ones meet more clashes: once Skip
    // has added Gamma and Gold, KeepBoth finds both names taken.
    for (NameClash clash : {NameClash::Skip, NameClash::KeepBoth, NameClash::FillIn})
        m_here->catalogue().import(ImportPlan(from.rows(), clash, m_here->catalogue()));
    QCOMPARE(openThere ? m_other->folder().snapshot() : copy->snapshot(), before);
}

void TestCatalogueMerge::passwordsWithTheirKey_data()
{
    QTest::addColumn<bool>("besideTheBackup");
    QTest::newRow("in the user's key folder") << false;
    QTest::newRow("beside a backup's files") << true;
}

void TestCatalogueMerge::passwordsWithTheirKey()
{
    QFETCH(bool, besideTheBackup);
#ifdef Q_OS_WIN
    QSKIP("The fixture keeps its key in Windows' Credential Manager, not in a key file");
#endif
    const std::unique_ptr<ProgramFolder> backup = copyOfOther();
    const QString userKey = KeyFile::path(otherKeyIdentifier());
    // Without a key file to begin with, neither row would show where the key was found.
    QVERIFY(QFile::exists(userKey));
    if (besideTheBackup) {
        QVERIFY(QDir(backup->path()).mkdir("keys"));
        // Moved and not copied, so the user's key folder can no longer supply the key and only the
        // one beside the backup is left. The joined path relies on path() ending in a separator.
        QVERIFY(QFile::rename(userKey, backup->path() + "keys/" + otherKeyIdentifier() + ".key"));
    }

    // The credential store is asked too, and waited for: the tests' one
    // answers at once that it is not there.
    const OtherCatalogue from(backup->path(), 5s);
    QCOMPARE(from.passwordsLeftOut(), 0);
    // KeepBoth brings in both affiliates that have a password; with Skip, Alpha's would stay
    // behind and only Gamma's could be checked.
    const ImportPlan plan(from.rows(), NameClash::KeepBoth, m_here->catalogue());
    QCOMPARE(plan.counts().passwordsLeftOut, 0);
    m_here->catalogue().import(plan);
    QCOMPARE(passwordOf(m_here->catalogue(), "Alpha (2)"), u"secret-a"_qs);
    QCOMPARE(passwordOf(m_here->catalogue(), "Gamma"), u"secret-g"_qs);
    // Sealed on file here, as every password is.
    for (const auto &sealed : m_here->folder().column(Affilates, "password"))
        QVERIFY(!sealed || sealed->startsWith("orv1:"));
}

void TestCatalogueMerge::passwordsWithoutTheirKeyLeftOut()
{
#ifdef Q_OS_WIN
    QSKIP("The fixture keeps its key in Windows' Credential Manager, not in a key file");
#endif
    const QString identifier = otherKeyIdentifier();
    // The other catalogue is still open and had its key, but other() reads the folder afresh and
    // has to look for the key itself.
    QVERIFY(QFile::remove(KeyFile::path(identifier)));
    const OtherCatalogue from = other();
    // Alpha's and Gamma's. This counts what could not be opened on reading, before any name
    // choice, so Alpha's is included although the Skip below would not import it.
    QCOMPARE(from.passwordsLeftOut(), 2);
    QVERIFY2(
        from.whereTheKeyWouldBe().contains(QDir::toNativeSeparators(KeyFile::path(identifier))),
        qPrintable(from.whereTheKeyWouldBe()));
    QVERIFY(from.whereTheKeyWouldBe().contains("\"Orvanta/" + identifier + "\""));

    m_here->catalogue().import(ImportPlan(from.rows(), NameClash::Skip, m_here->catalogue()));
    // Gamma is the only affiliate that Skip adds, so it is the last row, here and in the password
    // column below.
    QCOMPARE(affiliatesOnFile(m_here->folder()).last(),
             u"Gamma|https://g|https://g/in|gg|g notes"_qs);
    // The entry comes in without its password: NULL is stored, not the sealed text, which this
    // catalogue's key could not open.
    QCOMPARE(m_here->folder().column(Affilates, "password").back(), std::nullopt);
}

void TestCatalogueMerge::undoneInOneStep()
{
    const auto before = m_here->folder().snapshot();
    // The affiliates are compared as rows because a database file may differ in its bytes after an
    // undo although it holds the same data.
    const QStringList rowsBefore = m_here->folder().rows(Affilates);
    // FillIn both changes a row that was here, Alpha's, and adds new ones, so the undo has to take
    // back both kinds of change.
    m_here->catalogue().import(ImportPlan(other().rows(), NameClash::FillIn, m_here->catalogue()));
    // Basic, Gold and Plan1: the import did take place, so the undo has something to take back.
    QCOMPARE(m_here->folder().rowCount(Program), 3);
    QCOMPARE(m_here->catalogue().undo().outcome, Catalogue::Stepping::Stepped);
    QCOMPARE(m_here->folder().read(TreeFile), before.at(TreeFile));
    QCOMPARE(m_here->folder().read(RecordNumberFile), before.at(RecordNumberFile));
    QCOMPARE(m_here->folder().rows(Affilates), rowsBefore);
    QCOMPARE(programsOnFile(m_here->folder()), QStringList{"Basic|b"});
    // No name means no further step to undo, so the whole import was a single one.
    QCOMPARE(m_here->catalogue().undoName(), QString());
}

void TestCatalogueMerge::foldersThatCannotBeRead_data()
{
    QTest::addColumn<QByteArray>("dataFile"); // empty: none
    QTest::addColumn<QByteArray>("tree");
    // A part of the error's text. For the second row it stops before the cause, which is not
    // compared.
    QTest::addColumn<QString>("message");
    QTest::newRow("no data file") << QByteArray() << crlfLines({"My Affilates"})
                                  << "is not an Orvanta program folder: it holds no affilates.dat.";
    QTest::newRow("not a data file") << QByteArray("not a database at all, just text")
                                     << crlfLines({"My Affilates"}) << "cannot be read: ";
}

void TestCatalogueMerge::foldersThatCannotBeRead()
{
    QFETCH(QByteArray, dataFile);
    QFETCH(QByteArray, tree);
    QFETCH(QString, message);
    ProgramFolder folder(false);
    if (!dataFile.isEmpty())
        folder.write("affilates.dat", dataFile);
    folder.write(TreeFile, tree);
    const auto before = folder.snapshot();
    try {
        // Reading happens in the constructor, so a temporary is enough; the line after it is
        // reached only if the folder was accepted.
        OtherCatalogue(folder.path(), 0ms);
        QFAIL("read");
    } catch (const MergeError &error) {
        QVERIFY2(QString::fromUtf8(error.what()).contains(message), error.what());
    }
    // A refused folder is left as it was too: in the first row, an affilates.dat created by the
    // attempt would show here.
    QCOMPARE(folder.snapshot(), before);
}

// Runs without a GUI but with an application object, whose event loop the waits for the keys need.
QTEST_GUILESS_MAIN(TestCatalogueMerge)
#include "tst_cataloguemerge.moc"
