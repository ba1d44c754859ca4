/*
 * Exercises Table against real SQLite data files. A typical test fills a ProgramFolder, opens a
 * Table on it, drives the table's operations, then compares what the table reports with what the
 * file holds, so a cursor or an edit that drifts from the stored rows shows up. Longer sequences
 * are small text scripts carried out by run(), and loggedRows() adds triggers that record which
 * writes reached the file and in what order. Changes made through folder.exec() go past the open
 * table, which is expected to pick them up on refresh().
 */
#include "store/NameLookup.h"
#include "tests/store/StoreTesting.h"
#include "tests/support/FileSizeLimit.h"

#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>

#include <optional>

namespace {

// The SQL strings below spell the table name the same way, so this constant cannot be changed on
// its own.
const QString Affilates = QStringLiteral("affilates");
const QString Program = QStringLiteral("program");
const QString MainUrl = QStringLiteral("mainurl");
// The text shown() gives for a null value. It keeps null and empty text apart when lists of
// strings are compared, and the log_insert trigger writes the same text for a row without a name.
const QString Null = QStringLiteral("<null>");

// Turns the state into a word, so that data rows can name the state they expect and a failed
// comparison prints "edit" and not a bare number.
QString stateName(Table::State state)
{
    switch (state) {
    case Table::State::Browse:
        return QStringLiteral("browse");
    case Table::State::Edit:
        return QStringLiteral("edit");
    case Table::State::Insert:
        return QStringLiteral("insert");
    }
    // Reached only by a value outside the three enumerators; the empty string then matches no
    // expected state. With no default label, a compiler can still warn when an enumerator is
    // added.
    return {};
}

// Every name in browse order, read through the table's own cursor.
QStringList namesThroughCursor(Table &table)
{
    QStringList names;
    table.first();
    // Rows count from 1, so an empty table skips the loop and gives an empty list. The cursor is
    // left on the last row: check the current row before calling this, not after.
    for (int row = 1; row <= table.rowCount(); ++row) {
        table.moveToRow(row);
        names << shown(table.name());
    }
    return names;
}

// Runs steps such as "moveToRow 2; set x; post" on the table. "set V" types V
// into "mainurl" ("set" alone types the empty text), "unset" sets it null,
// "notes V" types into "notes", "show" reads "mainurl" as a box showing the
// row does; the other steps are the table's operations.
void run(Table &t, const QString &script)
{
    // Steps run from left to right, and an error thrown by one leaves the rest undone. An unknown
    // step ends the whole test program, so a misspelt one cannot pass as a step that does nothing.
    for (const QString &step : script.split(QLatin1Char(';'))) {
        // The split at ';' leaves a blank in front of later steps; skipping empty parts drops it,
        // so " set x" gives "set" and "x". An argument can therefore hold neither a blank nor a
        // semicolon.
        const QStringList words = step.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        const QString op = words.value(0);
        // A missing argument becomes empty text, which is what lets "set" alone type the empty
        // text while "unset" is needed for null. For "moveToRow" it converts to 0, a row that does
        // not exist.
        const QString arg = words.value(1, QStringLiteral(""));
        if (op == QLatin1String("moveToRow"))
            t.moveToRow(arg.toInt());
        else if (op == QLatin1String("set"))
            t.setValue(MainUrl, arg);
        else if (op == QLatin1String("unset"))
            t.setValue(MainUrl, std::nullopt);
        else if (op == QLatin1String("notes"))
            t.setValue(QStringLiteral("notes"), arg);
        else if (op == QLatin1String("show"))
            t.value(MainUrl);
        else if (op == QLatin1String("edit"))
            t.edit();
        else if (op == QLatin1String("first"))
            t.first();
        else if (op == QLatin1String("refresh"))
            t.refresh();
        else if (op == QLatin1String("post"))
            t.postIfChanged();
        else if (op == QLatin1String("insert"))
            t.insert();
        else if (op == QLatin1String("append"))
            t.appendRow(arg);
        else if (op == QLatin1String("delete"))
            t.deleteCurrent();
        else if (op == QLatin1String("cancel"))
            t.cancel();
        else if (op == QLatin1String("cancelEditOf"))
            t.cancelEditOfRowNamed(arg);
        else if (op == QLatin1String("close"))
            t.close();
        else
            qFatal("unknown step %s", qPrintable(op));
    }
}

// Rows a, b, c whose "mainurl" is null, empty and "url-c"; every write from
// here on is logged, in order, in the table "written".
void loggedRows(const ProgramFolder &folder)
{
    // The rows and their values are stored before the triggers exist. Creating a trigger earlier
    // would put this preparation into the log and break the tests that compare the log exactly.
    folder.addRows(Affilates, {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    folder.exec(QStringLiteral("UPDATE affilates SET mainurl = '' WHERE name = 'b'"));
    folder.exec(QStringLiteral("UPDATE affilates SET mainurl = 'url-c' WHERE name = 'c'"));
    // The integer key grows with each logged write, so reading the table by key gives the writes
    // in the order they happened.
    folder.exec(QStringLiteral("CREATE TABLE written (id INTEGER PRIMARY KEY, name TEXT)"));
    folder.exec(QStringLiteral("CREATE TRIGGER log_update AFTER UPDATE ON affilates BEGIN "
                               "INSERT INTO written (name) VALUES ('update ' || new.name); END"));
    // In SQL, joining text to NULL gives NULL, so without coalesce a new row without a name would
    // log a null entry. With it the entry reads "insert <null>".
    folder.exec(QStringLiteral(
        "CREATE TRIGGER log_insert AFTER INSERT ON affilates BEGIN "
        "INSERT INTO written (name) VALUES ('insert ' || coalesce(new.name, '<null>')); END"));
    // A delete trigger has only the old row to read; there is no new one.
    folder.exec(QStringLiteral("CREATE TRIGGER log_delete AFTER DELETE ON affilates BEGIN "
                               "INSERT INTO written (name) VALUES ('delete ' || old.name); END"));
}

} // namespace

// Qt Test finds the private slots through the meta-object and runs a slot ending in _data first,
// to supply the rows for the slot of the same stem. The class has no fields: each test builds its
// own folder and table, so tests can run alone or in a different order.
class TstTable : public QObject
{
    Q_OBJECT
private slots:
    void open_readsEveryRowInBrowseOrder();
    void open_readsKeysInBrowseOrder_data();
    void open_readsKeysInBrowseOrder();
    void open_readsDeclaredWidths();
    void open_emptyTable();
    void open_errors_data();
    void open_errors();
    void cursor_moves();
    void cursor_onEmptyTable();
    void appendRow_addsTheLastRow();
    void deleteCurrent_data();
    void deleteCurrent();
    void deleteCurrent_fromLastToFirst_emptiesTheTable();
    void deleteCurrent_withoutCurrentRow_throws();
    void putBack_undoesTheDelete_data();
    void putBack_undoesTheDelete();
    void refresh_keepsTheRow_data();
    void refresh_keepsTheRow();
    void value_followsTheCurrentRow_data();
    void value_followsTheCurrentRow();
    void pendingEdit_data();
    void pendingEdit();
    void aboutToWrite_data();
    void aboutToWrite();
    void write_keepsEmptyTextApartFromNull();
    void edit_onEmptyTable_storesARowWithoutName();
    void refusedWrite_keepsTheEdit_data();
    void refusedWrite_keepsTheEdit();
    void refusedAppend_cancelsTheNewRow();
    void rowChanged_followsWhatBoxesShow();
};

void TstTable::open_readsEveryRowInBrowseOrder()
{
    ProgramFolder folder;
    // The names are not in alphabetical order and key 10 is inserted before key 5. Only ordering
    // by key gives Bravo, Alpha, Five, Ten: ordering by name would put Alpha first, and insertion
    // order would put Ten before Five.
    folder.addRows(Affilates, {QStringLiteral("Bravo"), QStringLiteral("Alpha")});
    folder.exec(QStringLiteral("INSERT INTO affilates (id, name) VALUES (10, 'Ten'), (5, 'Five')"));
    // Fills one row with ordinary text, empty text and a two-line note, and leaves "password"
    // null. The characters 13 and 10 are a carriage return and a line feed, which have to come
    // back unchanged.
    folder.exec(
        QStringLiteral("UPDATE affilates SET mainurl = 'http://alpha', username = '', "
                       "notes = 'line 1' || char(13, 10) || 'line 2' WHERE name = 'Alpha'"));

    auto table = openTable(folder, Affilates);
    QVERIFY(table->isOpen());
    // The key column "id" is in the file but is not listed among the table's columns.
    QCOMPARE(table->columns(),
             QStringList({"name", "mainurl", "membersurl", "username", "password", "notes"}));
    QCOMPARE(table->rowCount(), 4);
    // Opening already puts the cursor on the first row; no call to first() is needed.
    QCOMPARE(rowNumber(folder, *table), 1);
    QCOMPARE(table->name(), ColumnValue(QStringLiteral("Bravo")));

    table->moveToRow(2);
    QCOMPARE(shown(table->value(MainUrl)), QStringLiteral("http://alpha"));
    QCOMPARE(shown(table->value(QStringLiteral("username"))), QString(""));
    QCOMPARE(shown(table->value(QStringLiteral("password"))), Null);
    QCOMPARE(shown(table->value(QStringLiteral("notes"))), QStringLiteral("line 1\r\nline 2"));
    // A column the table does not have reads as null and raises no error.
    QCOMPARE(shown(table->value(QStringLiteral("nosuch"))), Null);

    QCOMPARE(namesThroughCursor(*table), QStringList({"Bravo", "Alpha", "Five", "Ten"}));
}

// Each case twice: keys listed from the index of "name", whose order is not
// theirs, and from the table itself, in a file that has no index and cannot
// take one.
void TstTable::open_readsKeysInBrowseOrder_data()
{
    QTest::addColumn<bool>("indexed");
    QTest::addColumn<QString>("rows");
    QTest::addColumn<QStringList>("names");

    // Adds both variants of a case under distinct names, so a failure tells which way of listing
    // the keys went wrong.
    const auto row = [](const char *name, const char *rows, const QStringList &names) {
        for (const bool indexed : {true, false})
            QTest::addRow("%s, %s", name, indexed ? "indexed" : "without the index")
                << indexed << QString::fromLatin1(rows) << names;
    };
    // By key the rows are 2, 5, 9, giving z, e, a; in the order of the name index they would be a,
    // e, z.
    row("gaps, names in the other order", "(5, 'e'), (2, 'z'), (9, 'a')", {"z", "e", "a"});
    // The keys 3, 4, 5 have no gap, yet row 1 has key 3, so a row number cannot be used as the key
    // itself.
    row("no gaps, from a key above 1", "(4, 'b'), (3, 'c'), (5, 'a')", {"c", "b", "a"});
    row("negative keys without gaps", "(-1, 'a'), (-3, 'c'), (-2, 'b')", {"c", "b", "a"});
    // An index on "name" holds these as null, empty, a, a, which are keys 7, 3, 4, 8. Browse order
    // is 3, 4, 7, 8, so the null name belongs in third place.
    row("null, empty and equal names", "(7, NULL), (3, ''), (8, 'a'), (4, 'a')",
        {"", "a", Null, "a"});
    // The distance between the lowest and the highest 64-bit key does not fit in a signed 64-bit
    // integer, so arithmetic on the span of the keys would overflow here.
    row("the extreme keys",
        "(9223372036854775807, 'max'), (0, 'zero'), (-9223372036854775808, 'min')",
        {"min", "zero", "max"});
    // In 64-bit arithmetic that wraps, highest minus lowest plus one comes to 0 although two rows
    // exist.
    row("the extreme keys alone", "(9223372036854775807, 'max'), (-9223372036854775808, 'min')",
        {"min", "max"});
    // Adding one to this key overflows, so a loop or a range that steps past the last key would
    // fail on this row.
    row("the highest key alone", "(9223372036854775807, 'max')", {"max"});
}

void TstTable::open_readsKeysInBrowseOrder()
{
    QFETCH(bool, indexed);
    QFETCH(QString, rows);
    QFETCH(QStringList, names);

    ProgramFolder folder;
    folder.exec(QStringLiteral("INSERT INTO program (id, name) VALUES %1").arg(rows));
    // Held in an optional so that the limit exists only in the variant without the index and can
    // be ended at a chosen point.
    std::optional<FileSizeLimit> full;
    if (!indexed) {
        ORVANTA_NEED_FILE_SIZE_LIMIT();
        dropNameIndexes(folder);
        // The limit equals the size of the file at this moment, so the file cannot grow while the
        // table is opened. The rows must already be stored and the indexes dropped before the size
        // is read.
        full.emplace(QFileInfo(folder.file(QStringLiteral("affilates.dat"))).size());
    }
    auto table = openTable(folder, Program);
    // Ends the limit as soon as the table is open; the delete further down has to write to the
    // file again.
    full.reset();
    // Shows that the case took the way it is named after: the name indexes are there in one
    // variant, and in the other none was made during opening.
    QCOMPARE(indexes(folder), indexed ? NameIndexes : QStringList());
    QCOMPARE(table->rowCount(), names.size());
    QCOMPARE(namesThroughCursor(*table), names);
    table->moveToRow(table->rowCount());
    QCOMPARE(shown(table->name()), names.last());

    // Read again once another connection has deleted the second row, which
    // leaves a gap where there was none.
    if (names.size() > 1) {
        // OFFSET 1 skips the lowest key, so this deletes the second row in browse order, the same
        // one removeAt(1) takes from the expected list. Keys 3, 4, 5 become 3 and 5. The case with
        // a single row has no second row and is left out.
        folder.exec(QStringLiteral("DELETE FROM program WHERE id = (SELECT id FROM program ORDER "
                                   "BY id LIMIT 1 OFFSET 1)"));
        names.removeAt(1);
        table->refresh();
        QCOMPARE(namesThroughCursor(*table), names);
    }
}

void TstTable::open_readsDeclaredWidths()
{
    // The folder starts with empty tables, so the widths cannot come from the length of stored
    // values.
    ProgramFolder folder;
    auto affilates = openTable(folder, Affilates);
    QCOMPARE(affilates->columnWidth(QStringLiteral("name")), 0);
    QCOMPARE(affilates->columnWidth(QStringLiteral("mainurl")), 255);
    QCOMPARE(affilates->columnWidth(QStringLiteral("membersurl")), 255);
    QCOMPARE(affilates->columnWidth(QStringLiteral("username")), 100);
    QCOMPARE(affilates->columnWidth(QStringLiteral("password")), 100);
    QCOMPARE(affilates->columnWidth(QStringLiteral("notes")), 0);
    auto program = openTable(folder, Program);
    QCOMPARE(program->columns(), QStringList({"name", "codes"}));
    QCOMPARE(program->columnWidth(QStringLiteral("codes")), 0);
}

void TstTable::open_emptyTable()
{
    ProgramFolder folder;
    auto table = openTable(folder, Program);
    QVERIFY(table->isOpen());
    QCOMPARE(table->rowCount(), 0);
    // Row 0 stands for no current row, since real rows count from 1.
    QCOMPARE(rowNumber(folder, *table), 0);
    QCOMPARE(rowNumber(folder, *table), 0);
    // A default ColumnValue is null: without a current row the name reads as null, not as empty
    // text.
    QCOMPARE(table->name(), ColumnValue());
}

void TstTable::open_errors_data()
{
    // When false, the folder starts without a data file; bytes given in the next column are then
    // written as that file. The last column lists what the folder may contain afterwards.
    QTest::addColumn<bool>("withDataFile");
    QTest::addColumn<QByteArray>("fileBytes");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("tableName");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QStringList>("entriesAfter");

    const QString dataFile = QStringLiteral("affilates.dat");
    // SQLite creates a missing file unless it is opened without the create flag. The empty folder
    // expected afterwards shows that opening left no new file behind.
    QTest::newRow("missing data file is not created")
        << false << QByteArray() << dataFile << Affilates << "unable to open database file"
        << QStringList();
    // In an SQLite URI, "mode=rwc" asks for the file to be created when missing. Here the whole
    // string has to count as a plain file name, so the open fails and the folder stays empty.
    QTest::newRow("a path is not read as URI parameters")
        << false << QByteArray() << "affilates.dat?mode=rwc" << Affilates
        << "unable to open database file" << QStringList();
    // The line is 50 bytes long and repeated 20 times, which gives 1000 bytes, more than the
    // 100-byte header of an SQLite file. The text is therefore judged by its content and not by
    // being too short.
    QTest::newRow("not a database")
        << false << QByteArray("Not a database at all, just a few words of text.\r\n").repeated(20)
        << dataFile << Affilates << "file is not a database" << QStringList({dataFile});
    // The data file is valid here and only the table name is wrong, so the error comes from
    // reading the table and not from opening the file.
    QTest::newRow("missing table") << true << QByteArray() << dataFile << "nosuch"
                                   << "no such table: nosuch" << QStringList({dataFile});
}

void TstTable::open_errors()
{
    QFETCH(bool, withDataFile);
    QFETCH(QByteArray, fileBytes);
    QFETCH(QString, fileName);
    QFETCH(QString, tableName);
    QFETCH(QString, error);
    QFETCH(QStringList, entriesAfter);

    ProgramFolder folder(withDataFile);
    if (!fileBytes.isEmpty())
        folder.write(QStringLiteral("affilates.dat"), fileBytes);

    // The table is set up by hand so that open() itself runs inside errorOf() and its message can
    // be compared.
    Table table;
    table.setDataFile(folder.file(fileName));
    table.setTableName(tableName);
    QCOMPARE(errorOf([&] { table.open(); }), error);
    // A failed open must leave the table as if it had not been tried: closed, with no rows and no
    // columns.
    QVERIFY(!table.isOpen());
    QCOMPARE(table.rowCount(), 0);
    QVERIFY(table.columns().isEmpty());
    // Catches a data file created by mistake as well as any side file left behind by the failed
    // attempt.
    QCOMPARE(folder.entries(), entriesAfter);
    // A file that is not a database must keep its bytes exactly.
    if (!fileBytes.isEmpty())
        QCOMPARE(folder.read(QStringLiteral("affilates.dat")), fileBytes);
}

void TstTable::cursor_moves()
{
    ProgramFolder folder;
    folder.addRows(Affilates, {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    auto table = openTable(folder, Affilates);
    // Checks the position and the row's own value together: row 2 must have the name 'a' + 1,
    // which is "b". A row number that moves without its data, or the reverse, fails.
    auto at = [&](int row) {
        return rowNumber(folder, *table) == row &&
               table->name() == QString(QLatin1Char('a' + row - 1));
    };

    QVERIFY(at(1));
    table->moveToRow(3);
    QVERIFY(at(3));
    table->first();
    QVERIFY(at(1));
    table->moveToRow(2);
    QVERIFY(at(2));
    // The rows on either side of the valid range 1 to 3 are refused. The check after both shows
    // that a refused move leaves the cursor on row 2.
    QCOMPARE(errorOf([&] { table->moveToRow(0); }),
             QStringLiteral("Row 0 does not exist in table \"affilates\""));
    QCOMPARE(errorOf([&] { table->moveToRow(4); }),
             QStringLiteral("Row 4 does not exist in table \"affilates\""));
    QVERIFY(at(2));
}

void TstTable::cursor_onEmptyTable()
{
    ProgramFolder folder;
    auto table = openTable(folder, Program);
    // first() accepts an empty table and leaves it without a current row, while moveToRow(1) is an
    // error there.
    table->first();
    QCOMPARE(rowNumber(folder, *table), 0);
    QVERIFY(errorOf([&] { table->moveToRow(1); }) != QStringLiteral("<no error>"));
}

void TstTable::appendRow_addsTheLastRow()
{
    ProgramFolder folder;
    folder.addRows(Affilates, {QStringLiteral("a"), QStringLiteral("b")});
    auto table = openTable(folder, Affilates);
    // The name is kept whole: blanks at both ends, letters outside ASCII.
    const QString name = QStringLiteral("  \u00dcnicode \u00e9 name ");
    // appendRow() stores the row at once. It needs no later post, ends in the browse state and
    // makes the new last row current.
    table->appendRow(name);
    QCOMPARE(table->rowCount(), 3);
    QCOMPARE(rowNumber(folder, *table), 3);
    QCOMPARE(stateName(table->state()), QStringLiteral("browse"));
    QCOMPARE(table->name(), ColumnValue(name));
    QCOMPARE(folder.names(Affilates), QStringList({"a", "b", name}));
    // The columns that were not given a value are stored as null, not as empty text.
    QCOMPARE(shown(folder.column(Affilates, MainUrl)), QStringList({Null, Null, Null}));
    QCOMPARE(shown(folder.column(Affilates, QStringLiteral("notes"))),
             QStringList({Null, Null, Null}));

    auto program = openTable(folder, Program);
    // On an empty table the added row is both first and last, so the count and the row number go
    // from 0 to 1.
    program->appendRow(QStringLiteral("first program"));
    QCOMPARE(program->rowCount(), 1);
    QCOMPARE(rowNumber(folder, *program), 1);
    QCOMPARE(folder.names(Program), QStringList({"first program"}));
}

void TstTable::deleteCurrent_data()
{
    // "rows" are the names before the delete and "at" the row deleted; "left" are the names that
    // remain and "row" the expected current row, with 0 for none.
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<int>("at");
    QTest::addColumn<QStringList>("left");
    QTest::addColumn<int>("row");

    const QStringList abc{"a", "b", "c"};
    QTest::newRow("first row: the following one is current")
        << abc << 1 << QStringList{"b", "c"} << 1;
    // With row 2 of a, b, c gone, c moves up into its place, so the row number stays 2 while the
    // name changes.
    QTest::newRow("middle row: the following one is current")
        << abc << 2 << QStringList{"a", "c"} << 2;
    // Row 3 no longer exists after the delete, so the cursor falls back to row 2.
    QTest::newRow("last row: the new last one is current")
        << abc << 3 << QStringList{"a", "b"} << 2;
    QTest::newRow("only row: none is current") << QStringList{"a"} << 1 << QStringList() << 0;
    // A delete that looked the row up by its name would remove both "dup" rows and leave only "a".
    QTest::newRow("a row and no other of the same name")
        << QStringList{"a", "dup", "dup"} << 2 << QStringList{"a", "dup"} << 2;
}

void TstTable::deleteCurrent()
{
    QFETCH(QStringList, rows);
    QFETCH(int, at);
    QFETCH(QStringList, left);
    QFETCH(int, row);

    ProgramFolder folder;
    folder.addRows(Affilates, rows);
    auto table = openTable(folder, Affilates);
    table->moveToRow(at);
    table->deleteCurrent();

    QCOMPARE(table->rowCount(), static_cast<int>(left.size()));
    QCOMPARE(rowNumber(folder, *table), row);
    // Row 0 has no entry in the list, so without a current row the name is expected to be null;
    // otherwise row 2 is compared with left[1].
    QCOMPARE(shown(table->name()), row > 0 ? left[row - 1] : Null);
    QCOMPARE(folder.names(Affilates), left);
    // This walk moves the cursor, so it comes after the checks of the current row.
    QCOMPARE(namesThroughCursor(*table), left);
}

void TstTable::deleteCurrent_fromLastToFirst_emptiesTheTable()
{
    ProgramFolder folder;
    folder.addRows(Affilates, {"a", "b", "c", "d", "e"});
    auto table = openTable(folder, Affilates);
    // Counting down keeps the row number valid: with five rows, row 5 is deleted first, leaving
    // four, and the next round takes row 4. Counting up would soon ask for rows that no longer
    // exist.
    for (int k = table->rowCount(); k >= 1; --k) {
        table->moveToRow(k);
        table->deleteCurrent();
    }
    QCOMPARE(table->rowCount(), 0);
    QCOMPARE(rowNumber(folder, *table), 0);
    QCOMPARE(folder.rowCount(Affilates), 0);
}

void TstTable::deleteCurrent_withoutCurrentRow_throws()
{
    ProgramFolder folder;
    auto table = openTable(folder, Program);
    // The error comes from the missing current row, and the count must stay at 0 afterwards.
    QCOMPARE(errorOf([&] { table->deleteCurrent(); }), QStringLiteral("No current row to delete"));
    QCOMPARE(table->rowCount(), 0);
}

void TstTable::putBack_undoesTheDelete_data()
{
    QTest::addColumn<int>("at");
    QTest::addColumn<bool>("refused");
    QTest::newRow("first row") << 1 << false;
    QTest::newRow("middle row") << 2 << false;
    QTest::newRow("last row") << 3 << false;
    QTest::newRow("refused: the delete stands") << 2 << true;
}

// A deleted row goes back whole, under its own key, at its place in the
// browse order; a refused put-back changes nothing.
void TstTable::putBack_undoesTheDelete()
{
    QFETCH(int, at);
    QFETCH(bool, refused);
    ProgramFolder folder;
    folder.addRows(Affilates, {"a", "b", "c"});
    // Rows a and b get a url and an empty user name while c keeps its nulls, so the comparison
    // after the put-back covers text, empty text and null.
    folder.exec(QStringLiteral("UPDATE affilates SET mainurl = 'url-' || name, notes = NULL, "
                               "username = '' WHERE name <> 'c'"));
    // Reads the file anew on each call, which lets the same lambda give the keys before the delete
    // and after the put-back.
    const auto ids = [&folder] { return shown(folder.column(Affilates, QStringLiteral("id"))); };
    const QStringList idsBefore = ids();
    const QStringList urlsBefore = shown(folder.column(Affilates, MainUrl));
    const QStringList usersBefore = shown(folder.column(Affilates, QStringLiteral("username")));
    auto table = openTable(folder, Affilates);
    table->moveToRow(at);
    // The copy has to be taken before the delete, because afterwards storedRow() would refer to
    // the row that has taken its place.
    const Table::StoredRow row = table->storedRow();
    table->deleteCurrent();
    QStringList left = {"a", "b", "c"};
    left.removeAt(at - 1);
    // The trigger makes SQLite abort the insert, and its text "no room" is what the caller gets as
    // the error.
    if (refused)
        folder.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON affilates BEGIN "
                                   "SELECT RAISE(ABORT, 'no room'); END"));
    // Taken after the delete and before the attempt. Deleting row 2 of three leaves c as row 2,
    // and a refused put-back must leave the cursor there.
    const int rowShown = rowNumber(folder, *table);

    QCOMPARE(errorOf([&] { table->putBack(row); }),
             refused ? QStringLiteral("no room") : QStringLiteral("<no error>"));

    if (refused) {
        QCOMPARE(rowNumber(folder, *table), rowShown);
        QCOMPARE(namesThroughCursor(*table), left);
        QCOMPARE(folder.names(Affilates), left);
        return;
    }
    // A successful put-back makes the restored row current at its old number, since its old key
    // sorts into the old place.
    QCOMPARE(rowNumber(folder, *table), at);
    QCOMPARE(table->name(), ColumnValue(QStringList({"a", "b", "c"})[at - 1]));
    QCOMPARE(ids(), idsBefore);
    QCOMPARE(shown(folder.column(Affilates, MainUrl)), urlsBefore);
    QCOMPARE(shown(folder.column(Affilates, QStringLiteral("notes"))),
             QStringList({Null, Null, Null}));
    QCOMPARE(shown(folder.column(Affilates, QStringLiteral("username"))), usersBefore);
    QCOMPARE(namesThroughCursor(*table), QStringList({"a", "b", "c"}));
}

void TstTable::refresh_keepsTheRow_data()
{
    // SQL run past the open table, standing for a change by another connection; empty means that
    // nothing changed. "at" is the row before refresh(), "row" and "name" are the current row
    // after it.
    QTest::addColumn<QString>("outside");
    QTest::addColumn<int>("at");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("name");

    QTest::newRow("nothing changed") << QString() << 2 << 2 << "b";
    QTest::newRow("a row before it removed")
        << "DELETE FROM affilates WHERE name = 'a'" << 2 << 1 << "b";
    // Key 0 sorts before the other rows, so b moves from row 2 to row 3 and the cursor has to
    // follow it there.
    QTest::newRow("a row before it added")
        << "INSERT INTO affilates (id, name) VALUES (0, 'zero')" << 2 << 3 << "b";
    // The row stays current although its name changed, so refresh() cannot be finding it again by
    // name.
    QTest::newRow("its value changed")
        << "UPDATE affilates SET name = 'B' WHERE name = 'b'" << 2 << 2 << "B";
    // With its own row gone, the cursor keeps its number, and row 2 is now c.
    QTest::newRow("its row removed: the one now in its place")
        << "DELETE FROM affilates WHERE name = 'b'" << 2 << 2 << "c";
    // Row 4 is beyond the three rows left, so the cursor goes to the new last one.
    QTest::newRow("the last row removed: the new last one")
        << "DELETE FROM affilates WHERE name = 'd'" << 4 << 3 << "c";
}

void TstTable::refresh_keepsTheRow()
{
    QFETCH(QString, outside);
    QFETCH(int, at);
    QFETCH(int, row);
    QFETCH(QString, name);

    ProgramFolder folder;
    folder.addRows(Affilates, {"a", "b", "c", "d"});
    auto table = openTable(folder, Affilates);
    table->moveToRow(at);
    if (!outside.isEmpty())
        folder.exec(outside);
    table->refresh();
    QCOMPARE(table->rowCount(), folder.rowCount(Affilates));
    QCOMPARE(rowNumber(folder, *table), row);
    QCOMPARE(table->name(), ColumnValue(name));
}

// The columns besides "name" are read from the file for the row shown: each
// move, delete, add, write and refresh shows the current row's own values.
// With an outside change, the table is refreshed after it.
void TstTable::value_followsTheCurrentRow_data()
{
    // The "show" step reads "mainurl" before something changes, so a value kept from the earlier
    // read would be noticed at the end.
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QString>("outside");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("mainurl");

    QTest::newRow("another row") << "moveToRow 2; show; moveToRow 3" << QString() << 3 << "url-c";
    QTest::newRow("the shown row deleted: the next one")
        << "moveToRow 2; show; delete" << QString() << 2 << "url-c";
    QTest::newRow("the last row deleted: the new last")
        << "moveToRow 3; show; delete" << QString() << 2 << "url-b";
    // The edit of b is written while row 3 is the one shown; going back to row 2 must then read
    // the new value "x", not the "url-b" read before.
    QTest::newRow("an edit written, then shown again")
        << "moveToRow 2; set x; moveToRow 3; show; post; first; moveToRow 2" << QString() << 2
        << "x";
    QTest::newRow("a row added") << "moveToRow 2; show; append d" << QString() << 4 << Null;
    QTest::newRow("refresh reads the shown row again")
        << "moveToRow 2; show"
        << "UPDATE affilates SET mainurl = 'new' WHERE name = 'b'" << 2 << "new";
    // The row keeps its value while its number goes from 2 to 3, so a value remembered by row
    // number would come out wrong.
    QTest::newRow("refresh after a row came before it")
        << "moveToRow 2; show"
        << "INSERT INTO affilates (id, name, mainurl) VALUES (0, 'z', 'url-z')" << 3 << "url-b";
    QTest::newRow("refresh after its row was removed: the one in its place")
        << "moveToRow 2; show"
        << "DELETE FROM affilates WHERE name = 'b'" << 2 << "url-c";
}

void TstTable::value_followsTheCurrentRow()
{
    QFETCH(QString, steps);
    QFETCH(QString, outside);
    QFETCH(int, row);
    QFETCH(QString, mainurl);

    ProgramFolder folder;
    folder.addRows(Affilates, {"a", "b", "c"});
    // Each row gets a url built from its own name, so a value read from the wrong row can be told
    // at once.
    folder.exec(QStringLiteral("UPDATE affilates SET mainurl = 'url-' || name"));
    auto table = openTable(folder, Affilates);
    run(*table, steps);
    if (!outside.isEmpty()) {
        folder.exec(outside);
        table->refresh();
    }
    QCOMPARE(rowNumber(folder, *table), row);
    QCOMPARE(shown(table->value(MainUrl)), mainurl);
}

void TstTable::pendingEdit_data()
{
    // "written" is the log of the triggers and "mainUrls" the column in the file, row by row;
    // state, row and shown value describe the table after the last step.
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QStringList>("written");
    QTest::addColumn<QStringList>("mainUrls");
    QTest::addColumn<QString>("state");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("shownUrl");

    // What loggedRows() stores for a, b and c. The lists below differ from it only where a write
    // is expected.
    const QStringList stored{Null, "", "url-c"};
    const QStringList bIsX{Null, "x", "url-c"};
    const QStringList newRowX{Null, "", "url-c", "x"};
    const QStringList none;

    // clang-format off
    QTest::newRow("changed: written, then first")
        << "moveToRow 2; edit; set x; post; first"
        << QStringList{"update b"} << bIsX << "browse" << 1 << Null;
    QTest::newRow("changed: refresh writes it")
        << "moveToRow 2; set x; refresh" << QStringList{"update b"} << bIsX << "browse" << 2 << "x";
    QTest::newRow("changed: postIfChanged writes it")
        << "moveToRow 2; set x; post" << QStringList{"update b"} << bIsX << "browse" << 2 << "x";
    // The pending edit is written first, and only then is the new row opened. A new row is not
    // stored yet, so it has no number and its columns read as null.
    QTest::newRow("changed: insert writes it, then opens a new row")
        << "moveToRow 2; set x; insert" << QStringList{"update b"} << bIsX << "insert" << 0 << Null;
    QTest::newRow("changed: appendRow writes it first")
        << "moveToRow 2; set x; append d" << QStringList{"update b", "insert d"}
        << QStringList{Null, "x", "url-c", Null} << "browse" << 4 << Null;
    // Row a is written for its notes, yet its null "mainurl" must not turn into empty text on the
    // way.
    QTest::newRow("a change in another column keeps null as null")
        << "notes n; post; first" << QStringList{"update a"} << stored << "browse" << 1 << Null;
    QTest::newRow("edit alone: dropped")
        << "edit; post; first" << none << stored << "browse" << 1 << Null;
    // Null and empty text count as equal when deciding whether anything changed, as a box showing
    // either looks the same. The stored null stays null.
    QTest::newRow("empty text over null: no change, dropped")
        << "set; post; first" << none << stored << "browse" << 1 << Null;
    QTest::newRow("null over empty text: no change, dropped")
        << "moveToRow 2; unset; post; first" << none << stored << "browse" << 1 << Null;
    // The typed value is compared with the stored one when the edit ends, so passing through
    // "other" does not count as a change.
    QTest::newRow("typed back to the stored value: dropped")
        << "moveToRow 3; set other; set url-c; post; first" << none << stored << "browse" << 1 << Null;
    QTest::newRow("open edit: the table shows the typed value")
        << "moveToRow 2; set x" << none << stored << "edit" << 2 << "x";
    // Moving the cursor does not end an edit. The state is still "edit", although the values shown
    // are those of row 1.
    QTest::newRow("first leaves the edit alone")
        << "moveToRow 2; set x; first" << none << stored << "edit" << 1 << Null;
    QTest::newRow("moveToRow leaves the edit alone")
        << "moveToRow 2; set x; moveToRow 3" << none << stored << "edit" << 3 << "url-c";
    // The edit belongs to the row it was begun on: b is written although row 3 is shown when the
    // post comes.
    QTest::newRow("after moveToRow the edit is written to its own row")
        << "moveToRow 2; set x; moveToRow 3; post; first"
        << QStringList{"update b"} << bIsX << "browse" << 1 << Null;
    // There is one edit at a time. Typing on c first writes b, then opens an edit on c, which is
    // still unwritten when the script ends.
    QTest::newRow("after moveToRow typing on the shown row ends the first edit")
        << "moveToRow 2; set x; moveToRow 3; set y"
        << QStringList{"update b"} << bIsX << "edit" << 3 << "y";
    // The log has the delete and no update, so the typed value was not written just before its row
    // went away. c moves up to row 2.
    QTest::newRow("delete drops the edit of the deleted row")
        << "moveToRow 2; set x; delete" << QStringList{"delete b"} << QStringList{Null, "url-c"}
        << "browse" << 2 << "url-c";
    // The delete of c reaches the file at once, while the edit of b stays open and is written by
    // the later post, hence the order of the log.
    QTest::newRow("delete of another row keeps the edit")
        << "moveToRow 2; set x; moveToRow 3; delete; post; first" << QStringList{"delete c", "update b"}
        << QStringList{Null, "x"} << "browse" << 1 << Null;
    QTest::newRow("cancel drops it")
        << "moveToRow 2; set x; cancel" << none << stored << "browse" << 2 << "";
    QTest::newRow("cancelEditOf the edited row's name drops it")
        << "moveToRow 2; set x; cancelEditOf b; post; first" << none << stored << "browse" << 1 << Null;
    // The edit is found by the name of its own row, not by the row shown, and the cursor stays on
    // row 3.
    QTest::newRow("cancelEditOf the edited row's name, not shown any more, drops it")
        << "moveToRow 2; set x; moveToRow 3; cancelEditOf b"
        << none << stored << "browse" << 3 << "url-c";
    QTest::newRow("cancelEditOf another row's name keeps it")
        << "moveToRow 2; set x; cancelEditOf c; post; first"
        << QStringList{"update b"} << bIsX << "browse" << 1 << Null;
    // Names are compared with regard to case: "B" does not match the row "b", so its edit survives
    // and is written.
    QTest::newRow("cancelEditOf a name no row has keeps it")
        << "moveToRow 2; set x; cancelEditOf B; post; first"
        << QStringList{"update b"} << bIsX << "browse" << 1 << Null;
    // The new row was opened while b was current, but it has no name of its own, so cancelling by
    // the name "b" must not touch it.
    QTest::newRow("cancelEditOf keeps a new row")
        << "moveToRow 2; insert; set x; cancelEditOf b; post; first"
        << QStringList{"insert <null>"} << newRowX << "browse" << 1 << Null;
    // close() does not write a pending edit. Afterwards there is no current row and values read as
    // null.
    QTest::newRow("close loses it")
        << "moveToRow 2; set x; close" << none << stored << "browse" << 0 << Null;
    // A new row into which nothing was typed is not stored, and the cursor returns to the row that
    // was current before insert().
    QTest::newRow("new row unchanged: dropped, the row before shows again")
        << "moveToRow 2; insert; post" << none << stored << "browse" << 2 << "";
    QTest::newRow("new row changed: written, then first")
        << "insert; set x; post; first"
        << QStringList{"insert <null>"} << newRowX << "browse" << 1 << Null;
    // refresh() writes the new row and then finds it again among the stored ones, as row 4 after
    // a, b and c.
    QTest::newRow("new row changed: refresh writes it and keeps it current")
        << "insert; set x; refresh"
        << QStringList{"insert <null>"} << newRowX << "browse" << 4 << "x";
    QTest::newRow("new row cancelled: the row before shows again")
        << "moveToRow 3; insert; set x; cancel" << none << stored << "browse" << 3 << "url-c";
    // The log stays empty: neither the new row nor row 3, which was current before it, reaches a
    // write or a delete.
    QTest::newRow("delete while a new row is filled in cancels only the new row")
        << "moveToRow 3; insert; set x; delete" << none << stored << "browse" << 3 << "url-c";
    QTest::newRow("new row left by moveToRow: written later")
        << "insert; set x; moveToRow 2; post; first"
        << QStringList{"insert <null>"} << newRowX << "browse" << 1 << Null;
    // clang-format on
}

void TstTable::pendingEdit()
{
    QFETCH(QString, steps);
    QFETCH(QStringList, written);
    QFETCH(QStringList, mainUrls);
    QFETCH(QString, state);
    QFETCH(int, row);
    QFETCH(QString, shownUrl);

    ProgramFolder folder;
    loggedRows(folder);
    auto table = openTable(folder, Affilates);
    run(*table, steps);

    // Comparing the log catches writes that the final values would hide, such as an update that
    // stores the same value again.
    QCOMPARE(folder.names(QStringLiteral("written")), written);
    QCOMPARE(shown(folder.column(Affilates, MainUrl)), mainUrls);
    QCOMPARE(stateName(table->state()), state);
    QCOMPARE(rowNumber(folder, *table), row);
    QCOMPARE(shown(table->value(MainUrl)), shownUrl);
}

void TstTable::aboutToWrite_data()
{
    QTest::addColumn<bool>("movedAway");
    QTest::addColumn<QStringList>("mainUrls");

    QTest::newRow("boxes on the edited row carry their text")
        << false << QStringList{Null, "carried", "url-c"};
    QTest::newRow("boxes on another row carry nothing into the edit")
        << true << QStringList{Null, "typed", "url-c"};
}

void TstTable::aboutToWrite()
{
    QFETCH(bool, movedAway);
    QFETCH(QStringList, mainUrls);

    ProgramFolder folder;
    loggedRows(folder);
    auto table = openTable(folder, Affilates);
    // The edit is opened on b, whose stored value is empty text. "typed" is the value it holds if
    // nothing more is carried into it.
    table->moveToRow(2);
    table->setValue(MainUrl, QStringLiteral("typed"));
    // A bound box still holding text that it has not carried yet.
    connect(table.get(), &Table::aboutToWrite, this,
            [&] { table->setValue(MainUrl, QStringLiteral("carried")); });
    if (movedAway)
        table->moveToRow(3);
    // The signal has to come early enough for a value set by its receiver to be part of this
    // write. With row 3 shown, "carried" must reach neither the edit of b nor row c.
    table->postIfChanged();
    QCOMPARE(shown(folder.column(Affilates, MainUrl)), mainUrls);
    QCOMPARE(stateName(table->state()), QStringLiteral("browse"));
}

void TstTable::write_keepsEmptyTextApartFromNull()
{
    ProgramFolder folder;
    folder.addRows(Affilates, {"a"});
    {
        // The table lives only in this block, so the checks after it see what was stored and not
        // what an open table still remembers.
        auto table = openTable(folder, Affilates);
        table->setValue(MainUrl, QStringLiteral("x"));
        // By itself, empty text over null would count as no change. The changed "mainurl" causes
        // the row to be written, and then the typed empty text is stored as such, while the
        // untouched "password" stays null.
        table->setValue(QStringLiteral("username"), QString()); // text, though a null QString
        table->postIfChanged();
    }
    QCOMPARE(shown(folder.column(Affilates, QStringLiteral("username"))), QStringList{""});
    QCOMPARE(shown(folder.column(Affilates, QStringLiteral("password"))), QStringList{Null});

    auto again = openTable(folder, Affilates);
    QCOMPARE(again->value(QStringLiteral("username")), ColumnValue(QString("")));
    QCOMPARE(again->value(QStringLiteral("password")), ColumnValue());
}

void TstTable::edit_onEmptyTable_storesARowWithoutName()
{
    ProgramFolder folder;
    auto table = openTable(folder, Program);
    // With no row to edit, edit() opens a new one, so the state is "insert" and not "edit".
    table->edit();
    QCOMPARE(stateName(table->state()), QStringLiteral("insert"));
    table->setValue(QStringLiteral("codes"), QStringLiteral("<a href=x>banner</a>"));
    // refresh() writes the pending row before it reads the table again, which is how the row gets
    // stored without a post.
    table->refresh();
    QCOMPARE(table->rowCount(), 1);
    QCOMPARE(rowNumber(folder, *table), 1);
    QCOMPARE(table->name(), ColumnValue());
    QCOMPARE(folder.names(Program), QStringList{Null});
    QCOMPARE(shown(folder.column(Program, QStringLiteral("codes"))),
             QStringList{"<a href=x>banner</a>"});
}

void TstTable::refusedWrite_keepsTheEdit_data()
{
    QTest::addColumn<QString>("operation");
    // Each of these writes the pending edit before doing its own work, so each runs into the
    // refusal. "append d" and "insert" must stop there without opening a row of their own.
    for (const char *operation : {"refresh", "insert", "post", "append d"})
        QTest::newRow(operation) << QString::fromLatin1(operation);
}

void TstTable::refusedWrite_keepsTheEdit()
{
    QFETCH(QString, operation);

    ProgramFolder folder;
    loggedRows(folder);
    // Refuses only the value "bad", so the corrected edit can pass later. It aborts before the
    // update takes place, and the AFTER UPDATE trigger then logs nothing.
    folder.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON affilates "
                               "WHEN new.mainurl = 'bad' BEGIN SELECT RAISE(ABORT, 'mainurl "
                               "refused'); END"));
    auto table = openTable(folder, Affilates);
    table->moveToRow(2);
    table->setValue(MainUrl, QStringLiteral("bad"));
    // A second typed column shows that the whole edit is kept, not only the value that was
    // refused.
    table->setValue(QStringLiteral("username"), QStringLiteral("bob"));

    QCOMPARE(errorOf([&] { run(*table, operation); }), QStringLiteral("mainurl refused"));
    QCOMPARE(stateName(table->state()), QStringLiteral("edit"));
    QCOMPARE(rowNumber(folder, *table), 2);
    QCOMPARE(table->rowCount(), 3);
    QCOMPARE(shown(table->value(MainUrl)), QStringLiteral("bad"));
    QCOMPARE(shown(table->value(QStringLiteral("username"))), QStringLiteral("bob"));
    QCOMPARE(folder.names(QStringLiteral("written")), QStringList());

    // Corrected, the same edit goes through.
    table->setValue(MainUrl, QStringLiteral("good"));
    // "username" is not typed again: "bob" comes from the kept edit and is written together with
    // the corrected url.
    table->postIfChanged();
    QCOMPARE(stateName(table->state()), QStringLiteral("browse"));
    QCOMPARE(shown(folder.column(Affilates, MainUrl)), QStringList({Null, "good", "url-c"}));
    QCOMPARE(shown(folder.column(Affilates, QStringLiteral("username"))),
             QStringList({Null, "bob", Null}));
}

void TstTable::refusedAppend_cancelsTheNewRow()
{
    ProgramFolder folder;
    folder.addRows(Program, {"p1", "p2"});
    folder.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON program "
                               "WHEN new.name = 'dup' BEGIN SELECT RAISE(ABORT, 'name refused'); "
                               "END"));
    auto table = openTable(folder, Program);
    // Starting on row 2 and not on row 1 shows that the cursor returns to the row it was on, not
    // simply to the first one.
    table->moveToRow(2);
    // A refused appendRow() drops its new row and goes back to browsing, unlike a refused edit,
    // which stays open to be corrected.
    QCOMPARE(errorOf([&] { table->appendRow(QStringLiteral("dup")); }),
             QStringLiteral("name refused"));
    QCOMPARE(stateName(table->state()), QStringLiteral("browse"));
    QCOMPARE(table->rowCount(), 2);
    QCOMPARE(rowNumber(folder, *table), 2);
    QCOMPARE(table->name(), ColumnValue(QStringLiteral("p2")));
    QCOMPARE(folder.names(Program), QStringList({"p1", "p2"}));

    // Nothing of the refused row is left over to block the table.
    table->first();
    // A refused row still pending would be written before this one and be refused again; p3 going
    // in as row 3 shows that nothing was left.
    table->appendRow(QStringLiteral("p3"));
    QCOMPARE(rowNumber(folder, *table), 3);
    QCOMPARE(folder.names(Program), QStringList({"p1", "p2", "p3"}));
}

void TstTable::rowChanged_followsWhatBoxesShow()
{
    ProgramFolder folder;
    folder.addRows(Affilates, {"a", "b", "c"});
    Table table;
    table.setDataFile(folder.file(QStringLiteral("affilates.dat")));
    table.setTableName(Affilates);
    // The spy must be connected before open(), because opening is the first operation checked; so
    // the table is set up by hand.
    QSignalSpy spy(&table, &Table::rowChanged);
    // Clears earlier signals first, so the result tells whether this one operation emitted at
    // least once. The number of signals is not fixed. The calls below build on each other and have
    // to stay in this order.
    const auto emits = [&](const std::function<void()> &operation) {
        spy.clear();
        operation();
        return !spy.isEmpty();
    };

    QVERIFY(emits([&] { table.open(); }));
    QVERIFY(emits([&] { table.moveToRow(3); }));
    QVERIFY(emits([&] { table.first(); }));
    // Looking up a name must not announce a change of row, since the current row stays where it
    // was.
    QVERIFY(!emits([&] { QVERIFY(nameTaken(table, QStringLiteral("b"))); }));
    // Typing a value opens an edit without a signal; the cancel() that follows emits, because the
    // value shown goes back to the stored one.
    QVERIFY(!emits([&] { table.setValue(MainUrl, QStringLiteral("x")); }));
    QVERIFY(emits([&] { table.cancel(); }));
    QVERIFY(emits([&] { table.insert(); }));
    QVERIFY(emits([&] { table.cancel(); }));
    QVERIFY(emits([&] { table.appendRow(QStringLiteral("d")); }));
    // Removes the row "d" appended just before, which was current.
    QVERIFY(emits([&] { table.deleteCurrent(); }));
    QVERIFY(emits([&] { table.refresh(); }));
    QVERIFY(emits([&] { table.close(); }));
}

// Runs the tests under a QCoreApplication, so no display is needed. The moc file is included below
// because the class with Q_OBJECT is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TstTable)
#include "tst_table.moc"
