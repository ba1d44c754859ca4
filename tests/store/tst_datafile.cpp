/*
 * Checks createDataFile() against real files: the tables a schema yields, what is left when the
 * schema is refused, and how an existing file or an odd path is treated. Each test makes its own
 * ProgramFolder, creates a file in it, then looks at the result through openTable() or through the
 * folder's entries and bytes. Failures are compared as text by way of errorOf(), which turns a
 * raised StoreError into a string.
 */
#include "store/DataFile.h"
#include "tests/store/StoreTesting.h"

#include <QDir>
#include <QTest>

namespace {

// The semicolon inside the first comment ends no statement: cutting the text at each semicolon
// would leave " with a semicolon" at the head of the first CREATE TABLE.
const QString TwoTables =
    QStringLiteral("-- a comment line; with a semicolon\n"
                   "CREATE TABLE t (\n"
                   "  id INTEGER PRIMARY KEY,\n"
                   "  -- another comment\n"
                   "  name TEXT\n"
                   ");\n"
                   "CREATE TABLE u (id INTEGER PRIMARY KEY, code VARCHAR(7));\n");

} // namespace

class TstDataFile : public QObject
{
    Q_OBJECT
private slots:
    void create_runsEveryStatement();
    void open_readsTheDeclaredWidth_data();
    void open_readsTheDeclaredWidth();
    void create_refusedSchema_leavesNoFile_data();
    void create_refusedSchema_leavesNoFile();
    void create_refusesAnExistingFile();
    void create_takesThePathAsItIs();
};

void TstDataFile::create_runsEveryStatement()
{
    ProgramFolder folder(false);
    const QString path = folder.file(QStringLiteral("new.dat"));
    createDataFile(path, TwoTables);
    auto t = openTable(path, QStringLiteral("t"));
    // The key column "id" is not among the columns a Table lists.
    QCOMPARE(t->columns(), QStringList{"name"});
    QCOMPARE(t->rowCount(), 0);
    // Table u comes from the second statement, so it opens only if the run went on past the first.
    auto u = openTable(path, QStringLiteral("u"));
    QCOMPARE(u->columnWidth(QStringLiteral("code")), 7);
}

void TstDataFile::open_readsTheDeclaredWidth_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("width");
    QTest::newRow("sized") << QStringLiteral("VARCHAR(255)") << 255;
    QTest::newRow("spaced, lower case") << QStringLiteral("nvarchar ( 40 )") << 40;
    // Of two numbers the first is the width: NUMERIC(10, 2) gives 10.
    QTest::newRow("precision and scale") << QStringLiteral("NUMERIC(10, 2)") << 10;
    // 0 stands for a column that declares no width.
    QTest::newRow("no size") << QStringLiteral("TEXT") << 0;
    QTest::newRow("no type") << QString() << 0;
}

// Any other program's file may declare its columns as it likes.
void TstDataFile::open_readsTheDeclaredWidth()
{
    QFETCH(QString, type);
    QFETCH(int, width);
    ProgramFolder folder(false);
    const QString path = folder.file(QStringLiteral("other.dat"));
    createDataFile(path,
                   QStringLiteral("CREATE TABLE u (id INTEGER PRIMARY KEY, code %1);").arg(type));
    QCOMPARE(openTable(path, QStringLiteral("u"))->columnWidth(QStringLiteral("code")), width);
}

void TstDataFile::create_refusedSchema_leavesNoFile_data()
{
    QTest::addColumn<QString>("schema");
    QTest::addColumn<QString>("error");

    QTest::newRow("syntax error") << "CREATE TABL t (id INTEGER);"
                                  << "near \"TABL\": syntax error";
    // The first statement succeeds here, so a table already exists when the second is refused; the
    // file must go all the same.
    QTest::newRow("a later statement refused")
        << "CREATE TABLE t (id INTEGER PRIMARY KEY);\nCREATE TABLE t (id INTEGER PRIMARY KEY);"
        << "table t already exists";
}

void TstDataFile::create_refusedSchema_leavesNoFile()
{
    QFETCH(QString, schema);
    QFETCH(QString, error);

    ProgramFolder folder(false);
    QCOMPARE(errorOf([&] { createDataFile(folder.file(QStringLiteral("new.dat")), schema); }),
             error);
    // The whole folder is compared, so a journal left beside the file would fail this too.
    QCOMPARE(folder.entries(), QStringList());
}

void TstDataFile::create_refusesAnExistingFile()
{
    ProgramFolder folder(false);
    folder.write(QStringLiteral("new.dat"), "keep me");
    const QString path = folder.file(QStringLiteral("new.dat"));
    QCOMPARE(errorOf([&] { createDataFile(path, TwoTables); }),
             QStringLiteral("The file \"%1\" exists already").arg(QDir::toNativeSeparators(path)));
    // The refusal must come before anything is written: the old bytes are still there.
    QCOMPARE(folder.read(QStringLiteral("new.dat")), QByteArray("keep me"));
}

void TstDataFile::create_takesThePathAsItIs()
{
    // Characters that a file URI would read as its query, fragment or escapes.
    ProgramFolder folder(false);
#ifdef Q_OS_WIN
    // Windows allows no "?" in a file name.
    const QString name = QStringLiteral("odd mode=ro#part%41 \u00e9.dat");
#else
    // Read as a URI, this name would end at the "?", and "%41" would turn into "A".
    const QString name = QStringLiteral("odd ?mode=ro#part%41 \u00e9.dat");
#endif
    createDataFile(folder.file(name), TwoTables);
    QCOMPARE(folder.entries(), QStringList{name});

    auto t = openTable(folder.file(name), QStringLiteral("t"));
    t->appendRow(QStringLiteral("written")); // "mode=ro" was not taken as a parameter
    QCOMPARE(t->rowCount(), 1);
    // Checked with the table still open after a write: the row went into the file of this exact
    // name, with no second file beside it.
    QCOMPARE(folder.entries(), QStringList{name});
}

QTEST_GUILESS_MAIN(TstDataFile)
#include "tst_datafile.moc"
