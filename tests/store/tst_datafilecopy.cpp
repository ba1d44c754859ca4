// What start-up does to the data file as a whole: emptying its two tables in
// one transaction, and the backup it keeps of them first.
#include "store/DataFileCopy.h"
#include "tests/store/StoreTesting.h"

#include <QFile>
#include <QTest>

namespace {

const QString Affilates = QStringLiteral("affilates");
const QString Program = QStringLiteral("program");
const QString DataFileName = QStringLiteral("affilates.dat");
const QString Backup = QStringLiteral("affilates.dat.bak");
const QStringList BothTables{Affilates, Program};

// The rows' names of both tables in a data file, "affilates|program".
QString rowsIn(const QString &dataFile)
{
    auto affiliates = openTable(dataFile, Affilates);
    auto programs = openTable(dataFile, Program);
    QStringList names[2];
    int i = 0;
    for (Table *table : {affiliates.get(), programs.get()}) {
        for (int row = 1; row <= table->rowCount(); ++row) {
            table->moveToRow(row);
            names[i] << table->name().value_or(QString());
        }
        ++i;
    }
    return names[0].join(QLatin1Char(',')) + QLatin1Char('|') + names[1].join(QLatin1Char(','));
}

} // namespace

class TstDataFileCopy : public QObject
{
    Q_OBJECT
private slots:
    void emptyTables_data();
    void emptyTables();
    void backupKeepsTheWholeOne_data();
    void backupKeepsTheWholeOne();
    void backupHasTheDataFilesPermissions_data();
    void backupHasTheDataFilesPermissions();
};

// Both tables, each from its last row to its first, in one transaction: a
// refused delete keeps what was deleted before it, as if each delete had
// been written on its own; a transaction that never commits (the engine
// undoing it, as a stop does) leaves both tables full.
void TstDataFileCopy::emptyTables_data()
{
    QTest::addColumn<QString>("trigger"); // on delete; empty: none
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("remaining");

    QTest::newRow("every row") << QString() << "<no error>"
                               << "|";
    QTest::newRow("refused on the way: the later rows stay deleted")
        << "BEFORE DELETE ON affilates WHEN old.name = 'b' BEGIN SELECT RAISE(ABORT, 'kept'); END"
        << "kept"
        << "a,b|x,y";
    QTest::newRow("refused on the last row of the first table: none deleted")
        << "BEFORE DELETE ON affilates WHEN old.name = 'c' BEGIN SELECT RAISE(ABORT, 'kept'); END"
        << "kept"
        << "a,b,c|x,y";
    QTest::newRow("refused in the second table: the first stays emptied")
        << "BEFORE DELETE ON program WHEN old.name = 'x' BEGIN SELECT RAISE(ABORT, 'kept'); END"
        << "kept"
        << "|x";
    QTest::newRow("never committed: both tables full")
        << "BEFORE DELETE ON program WHEN old.name = 'x' BEGIN SELECT RAISE(ROLLBACK, 'gone'); "
           "END"
        << "gone"
        << "a,b,c|x,y";
}

void TstDataFileCopy::emptyTables()
{
    QFETCH(QString, trigger);
    QFETCH(QString, error);
    QFETCH(QString, remaining);

    ProgramFolder folder;
    folder.addRows(Affilates, {"a", "b", "c"});
    folder.addRows(Program, {"x", "y"});
    if (!trigger.isEmpty())
        folder.exec(QStringLiteral("CREATE TRIGGER keep ") + trigger);

    QCOMPARE(errorOf([&] { ::emptyTables(folder.file(DataFileName), BothTables); }), error);
    QCOMPARE(rowsIn(folder.file(DataFileName)), remaining);
}

// A backup is replaced only while the data file holds rows it lacks: a data
// file emptied in part (a refused or stopped wipe) never replaces the whole
// backup kept before.
void TstDataFileCopy::backupKeepsTheWholeOne_data()
{
    QTest::addColumn<QString>("change"); // to the data file once backed up
    QTest::addColumn<QString>("backup"); // what the backup holds after the second one

    QTest::newRow("both tables as they were") << QString() << "a,b|x";
    QTest::newRow("one table emptied") << "DELETE FROM affilates"
                                       << "a,b|x";
    QTest::newRow("both emptied") << "DELETE FROM affilates; DELETE FROM program"
                                  << "a,b|x";
    QTest::newRow("a row the backup lacks") << "INSERT INTO program (name) VALUES ('z')"
                                            << "a,b|x,z";
    QTest::newRow("a row changed") << "UPDATE affilates SET notes = 'new' WHERE name = 'a'"
                                   << "a,b|x";
    QTest::newRow("a row left, the others gone: still one the backup lacks")
        << "DELETE FROM affilates; UPDATE program SET codes = 'new'"
        << "|x";
}

void TstDataFileCopy::backupKeepsTheWholeOne()
{
    QFETCH(QString, change);
    QFETCH(QString, backup);

    ProgramFolder folder;
    folder.addRows(Affilates, {"a", "b"});
    folder.addRows(Program, {"x"});
    const QString dataFile = folder.file(DataFileName);
    backUpDataFile(dataFile, folder.file(Backup), BothTables);
    QCOMPARE(rowsIn(folder.file(Backup)), QStringLiteral("a,b|x"));
    for (const QString &statement : change.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        folder.exec(statement);

    backUpDataFile(dataFile, folder.file(Backup), BothTables);

    QCOMPARE(rowsIn(folder.file(Backup)), backup);
}

// The copy holds the same entries as the data file, passwords included: it
// is no wider open than the data file itself.
void TstDataFileCopy::backupHasTheDataFilesPermissions_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("owner only") << 0600;
    QTest::newRow("readable by all") << 0644;
}

void TstDataFileCopy::backupHasTheDataFilesPermissions()
{
#ifdef Q_OS_WIN
    QSKIP("Windows has no such permission bits: its access lists stay the folder's");
#endif
    QFETCH(int, mode);
    ProgramFolder folder;
    folder.addRows(Affilates, {"a"});
    const QString dataFile = folder.file(DataFileName);
    const auto permissions = [](int bits) {
        QFile::Permissions out;
        if (bits & 0400)
            out |= QFile::ReadOwner | QFile::ReadUser;
        if (bits & 0200)
            out |= QFile::WriteOwner | QFile::WriteUser;
        if (bits & 0040)
            out |= QFile::ReadGroup;
        if (bits & 0004)
            out |= QFile::ReadOther;
        return out;
    };
    QVERIFY(QFile::setPermissions(dataFile, permissions(mode)));
    // An older backup, open to all, is replaced by one as narrow as the file.
    folder.write(Backup, "an older backup");
    QVERIFY(QFile::setPermissions(folder.file(Backup), permissions(0644)));

    backUpDataFile(dataFile, folder.file(Backup), BothTables);

    QCOMPARE(QFile::permissions(folder.file(Backup)), permissions(mode));
    QCOMPARE(rowsIn(folder.file(Backup)), QStringLiteral("a|"));
}

QTEST_MAIN(TstDataFileCopy)
#include "tst_datafilecopy.moc"
