// A command's rows and tree files as one unit: a folder left as a kill at
// each moment of an add, a delete, a rename, a move or an import, or of its
// undo or its redo, leaves it, and what the next start makes of it; and the unit's own
// failures after its rows reached the file.
#include "catalogue/Catalogue.h"
#include "catalogue/CommandUnit.h"
#include "catalogue/ImportPlan.h"
#include "catalogue/Paths.h"
#include "store/PendingCommand.h"
#include "store/ScopedConnection.h"
#include "store/Table.h"
#include "tests/support/CatalogueTesting.h"
#include "tests/support/ReadOnlyFile.h"
#include "tree/CatalogueModel.h"
#include "tree/TreeError.h"

#include <QDir>
#include <QtTest>

#include <memory>
#include <optional>
#include <stdexcept>

namespace {

const QString TreeFile = QStringLiteral("myitems.dat");
const QString RecordNumberFile = QStringLiteral("settings.dat");
const QString Affilates = QStringLiteral("affilates");
const QString Program = QStringLiteral("program");
// The temporary files' names a save of the unit would have made.
const QString TreeTemporary = QStringLiteral("myitems.dat.KiLl01");
const QString RecordNumberTemporary = QStringLiteral("settings.dat.KiLl02");

const QByteArray SampleTree("My Affilates\r\n\tShopA\r\n\t\tPlanA\r\n\tShopB\r\n");
const QByteArray SampleSettings("-1\r\n1\r\n1\r\n2\r\n");

enum class Command { AddAffiliate, DeleteProgram, RenameAffiliate, MoveAffiliate, Import };
// The command itself, its undo, or its redo once undone: each a unit of its own.
enum class Step { Do, Undo, Redo };
// Where the kill fell: before the row's transaction committed; after it,
// before either rename; between the two renames; after both, before the
// record was cleared.
enum class Moment { BeforeCommit, AfterCommit, BetweenRenames, AfterRenames };

// What a start shows of a catalogue (the nodes, whatever is selected), and
// its files, every column of every row: an import's filled fields too.
struct Shown
{
    QStringList nodes;
    QByteArray tree;
    QByteArray settings;
    QStringList affiliates;
    QStringList programs;

    static Shown of(CatalogueFixture &fixture)
    {
        const ProgramFolder &folder = fixture.folder();
        return {dumpNodes(fixture.nodes(), nullptr), folder.read(TreeFile),
                folder.read(RecordNumberFile), folder.rows(Affilates), folder.rows(Program)};
    }
    bool operator==(const Shown &) const = default;
};

void sample(ProgramFolder &folder)
{
    folder.write(TreeFile, SampleTree);
    folder.write(RecordNumberFile, SampleSettings);
    folder.addRows(Affilates, {QStringLiteral("ShopA"), QStringLiteral("ShopB")});
    folder.addRows(Program, {QStringLiteral("PlanA")});
}

// The command's row change alone, as its transaction writes it (a move has
// none: its transaction carries the record alone), and its reverse.
void changeRows(const ProgramFolder &folder, Command command, bool reverse = false)
{
    switch (command) {
    case Command::AddAffiliate:
        folder.exec(reverse
                        ? QStringLiteral("DELETE FROM affilates WHERE name = 'ShopD'")
                        : QStringLiteral("INSERT INTO affilates (id, name) VALUES (3, 'ShopD')"));
        break;
    case Command::DeleteProgram:
        folder.exec(reverse ? QStringLiteral("INSERT INTO program (id, name) VALUES (1, 'PlanA')")
                            : QStringLiteral("DELETE FROM program WHERE name = 'PlanA'"));
        break;
    case Command::RenameAffiliate:
        folder.exec(
            reverse ? QStringLiteral("UPDATE affilates SET name = 'ShopA' WHERE name = 'ShopX'")
                    : QStringLiteral("UPDATE affilates SET name = 'ShopX' WHERE name = 'ShopA'"));
        break;
    case Command::MoveAffiliate:
        break;
    case Command::Import:
        if (reverse) {
            folder.exec(QStringLiteral("DELETE FROM affilates WHERE name = 'ShopC'"));
            folder.exec(QStringLiteral("DELETE FROM program WHERE name = 'PlanC'"));
            folder.exec(QStringLiteral("UPDATE affilates SET mainurl = NULL WHERE name = 'ShopB'"));
        } else {
            folder.exec(QStringLiteral(
                "INSERT INTO affilates (id, name, mainurl) VALUES (3, 'ShopC', 'https://c')"));
            folder.exec(QStringLiteral("INSERT INTO program (id, name) VALUES (2, 'PlanC')"));
            folder.exec(
                QStringLiteral("UPDATE affilates SET mainurl = 'https://b' WHERE name = 'ShopB'"));
        }
        break;
    }
}

// An affiliate with a program under it, added, and the address of one there
// already filled in.
ImportRows sampleImport()
{
    using ColumnMapping::Field;
    ImportRows rows;
    rows.fields = {Field::Kind, Field::Affiliate, Field::Name, Field::Url};
    rows.rows = {
        {2,
         {QStringLiteral("affiliate"), QString(), QStringLiteral("ShopC"),
          QStringLiteral("https://c")}},
        {3,
         {QStringLiteral("program"), QStringLiteral("ShopC"), QStringLiteral("PlanC"), QString()}},
        {4,
         {QStringLiteral("affiliate"), QString(), QStringLiteral("ShopB"),
          QStringLiteral("https://b")}}};
    return rows;
}

// The rows as the step finds them on file: after the command for its undo.
void startingRows(ProgramFolder &folder, Command command, Step step)
{
    sample(folder);
    if (step == Step::Undo)
        changeRows(folder, command);
}

void run(CatalogueFixture &fixture, Command command)
{
    Catalogue &catalogue = fixture.catalogue();
    switch (command) {
    case Command::AddAffiliate:
        fixture.choose(QStringLiteral("ShopA"));
        QCOMPARE(catalogue.addAffiliate(QStringLiteral("ShopD")), Catalogue::Addition::Added);
        break;
    case Command::DeleteProgram:
        fixture.choose(QStringLiteral("PlanA"));
        QCOMPARE(catalogue.deleteSelected(), Catalogue::Deletion::Deleted);
        break;
    case Command::RenameAffiliate:
        fixture.choose(QStringLiteral("ShopA"));
        QCOMPARE(catalogue.renameSelected(QStringLiteral("ShopX")), Catalogue::Renaming::Renamed);
        break;
    case Command::MoveAffiliate:
        QCOMPARE(catalogue.move(fixture.node(QStringLiteral("ShopB")), fixture.nodes().root(), 0),
                 Catalogue::Moving::Moved);
        break;
    case Command::Import:
        QCOMPARE(catalogue.import(ImportPlan(sampleImport(), NameClash::FillIn, catalogue)),
                 Catalogue::Importing::Imported);
        break;
    }
}

// What comes before the step in the same run: the command an undo undoes,
// and the undo a redo redoes.
void prepare(CatalogueFixture &fixture, Command command, Step step)
{
    if (step == Step::Do)
        return;
    run(fixture, command);
    if (step == Step::Redo)
        QCOMPARE(fixture.catalogue().undo().outcome, Catalogue::Stepping::Stepped);
}

void runStep(CatalogueFixture &fixture, Command command, Step step)
{
    switch (step) {
    case Step::Do:
        run(fixture, command);
        break;
    case Step::Undo:
        QCOMPARE(fixture.catalogue().undo().outcome, Catalogue::Stepping::Stepped);
        break;
    case Step::Redo:
        QCOMPARE(fixture.catalogue().redo().outcome, Catalogue::Stepping::Stepped);
        break;
    }
}

void writeRecord(const ProgramFolder &folder)
{
    const ScopedConnection connection(folder.file(DataFileName));
    PendingCommand::write(connection.db(),
                          CommandUnit::record({TreeTemporary, RecordNumberTemporary}));
}

std::optional<QString> recordIn(const ProgramFolder &folder)
{
    return PendingCommand::readFrom(folder.file(DataFileName));
}

// A folder left as a kill of the step at that moment leaves it, made from
// the catalogue before the step and after it as a run that does it whole
// (in a folder of its own) leaves them.
struct Killed
{
    Killed(Command command, Moment moment, Step step = Step::Do)
    {
        {
            CatalogueFixture whole;
            sample(whole.folder());
            whole.start();
            prepare(whole, command, step);
            if (QTest::currentTestFailed())
                return;
            before = Shown::of(whole);
            runStep(whole, command, step);
            done = Shown::of(whole);
            QCOMPARE(whole.folder().entries(),
                     (QStringList{DataFileName, TreeFile, RecordNumberFile}));
            QCOMPARE(recordIn(whole.folder()), std::nullopt);
            QVERIFY(!(before == done));
        }
        ProgramFolder &folder = fixture.folder();
        startingRows(folder, command, step);
        folder.write(TreeFile, before.tree);
        folder.write(RecordNumberFile, before.settings);
        if (moment != Moment::BeforeCommit) {
            changeRows(folder, command, step == Step::Undo);
            writeRecord(folder);
        }
        const bool treeRenamed = moment >= Moment::BetweenRenames;
        const bool settingsRenamed = moment >= Moment::AfterRenames;
        folder.write(treeRenamed ? TreeFile : TreeTemporary, done.tree);
        folder.write(settingsRenamed ? RecordNumberFile : RecordNumberTemporary, done.settings);
    }

    CatalogueFixture fixture;
    Shown before;
    Shown done;
};

// What keeps a start from finishing a recorded command.
enum class Unwritable {
    DataFile,     // the data file is read-only, its folder is not
    Folder,       // the folder is read-only, the data file in it is not
    TreeFileTaken // a folder stands at the tree file's name: no rename over it
};

// The sample folder with its programs' table open, and its nodes with a
// program PlanB added under ShopA, for a unit that adds PlanB's row.
struct PlanAdded
{
    PlanAdded()
    {
        sample(folder);
        programs.setDataFile(folder.file(DataFileName));
        programs.setTableName(Program);
        programs.open();
        TreeFiles::applyAtStartup(nodes, TreeFiles::readAtStartup(folder.path()));
        nodes.setRecordNumber(nodes.addChild(nodes.root()->child(0), QStringLiteral("PlanB")), 2);
    }
    ProgramFolder folder;
    Table programs;
    CatalogueModel nodes;
};

} // namespace

Q_DECLARE_METATYPE(Command)
Q_DECLARE_METATYPE(Step)
Q_DECLARE_METATYPE(Moment)
Q_DECLARE_METATYPE(Unwritable)

class TestCommandUnit : public QObject
{
    Q_OBJECT

private slots:
    void killedAt_data();
    void killedAt();
    void startThatCannotOpenLeavesTheRecord();
    void startThatCannotFinishOnlyReads_data();
    void startThatCannotFinishOnlyReads();
    void startForReadingLeavesTheCommand_data();
    void startForReadingLeavesTheCommand();
    void treeFileNotPutInPlace();
    void recordNumberFileNotPutInPlace();
    void recordNamesOnlyTheSavesFiles();
};

void TestCommandUnit::killedAt_data()
{
    QTest::addColumn<Command>("command");
    QTest::addColumn<Step>("step");
    QTest::addColumn<Moment>("moment");
    QTest::addColumn<bool>("after"); // the next start shows the catalogue after the step

    for (const auto &[name, command] :
         {std::pair{"add", Command::AddAffiliate}, std::pair{"delete", Command::DeleteProgram},
          std::pair{"rename", Command::RenameAffiliate}, std::pair{"move", Command::MoveAffiliate},
          std::pair{"import", Command::Import}}) {
        for (const auto &[way, step] : {std::pair{"", Step::Do}, std::pair{"undo of ", Step::Undo},
                                        std::pair{"redo of ", Step::Redo}}) {
            QTest::addRow("%s%s, before the commit", way, name)
                << command << step << Moment::BeforeCommit << false;
            QTest::addRow("%s%s, after the commit", way, name)
                << command << step << Moment::AfterCommit << true;
            QTest::addRow("%s%s, between the renames", way, name)
                << command << step << Moment::BetweenRenames << true;
            QTest::addRow("%s%s, after the renames", way, name)
                << command << step << Moment::AfterRenames << true;
        }
    }
}

// The folder a kill at that moment leaves, made from the command's before and
// after: the next start shows exactly one of the two, every row with its node
// and every node with its row, and leaves no record and no temporary file.
void TestCommandUnit::killedAt()
{
    QFETCH(Command, command);
    QFETCH(Step, step);
    QFETCH(Moment, moment);
    QFETCH(bool, after);

    Killed killed(command, moment, step);
    if (QTest::currentTestFailed())
        return;
    CatalogueFixture &fixture = killed.fixture;
    ProgramFolder &folder = fixture.folder();

    fixture.start();

    const Shown shown = Shown::of(fixture);
    QCOMPARE(shown.nodes, after ? killed.done.nodes : killed.before.nodes);
    QCOMPARE(shown.tree, after ? killed.done.tree : killed.before.tree);
    QCOMPARE(shown.settings, after ? killed.done.settings : killed.before.settings);
    QCOMPARE(shown.affiliates, after ? killed.done.affiliates : killed.before.affiliates);
    QCOMPARE(shown.programs, after ? killed.done.programs : killed.before.programs);
    QCOMPARE(folder.entries(), (QStringList{DataFileName, TreeFile, RecordNumberFile}));
    QCOMPARE(recordIn(folder), std::nullopt);
}

// A start whose data file does not open finishes nothing and removes nothing:
// the record and its files wait for a start that can read the catalogue.
void TestCommandUnit::startThatCannotOpenLeavesTheRecord()
{
    CatalogueFixture fixture;
    ProgramFolder &folder = fixture.folder();
    sample(folder);
    changeRows(folder, Command::AddAffiliate);
    writeRecord(folder);
    folder.write(TreeTemporary, "My Affilates\r\n");
    folder.write(RecordNumberTemporary, "-1\r\n");
    folder.exec(QStringLiteral("DROP TABLE program"));
    const auto files = folder.snapshot();

    QVERIFY_THROWS_EXCEPTION(StoreError, fixture.open().start());

    QVERIFY(folder.snapshot() == files);
}

void TestCommandUnit::startThatCannotFinishOnlyReads_data()
{
    QTest::addColumn<Command>("command");
    QTest::addColumn<Unwritable>("unwritable");
    QTest::addColumn<Moment>("moment");
    QTest::addColumn<QString>("reason"); // how the error begins; empty: any reason

    const QString readonly = QStringLiteral("attempt to write a readonly database.");
    for (const auto &[name, command] :
         {std::pair{"add", Command::AddAffiliate}, std::pair{"delete", Command::DeleteProgram},
          std::pair{"import", Command::Import}}) {
        QTest::addRow("%s, read-only data file, after the commit", name)
            << command << Unwritable::DataFile << Moment::AfterCommit << readonly;
        QTest::addRow("%s, read-only data file, between the renames", name)
            << command << Unwritable::DataFile << Moment::BetweenRenames << readonly;
        QTest::addRow("%s, read-only data file, after the renames", name)
            << command << Unwritable::DataFile << Moment::AfterRenames << readonly;
        // The engine cannot make its journal beside the data file: its words
        // differ with who is refused (root is kept out by the immutable
        // attribute, not by the folder's mode).
        QTest::addRow("%s, read-only folder, after the commit", name)
            << command << Unwritable::Folder << Moment::AfterCommit << QString();
        QTest::addRow("%s, read-only folder, between the renames", name)
            << command << Unwritable::Folder << Moment::BetweenRenames << QString();
        QTest::addRow("%s, tree file's name taken, after the commit", name)
            << command << Unwritable::TreeFileTaken << Moment::AfterCommit
            << QStringLiteral("Cannot create file \"");
    }
}

// A start that cannot finish a recorded command shows the catalogue as the
// command left it, its rows and its nodes, renames and removes nothing, and
// is only read; the next start that can write finishes the command as any
// start does.
void TestCommandUnit::startThatCannotFinishOnlyReads()
{
    QFETCH(Command, command);
    QFETCH(Unwritable, unwritable);
    QFETCH(Moment, moment);
    QFETCH(QString, reason);
#ifdef Q_OS_WIN
    if (unwritable == Unwritable::Folder)
        QSKIP("Windows has no read-only folder.");
#endif

    Killed killed(command, moment);
    if (QTest::currentTestFailed())
        return;
    CatalogueFixture &fixture = killed.fixture;
    ProgramFolder &folder = fixture.folder();
    const QString taken = folder.file(TreeFile);
    if (unwritable == Unwritable::TreeFileTaken) {
        QVERIFY(QFile::remove(taken));
        QVERIFY(QDir().mkpath(taken + QStringLiteral("/inside")));
    }
    const auto files = folder.snapshot();
    {
        std::optional<ReadOnlyFile> readOnlyFile;
#ifndef Q_OS_WIN
        std::optional<ReadOnlyFolder> readOnlyFolder;
        if (unwritable == Unwritable::Folder) {
            readOnlyFolder.emplace(folder.path());
            if (!readOnlyFolder->holds())
                QSKIP("This system lets the test's user write in a read-only folder.");
        }
#endif
        if (unwritable == Unwritable::DataFile) {
            folder.closeDataFile();
            readOnlyFile.emplace(folder.file(DataFileName));
            if (!readOnlyFile->holds())
                QSKIP("This system lets the test's user write a read-only file.");
        }

        Catalogue &opened = fixture.open();
        QString message;
        try {
            opened.start();
        } catch (const std::runtime_error &error) {
            message = QString::fromUtf8(error.what());
        }
        QVERIFY(opened.isReadOnly());
        QCOMPARE(dumpNodes(fixture.nodes(), nullptr), killed.done.nodes);
        QCOMPARE(opened.affiliates().rowCount(), killed.done.affiliates.size());
        QCOMPARE(opened.programs().rowCount(), killed.done.programs.size());
        // Every entry's row shows for its node.
        for (CatalogueNode *node = fixture.nodes().firstNode(); node;
             node = fixture.nodes().nextNode(node)) {
            if (node == fixture.nodes().root())
                continue;
            opened.select(node);
            opened.showEntry();
            QCOMPARE(fixture.display().pane, node->kind() == NodeKind::Affiliate
                                                 ? Catalogue::Pane::Affiliate
                                                 : Catalogue::Pane::Program);
            const Table &table =
                node->kind() == NodeKind::Affiliate ? opened.affiliates() : opened.programs();
            QCOMPARE(table.name(), node->caption());
        }
        QVERIFY(folder.snapshot() == files);
        // Why, and what to do.
        const QStringList parts = message.split(QStringLiteral("\n\n"));
        QCOMPARE(parts.size(), 2);
        QVERIFY2(!parts[0].isEmpty() && parts[0].startsWith(reason), qPrintable(parts[0]));
        QCOMPARE(parts[1],
                 QStringLiteral("A change made before Orvanta last stopped is not finished on "
                                "file, and it cannot be finished while affilates.dat or its "
                                "folder %1 cannot be written. The catalogue is shown as that "
                                "change left it, and nothing will be changed in this run. To "
                                "finish it, close Orvanta, make the file and the folder "
                                "writable, and start Orvanta again.")
                     .arg(QDir::toNativeSeparators(folder.path())));
    }
    QVERIFY(recordIn(folder));

    if (unwritable == Unwritable::TreeFileTaken)
        QVERIFY(QDir(taken).removeRecursively());
    fixture.start();
    QVERIFY(!fixture.catalogue().isReadOnly());
    QCOMPARE(Shown::of(fixture), killed.done);
    QCOMPARE(folder.entries(), (QStringList{DataFileName, TreeFile, RecordNumberFile}));
    QCOMPARE(recordIn(folder), std::nullopt);
}

void TestCommandUnit::startForReadingLeavesTheCommand_data()
{
    QTest::addColumn<Command>("command");
    QTest::addColumn<Moment>("moment");
    for (const auto &[name, command] :
         {std::pair{"add", Command::AddAffiliate}, std::pair{"delete", Command::DeleteProgram},
          std::pair{"rename", Command::RenameAffiliate},
          std::pair{"move", Command::MoveAffiliate}}) {
        QTest::addRow("%s, after the commit", name) << command << Moment::AfterCommit;
        QTest::addRow("%s, between the renames", name) << command << Moment::BetweenRenames;
        QTest::addRow("%s, after the renames", name) << command << Moment::AfterRenames;
    }
}

// A start for reading only (while another copy may be at work on the
// folder) shows a recorded command as done, as it left the files, without
// finishing it: the record and the files wait for a start that writes.
void TestCommandUnit::startForReadingLeavesTheCommand()
{
    QFETCH(Command, command);
    QFETCH(Moment, moment);
    Killed killed(command, moment);
    if (QTest::currentTestFailed())
        return;
    CatalogueFixture &fixture = killed.fixture;
    ProgramFolder &folder = fixture.folder();
    folder.closeDataFile();
    const auto files = folder.snapshot();

    Catalogue &opened = fixture.open();
    QCOMPARE(opened.startForReading(), Catalogue::Start::Opened);
    QVERIFY(opened.isReadOnly());
    QCOMPARE(dumpNodes(fixture.nodes(), nullptr), killed.done.nodes);
    QCOMPARE(opened.affiliates().rowCount(), killed.done.affiliates.size());
    QCOMPARE(opened.programs().rowCount(), killed.done.programs.size());
    QVERIFY(folder.snapshot() == files);
    QVERIFY(recordIn(folder));

    fixture.start();
    QCOMPARE(Shown::of(fixture), killed.done);
    QCOMPARE(recordIn(folder), std::nullopt);
}

// The tree file cannot be put in place after the rows reached the file: the
// row change goes again with the record, and nothing is left to finish.
void TestCommandUnit::treeFileNotPutInPlace()
{
    PlanAdded added;
    ProgramFolder &folder = added.folder;
    Table &programs = added.programs;
    const CatalogueModel &nodes = added.nodes;

    CommandUnit unit(programs);
    programs.appendRow(QStringLiteral("PlanB"));
    unit.saveTree(nodes, folder.path());
    unit.commit();
    QCOMPARE(folder.names(Program), (QStringList{"PlanA", "PlanB"}));
    QVERIFY(recordIn(folder));
    // A folder, not empty, under the tree file's name: no file renames over it.
    QVERIFY(QFile::remove(folder.file(TreeFile)));
    QVERIFY(QDir().mkpath(folder.file(TreeFile + QStringLiteral("/inside"))));

    QVERIFY_THROWS_EXCEPTION(TreeError, unit.finish([&] {
        QVERIFY(programs.seekName(QStringLiteral("PlanB")));
        programs.deleteCurrent();
    }));

    QVERIFY(!unit.standsOnFile());
    QCOMPARE(folder.names(Program), QStringList{"PlanA"});
    QCOMPARE(programs.rowCount(), 1);
    QCOMPARE(recordIn(folder), std::nullopt);
    QCOMPARE(folder.read(RecordNumberFile), SampleSettings);
    QCOMPARE(folder.entries(), (QStringList{DataFileName, TreeFile, RecordNumberFile}));
}

// Only the record-number file cannot be put in place: the change stands with
// its record, and the next start puts the file in place.
void TestCommandUnit::recordNumberFileNotPutInPlace()
{
    PlanAdded added;
    ProgramFolder &folder = added.folder;
    Table &programs = added.programs;
    const CatalogueModel &nodes = added.nodes;
    const QByteArray treeAfter("My Affilates\r\n\tShopA\r\n\t\tPlanA\r\n\t\tPlanB\r\n\tShopB\r\n");
    const QByteArray settingsAfter("-1\r\n1\r\n1\r\n2\r\n2\r\n");

    {
        CommandUnit unit(programs);
        programs.appendRow(QStringLiteral("PlanB"));
        unit.saveTree(nodes, folder.path());
        unit.commit();
        QVERIFY(QFile::remove(folder.file(RecordNumberFile)));
        QVERIFY(QDir().mkpath(folder.file(RecordNumberFile + QStringLiteral("/inside"))));
        try {
            unit.finish({});
            QFAIL("the rename went through");
        } catch (const TreeError &e) {
            QVERIFY2(QString::fromUtf8(e.what()).endsWith(QStringLiteral(
                         "The change is kept, and Orvanta puts its files in place at its next "
                         "start.")),
                     e.what());
        }
        QVERIFY(unit.standsOnFile());
    }
    QCOMPARE(folder.names(Program), (QStringList{"PlanA", "PlanB"}));
    QCOMPARE(folder.read(TreeFile), treeAfter);
    QVERIFY(recordIn(folder));

    // The next start, once the folder is out of the way.
    QVERIFY(QDir(folder.file(RecordNumberFile)).removeRecursively());
    QVERIFY(CommandUnit::finishPending(folder.file(DataFileName), folder.path()));
    QCOMPARE(folder.read(RecordNumberFile), settingsAfter);
    QCOMPARE(recordIn(folder), std::nullopt);
    QCOMPARE(folder.entries(), (QStringList{DataFileName, TreeFile, RecordNumberFile}));
    QVERIFY(!CommandUnit::finishPending(folder.file(DataFileName), folder.path()));
}

// The record comes from the data file, which other programs can write: a
// name that is not a save's temporary file beside the tree files, or a
// temporary file that is a link, is passed over.
void TestCommandUnit::recordNamesOnlyTheSavesFiles()
{
    ProgramFolder folder;
    sample(folder);
    QVERIFY(QDir().mkpath(folder.file(QStringLiteral("sub"))));
    folder.write(QStringLiteral("sub/myitems.dat.AbCdEf"), "Elsewhere\r\n");
    folder.write(QStringLiteral("notes.txt.AbCdEf"), "Not ours\r\n");
#ifndef Q_OS_WIN
    // Windows' links are not QFile::link's shortcuts, which are plain files.
    QVERIFY(QFile::link(folder.file(QStringLiteral("notes.txt.AbCdEf")),
                        folder.file(QStringLiteral("settings.dat.LiNk01"))));
#endif
    {
        const ScopedConnection connection(folder.file(DataFileName));
        PendingCommand::write(
            connection.db(),
            CommandUnit::record({"sub/myitems.dat.AbCdEf", "../myitems.dat.AbCdEf",
                                 "notes.txt.AbCdEf", "settings.dat.LiNk01", "affilates.dat"}));
    }
    const QStringList entries = folder.entries();

    QVERIFY(CommandUnit::finishPending(folder.file(DataFileName), folder.path()));

    QCOMPARE(recordIn(folder), std::nullopt);
    QCOMPARE(folder.read(TreeFile), SampleTree);
    QCOMPARE(folder.read(RecordNumberFile), SampleSettings);
    QCOMPARE(folder.entries(), entries);
    QCOMPARE(folder.read(QStringLiteral("sub/myitems.dat.AbCdEf")), QByteArray("Elsewhere\r\n"));
}

QTEST_MAIN(TestCommandUnit)
#include "tst_commandunit.moc"
