// Reading a table's keys and names in ranges of keys, on threads of their
// own, against one scan of the same table.
#include "ProgramFolder.h"
#include "RowNames.h"
#include "ScopedConnection.h"
#include "StoreError.h"

#include <QFile>
#include <QTest>

namespace {

// Both names are already quoted as SQL identifiers, and the "nosuch" case below passes its table
// in the same form.
const RowSource Program{QStringLiteral("\"program\""), QStringLiteral("\"name\"")};

// The keys and names read, one "key name" line per row, or the error.
QStringList outcome(const std::function<RowNames()> &read)
{
    // Errors become text too, so one comparison covers rows and failures alike. An exception other
    // than StoreError is not caught here.
    try {
        const RowNames rows = read();
        QStringList lines;
        for (int i = 0; i < rows.names.size(); ++i)
            lines << QStringLiteral("%1 %2")
                         .arg(rows.keys[size_t(i)])
                         .arg(rows.names.at(i).value_or(QStringLiteral("<null>")));
        if (rows.keys.size() != size_t(rows.names.size()))
            lines << QStringLiteral("keys and names apart");
        return lines;
    } catch (const StoreError &e) {
        return {QStringLiteral("error: ") + QString::fromUtf8(e.what())};
    }
}

// Rows with keys first, first + step, ... up to last, named after their key.
QString rowsSpanning(qint64 first, qint64 last, qint64 step)
{
    // With 1, 10 and 4 this inserts 1, 5 and 9, since 13 exceeds the last key. The first key goes
    // in whatever the last one is. Each arg() fills the lowest marker left, so the calls must keep
    // this order.
    return QStringLiteral("INSERT INTO program (id, name) WITH RECURSIVE k(id) AS (SELECT %1 "
                          "UNION ALL SELECT id + %3 FROM k WHERE id + %3 <= %2) "
                          "SELECT id, 'Program ' || id FROM k")
        .arg(first)
        .arg(last)
        .arg(step);
}

} // namespace

class TstRowNames : public QObject
{
    Q_OBJECT
private slots:
    void inRanges_asOneScan_data();
    void inRanges_asOneScan();
    void lockedFile_asOneScan();
};

void TstRowNames::inRanges_asOneScan_data()
{
    QTest::addColumn<QStringList>("sql");
    QTest::addColumn<bool>("damaged");
    QTest::addColumn<QString>("table");

    const QString program = Program.table;
    QTest::newRow("empty table") << QStringList() << false << program;
    QTest::newRow("one row") << QStringList{"INSERT INTO program (id, name) VALUES (7, 'Só')"}
                             << false << program;
    // The cast stores the byte ff, which valid UTF-8 does not contain, so both ways of reading
    // must turn it into the same text.
    QTest::newRow("a few rows with gaps, nulls, empty and odd text")
        << QStringList{"INSERT INTO program (id, name) VALUES (3, 'c'), (1, NULL), (40, ''), "
                       "(41, CAST(x'ff41' AS TEXT)), (9, 'ünï €')"}
        << false << program;
    // The first delete leaves single gaps, the second removes a block of up to 25001 consecutive
    // keys, so a range of keys may hold few rows or none.
    QTest::newRow("many rows over several ranges, with gaps")
        << QStringList{rowsSpanning(1, 90000, 1), "DELETE FROM program WHERE id % 7 = 0",
                       "DELETE FROM program WHERE id BETWEEN 20000 AND 45000",
                       "UPDATE program SET name = NULL WHERE id % 11 = 0"}
        << false << program;
    QTest::newRow("a few rows far apart")
        << QStringList{"INSERT INTO program (id, name) VALUES (-5, 'a'), (2, 'b'), "
                       "(1000000000000, 'c'), (1000000000001, 'd')"}
        << false << program;
    // The distance between these keys is 2^64 - 1, more than a qint64 holds, so a plain
    // subtraction of one from the other would overflow.
    QTest::newRow("the smallest and largest keys")
        << QStringList{"INSERT INTO program (id, name) VALUES (-9223372036854775808, 'low'), "
                       "(0, 'mid'), (9223372036854775807, 'high')"}
        << false << program;
    QTest::newRow("damaged amid the rows")
        << QStringList{rowsSpanning(1, 90000, 1)} << true << program;
    QTest::newRow("missing table") << QStringList() << false << "\"nosuch\"";
}

void TstRowNames::inRanges_asOneScan()
{
    QFETCH(QStringList, sql);
    QFETCH(bool, damaged);
    QFETCH(QString, table);

    ProgramFolder folder;
    for (const QString &statement : sql)
        folder.exec(statement);
    const QString dataFile = folder.file(QStringLiteral("affilates.dat"));
    if (damaged) {
        // A page in the middle of the program's rows.
        QFile file(dataFile);
        QVERIFY(file.open(QIODevice::ReadWrite));
        // Integer division rounds the middle down to a page start: 1000000 bytes would give 122 *
        // 4096 = 499712. This counts on pages of 4096 bytes.
        QVERIFY(file.seek(file.size() / 2 / 4096 * 4096));
        QVERIFY(file.write(QByteArray(4096, '\x5a')) == 4096);
    }
    const RowSource source{table, Program.text};

    // The temporary connection lasts until the full expression ends, so it stays open while the
    // rows are read.
    const QStringList oneScan =
        outcome([&] { return readRowNames(ScopedConnection(dataFile).db(), source); });
    QCOMPARE(outcome([&] { return readRowNames(dataFile, source); }), oneScan);
    // Two equal results could both be successes, so the cases meant to fail are also checked to
    // have failed.
    if (damaged || table != Program.table)
        QVERIFY(oneScan.value(0).startsWith(QLatin1String("error: ")));
}

// Every range waits for the lock as the scan does, then fails as it does.
void TstRowNames::lockedFile_asOneScan()
{
    ProgramFolder folder;
    folder.exec(rowsSpanning(1, 50000, 1));
    // The transaction stays open, with its update uncommitted, during both reads and ends only at
    // the ROLLBACK.
    folder.exec(QStringLiteral("BEGIN EXCLUSIVE"));
    folder.exec(QStringLiteral("UPDATE program SET name = 'changed'"));
    const QString dataFile = folder.file(QStringLiteral("affilates.dat"));
    const QStringList oneScan =
        outcome([&] { return readRowNames(ScopedConnection(dataFile).db(), Program); });
    QCOMPARE(oneScan, QStringList("error: database is locked"));
    QCOMPARE(outcome([&] { return readRowNames(dataFile, Program); }), oneScan);
    folder.exec(QStringLiteral("ROLLBACK"));
}

QTEST_GUILESS_MAIN(TstRowNames)
#include "tst_rownames.moc"
