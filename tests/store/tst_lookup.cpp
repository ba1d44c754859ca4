/*
 * Checks two lookups by name, locateByName, which moves a table to the row it finds, and
 * nameTaken, which only answers, on data files built afresh for each run. A typical test fills a
 * ProgramFolder with rows, opens a Table on it, runs a lookup, then compares the answer, the
 * table's row and what the file holds. Row numbers count from 1, and a name that is not found
 * leaves locateByName on the last row. Where the file must be searched without an index, the
 * indexes are dropped and the file is made unwritable before the table is opened, because opening
 * adds a missing index.
 */
#include "store/NameLookup.h"
#include "tests/store/StoreTesting.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/ReadOnlyFile.h"

#include <QFileInfo>
#include <QTest>

#include <algorithm>
#include <optional>

namespace {

const QString Affilates = QStringLiteral("affilates");
const QString Program = QStringLiteral("program");
const QString Codes = QStringLiteral("codes");
// Marks a null in both directions: addPrograms stores it as NULL, and expected lists use it where
// a column or a current name is null. A program really named this could not be added through
// addPrograms.
const QString Null = QStringLiteral("<null>");
const QString DataFile = QStringLiteral("affilates.dat");

// Rows of "program" with these names, "<null>" for a null name, each stored
// as its UTF-8 bytes: bound as text, a leading byte-order mark would be lost.
void addPrograms(const ProgramFolder &folder, const QStringList &names)
{
    // The hex form also spares any quoting: "Shop" becomes CAST(X'53686f70' AS TEXT), and a name
    // with a quote or a line break goes in the same way.
    for (const QString &name : names)
        folder.exec(name == Null ? QStringLiteral("INSERT INTO program (name) VALUES (NULL)")
                                 : QStringLiteral("INSERT INTO program (name) VALUES "
                                                  "(CAST(X'%1' AS TEXT))")
                                       .arg(QString::fromLatin1(name.toUtf8().toHex())));
}

} // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data first fills the rows for
// the slot of the same name. No data is kept between tests: each builds its own folder and tables,
// so any one can run alone.
class TstLookup : public QObject
{
    Q_OBJECT
private slots:
    void scan_data();
    void scan();
    void scan_countsRowsAfterWritingTheEdit();
    void lookups_leaveThePendingEdit_data();
    void lookups_leaveThePendingEdit();
    void scan_leavesTheOtherTablesEdit();
    void scan_afterARefusedWrite();
    void scan_showsItsStopOnce_data();
    void scan_showsItsStopOnce();
    void scan_followsChangedNames_data();
    void scan_followsChangedNames();
    void scan_readsNamesAsQtSqlDoes();
    void index_addedWhereMissing();
    void index_fileThatCannotTakeIt_data();
    void index_fileThatCannotTakeIt();
};

// Each case twice: answered by the index of "name", and by a scan of a file
// that has none and cannot take one.
void TstLookup::scan_data()
{
    QTest::addColumn<bool>("indexed");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("found");
    // The row the table must stand on after locateByName, counted from 1; 0 stands for a table
    // without rows.
    QTest::addColumn<int>("row");

    // When no row has the name, the last row is current.
    const auto row = [](const char *name, const QStringList &rows, const QString &text, bool found,
                        int row) {
        // One call gives two data rows, such as "empty table, indexed" and "empty table, scanned",
        // with the same expected outcome for both ways of searching.
        for (const bool indexed : {true, false})
            QTest::addRow("%s, %s", name, indexed ? "indexed" : "scanned")
                << indexed << rows << text << found << row;
    };
    const QStringList abc{"a", "b", "c"};
    const QString bom(QChar(0xFEFF));
    const QString odd = QStringLiteral("\U0001F6D2 \u5546\u5e97\u200d\u202e\tx\r\ny\u0301\u00a0");
    row("empty table", {}, "a", false, 0);
    row("on the first row", abc, "a", true, 1);
    row("on the last row", abc, "c", true, 3);
    row("absent: the last row", abc, "d", false, 3);
    row("differs in case", {"Alpha"}, "alpha", false, 1);
    row("text has a trailing blank", {"Alpha"}, "Alpha ", false, 1);
    row("name has a trailing blank", {"Alpha "}, "Alpha", false, 1);
    // The two look alike on screen but differ in bytes: U+00E9 is C3 A9 in UTF-8, while e with
    // U+0301 is 65 CC 81. No normalization may take place on either side.
    row("composed against decomposed accent", {"Caf\u00e9"}, "Cafe\u0301", false, 1);
    row("same letters beyond ASCII", {"x", "Caf\u00e9"}, "Caf\u00e9", true, 2);
    // The name is on rows 2 and 4, and the lookup has to stop on 2 whether or not an index is
    // used.
    row("two rows of the same name: the first wins", {"a", "dup", "b", "dup"}, "dup", true, 2);
    row("a null name against the empty text", {Null}, "", false, 1);
    row("an empty name against the empty text", {Null, ""}, "", true, 2);
    row("a leading byte-order mark on both", {"Shop", bom + "Shop"}, bom + "Shop", true, 2);
    row("a leading byte-order mark on the name only", {bom + "Shop"}, "Shop", false, 1);
    row("a leading byte-order mark on the text only", {"Shop"}, bom + "Shop", false, 1);
    // The stored name has EF BB BF twice before "Shop" and the text has it once, so a comparison
    // that strips one mark, or all of them, from one side or both could give a false match.
    row("two leading byte-order marks against one", {bom + bom + "Shop"}, bom + "Shop", false, 1);
    row("odd characters: emoji, CJK, joiner, direction, controls, combining", {"x", odd}, odd, true,
        2);
    // The inner QString is a copy, because remove() changes the string it is called on and odd is
    // still needed whole as the stored name.
    row("odd characters against the same without one", {odd}, QString(odd).remove(u'\u200d'), false,
        1);
    row("the replacement character", {"A?B", "A\uFFFDB"}, "A\uFFFDB", true, 2);
    // An unpaired surrogate has no UTF-8 form, so a conversion may put "?" or U+FFFD in its place.
    // The rows hold both of these spellings, so a lookup that searched for the substitute would
    // find a row and fail here.
    row("a lone surrogate matches nothing", {"A?B", "A\uFFFDB"},
        QStringLiteral("A") + QChar(0xD800) + QStringLiteral("B"), false, 2);
}

void TstLookup::scan()
{
    QFETCH(bool, indexed);
    QFETCH(QStringList, rows);
    QFETCH(QString, text);
    QFETCH(bool, found);
    QFETCH(int, row);

    ProgramFolder folder;
    addPrograms(folder, rows);
    std::optional<FileSizeLimit> full;
    if (!indexed) {
        ORVANTA_NEED_FILE_SIZE_LIMIT();
        dropNameIndexes(folder);
        // The limit is the file's present size, so the file cannot grow. It comes after the rows
        // are added and the indexes dropped, which are writes themselves, and before openTable,
        // which would otherwise put the index back and turn the scanned case into an indexed one.
        full.emplace(QFileInfo(folder.file(DataFile)).size());
    }
    auto table = openTable(folder, Program);
    if (table->rowCount() > 1)
        table->moveToRow(table->rowCount()); // the lookup always starts from row 1

    // The duplicate check agrees, and leaves the cursor where it was.
    const int before = rowNumber(folder, *table);
    // nameTaken has to be tried before locateByName: the latter moves the table, and the check
    // that the row is unchanged would then prove nothing about nameTaken.
    QCOMPARE(nameTaken(*table, text), found);
    QCOMPARE(rowNumber(folder, *table), before);

    QCOMPARE(locateByName(*table, text), found);
    QCOMPARE(rowNumber(folder, *table), row);
    if (found)
        QCOMPARE(table->name(), ColumnValue(text));
    full.reset();
    // Confirms that the case ran as its name says: with both indexes present throughout, or with
    // none added by opening the table.
    QCOMPARE(indexes(folder), indexed ? NameIndexes : QStringList());
}

void TstLookup::scan_countsRowsAfterWritingTheEdit()
{
    ProgramFolder folder;
    auto table = openTable(folder, Program);
    table->insert();
    table->setValue(QStringLiteral("name"), QStringLiteral("new"));
    // The new row is still only an edit in the table, and a name counts as taken once it is in the
    // file. The same question after postIfChanged gets the opposite answer.
    QVERIFY(!nameTaken(*table, QStringLiteral("new")));
    table->postIfChanged();
    QVERIFY(nameTaken(*table, QStringLiteral("new")));
    QVERIFY(locateByName(*table, QStringLiteral("new")));
    QCOMPARE(rowNumber(folder, *table), 1);
    QCOMPARE(folder.names(Program), QStringList{"new"});
}

// Neither lookup writes or drops the pending edit, of a row or a new one:
// the file keeps what it held, and the edit stays open with what was typed.
// The duplicate check moves nothing either: the edited row stays shown.
void TstLookup::lookups_leaveThePendingEdit_data()
{
    QTest::addColumn<bool>("newRow");
    QTest::addColumn<bool>("locate");
    QTest::addColumn<QString>("text");

    for (const bool newRow : {false, true}) {
        for (const bool locate : {false, true}) {
            for (const char *text : {"b", "x"})
                QTest::addRow("%s, %s, %s", newRow ? "new row" : "edit of a row",
                              locate ? "locateByName" : "nameTaken",
                              *text == 'b' ? "found" : "absent")
                    << newRow << locate << QString::fromLatin1(text);
        }
    }
}

void TstLookup::lookups_leaveThePendingEdit()
{
    QFETCH(bool, newRow);
    QFETCH(bool, locate);
    QFETCH(QString, text);

    ProgramFolder folder;
    folder.addRows(Affilates, {"a", "b"});
    auto table = openTable(folder, Affilates);
    // Taken before anything is typed, so a later match means that no part of the edit has reached
    // the file.
    const QByteArray fileBefore = folder.read(DataFile);
    if (newRow)
        table->insert();
    const QString mainUrl = QStringLiteral("mainurl");
    table->setValue(mainUrl, QStringLiteral("typed"));
    const Table::State state = table->state();
    // Counts the table's announcements that it is about to write. Zero after the lookup shows that
    // no write was even begun, which comparing the file alone would not show for a write that was
    // refused.
    int carried = 0;
    connect(table.get(), &Table::aboutToWrite, this, [&] { ++carried; });

    const bool found = locate ? locateByName(*table, text) : nameTaken(*table, text);
    QCOMPARE(found, text == QStringLiteral("b"));
    QCOMPARE(carried, 0);
    QCOMPARE(table->state(), state);
    QVERIFY(folder.read(DataFile) == fileBefore);
    QCOMPARE(table->rowCount(), 2);
    if (!locate) {
        // A new row that is not yet written has no place among the file's rows, so its number is
        // 0; the edited row is the first one, where the table opened.
        QCOMPARE(rowNumber(folder, *table), newRow ? 0 : 1);
        // Looked at only for nameTaken, since locateByName may have gone to another row, whose own
        // value would be shown instead.
        QCOMPARE(table->value(mainUrl), ColumnValue(QStringLiteral("typed")));
    }

    // Written when the caller asks, to what it was typed on.
    table->postIfChanged();
    // The edit belongs to the row it was typed on, not to the one the lookup stopped on. With the
    // edit on "a" and locateByName gone to "b", the column must still read typed, null; for a new
    // row it reads null, null, typed, the third value being the added row's.
    QCOMPARE(shown(folder.column(Affilates, mainUrl)),
             newRow ? QStringList({Null, Null, "typed"}) : QStringList({"typed", Null}));
}

void TstLookup::scan_leavesTheOtherTablesEdit()
{
    ProgramFolder folder;
    folder.addRows(Affilates, {"a", "b"});
    addPrograms(folder, {"p1", "p2"});
    // Two tables are open on the same data file, so a lookup in one could disturb the other's edit
    // through the shared file.
    auto affilates = openTable(folder, Affilates);
    auto program = openTable(folder, Program);
    program->moveToRow(2);
    program->setValue(Codes, QStringLiteral("typed on p2"));

    QVERIFY(locateByName(*affilates, QStringLiteral("b")));
    QCOMPARE(program->state(), Table::State::Edit);
    QCOMPARE(rowNumber(folder, *program), 2);
    QCOMPARE(program->value(Codes), ColumnValue(QStringLiteral("typed on p2")));
    QCOMPARE(shown(folder.column(Program, Codes)), QStringList({Null, Null}));

    // Written later, to the row it was typed on.
    program->postIfChanged();
    QVERIFY(locateByName(*program, QStringLiteral("p1")));
    // The lookup has by now moved the table to p1, so a value on the second row shows that it was
    // written before the move, and to p2.
    QCOMPARE(shown(folder.column(Program, Codes)), QStringList({Null, "typed on p2"}));
}

void TstLookup::scan_afterARefusedWrite()
{
    ProgramFolder folder;
    addPrograms(folder, {"p1", "p2"});
    // Created after the rows are added; from here on, every UPDATE of a row in program is aborted
    // with this text.
    folder.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON program BEGIN "
                               "SELECT RAISE(ABORT, 'locked for the test'); END"));
    auto table = openTable(folder, Program);
    table->moveToRow(2);
    table->setValue(Codes, QStringLiteral("typed"));
    // The caller's usual order, write first and then look up. The table is still on row 2
    // afterwards, so the lookup for p1 did not move it once the write was refused.
    QCOMPARE(errorOf([&] {
                 table->postIfChanged();
                 locateByName(*table, QStringLiteral("p1"));
             }),
             QStringLiteral("locked for the test"));
    QCOMPARE(table->state(), Table::State::Edit);
    QCOMPARE(rowNumber(folder, *table), 2);
    QCOMPARE(table->value(Codes), ColumnValue(QStringLiteral("typed")));

    // The failed write holds nothing back: the boxes follow the next move.
    QStringList shownRows;
    connect(table.get(), &Table::rowChanged, this,
            [&] { shownRows << table->name().value_or(Null); });
    // The trigger is still in place, yet the move goes through and is announced once, with the
    // name of the new row.
    table->moveToRow(1);
    QCOMPARE(shownRows, QStringList{"p1"});
}

// The bound boxes are told once, with the table already on the row the scan
// stops on, not once for every row it passes.
void TstLookup::scan_showsItsStopOnce_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("stop");

    QTest::newRow("on the first row") << "a"
                                      << "a";
    QTest::newRow("on the last row") << "c"
                                     << "c";
    QTest::newRow("absent") << "d"
                            << "c";
}

void TstLookup::scan_showsItsStopOnce()
{
    QFETCH(QString, text);
    QFETCH(QString, stop);

    ProgramFolder folder;
    addPrograms(folder, {"a", "b", "c"});
    auto table = openTable(folder, Program);
    // Starts on the middle row, so that each expected stop, "a" or "c", is a real move away from
    // the row being edited.
    table->moveToRow(2);
    table->setValue(Codes, QStringLiteral("typed on b"));
    QStringList shownRows;
    int carried = 0;
    // The name is read inside the handler, at the moment of the signal. A signal sent before the
    // table had arrived would record another name, and one sent for each row passed would give a
    // longer list, such as a, b, c.
    connect(table.get(), &Table::rowChanged, this,
            [&] { shownRows << table->name().value_or(Null); });
    connect(table.get(), &Table::aboutToWrite, this, [&] { ++carried; });

    locateByName(*table, text);
    QCOMPARE(shownRows, QStringList{stop});
    QCOMPARE(carried, 0); // the edit was not judged
    QCOMPARE(shown(folder.column(Program, Codes)), QStringList({Null, Null, Null}));
}

// Every add, delete and written name shows in the next lookup.
void TstLookup::scan_followsChangedNames_data()
{
    // Steps are separated by "; " and each is a verb with its arguments: "append NAME", "delete
    // ROW", "rename ROW NAME", "null ROW" or "refresh". Rows count from 1 at the time the step
    // runs.
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("found");
    QTest::addColumn<int>("row");

    QTest::newRow("a row added") << "append d"
                                 << "d" << true << 4;
    QTest::newRow("a row deleted: the next moves up") << "delete 2"
                                                      << "c" << true << 2;
    // Deleting row 2 of a, b, c leaves a, c. The name "b" is then absent, so the table ends on the
    // last row, which is now 2 rather than 3.
    QTest::newRow("a deleted row's name") << "delete 2"
                                          << "b" << false << 2;
    QTest::newRow("a renamed row, new name") << "rename 2 x"
                                             << "x" << true << 2;
    QTest::newRow("a renamed row, old name") << "rename 2 x"
                                             << "b" << false << 3;
    QTest::newRow("a name emptied") << "rename 2 -"
                                    << "" << true << 2;
    QTest::newRow("a name set null") << "null 2"
                                     << "" << false << 3;
    // The names become c, b, c. The renamed row 1 must win over row 3, which held the name first.
    QTest::newRow("renamed like a later row: the first wins") << "rename 1 c"
                                                              << "c" << true << 1;
    QTest::newRow("renamed, then read again") << "rename 3 x; refresh"
                                              << "x" << true << 3;
}

void TstLookup::scan_followsChangedNames()
{
    QFETCH(QString, steps);
    QFETCH(QString, text);
    QFETCH(bool, found);
    QFETCH(int, row);

    ProgramFolder folder;
    addPrograms(folder, {"a", "b", "c"});
    auto table = openTable(folder, Program);
    const QString name = QStringLiteral("name");
    for (const QString &step : steps.split(QLatin1String("; "))) {
        const QStringList words = step.split(QLatin1Char(' '));
        if (words[0] == QLatin1String("append")) {
            table->appendRow(words[1]);
        } else if (words[0] == QLatin1String("refresh")) {
            table->refresh();
        } else {
            // Delete, null and rename all act on the current row, so the table is first taken to
            // the row the step names.
            table->moveToRow(words[1].toInt());
            if (words[0] == QLatin1String("delete"))
                table->deleteCurrent();
            else if (words[0] == QLatin1String("null"))
                table->setValue(name, std::nullopt);
            else
                table->setValue(name, words[2] == QLatin1String("-") ? QString("") : words[2]);
            // A changed name has to be written before the lookup, which does not see a pending
            // edit.
            table->postIfChanged();
        }
    }
    QCOMPARE(locateByName(*table, text), found);
    QCOMPARE(rowNumber(folder, *table), row);
}

// Names that are not valid UTF-8 in the file (left by another program) read
// as QtSql reads them. The lookup compares the stored bytes, which no text's
// UTF-8 has: such a name is found by no text, not even the one it reads as.
void TstLookup::scan_readsNamesAsQtSqlDoes()
{
    ProgramFolder folder;
    // Three names are broken in different ways: 41 FF 42 has a byte that UTF-8 never uses, ED A0
    // 80 encodes the surrogate U+D800, and C3 opens a two-byte character that has no second byte.
    // Valid names stand first and last, one of them beyond ASCII.
    folder.exec(QStringLiteral("INSERT INTO program (name) VALUES ('plain'), "
                               "(CAST(X'41FF42' AS TEXT)), (CAST(X'EDA080' AS TEXT)), "
                               "(CAST(X'C3' AS TEXT)), ('Caf\u00e9')"));
    const std::vector<ColumnValue> expected = folder.column(Program, QStringLiteral("name"));
    // Tells for each row, in the order inserted, whether its name can be found by the text it
    // reads as. The index starts at 0 while rows start at 1, hence the row - 1 below.
    const std::vector<bool> valid{true, false, false, false, true};
    auto table = openTable(folder, Program);
    QCOMPARE(table->rowCount(), 5);
    for (int row = 1; row <= table->rowCount(); ++row) {
        const ColumnValue &name = expected[size_t(row - 1)];
        // Needed on every turn, since a failed locateByName leaves the table on row 5: after row
        // 2's name is not found, row 3 has to be visited on purpose.
        table->moveToRow(row);
        QCOMPARE(table->name(), name);
        QCOMPARE(nameTaken(*table, *name), valid[size_t(row - 1)]);
        QCOMPARE(locateByName(*table, *name), valid[size_t(row - 1)]);
        QCOMPARE(rowNumber(folder, *table), valid[size_t(row - 1)] ? row : table->rowCount());
    }
}

// A new data file has both indexes of "name" from the schema; opening a
// table of an older one adds its own, the same, and the rows are found by it.
void TstLookup::index_addedWhereMissing()
{
    ProgramFolder folder;
    QCOMPARE(indexes(folder), NameIndexes);
    folder.addRows(Affilates, {"a", "b"});
    addPrograms(folder, {"p", "q"});
    // A table with no "name" column, to show that opening it neither fails nor adds an index.
    folder.exec(QStringLiteral("CREATE TABLE other (id INTEGER PRIMARY KEY, code TEXT)"));
    dropNameIndexes(folder);
    QCOMPARE(indexes(folder), QStringList());

    auto other = openTable(folder, QStringLiteral("other"));
    QCOMPARE(indexes(folder), QStringList()); // a table without "name" gets none
    auto program = openTable(folder, Program);
    // Opening a table adds only that table's index. Program is opened first, so just the second
    // entry of NameIndexes is there until affilates is opened too.
    QCOMPARE(indexes(folder), QStringList{NameIndexes[1]});
    auto affilates = openTable(folder, Affilates);
    QCOMPARE(indexes(folder), NameIndexes);

    QVERIFY(locateByName(*affilates, QStringLiteral("b")));
    QCOMPARE(rowNumber(folder, *affilates), 2);
    QVERIFY(locateByName(*program, QStringLiteral("p")));
    QCOMPARE(rowNumber(folder, *program), 1);
    QCOMPARE(folder.names(Affilates), QStringList({"a", "b"}));
    QCOMPARE(folder.names(Program), QStringList({"p", "q"}));

    // Opened again, nothing is added twice.
    program->open();
    QCOMPARE(indexes(folder), NameIndexes);
}

void TstLookup::index_fileThatCannotTakeIt_data()
{
    QTest::addColumn<bool>("readOnly");
    QTest::newRow("read-only file") << true;
    QTest::newRow("full disk") << false;
}

// A data file without the indexes that cannot be changed opens as ever, says
// nothing of the index, and is searched without it with the same outcome.
void TstLookup::index_fileThatCannotTakeIt()
{
    QFETCH(bool, readOnly);

    ProgramFolder folder;
    // The name "b" is on rows 2 and 3, so the search without an index must still stop on the first
    // of them, and an absent name must end on row 4.
    folder.addRows(Affilates, {"a", "b", "b", "c"});
    addPrograms(folder, {"p", Null, "q"});
    dropNameIndexes(folder);
    // Read after the indexes are dropped, so the comparison at the end would catch an index
    // written back by opening or searching.
    const QByteArray before = folder.read(DataFile);
    {
        // Only one of the two is set in each run. They live in this block, declared before the
        // tables, so the tables are destroyed first and the restriction ends before the file is
        // examined below.
        std::optional<ReadOnlyFile> unwritable;
        std::optional<FileSizeLimit> full;
        if (readOnly) {
            unwritable.emplace(folder.file(DataFile));
            // Some users, such as root, can write a file whatever its permissions say; the case
            // would then prove nothing, so it is skipped.
            if (!unwritable->holds())
                QSKIP("This system lets the test's user write a read-only file.");
        } else {
            ORVANTA_NEED_FILE_SIZE_LIMIT();
            full.emplace(before.size());
        }
        auto affilates = openTable(folder, Affilates);
        auto program = openTable(folder, Program);
        QCOMPARE(affilates->rowCount(), 4);
        QVERIFY(locateByName(*affilates, QStringLiteral("b")));
        QCOMPARE(rowNumber(folder, *affilates), 2);
        QVERIFY(!locateByName(*affilates, QStringLiteral("x")));
        QCOMPARE(rowNumber(folder, *affilates), 4);
        QVERIFY(locateByName(*program, QStringLiteral("q")));
        QCOMPARE(rowNumber(folder, *program), 3);
        QCOMPARE(program->name(), ColumnValue(QStringLiteral("q")));
        QVERIFY(!locateByName(*program, QString("")));
        QCOMPARE(rowNumber(folder, *program), 3);
    }
    QCOMPARE(indexes(folder), QStringList());
    QVERIFY(folder.read(DataFile) == before);
    // The data file is the only entry left in the folder, so the refused write left no journal or
    // other side file behind.
    QCOMPARE(folder.entries(), QStringList{DataFile});
}

// Runs without a GUI application, so no display is needed. The moc include stays below the class
// because the generated code needs its full declaration, which exists only in this source file.
QTEST_GUILESS_MAIN(TstLookup)
#include "tst_lookup.moc"
