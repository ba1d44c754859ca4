// Renaming and moving, and undoing and redoing every command, without a
// window: what each does to both tables and both tree files, and what it
// refuses.
#include "catalogue/Catalogue.h"
#include "store/Table.h"
#include "tests/support/CatalogueTesting.h"
#include "tests/support/FileSizeLimit.h"
#include "tree/CatalogueModel.h"
#include "tree/TreeError.h"

#include <QtTest>

#include <memory>

namespace {

using Renaming = Catalogue::Renaming;
using Moving = Catalogue::Moving;
using Stepping = Catalogue::Stepping;

// The commands undone and redone.
enum class Kind {
    // The one command here that leaves an edit open: perform() sets a value in the new row and
    // does not save it, so the undo has to deal with text that is not on file yet.
    AddAffiliateTypedInto,
    AddProgram,
    DeleteProgram,
    DeleteAffiliate,
    Rename,
    MoveDown,
    // Unlike MoveDown, which goes through moveSelectedBy(), this one names its node and parent,
    // and the node it moves is not the selected one.
    MoveToAffiliate
};

// The two tree files belong together line by line: line n of the second holds the record number of
// the entry on line n of the first.
const QString TreeFile = QStringLiteral("myitems.dat");
const QString RecordNumberFile = QStringLiteral("settings.dat");
const QString DataFile = QStringLiteral("affilates.dat");
// The spelling is that of the table in the SQL below, so it has to stay as it is.
const QString Affilates = QStringLiteral("affilates");
const QString Program = QStringLiteral("program");

// Alpha > (Basic, Gold), Beta > Solo, Gamma; every record number its own.
const QByteArray Sample = crlfLines(
    {"My Affilates", "\tAlpha", "\t\tBasic", "\t\tGold", "\tBeta", "\t\tSolo", "\tGamma"});
// Read against Sample: root -1, Alpha 5, Basic 7, Gold 8, Beta 6, Solo 9, Gamma 4. The numbers
// differ from the row ids 1 to 3 and do not ascend, so a number that failed to travel with its
// node shows up in the file.
const QByteArray SampleNumbers = crlfLines({"-1", "5", "7", "8", "6", "9", "4"});

} // namespace

// Lets a Kind travel through the test tables, which hold their cells as QVariant. The macro
// specialises a template at global scope, so it stands outside the unnamed namespace.
Q_DECLARE_METATYPE(Kind)

class TestEntryChanges : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init() before and cleanup() after each test function, and for a table-driven
    // one around each row, so no row sees what another left behind.
    void init();
    void cleanup();

    // Qt Test pairs a slot with its _data slot by name: the table is filled first, then the test
    // runs once for each row. Renaming one means renaming both.
    void rename_data();
    void rename();
    void renameRefusedByTheFile();
    void renameThatCannotBeSavedKeepsTheOldName();

    void move_data();
    void move();
    void moveSelectedBy_data();
    void moveSelectedBy();
    void moveThatCannotBeSavedGoesBack();

    void undoAndRedo_data();
    void undoAndRedo();
    void undoesEachCommandNewestFirst();
    void undoRefusals();
    void redoRefusal();
    void newCommandDropsTheRedo();
    void undoneRowKeepsItsKey();
    void undoOrRedoThatCannotBeSaved_data();
    void undoOrRedoThatCannotBeSaved();
    void readOnlyRefusesTheChanges();

private:
    // The sample catalogue, its tree file padded when asked so that a file
    // size limit between the data file and the tree files stops only these.
    void startSample(int padding = 0);
    // Valid between init() and cleanup(), and of use for commands once the fixture has been
    // started.
    Catalogue &catalogue() { return m_fixture->catalogue(); }
    ProgramFolder &folder() { return m_fixture->folder(); }
    // What the program folder holds: every row of both tables, both tree files.
    QStringList onFile() const;
    // The command, the catalogue over the sample; returns the entry it
    // changed.
    QString perform(Kind kind);
    // The row of this name given another name by another program writing
    // the data file, its node's caption left alone.
    void renameRowOnly(const QString &table, const QString &from, const QString &to);

    // Made anew by init() for each run, so it owns a program folder and a catalogue that no other
    // run has changed.
    std::unique_ptr<CatalogueFixture> m_fixture;
};

void TestEntryChanges::init()
{
    // The fixture is made but not started. That leaves a test free to write files or add a trigger
    // in the folder before the catalogue reads it.
    m_fixture = std::make_unique<CatalogueFixture>();
}

void TestEntryChanges::cleanup()
{
    // Runs even when a failed comparison has returned early from the test, so the next run still
    // starts clean.
    m_fixture.reset();
}

// The order matters: the tree files and the rows are put in place first and the catalogue is
// started last, so that it finds them when it opens. Called once per test, after anything that
// must be in the data file beforehand.
void TestEntryChanges::startSample(int padding)
{
    QByteArray treeBytes = Sample;
    QByteArray numbers = SampleNumbers;
    // Each filler is one more entry directly under the root, after Gamma. A line takes 101 bytes
    // for i = 0 and 104 for i = 1999, so a padding of 2000 adds 206,890 bytes to the tree file.
    for (int i = 0; i < padding; ++i) {
        treeBytes += "\tFiller " + QByteArray::number(i) + QByteArray(90, '-') + "\r\n";
        // One number line per filler keeps the two files equally long; readOnlyRefusesTheChanges()
        // shows what a shorter number file leads to.
        numbers += "-1\r\n";
    }
    folder().write(TreeFile, treeBytes);
    folder().write(RecordNumberFile, numbers);
    // The ids are given outright so that the expected rows can name them: a row added later is
    // expected under id 4. Alpha has a value in every column and Gamma has nulls, so a lost value
    // and a null turned into text both show.
    folder().exec(QStringLiteral(
        "INSERT INTO affilates (id, name, mainurl, membersurl, username, password, notes) VALUES "
        "(1, 'Alpha', 'https://alpha', 'https://alpha/in', 'al', 'sealed-bytes', 'first'), "
        "(2, 'Beta', NULL, NULL, 'be', NULL, 'second'), (3, 'Gamma', NULL, NULL, NULL, NULL, "
        "NULL)"));
    // Program ids start at 1 again, so the same id stands for different entries in the two tables.
    folder().exec(QStringLiteral("INSERT INTO program (id, name, codes) VALUES "
                                 "(1, 'Basic', '<a>basic</a>'), (2, 'Gold', NULL), "
                                 "(3, 'Solo', 'solo code')"));
    m_fixture->start();
}

QStringList TestEntryChanges::onFile() const
{
    // The order is relied on by undoAndRedo(): affiliate rows first, then program rows, then the
    // tree file and the number file. For the untouched sample that makes indexes 0 to 2, 3 to 5, 6
    // and 7.
    return m_fixture->folder().rows(Affilates) + m_fixture->folder().rows(Program) +
           QStringList{QString::fromUtf8(m_fixture->folder().read(TreeFile)),
                       QString::fromUtf8(m_fixture->folder().read(RecordNumberFile))};
}

// Each row gives the entry to select, the new name and the outcome; the last three columns give
// the files and tables expected when the rename goes through.
void TestEntryChanges::rename_data()
{
    QTest::addColumn<QString>("select");
    QTest::addColumn<QString>("name");
    QTest::addColumn<Renaming>("outcome");
    QTest::addColumn<QByteArray>("treeFile");
    QTest::addColumn<QStringList>("affiliates"); // after a rename
    QTest::addColumn<QStringList>("programs");

    // Columns as in the table: id, name, mainurl, membersurl, username, password, notes. A null is
    // written out as <null>, which keeps it apart from an empty text.
    const QStringList affiliates{"1|Alpha|https://alpha|https://alpha/in|al|sealed-bytes|first",
                                 "2|Beta|<null>|<null>|be|<null>|second",
                                 "3|Gamma|<null>|<null>|<null>|<null>|<null>"};
    const QStringList programs{"1|Basic|<a>basic</a>", "2|Gold|<null>", "3|Solo|solo code"};
    QTest::newRow("program: every other column stays")
        << "Basic"
        << "Starter" << Renaming::Renamed
        << crlfLines({"My Affilates", "\tAlpha", "\t\tStarter", "\t\tGold", "\tBeta", "\t\tSolo",
                      "\tGamma"})
        << affiliates << QStringList{"1|Starter|<a>basic</a>", "2|Gold|<null>", "3|Solo|solo code"};
    QTest::newRow("affiliate: its programs stay")
        << "Alpha"
        << "Alpha & Co" << Renaming::Renamed
        << crlfLines({"My Affilates", "\tAlpha & Co", "\t\tBasic", "\t\tGold", "\tBeta", "\t\tSolo",
                      "\tGamma"})
        << QStringList{"1|Alpha & Co|https://alpha|https://alpha/in|al|sealed-bytes|first",
                       affiliates[1], affiliates[2]}
        << programs;
    // Beta is taken among the affiliates but free among the programs, so names have to be unique
    // within a table and not across both.
    QTest::newRow("a program may bear an affiliate's name")
        << "Solo"
        << "Beta" << Renaming::Renamed
        << crlfLines({"My Affilates", "\tAlpha", "\t\tBasic", "\t\tGold", "\tBeta", "\t\tBeta",
                      "\tGamma"})
        << affiliates << QStringList{programs[0], programs[1], "3|Beta|solo code"};
    // A change of letter case alone counts as a new name: it is neither taken by the row itself
    // nor treated as the name it already has.
    QTest::newRow("another name by letter case")
        << "Gold"
        << "gold" << Renaming::Renamed
        << crlfLines({"My Affilates", "\tAlpha", "\t\tBasic", "\t\tgold", "\tBeta", "\t\tSolo",
                      "\tGamma"})
        << affiliates << QStringList{programs[0], "2|gold|<null>", programs[2]};

    // The expected files and rows stay empty because rename() returns before it compares them when
    // the outcome is not Renamed.
    auto refused = [](const char *row, const char *select, const QString &name, Renaming outcome) {
        QTest::newRow(row) << select << name << outcome << QByteArray() << QStringList()
                           << QStringList();
    };
    refused("empty", "Gold", QString(), Renaming::EmptyOrTaken);
    // Solo is under Beta and Gold under Alpha, so the clash is looked for in the whole program
    // table and not just among siblings.
    refused("taken in its table", "Gold", QStringLiteral("Solo"), Renaming::EmptyOrTaken);
    refused("affiliate taken", "Gamma", QStringLiteral("Beta"), Renaming::EmptyOrTaken);
    refused("leading blank", "Gold", QStringLiteral(" Gold"), Renaming::NotCarried);
    // The tree file has one line per entry, so a name with a line break would be read back as two.
    refused("line break", "Gold", QStringLiteral("Go\nld"), Renaming::NotCarried);
    // No row bears the root's caption, so this is not a taken name; it has an outcome of its own.
    refused("the root's name", "Alpha", RootCaption, Renaming::KindsNotKept);
    refused("the root", "My Affilates", QStringLiteral("Everything"), Renaming::NothingRenamed);
    // The name is in the table, but on the entry itself, so this is no change rather than
    // EmptyOrTaken.
    refused("the name it has", "Gold", QStringLiteral("Gold"), Renaming::NothingRenamed);
    refused("nothing selected", "", QStringLiteral("Gold"), Renaming::NothingRenamed);
}

void TestEntryChanges::rename()
{
    QFETCH(QString, select);
    QFETCH(QString, name);
    QFETCH(Renaming, outcome);
    QFETCH(QByteArray, treeFile);
    QFETCH(QStringList, affiliates);
    QFETCH(QStringList, programs);
    startSample();
    m_fixture->choose(select);
    // Taken after the selection, so the comparisons below see the effect of the rename alone.
    const QStringList nodesBefore = m_fixture->dumpNodes();
    const auto before = folder().snapshot();

    QCOMPARE(catalogue().renameSelected(name), outcome);

    // A refusal must leave no trace at all: the nodes are the same and nothing in the folder was
    // written.
    if (outcome != Renaming::Renamed) {
        QCOMPARE(m_fixture->dumpNodes(), nodesBefore);
        QVERIFY(folder().snapshot() == before);
        return;
    }
    QCOMPARE(folder().read(TreeFile), treeFile);
    // A rename moves no entry, so the record numbers keep both their values and their order.
    QCOMPARE(folder().read(RecordNumberFile), SampleNumbers);
    QCOMPARE(folder().rows(Affilates), affiliates);
    QCOMPARE(folder().rows(Program), programs);
    // The same node, selected, its kind and record number kept, its pane on
    // the renamed row.
    QStringList nodes = nodesBefore;
    // Builds the expected dump from the earlier one by swapping the caption in the one line that
    // begins with the old name. The blank added to the name stops it from matching a longer name
    // that merely starts the same way.
    for (QString &line : nodes) {
        if (line.trimmed().startsWith(select + QLatin1Char(' ')))
            line.replace(select, name);
    }
    QCOMPARE(m_fixture->dumpNodes(), nodes);
    // The selected node's kind tells which table holds the renamed row; that table must stand on
    // it, with no edit left open.
    Table &table = m_fixture->catalogue().selected()->kind() == NodeKind::Affiliate
                       ? catalogue().affiliates()
                       : catalogue().programs();
    QCOMPARE(table.name(), name);
    QCOMPARE(table.state(), Table::State::Browse);
}

void TestEntryChanges::renameRefusedByTheFile()
{
    // Added before the sample, which is harmless because the trigger fires on updates and the
    // sample is inserted. From then on SQLite aborts any update of a program row, so the rename
    // fails in the data file itself.
    folder().exec(QStringLiteral("CREATE TRIGGER fixed BEFORE UPDATE ON program "
                                 "BEGIN SELECT RAISE(ABORT, 'names are fixed'); END"));
    startSample();
    m_fixture->choose(QStringLiteral("Gold"));
    const QStringList nodesBefore = m_fixture->dumpNodes();
    const QStringList before = onFile();

    // An error from the data file reaches the caller as an exception, unlike the refusals in
    // rename(), which come back as outcomes.
    QVERIFY_THROWS_EXCEPTION(StoreError, catalogue().renameSelected(QStringLiteral("Platinum")));

    QCOMPARE(m_fixture->dumpNodes(), nodesBefore);
    QCOMPARE(onFile(), before);
    // No edit is left to write the name later.
    QCOMPARE(catalogue().programs().state(), Table::State::Browse);
    // The table in memory has to drop the new name too; otherwise the pane would show Platinum
    // over a row that is still Gold.
    QCOMPARE(catalogue().programs().name(), QStringLiteral("Gold"));
}

void TestEntryChanges::renameThatCannotBeSavedKeepsTheOldName()
{
    ORVANTA_NEED_FILE_SIZE_LIMIT();
    // Makes the tree file large enough for a limit of half its size to stop it while the data file
    // still fits.
    startSample(2000);
    m_fixture->choose(QStringLiteral("Alpha"));
    const QStringList nodesBefore = m_fixture->dumpNodes();
    const QStringList before = onFile();

    {
        ORVANTA_NEED_FILE_SIZE_LIMIT();
        // With 2000 fillers the tree file is a little over 206,890 bytes, so the limit is about
        // 103,500. The block confines the limit, so that the checks and the second rename below
        // run without it.
        const FileSizeLimit full(folder().read(TreeFile).size() / 2);
        // The exception type matters: a TreeError shows that the tree files failed, where a
        // StoreError would mean the data file had.
        QVERIFY_THROWS_EXCEPTION(TreeError, catalogue().renameSelected(QStringLiteral("Omega")));
    }

    QCOMPARE(m_fixture->dumpNodes(), nodesBefore);
    QCOMPARE(onFile(), before);
    // The failed attempt must not have left Omega behind in the table, or this second one would
    // come back as EmptyOrTaken.
    QCOMPARE(catalogue().renameSelected(QStringLiteral("Omega")), Renaming::Renamed);
}

// A position counts among the new siblings, and -1 stands for the end. Both tree files are given
// in full because a move has to reorder them alike.
void TestEntryChanges::move_data()
{
    QTest::addColumn<QString>("node");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<int>("position");
    QTest::addColumn<Moving>("outcome");
    QTest::addColumn<QByteArray>("treeFile"); // after a move
    QTest::addColumn<QByteArray>("numbers");

    // Basic's number 7 goes along with its line: it leaves the place after 5 and lands after
    // Solo's 9.
    QTest::newRow("program to another affiliate, at the end")
        << "Basic"
        << "Beta" << -1 << Moving::Moved
        << crlfLines({"My Affilates", "\tAlpha", "\t\tGold", "\tBeta", "\t\tSolo", "\t\tBasic",
                      "\tGamma"})
        << crlfLines({"-1", "5", "8", "6", "9", "7", "4"});
    QTest::newRow("program up within its affiliate")
        << "Gold"
        << "Alpha" << 0 << Moving::Moved
        << crlfLines({"My Affilates", "\tAlpha", "\t\tGold", "\t\tBasic", "\tBeta", "\t\tSolo",
                      "\tGamma"})
        << crlfLines({"-1", "5", "8", "7", "6", "9", "4"});
    QTest::newRow("program to an affiliate without programs")
        << "Solo"
        << "Gamma" << -1 << Moving::Moved
        << crlfLines({"My Affilates", "\tAlpha", "\t\tBasic", "\t\tGold", "\tBeta", "\tGamma",
                      "\t\tSolo"})
        << crlfLines({"-1", "5", "7", "8", "6", "4", "9"});
    // The whole branch goes: Beta and Solo, numbers 6 and 9, come ahead of Alpha's 5, 7 and 8.
    QTest::newRow("affiliate with its programs, to the top")
        << "Beta"
        << "My Affilates" << 0 << Moving::Moved
        << crlfLines({"My Affilates", "\tBeta", "\t\tSolo", "\tAlpha", "\t\tBasic", "\t\tGold",
                      "\tGamma"})
        << crlfLines({"-1", "6", "9", "5", "7", "8", "4"});
    // The position is counted without the moving node. With Alpha taken out, Beta is 0 and Gamma
    // 1, so 2 puts Alpha last.
    QTest::newRow("affiliate to the bottom")
        << "Alpha"
        << "My Affilates" << 2 << Moving::Moved
        << crlfLines({"My Affilates", "\tBeta", "\t\tSolo", "\tGamma", "\tAlpha", "\t\tBasic",
                      "\t\tGold"})
        << crlfLines({"-1", "6", "9", "4", "5", "7", "8"});

    auto refused = [](const char *row, const char *node, const char *parent, int position) {
        QTest::newRow(row) << node << parent << position << Moving::NotMoved << QByteArray()
                           << QByteArray();
    };
    // This and the next two rows keep the tree's shape: programs go under affiliates and
    // affiliates under the root, with no other nesting.
    refused("program under the root", "Basic", "My Affilates", -1);
    refused("program under a program", "Basic", "Solo", -1);
    refused("affiliate under an affiliate", "Gamma", "Alpha", -1);
    refused("the root", "My Affilates", "Alpha", -1);
    // Without Gold, Alpha holds just Basic at 0, so position 1 is where Gold already is. That
    // counts as no move, and nothing may be written for it.
    refused("where it is", "Gold", "Alpha", 1);
    refused("to the end where it is", "Gamma", "My Affilates", -1);
}

void TestEntryChanges::move()
{
    QFETCH(QString, node);
    QFETCH(QString, parent);
    QFETCH(int, position);
    QFETCH(Moving, outcome);
    QFETCH(QByteArray, treeFile);
    QFETCH(QByteArray, numbers);
    startSample();
    m_fixture->choose(node);
    const auto before = folder().snapshot();
    // Every column of every row: a move writes the data file only for the
    // record that makes its two tree files one unit.
    const auto rows = [this] {
        // The optional keeps a null apart from an empty text, so a move that rewrote one as the
        // other would be caught.
        std::vector<std::vector<std::optional<QString>>> all;
        for (const char *column :
             {"name", "mainurl", "membersurl", "username", "password", "notes"})
            all.push_back(folder().column(QStringLiteral("affilates"), QLatin1String(column)));
        for (const char *column : {"name", "codes"})
            all.push_back(folder().column(QStringLiteral("program"), QLatin1String(column)));
        return all;
    };
    const auto rowsBefore = rows();
    // The pointer is kept so that the node found by name afterwards can be compared with it: a
    // move has to carry the node over, not make a new one.
    CatalogueNode *moving = m_fixture->node(node);

    QCOMPARE(catalogue().move(moving, m_fixture->node(parent), position), outcome);

    const auto after = folder().snapshot();
    // The rows are never touched.
    QVERIFY(rows() == rowsBefore);
    // For a refused move the whole snapshot must match, which also rules out the record that a
    // real move writes to the data file.
    if (outcome == Moving::NotMoved) {
        QVERIFY(after == before);
        return;
    }
    QCOMPARE(folder().read(TreeFile), treeFile);
    QCOMPARE(folder().read(RecordNumberFile), numbers);
    // The same node, still selected, its parent expanded to show it.
    QCOMPARE(m_fixture->node(node), moving);
    QCOMPARE(m_fixture->catalogue().selected(), moving);
    // The fixture's display keeps a list of the steps asked of it, so the expansion can be checked
    // without a window; for Basic moved to Beta the entry is "expand Beta".
    QVERIFY(m_fixture->display().steps.contains(QStringLiteral("expand ") + parent));
}

void TestEntryChanges::moveSelectedBy_data()
{
    QTest::addColumn<QString>("select");
    QTest::addColumn<int>("step");
    QTest::addColumn<QByteArray>("treeFile"); // empty: nothing moves

    QTest::newRow("program up") << "Gold" << -1
                                << crlfLines({"My Affilates", "\tAlpha", "\t\tGold", "\t\tBasic",
                                              "\tBeta", "\t\tSolo", "\tGamma"});
    // One step down passes a sibling with all its programs, not one line: Alpha lands after Solo,
    // and Basic and Gold follow it.
    QTest::newRow("affiliate down") << "Alpha" << 1
                                    << crlfLines({"My Affilates", "\tBeta", "\t\tSolo", "\tAlpha",
                                                  "\t\tBasic", "\t\tGold", "\tGamma"});
    // This row and the next two are the ends of a sibling list. A step neither wraps round nor
    // carries a program over into the neighbouring affiliate.
    QTest::newRow("first program up") << "Basic" << -1 << QByteArray();
    QTest::newRow("last affiliate down") << "Gamma" << 1 << QByteArray();
    QTest::newRow("only program down") << "Solo" << 1 << QByteArray();
    QTest::newRow("the root") << "My Affilates" << 1 << QByteArray();
    QTest::newRow("nothing selected") << "" << 1 << QByteArray();
}

void TestEntryChanges::moveSelectedBy()
{
    QFETCH(QString, select);
    QFETCH(int, step);
    QFETCH(QByteArray, treeFile);
    startSample();
    m_fixture->choose(select);
    const auto before = folder().snapshot();

    // An empty expected file stands for a refusal, so the table needs no outcome column.
    QCOMPARE(catalogue().moveSelectedBy(step),
             treeFile.isEmpty() ? Moving::NotMoved : Moving::Moved);

    if (treeFile.isEmpty())
        QVERIFY(folder().snapshot() == before);
    else
        QCOMPARE(folder().read(TreeFile), treeFile);
}

void TestEntryChanges::moveThatCannotBeSavedGoesBack()
{
    ORVANTA_NEED_FILE_SIZE_LIMIT();
    startSample(2000);
    m_fixture->choose(QStringLiteral("Solo"));
    const QStringList nodesBefore = m_fixture->dumpNodes();
    const QStringList before = onFile();

    {
        ORVANTA_NEED_FILE_SIZE_LIMIT();
        const FileSizeLimit full(folder().read(TreeFile).size() / 2);
        // The move is a valid one, from Beta to the top of Alpha, so saving is the one thing that
        // can fail.
        QVERIFY_THROWS_EXCEPTION(TreeError,
                                 catalogue().move(m_fixture->node(QStringLiteral("Solo")),
                                                  m_fixture->node(QStringLiteral("Alpha")), 0));
    }

    // The node has to be back under Beta at its old place, as the tree in memory would otherwise
    // differ from the files.
    QCOMPARE(m_fixture->dumpNodes(), nodesBefore);
    QCOMPARE(onFile(), before);
}

// Selects, then runs one command. Apart from the affiliate's addition, outcomes are not looked at
// here, so a caller has to check for itself that something changed. A renamed entry is returned
// under its new name.
QString TestEntryChanges::perform(Kind kind)
{
    switch (kind) {
    case Kind::AddAffiliateTypedInto:
        // Solo is selected first because undoing the add has to bring the selection back to it.
        m_fixture->choose(QStringLiteral("Solo"));
        if (catalogue().addAffiliate(QStringLiteral("Delta")) != Catalogue::Addition::Added)
            return {};
        // Typed into its pane and not saved yet.
        catalogue().showEntry();
        // Leaves the row in an edit, so right after perform() the file still has a null in notes
        // while the table holds "typed".
        catalogue().affiliates().setValue(QStringLiteral("notes"), QStringLiteral("typed"));
        return QStringLiteral("Delta");
    case Kind::AddProgram:
        m_fixture->choose(QStringLiteral("Gamma"));
        catalogue().addProgram(QStringLiteral("Trial"));
        return QStringLiteral("Trial");
    case Kind::DeleteProgram:
        m_fixture->choose(QStringLiteral("Basic"));
        catalogue().deleteSelected();
        return QStringLiteral("Basic");
    case Kind::DeleteAffiliate:
        m_fixture->choose(QStringLiteral("Gamma"));
        catalogue().deleteSelected();
        return QStringLiteral("Gamma");
    case Kind::Rename:
        m_fixture->choose(QStringLiteral("Alpha"));
        catalogue().renameSelected(QStringLiteral("Alpha & Co"));
        return QStringLiteral("Alpha & Co");
    case Kind::MoveDown:
        m_fixture->choose(QStringLiteral("Alpha"));
        catalogue().moveSelectedBy(1);
        return QStringLiteral("Alpha");
    case Kind::MoveToAffiliate:
        // Gamma is selected although Gold is moved, so a later check that Gold is selected proves
        // that the undo chose it and did not just keep the selection.
        m_fixture->choose(QStringLiteral("Gamma"));
        catalogue().move(m_fixture->node(QStringLiteral("Gold")),
                         m_fixture->node(QStringLiteral("Beta")), 0);
        return QStringLiteral("Gold");
    }
    // Each enumerator returns from its own case; this serves any other value.
    return {};
}

void TestEntryChanges::renameRowOnly(const QString &table, const QString &from, const QString &to)
{
    // Goes straight to the data file, past the catalogue, whose nodes keep the old caption. The
    // new name fills %2 and the old one %3, the reverse of the parameter order.
    folder().exec(
        QStringLiteral("UPDATE %1 SET name = '%2' WHERE name = '%3'").arg(table, to, from));
}

void TestEntryChanges::undoAndRedo_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("name");     // the command and its entry, as the menu names it
    // For an add this is the entry selected before the command; for the others it is the entry the
    // command was about, under its old name.
    QTest::addColumn<QString>("selected"); // after the undo

    QTest::newRow("add, typed into") << Kind::AddAffiliateTypedInto << "add Delta"
                                     << "Solo";
    QTest::newRow("add a program") << Kind::AddProgram << "add Trial"
                                   << "Gamma";
    QTest::newRow("delete a program") << Kind::DeleteProgram << "delete Basic"
                                      << "Basic";
    QTest::newRow("delete an affiliate") << Kind::DeleteAffiliate << "delete Gamma"
                                         << "Gamma";
    QTest::newRow("rename") << Kind::Rename << "rename Alpha to Alpha & Co"
                            << "Alpha";
    QTest::newRow("move by one") << Kind::MoveDown << "move Alpha"
                                 << "Alpha";
    QTest::newRow("move to another affiliate") << Kind::MoveToAffiliate << "move Gold"
                                               << "Gold";
}

// An undo leaves the files byte for byte as before the command, every column
// of every row and its key included, and the entry selected and shown; the
// redo leaves them as after it. An undone add takes what was typed into its
// row, and its redo brings that back too.
void TestEntryChanges::undoAndRedo()
{
    QFETCH(Kind, kind);
    QFETCH(QString, name);
    QFETCH(QString, selected);
    startSample();
    // The selection is checked separately further down: this test has selected nothing yet, while
    // an undo leaves an entry selected, so a dump that included it could not match.
    const QStringList nodesBefore = dumpNodes(m_fixture->nodes(), nullptr);
    const QStringList before = onFile();
    QCOMPARE(catalogue().undoName(), QString());
    // With nothing to undo the call reports so and does not throw.
    QCOMPARE(catalogue().undo().outcome, Stepping::NothingToStep);

    const QString entry = perform(kind);
    QStringList after = onFile();
    const QStringList nodesAfter = dumpNodes(m_fixture->nodes(), nullptr);
    // Catches a command that was refused, since perform() passes most outcomes over.
    QVERIFY(after != before);
    QCOMPARE(catalogue().undoName(), name);
    QCOMPARE(catalogue().redoName(), QString());
    // Index 3 is the fourth affiliate row, Delta, read while its edit was still open and so with
    // null notes. Undo takes the typed text in and redo writes it, so the row expected after the
    // redo has "typed" there.
    if (kind == Kind::AddAffiliateTypedInto)
        after.replace(3, QStringLiteral("4|Delta|<null>|<null>|<null>|<null>|typed"));

    QCOMPARE(catalogue().undo().outcome, Stepping::Stepped);
    QCOMPARE(onFile(), before);
    QCOMPARE(dumpNodes(m_fixture->nodes(), nullptr), nodesBefore);
    QCOMPARE(catalogue().selected(), m_fixture->node(selected));
    // The pane must follow the kind of the entry that the undo selected, not that of the one shown
    // before.
    QCOMPARE(m_fixture->display().pane, catalogue().selected()->kind() == NodeKind::Affiliate
                                            ? Catalogue::Pane::Affiliate
                                            : Catalogue::Pane::Program);
    QCOMPARE(catalogue().undoName(), QString());
    QCOMPARE(catalogue().redoName(), name);

    QCOMPARE(catalogue().redo().outcome, Stepping::Stepped);
    QCOMPARE(onFile(), after);
    QCOMPARE(dumpNodes(m_fixture->nodes(), nullptr), nodesAfter);
    // A redone delete takes the entry away again, so there is no node to be selected.
    if (kind == Kind::DeleteProgram || kind == Kind::DeleteAffiliate)
        QVERIFY(!m_fixture->node(entry));
    else
        QCOMPARE(catalogue().selected(), m_fixture->node(entry));
    QCOMPARE(catalogue().undoName(), name);
    QCOMPARE(catalogue().redoName(), QString());
    // The single command has been redone, so the redo side is empty again.
    QCOMPARE(catalogue().redo().outcome, Stepping::NothingToStep);
}

// Deletes, an add, a rename and a move, then as many undos: the catalogue on
// file is byte for byte what it was; as many redos give it back as it was
// after them.
void TestEntryChanges::undoesEachCommandNewestFirst()
{
    startSample();
    const QStringList before = onFile();
    // Both programs go before Alpha does. Undone newest first, Alpha is therefore back before
    // Basic and Gold need it as their parent.
    for (const char *program : {"Gold", "Basic"}) {
        m_fixture->choose(QString::fromLatin1(program));
        QCOMPARE(catalogue().deleteSelected(), Catalogue::Deletion::Deleted);
    }
    m_fixture->choose(QStringLiteral("Alpha"));
    QCOMPARE(catalogue().deleteSelected(), Catalogue::Deletion::Deleted);
    m_fixture->choose(QStringLiteral("Beta"));
    // Takes the name that the first delete set free. The add has to be undone before that delete,
    // or bringing the old Gold back would meet a taken name.
    QCOMPARE(catalogue().addProgram(QStringLiteral("Gold")), Catalogue::Addition::Added);
    // Works on the entry just added, which the add leaves selected; the move after it takes
    // Platinum above Solo in Beta.
    QCOMPARE(catalogue().renameSelected(QStringLiteral("Platinum")), Catalogue::Renaming::Renamed);
    QCOMPARE(catalogue().moveSelectedBy(-1), Catalogue::Moving::Moved);
    const QStringList after = onFile();

    QStringList undone;
    // Runs until no name is left. A failed comparison returns from the test, so an undo that does
    // not go through cannot keep the loop turning.
    while (!catalogue().undoName().isEmpty()) {
        undone << catalogue().undoName();
        QCOMPARE(catalogue().undo().outcome, Stepping::Stepped);
    }
    QCOMPARE(undone, (QStringList{"move Platinum", "rename Gold to Platinum", "add Gold",
                                  "delete Alpha", "delete Basic", "delete Gold"}));
    QCOMPARE(onFile(), before);
    // The delete of Gold was the first command and so the last undone, which leaves Gold selected.
    QCOMPARE(catalogue().selected(), m_fixture->node(QStringLiteral("Gold")));

    while (!catalogue().redoName().isEmpty()) {
        const Catalogue::Step step = catalogue().redo();
        // Compared ahead of the outcome so that a failure prints the reason given for the refusal.
        QCOMPARE(step.refusal, QString());
        QCOMPARE(step.outcome, Stepping::Stepped);
    }
    QCOMPARE(onFile(), after);
    QCOMPARE(catalogue().selected(), m_fixture->node(QStringLiteral("Platinum")));
}

// Refused when the name is someone else's again, and when the parent did not
// come back; each refused command is given up, and the one before it is next.
void TestEntryChanges::undoRefusals()
{
    startSample();
    // Solo goes before Beta, so the undos come as Beta, Solo, Gamma, and the refusal of the first
    // decides the second.
    for (const char *entry : {"Gamma", "Solo", "Beta"}) {
        m_fixture->choose(QString::fromLatin1(entry));
        QCOMPARE(catalogue().deleteSelected(), Catalogue::Deletion::Deleted);
    }
    // The clash exists in the data file alone; the node still reads Alpha. The refusal below
    // therefore shows that the undo looks at the rows and not just at the captions.
    renameRowOnly(Affilates, QStringLiteral("Alpha"), QStringLiteral("Beta"));
    const QStringList before = onFile();

    QCOMPARE(catalogue().undoName(), QStringLiteral("delete Beta"));
    Catalogue::Step step = catalogue().undo();
    QCOMPARE(step.outcome, Stepping::Refused);
    QCOMPARE(step.refusal, QStringLiteral("\"Beta\" cannot be brought back: an entry of that name "
                                          "has been added since. Its delete is no longer undone."));
    QCOMPARE(catalogue().undoName(), QStringLiteral("delete Solo"));
    // A refused undo is dropped altogether and does not turn into something to redo.
    QCOMPARE(catalogue().redoName(), QString());
    step = catalogue().undo();
    QCOMPARE(step.outcome, Stepping::Refused);
    // Beta was not brought back, so Solo has no parent. The row now named Beta was Alpha's and
    // does not stand in for it.
    QCOMPARE(step.refusal, QStringLiteral("\"Solo\" cannot be brought back: \"Beta\", the entry it "
                                          "was under, is gone. Its delete is no longer undone."));
    // Neither refusal may have written anything, not even part of a restored row.
    QCOMPARE(onFile(), before);

    QCOMPARE(catalogue().undoName(), QStringLiteral("delete Gamma"));
    // Gamma was directly under the root and its name is still free, so the two refusals before it
    // do not stand in its way.
    QCOMPARE(catalogue().undo().outcome, Stepping::Stepped);
    QCOMPARE(catalogue().selected(), m_fixture->node(QStringLiteral("Gamma")));
    QCOMPARE(catalogue().undoName(), QString());
    QCOMPARE(catalogue().redoName(), QStringLiteral("delete Gamma"));
}

// A redo that can no longer go is given up as an undo is.
void TestEntryChanges::redoRefusal()
{
    startSample();
    m_fixture->choose(QStringLiteral("Gamma"));
    QCOMPARE(catalogue().renameSelected(QStringLiteral("Omega")), Catalogue::Renaming::Renamed);
    QCOMPARE(catalogue().undo().outcome, Stepping::Stepped);
    // Omega is free again after the undo until this gives it to Beta's row, which makes the redo
    // clash.
    renameRowOnly(Affilates, QStringLiteral("Beta"), QStringLiteral("Omega"));
    const QStringList before = onFile();

    const Catalogue::Step step = catalogue().redo();

    QCOMPARE(step.outcome, Stepping::Refused);
    QCOMPARE(step.refusal,
             QStringLiteral("\"Gamma\" cannot be renamed \"Omega\": an entry of that name has been "
                            "added since. Its rename is no longer redone."));
    QCOMPARE(onFile(), before);
    QCOMPARE(catalogue().redoName(), QString());
    // The refused rename does not go back to the undo side either, so both are now empty.
    QCOMPARE(catalogue().undoName(), QString());
}

void TestEntryChanges::newCommandDropsTheRedo()
{
    startSample();
    m_fixture->choose(QStringLiteral("Gold"));
    QCOMPARE(catalogue().renameSelected(QStringLiteral("Platinum")), Catalogue::Renaming::Renamed);
    QCOMPARE(catalogue().undo().outcome, Stepping::Stepped);
    QCOMPARE(catalogue().redoName(), QStringLiteral("rename Gold to Platinum"));

    // A command that has nothing to do with the undone rename, so it is the mere fact of a new
    // command that clears the redo.
    QCOMPARE(catalogue().moveSelectedBy(-1), Catalogue::Moving::Moved);

    QCOMPARE(catalogue().redoName(), QString());
    QCOMPARE(catalogue().undoName(), QStringLiteral("move Gold"));
    QCOMPARE(catalogue().redo().outcome, Stepping::NothingToStep);
    QVERIFY(m_fixture->node(QStringLiteral("Gold")));
}

// A row added after a delete never takes the deleted row's key, so the
// deleted row goes back under its own (and a sealed password still opens),
// and the added one comes back under its own too.
void TestEntryChanges::undoneRowKeepsItsKey()
{
    // Gamma has the highest key, 3. Once it is deleted, the highest key left is 2, and numbering
    // on from that would hand 3 to Delta; the rows below expect 4.
    startSample();
    m_fixture->choose(QStringLiteral("Gamma"));
    QCOMPARE(catalogue().deleteSelected(), Catalogue::Deletion::Deleted);
    QCOMPARE(catalogue().addAffiliate(QStringLiteral("Delta")), Catalogue::Addition::Added);

    // The first undo takes Delta away, the second brings Gamma back under key 3.
    QCOMPARE(catalogue().undo().outcome, Stepping::Stepped);
    QCOMPARE(catalogue().undo().outcome, Stepping::Stepped);
    // Skips the rows of Alpha and Beta, so the comparison also fails when there is a row too many.
    QCOMPARE(folder().rows(Affilates).mid(2),
             QStringList{"3|Gamma|<null>|<null>|<null>|<null>|<null>"});
    QCOMPARE(folder().read(TreeFile), Sample);

    // Redone oldest first: Gamma is deleted again, then Delta returns under 4 although 3 is free
    // at that moment.
    QCOMPARE(catalogue().redo().outcome, Stepping::Stepped);
    QCOMPARE(catalogue().redo().outcome, Stepping::Stepped);
    QCOMPARE(folder().rows(Affilates).mid(2),
             QStringList{"4|Delta|<null>|<null>|<null>|<null>|<null>"});
    QCOMPARE(folder().read(TreeFile), crlfLines({"My Affilates", "\tAlpha", "\t\tBasic", "\t\tGold",
                                                 "\tBeta", "\t\tSolo", "\tDelta"}));
}

void TestEntryChanges::undoOrRedoThatCannotBeSaved_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<bool>("redo"); // else the undo
    // Four commands, each as an undo and as a redo, make eight rows. The pairs deduce their first
    // member as a plain character pointer, which gives them one common type although the texts
    // differ in length.
    for (const auto &[name, kind] :
         {std::pair{"add", Kind::AddProgram}, std::pair{"delete", Kind::DeleteProgram},
          std::pair{"rename", Kind::Rename}, std::pair{"move", Kind::MoveToAffiliate}}) {
        QTest::addRow("undo of a %s", name) << kind << false;
        QTest::addRow("redo of a %s", name) << kind << true;
    }
}

// The tree files cannot be written: the rows, the nodes, the files and the
// stack stay as they were, and the same undo or redo goes through later.
void TestEntryChanges::undoOrRedoThatCannotBeSaved()
{
    QFETCH(Kind, kind);
    QFETCH(bool, redo);
    ORVANTA_NEED_FILE_SIZE_LIMIT();
    startSample(2000);
    const QStringList before = onFile();
    perform(kind);
    // None of the kinds in the table leaves an edit open, so this can be compared with the file
    // after a redo as it stands.
    const QStringList after = onFile();
    const QString name = catalogue().undoName();
    // A redo needs something undone, so in that case the command is first taken back while saving
    // still works.
    if (redo)
        QCOMPARE(catalogue().undo().outcome, Stepping::Stepped);
    const QStringList nodes = m_fixture->dumpNodes();
    const QStringList files = onFile();
    const QString undoName = catalogue().undoName();
    const QString redoName = catalogue().redoName();
    // The row counts come from the tables in memory: a row left added or removed there would not
    // show in the files.
    const int affiliates = catalogue().affiliates().rowCount();
    const int programs = catalogue().programs().rowCount();

    {
        ORVANTA_NEED_FILE_SIZE_LIMIT();
        const FileSizeLimit full(folder().read(TreeFile).size() / 2);
        // The rows have to be changed back as well when the tree files fail, as the checks below
        // find both sides as they were.
        QVERIFY_THROWS_EXCEPTION(TreeError, redo ? catalogue().redo() : catalogue().undo());
    }

    QCOMPARE(onFile(), files);
    QCOMPARE(m_fixture->dumpNodes(), nodes);
    QCOMPARE(catalogue().affiliates().rowCount(), affiliates);
    QCOMPARE(catalogue().programs().rowCount(), programs);
    QCOMPARE(catalogue().undoName(), undoName);
    QCOMPARE(catalogue().redoName(), redoName);
    // The same step again, now without the limit. It goes through because the failed attempt left
    // the command where it was.
    QCOMPARE((redo ? catalogue().redo() : catalogue().undo()).outcome, Stepping::Stepped);
    QCOMPARE(onFile(), redo ? after : before);
    // Once the step has gone through, the command is found on the other side: a redone one can be
    // undone, an undone one redone.
    QCOMPARE(redo ? catalogue().undoName() : catalogue().redoName(), name);
}

void TestEntryChanges::readOnlyRefusesTheChanges()
{
    folder().write(TreeFile, Sample);
    // One number for seven entries: the two tree files do not match, so the start throws. The
    // catalogue can still be looked at afterwards, but not changed.
    folder().write(RecordNumberFile, "-1\r\n");
    QVERIFY_THROWS_EXCEPTION(TreeError, m_fixture->open().start());
    // Taken after the failed start, so it covers just what the refused commands might write.
    const auto before = folder().snapshot();
    m_fixture->choose(QStringLiteral("Gamma"));
    CatalogueNode *gamma = m_fixture->node(QStringLiteral("Gamma"));
    CatalogueNode *root = m_fixture->nodes().root();

    // The macro also accepts exceptions derived from the one named, so this does not pin down the
    // exact type.
    QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                             catalogue().renameSelected(QStringLiteral("Omega")));
    // Gamma to the top of the root would be a valid move in the sample, so the refusal does not
    // come from the move itself.
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, catalogue().move(gamma, root, 0));
    // Nothing has been done that could be undone, yet this throws where undoAndRedo() gets
    // NothingToStep: being read-only is checked before the stack is.
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, catalogue().undo());
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, catalogue().redo());
    QVERIFY(folder().snapshot() == before);
}

// Supplies main() and runs the private slots. The class is declared in this source file, so moc's
// output for it has to be included below, after the class.
QTEST_MAIN(TestEntryChanges)
#include "tst_entrychanges.moc"
