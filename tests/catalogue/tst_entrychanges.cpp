// Renaming, moving and bringing back a deleted entry, without a window: what
// each does to both tables and both tree files, and what it refuses.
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
using Undoing = Catalogue::Undoing;

const QString TreeFile = QStringLiteral("myitems.dat");
const QString RecordNumberFile = QStringLiteral("settings.dat");
const QString DataFile = QStringLiteral("affilates.dat");
const QString Affilates = QStringLiteral("affilates");
const QString Program = QStringLiteral("program");

// Alpha > (Basic, Gold), Beta > Solo, Gamma; every record number its own.
const QByteArray Sample = crlfLines(
    {"My Affilates", "\tAlpha", "\t\tBasic", "\t\tGold", "\tBeta", "\t\tSolo", "\tGamma"});
const QByteArray SampleNumbers = crlfLines({"-1", "5", "7", "8", "6", "9", "4"});

// Every column of every row, in browse order: "1|Alpha|https://alpha|...".
QStringList rows(const ProgramFolder &folder, const QString &table)
{
    const QStringList columns =
        table == Affilates
            ? QStringList{"id", "name", "mainurl", "membersurl", "username", "password", "notes"}
            : QStringList{"id", "name", "codes"};
    QStringList out(folder.rowCount(table));
    for (const QString &column : columns) {
        const auto values = folder.column(table, column);
        for (size_t i = 0; i < values.size(); ++i) {
            QString &row = out[static_cast<qsizetype>(i)];
            row += (row.isEmpty() ? QString() : QStringLiteral("|")) +
                   values[i].value_or(QStringLiteral("<null>"));
        }
    }
    return out;
}

} // namespace

class TestEntryChanges : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void rename_data();
    void rename();
    void renameRefusedByTheFile();
    void renameThatCannotBeSavedKeepsTheOldName();

    void move_data();
    void move();
    void moveSelectedBy_data();
    void moveSelectedBy();
    void moveThatCannotBeSavedGoesBack();

    void undoBringsBackEachDeleteNewestFirst();
    void undoRefusals();
    void undoneRowKeepsItsKey();
    void undoThatCannotBeSavedStaysUndoable();
    void readOnlyRefusesTheChanges();

private:
    // The sample catalogue, its tree file padded when asked so that a file
    // size limit between the data file and the tree files stops only these.
    void startSample(int padding = 0);
    Catalogue &catalogue() { return m_fixture->catalogue(); }
    ProgramFolder &folder() { return m_fixture->folder(); }
    // What the program folder holds: every row of both tables, both tree files.
    QStringList onFile() const;

    std::unique_ptr<CatalogueFixture> m_fixture;
};

void TestEntryChanges::init()
{
    m_fixture = std::make_unique<CatalogueFixture>();
}

void TestEntryChanges::cleanup()
{
    m_fixture.reset();
}

void TestEntryChanges::startSample(int padding)
{
    QByteArray treeBytes = Sample;
    QByteArray numbers = SampleNumbers;
    for (int i = 0; i < padding; ++i) {
        treeBytes += "\tFiller " + QByteArray::number(i) + QByteArray(90, '-') + "\r\n";
        numbers += "-1\r\n";
    }
    folder().write(TreeFile, treeBytes);
    folder().write(RecordNumberFile, numbers);
    folder().exec(QStringLiteral(
        "INSERT INTO affilates (id, name, mainurl, membersurl, username, password, notes) VALUES "
        "(1, 'Alpha', 'https://alpha', 'https://alpha/in', 'al', 'sealed-bytes', 'first'), "
        "(2, 'Beta', NULL, NULL, 'be', NULL, 'second'), (3, 'Gamma', NULL, NULL, NULL, NULL, "
        "NULL)"));
    folder().exec(QStringLiteral("INSERT INTO program (id, name, codes) VALUES "
                                 "(1, 'Basic', '<a>basic</a>'), (2, 'Gold', NULL), "
                                 "(3, 'Solo', 'solo code')"));
    m_fixture->start();
}

QStringList TestEntryChanges::onFile() const
{
    return rows(m_fixture->folder(), Affilates) + rows(m_fixture->folder(), Program) +
           QStringList{QString::fromUtf8(m_fixture->folder().read(TreeFile)),
                       QString::fromUtf8(m_fixture->folder().read(RecordNumberFile))};
}

void TestEntryChanges::rename_data()
{
    QTest::addColumn<QString>("select");
    QTest::addColumn<QString>("name");
    QTest::addColumn<Renaming>("outcome");
    QTest::addColumn<QByteArray>("treeFile");
    QTest::addColumn<QStringList>("affiliates"); // after a rename
    QTest::addColumn<QStringList>("programs");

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
    QTest::newRow("a program may bear an affiliate's name")
        << "Solo"
        << "Beta" << Renaming::Renamed
        << crlfLines({"My Affilates", "\tAlpha", "\t\tBasic", "\t\tGold", "\tBeta", "\t\tBeta",
                      "\tGamma"})
        << affiliates << QStringList{programs[0], programs[1], "3|Beta|solo code"};
    QTest::newRow("another name by letter case")
        << "Gold"
        << "gold" << Renaming::Renamed
        << crlfLines({"My Affilates", "\tAlpha", "\t\tBasic", "\t\tgold", "\tBeta", "\t\tSolo",
                      "\tGamma"})
        << affiliates << QStringList{programs[0], "2|gold|<null>", programs[2]};

    auto refused = [](const char *row, const char *select, const QString &name, Renaming outcome) {
        QTest::newRow(row) << select << name << outcome << QByteArray() << QStringList()
                           << QStringList();
    };
    refused("empty", "Gold", QString(), Renaming::EmptyOrTaken);
    refused("taken in its table", "Gold", QStringLiteral("Solo"), Renaming::EmptyOrTaken);
    refused("affiliate taken", "Gamma", QStringLiteral("Beta"), Renaming::EmptyOrTaken);
    refused("leading blank", "Gold", QStringLiteral(" Gold"), Renaming::NotCarried);
    refused("line break", "Gold", QStringLiteral("Go\nld"), Renaming::NotCarried);
    refused("the root's name", "Alpha", RootCaption, Renaming::KindsNotKept);
    refused("the root", "My Affilates", QStringLiteral("Everything"), Renaming::NothingRenamed);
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
    const QStringList nodesBefore = m_fixture->dumpNodes();
    const auto before = folder().snapshot();

    QCOMPARE(catalogue().renameSelected(name), outcome);

    if (outcome != Renaming::Renamed) {
        QCOMPARE(m_fixture->dumpNodes(), nodesBefore);
        QVERIFY(folder().snapshot() == before);
        return;
    }
    QCOMPARE(folder().read(TreeFile), treeFile);
    QCOMPARE(folder().read(RecordNumberFile), SampleNumbers);
    QCOMPARE(rows(folder(), Affilates), affiliates);
    QCOMPARE(rows(folder(), Program), programs);
    // The same node, selected, its kind and record number kept, its pane on
    // the renamed row.
    QStringList nodes = nodesBefore;
    for (QString &line : nodes) {
        if (line.trimmed().startsWith(select + QLatin1Char(' ')))
            line.replace(select, name);
    }
    QCOMPARE(m_fixture->dumpNodes(), nodes);
    Table &table = m_fixture->catalogue().selected()->kind() == NodeKind::Affiliate
                       ? catalogue().affiliates()
                       : catalogue().programs();
    QCOMPARE(table.name(), name);
    QCOMPARE(table.state(), Table::State::Browse);
}

void TestEntryChanges::renameRefusedByTheFile()
{
    folder().exec(QStringLiteral("CREATE TRIGGER fixed BEFORE UPDATE ON program "
                                 "BEGIN SELECT RAISE(ABORT, 'names are fixed'); END"));
    startSample();
    m_fixture->choose(QStringLiteral("Gold"));
    const QStringList nodesBefore = m_fixture->dumpNodes();
    const QStringList before = onFile();

    QVERIFY_THROWS_EXCEPTION(StoreError, catalogue().renameSelected(QStringLiteral("Platinum")));

    QCOMPARE(m_fixture->dumpNodes(), nodesBefore);
    QCOMPARE(onFile(), before);
    // No edit is left to write the name later.
    QCOMPARE(catalogue().programs().state(), Table::State::Browse);
    QCOMPARE(catalogue().programs().name(), QStringLiteral("Gold"));
}

void TestEntryChanges::renameThatCannotBeSavedKeepsTheOldName()
{
    ORVANTA_NEED_FILE_SIZE_LIMIT();
    startSample(2000);
    m_fixture->choose(QStringLiteral("Alpha"));
    const QStringList nodesBefore = m_fixture->dumpNodes();
    const QStringList before = onFile();

    {
        ORVANTA_NEED_FILE_SIZE_LIMIT();
        const FileSizeLimit full(folder().read(TreeFile).size() / 2);
        QVERIFY_THROWS_EXCEPTION(TreeError, catalogue().renameSelected(QStringLiteral("Omega")));
    }

    QCOMPARE(m_fixture->dumpNodes(), nodesBefore);
    QCOMPARE(onFile(), before);
    QCOMPARE(catalogue().renameSelected(QStringLiteral("Omega")), Renaming::Renamed);
}

void TestEntryChanges::move_data()
{
    QTest::addColumn<QString>("node");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<int>("position");
    QTest::addColumn<Moving>("outcome");
    QTest::addColumn<QByteArray>("treeFile"); // after a move
    QTest::addColumn<QByteArray>("numbers");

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
    QTest::newRow("affiliate with its programs, to the top")
        << "Beta"
        << "My Affilates" << 0 << Moving::Moved
        << crlfLines({"My Affilates", "\tBeta", "\t\tSolo", "\tAlpha", "\t\tBasic", "\t\tGold",
                      "\tGamma"})
        << crlfLines({"-1", "6", "9", "5", "7", "8", "4"});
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
    refused("program under the root", "Basic", "My Affilates", -1);
    refused("program under a program", "Basic", "Solo", -1);
    refused("affiliate under an affiliate", "Gamma", "Alpha", -1);
    refused("the root", "My Affilates", "Alpha", -1);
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
        std::vector<std::vector<std::optional<QString>>> all;
        for (const char *column :
             {"name", "mainurl", "membersurl", "username", "password", "notes"})
            all.push_back(folder().column(QStringLiteral("affilates"), QLatin1String(column)));
        for (const char *column : {"name", "codes"})
            all.push_back(folder().column(QStringLiteral("program"), QLatin1String(column)));
        return all;
    };
    const auto rowsBefore = rows();
    CatalogueNode *moving = m_fixture->node(node);

    QCOMPARE(catalogue().move(moving, m_fixture->node(parent), position), outcome);

    const auto after = folder().snapshot();
    // The rows are never touched.
    QVERIFY(rows() == rowsBefore);
    if (outcome == Moving::NotMoved) {
        QVERIFY(after == before);
        return;
    }
    QCOMPARE(folder().read(TreeFile), treeFile);
    QCOMPARE(folder().read(RecordNumberFile), numbers);
    // The same node, still selected, its parent expanded to show it.
    QCOMPARE(m_fixture->node(node), moving);
    QCOMPARE(m_fixture->catalogue().selected(), moving);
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
    QTest::newRow("affiliate down") << "Alpha" << 1
                                    << crlfLines({"My Affilates", "\tBeta", "\t\tSolo", "\tAlpha",
                                                  "\t\tBasic", "\t\tGold", "\tGamma"});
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
        QVERIFY_THROWS_EXCEPTION(TreeError,
                                 catalogue().move(m_fixture->node(QStringLiteral("Solo")),
                                                  m_fixture->node(QStringLiteral("Alpha")), 0));
    }

    QCOMPARE(m_fixture->dumpNodes(), nodesBefore);
    QCOMPARE(onFile(), before);
}

// Three deletes, then three undos: the catalogue on file is byte for byte
// what it was, every column of every row and its key included.
void TestEntryChanges::undoBringsBackEachDeleteNewestFirst()
{
    startSample();
    const QStringList nodesBefore = m_fixture->dumpNodes();
    const QStringList before = onFile();
    QVERIFY(!catalogue().canUndoDelete());
    QCOMPARE(catalogue().undoDelete(), Undoing::NothingToUndo);

    for (const char *entry : {"Solo", "Beta", "Alpha"}) {
        if (QByteArray(entry) == "Alpha") {
            // Its programs first.
            for (const char *program : {"Gold", "Basic"}) {
                m_fixture->choose(QString::fromLatin1(program));
                QCOMPARE(catalogue().deleteSelected(), Catalogue::Deletion::Deleted);
            }
        }
        m_fixture->choose(QString::fromLatin1(entry));
        QCOMPARE(catalogue().deleteSelected(), Catalogue::Deletion::Deleted);
    }
    QCOMPARE(folder().read(TreeFile), crlfLines({"My Affilates", "\tGamma"}));
    QCOMPARE(rows(folder(), Program), QStringList());

    QStringList broughtBack;
    while (catalogue().canUndoDelete()) {
        QCOMPARE(catalogue().undoDelete(), Undoing::Undone);
        broughtBack << m_fixture->catalogue().selected()->caption();
    }
    QCOMPARE(broughtBack, (QStringList{"Alpha", "Basic", "Gold", "Beta", "Solo"}));
    QCOMPARE(onFile(), before);
    // The last one back is selected.
    QStringList nodes = nodesBefore;
    nodes[5] += QStringLiteral(" *");
    QCOMPARE(m_fixture->dumpNodes(), nodes);
    QCOMPARE(catalogue().programs().name(), QStringLiteral("Solo"));
    QCOMPARE(catalogue().undoDelete(), Undoing::NothingToUndo);
}

// Refused when the name is someone else's again, and when the parent did not
// come back; each refused delete is given up, and the one before it is next.
void TestEntryChanges::undoRefusals()
{
    startSample();
    for (const char *entry : {"Gamma", "Solo", "Beta"}) {
        m_fixture->choose(QString::fromLatin1(entry));
        QCOMPARE(catalogue().deleteSelected(), Catalogue::Deletion::Deleted);
    }
    m_fixture->choose(RootCaption);
    QCOMPARE(catalogue().addAffiliate(QStringLiteral("Beta")), Catalogue::Addition::Added);
    QCOMPARE(catalogue().addAffiliate(QStringLiteral("Gamma")), Catalogue::Addition::Added);
    const QStringList before = onFile();

    QCOMPARE(catalogue().nextUndoName(), QStringLiteral("Beta"));
    QCOMPARE(catalogue().undoDelete(), Undoing::NameTaken);
    // Solo's affiliate is the Beta that did not come back, not the new one.
    QCOMPARE(catalogue().nextUndoName(), QStringLiteral("Solo"));
    QCOMPARE(catalogue().nextUndoParentName(), QStringLiteral("Beta"));
    QCOMPARE(catalogue().undoDelete(), Undoing::ParentGone);
    QCOMPARE(catalogue().undoDelete(), Undoing::NameTaken);
    QVERIFY(!catalogue().canUndoDelete());
    QCOMPARE(onFile(), before);
}

// A row added after a delete never takes the deleted row's key, so the
// deleted row goes back under its own (and a sealed password still opens).
void TestEntryChanges::undoneRowKeepsItsKey()
{
    startSample();
    m_fixture->choose(QStringLiteral("Gamma"));
    QCOMPARE(catalogue().deleteSelected(), Catalogue::Deletion::Deleted);
    QCOMPARE(catalogue().addAffiliate(QStringLiteral("Delta")), Catalogue::Addition::Added);

    QCOMPARE(catalogue().undoDelete(), Undoing::Undone);

    QCOMPARE(rows(folder(), Affilates).mid(2),
             (QStringList{"3|Gamma|<null>|<null>|<null>|<null>|<null>",
                          "4|Delta|<null>|<null>|<null>|<null>|<null>"}));
    QCOMPARE(folder().read(TreeFile), crlfLines({"My Affilates", "\tAlpha", "\t\tBasic", "\t\tGold",
                                                 "\tBeta", "\t\tSolo", "\tGamma", "\tDelta"}));
}

void TestEntryChanges::undoThatCannotBeSavedStaysUndoable()
{
    ORVANTA_NEED_FILE_SIZE_LIMIT();
    startSample(2000);
    m_fixture->choose(QStringLiteral("Gold"));
    const QStringList before = onFile();
    QCOMPARE(catalogue().deleteSelected(), Catalogue::Deletion::Deleted);
    const QStringList nodesDeleted = m_fixture->dumpNodes();
    const QStringList deleted = onFile();

    {
        ORVANTA_NEED_FILE_SIZE_LIMIT();
        const FileSizeLimit full(folder().read(TreeFile).size() / 2);
        QVERIFY_THROWS_EXCEPTION(TreeError, catalogue().undoDelete());
    }
    QCOMPARE(onFile(), deleted);
    QCOMPARE(m_fixture->dumpNodes().size(), nodesDeleted.size());
    QVERIFY(!m_fixture->node(QStringLiteral("Gold")));

    QCOMPARE(catalogue().undoDelete(), Undoing::Undone);
    QCOMPARE(onFile(), before);
}

void TestEntryChanges::readOnlyRefusesTheChanges()
{
    folder().write(TreeFile, Sample);
    folder().write(RecordNumberFile, "-1\r\n");
    QVERIFY_THROWS_EXCEPTION(TreeError, m_fixture->open().start());
    const auto before = folder().snapshot();
    m_fixture->choose(QStringLiteral("Gamma"));
    CatalogueNode *gamma = m_fixture->node(QStringLiteral("Gamma"));
    CatalogueNode *root = m_fixture->nodes().root();

    QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                             catalogue().renameSelected(QStringLiteral("Omega")));
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, catalogue().move(gamma, root, 0));
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, catalogue().undoDelete());
    QVERIFY(folder().snapshot() == before);
}

QTEST_MAIN(TestEntryChanges)
#include "tst_entrychanges.moc"
