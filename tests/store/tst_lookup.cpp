#include "NameLookup.h"
#include "StoreTesting.h"

#include <QTest>

namespace {

const QString Affilates = QStringLiteral("affilates");
const QString Program = QStringLiteral("program");
const QString Codes = QStringLiteral("codes");
const QString Null = QStringLiteral("<null>");

// Rows of "program" with these names, "<null>" for a null name.
void addPrograms(const ProgramFolder &folder, const QStringList &names)
{
    folder.addRows(Program, names);
    folder.exec(QStringLiteral("UPDATE program SET name = NULL WHERE name = '<null>'"));
}

} // namespace

class TstLookup : public QObject
{
    Q_OBJECT
private slots:
    void scan_data();
    void scan();
    void scan_countsRowsAfterWritingTheEdit();
    void scan_writesTheEditOfItsTable();
    void scan_leavesTheOtherTablesEdit();
    void scan_stopsAtARefusedWrite();
    void scan_showsItsStopOnce_data();
    void scan_showsItsStopOnce();
    void scan_followsChangedNames_data();
    void scan_followsChangedNames();
    void scan_readsNamesAsQtSqlDoes();
};

void TstLookup::scan_data()
{
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("found");
    QTest::addColumn<int>("recNo");
    QTest::addColumn<bool>("eof");

    const QStringList abc{"a", "b", "c"};
    QTest::newRow("empty table") << QStringList() << "a" << false << 0 << true;
    QTest::newRow("on the first row") << abc << "a" << true << 1 << false;
    QTest::newRow("on the last row") << abc << "c" << true << 3 << false;
    QTest::newRow("absent: last row, end of table") << abc << "d" << false << 3 << true;
    QTest::newRow("differs in case") << QStringList{"Alpha"} << "alpha" << false << 1 << true;
    QTest::newRow("text has a trailing blank")
        << QStringList{"Alpha"} << "Alpha " << false << 1 << true;
    QTest::newRow("name has a trailing blank")
        << QStringList{"Alpha "} << "Alpha" << false << 1 << true;
    QTest::newRow("composed against decomposed accent")
        << QStringList{"Caf\u00e9"} << "Cafe\u0301" << false << 1 << true;
    QTest::newRow("same letters beyond ASCII")
        << QStringList{"x", "Caf\u00e9"} << "Caf\u00e9" << true << 2 << false;
    QTest::newRow("two rows of the same name: the first wins")
        << QStringList{"a", "dup", "b", "dup"} << "dup" << true << 2 << false;
    QTest::newRow("a null name against the empty text")
        << QStringList{Null} << "" << false << 1 << true;
    QTest::newRow("an empty name against the empty text")
        << QStringList{Null, ""} << "" << true << 2 << false;
}

void TstLookup::scan()
{
    QFETCH(QStringList, rows);
    QFETCH(QString, text);
    QFETCH(bool, found);
    QFETCH(int, recNo);
    QFETCH(bool, eof);

    ProgramFolder folder;
    addPrograms(folder, rows);
    auto table = openTable(folder, Program);
    if (table->RecordCount() > 1)
        table->moveTo(table->RecordCount()); // the scan always starts from row 1

    QCOMPARE(locateByName(*table, text), found);
    QCOMPARE(table->recNo(), recNo);
    QCOMPARE(table->eof(), eof);
    QCOMPARE(table->hasCurrentRow(), recNo > 0);
    if (found)
        QCOMPARE(table->name(), FieldValue(text));
}

void TstLookup::scan_countsRowsAfterWritingTheEdit()
{
    ProgramFolder folder;
    auto table = openTable(folder, Program);
    table->insert();
    table->setValue(QStringLiteral("name"), QStringLiteral("new"));
    QVERIFY(locateByName(*table, QStringLiteral("new")));
    QCOMPARE(table->recNo(), 1);
    QCOMPARE(folder.names(Program), QStringList{"new"});
}

void TstLookup::scan_writesTheEditOfItsTable()
{
    ProgramFolder folder;
    folder.addRows(Affilates, {"a", "b"});
    auto table = openTable(folder, Affilates);
    table->setValue(QStringLiteral("mainurl"), QStringLiteral("typed on a"));
    QVERIFY(locateByName(*table, QStringLiteral("b")));
    QCOMPARE(table->state(), Table::State::Browse);
    QCOMPARE(table->recNo(), 2);
    QCOMPARE(shown(folder.column(Affilates, QStringLiteral("mainurl"))),
             QStringList({"typed on a", Null}));
}

void TstLookup::scan_leavesTheOtherTablesEdit()
{
    ProgramFolder folder;
    folder.addRows(Affilates, {"a", "b"});
    addPrograms(folder, {"p1", "p2"});
    auto affilates = openTable(folder, Affilates);
    auto program = openTable(folder, Program);
    program->moveTo(2);
    program->setValue(Codes, QStringLiteral("typed on p2"));

    QVERIFY(locateByName(*affilates, QStringLiteral("b")));
    QCOMPARE(program->state(), Table::State::Edit);
    QCOMPARE(program->recNo(), 2);
    QCOMPARE(program->value(Codes), FieldValue(QStringLiteral("typed on p2")));
    QCOMPARE(shown(folder.column(Program, Codes)), QStringList({Null, Null}));

    // Written later, to the row it was typed on.
    QVERIFY(locateByName(*program, QStringLiteral("p1")));
    QCOMPARE(shown(folder.column(Program, Codes)), QStringList({Null, "typed on p2"}));
}

void TstLookup::scan_stopsAtARefusedWrite()
{
    ProgramFolder folder;
    addPrograms(folder, {"p1", "p2"});
    folder.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON program BEGIN "
                               "SELECT RAISE(ABORT, 'locked for the test'); END"));
    auto table = openTable(folder, Program);
    table->moveTo(2);
    table->setValue(Codes, QStringLiteral("typed"));
    QCOMPARE(errorOf([&] { locateByName(*table, QStringLiteral("p1")); }),
             QStringLiteral("locked for the test"));
    QCOMPARE(table->state(), Table::State::Edit);
    QCOMPARE(table->recNo(), 2);
    QCOMPARE(table->value(Codes), FieldValue(QStringLiteral("typed")));

    // The failed scan holds nothing back: the boxes follow the next move.
    QStringList shownRows;
    connect(table.get(), &Table::rowChanged, this,
            [&] { shownRows << table->name().value_or(Null); });
    table->moveTo(1);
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
    table->moveTo(2);
    table->setValue(Codes, QStringLiteral("typed on b"));
    QStringList shownRows;
    int carried = 0;
    connect(table.get(), &Table::rowChanged, this,
            [&] { shownRows << table->name().value_or(Null); });
    connect(table.get(), &Table::aboutToWrite, this, [&] { ++carried; });

    locateByName(*table, text);
    QCOMPARE(shownRows, QStringList{stop});
    QCOMPARE(carried, 1); // the edit was judged with its boxes' text
    QCOMPARE(shown(folder.column(Program, Codes)), QStringList({Null, "typed on b", Null}));
}

// Every add, delete and written name shows in the next lookup.
void TstLookup::scan_followsChangedNames_data()
{
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("found");
    QTest::addColumn<int>("recNo");

    QTest::newRow("a row added") << "append d"
                                 << "d" << true << 4;
    QTest::newRow("a row deleted: the next moves up") << "delete 2"
                                                      << "c" << true << 2;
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
    QFETCH(int, recNo);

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
            table->moveTo(words[1].toInt());
            if (words[0] == QLatin1String("delete"))
                table->deleteCurrent();
            else if (words[0] == QLatin1String("null"))
                table->setValue(name, std::nullopt);
            else
                table->setValue(name, words[2] == QLatin1String("-") ? QString("") : words[2]);
            table->postIfChanged();
        }
    }
    QCOMPARE(locateByName(*table, text), found);
    QCOMPARE(table->recNo(), recNo);
}

// Names that are not valid UTF-8 in the file (left by another program) read
// as QtSql reads them. The lookup compares the stored bytes, which no text's
// UTF-8 has: such a name is found by no text, not even the one it reads as.
void TstLookup::scan_readsNamesAsQtSqlDoes()
{
    ProgramFolder folder;
    folder.exec(QStringLiteral("INSERT INTO program (name) VALUES ('plain'), "
                               "(CAST(X'41FF42' AS TEXT)), (CAST(X'EDA080' AS TEXT)), "
                               "(CAST(X'C3' AS TEXT)), ('Caf\u00e9')"));
    const std::vector<FieldValue> expected = folder.column(Program, QStringLiteral("name"));
    const std::vector<bool> valid{true, false, false, false, true};
    auto table = openTable(folder, Program);
    QCOMPARE(table->RecordCount(), 5);
    for (int row = 1; row <= table->RecordCount(); ++row) {
        const FieldValue &name = expected[size_t(row - 1)];
        table->moveTo(row);
        QCOMPARE(table->name(), name);
        QCOMPARE(locateByName(*table, *name), valid[size_t(row - 1)]);
        QCOMPARE(table->recNo(), valid[size_t(row - 1)] ? row : table->RecordCount());
    }
}

QTEST_GUILESS_MAIN(TstLookup)
#include "tst_lookup.moc"
