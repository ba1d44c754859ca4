// The catalogue exported to CSV without a window, over a real program
// folder: the file's bytes whole (byte-order mark, header, the entries in
// tree order with every column), the passwords left out or in clear, locked
// ones counted, the file the user's alone, and a failure that leaves no file.
#include "catalogue/CatalogueExport.h"

#include "catalogue/Catalogue.h"
#include "store/StoreError.h"
#include "store/Table.h"
#include "tests/support/CatalogueTesting.h"

#include <QDir>
#include <QFile>
#include <QtTest>

#include <memory>

namespace {

const QString TreeFile = QStringLiteral("myitems.dat");
const QString RecordFile = QStringLiteral("settings.dat");

// Programs under their affiliate; "Gone" has no row, nor has "Lost", whose
// row-less affiliate still names the program under it.
const QByteArray Tree("My Affilates\r\n\tShopA\r\n\t\tPlanA\r\n\t\tPlanB\r\n\tGone\r\n\t\tPlanC\r\n"
                      "\tShopB\r\n\t\tLost\r\n");
const QByteArray Records("-1\r\n1\r\n1\r\n2\r\n3\r\n3\r\n2\r\n4\r\n");

const QByteArray Header("\xEF\xBB\xBFkind,affiliate,name,url,login_url,username,password,notes,"
                        "codes\r\n");

QByteArray csvOf(const QByteArray &shopAPassword, const QByteArray &shopBPassword)
{
    return Header +
           "affiliate,,ShopA,https://a.example/?x=1,\"https://a.example/login,in\","
           "ann," +
           shopAPassword + ",\"two\r\nlines, \"\"quoted\"\"\",\r\n" +
           "program,ShopA,PlanA,,,,,,\"'=HYPERLINK(\"\"x\"\")\"\r\n" +
           "program,ShopA,PlanB,,,,,,\xC3\xA9t\xC3\xA9 \xE6\x9D\xB1\xE4\xBA\xAC\r\n" +
           "program,Gone,PlanC,,,,,,\r\n" + "affiliate,,ShopB,,,'+bob," + shopBPassword +
           ",'-note,\r\n";
}

int modeOf(const QString &path)
{
    return int(QFile::permissions(path) &
               (QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther));
}

} // namespace

class TestCatalogueExport : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void withoutPasswords();
    void passwordsInClear();
    void lockedPasswordLeftOut();
    void fileIsTheUsersAlone();
    void unwritableFileLeavesNoFile_data();
    void unwritableFileLeavesNoFile();
    void unreadableTableKeepsTheFileAsItWas();
    void readOnlyRunExports();

private:
    Catalogue &catalogue() { return m_fixture->catalogue(); }
    ProgramFolder &folder() { return m_fixture->folder(); }
    QString exportPath() const { return m_out.filePath(QStringLiteral("out.csv")); }
    QByteArray exported() const;
    // Started, its passwords' key come (from the key file of a computer
    // without a credential store), so the plain ones are sealed.
    void startWithKey();

    std::unique_ptr<CatalogueFixture> m_fixture;
    QTemporaryDir m_out;
};

void TestCatalogueExport::init()
{
    QVERIFY(m_out.isValid());
    QFile::remove(exportPath());
    m_fixture = std::make_unique<CatalogueFixture>();
    folder().write(TreeFile, Tree);
    folder().write(RecordFile, Records);
    folder().exec(QStringLiteral(
        "INSERT INTO affilates (name, mainurl, membersurl, username, password, notes) VALUES "
        "('ShopA', 'https://a.example/?x=1', 'https://a.example/login,in', 'ann', 'pw-a', "
        "'two' || char(13, 10) || 'lines, \"quoted\"'), "
        "('ShopB', NULL, '', '+bob', 'pw,b', '-note'), "
        // A second row of a name: the lookup stops at the first.
        "('ShopA', 'https://other', NULL, NULL, NULL, NULL)"));
    folder().exec(QStringLiteral("INSERT INTO program (name, codes) VALUES "
                                 "('PlanB', 'été 東京'), ('PlanA', '=HYPERLINK(\"x\")'), "
                                 "('PlanC', NULL)"));
}

void TestCatalogueExport::cleanup()
{
    m_fixture.reset();
}

QByteArray TestCatalogueExport::exported() const
{
    QFile file(exportPath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<no file>");
}

void TestCatalogueExport::startWithKey()
{
    m_fixture->start();
    QVERIFY(QTest::qWaitFor([this] { return !catalogue().affiliates().codecPending(); }));
    QCOMPARE(catalogue().affiliates().whyNoCodec(), QString());
    QVERIFY(!folder().rows(QStringLiteral("affilates")).join(QLatin1Char('\n')).contains("pw-a"));
}

// By default the password column is empty, and the closing summary counts
// the passwords held but not written, and the nodes that have no row.
void TestCatalogueExport::withoutPasswords()
{
    startWithKey();
    const CatalogueExport::Summary summary =
        CatalogueExport::write(catalogue(), exportPath(), CatalogueExport::Passwords::LeftOut);
    QCOMPARE(exported(), csvOf("", ""));
    QCOMPARE(summary.affiliates, 2);
    QCOMPARE(summary.programs, 3);
    QCOMPARE(summary.skipped, (QStringList{QStringLiteral("Gone"), QStringLiteral("Lost")}));
    QCOMPARE(summary.passwordsLeftOut, 2);
    QVERIFY(!summary.whyPasswordsLeftOut.isEmpty());
}

void TestCatalogueExport::passwordsInClear()
{
    startWithKey();
    const CatalogueExport::Summary summary =
        CatalogueExport::write(catalogue(), exportPath(), CatalogueExport::Passwords::InClear);
    QCOMPARE(exported(), csvOf("pw-a", "\"pw,b\""));
    QCOMPARE(summary.passwordsLeftOut, 0);
    QCOMPARE(summary.whyPasswordsLeftOut, QString());
}

// A password copied from another row does not open on this one: it is left
// out, and counted with why; the others go as they are.
void TestCatalogueExport::lockedPasswordLeftOut()
{
    startWithKey();
    folder().exec(QStringLiteral("UPDATE affilates SET password = (SELECT password FROM "
                                 "affilates WHERE id = 1) WHERE id = 2"));
    const CatalogueExport::Summary summary =
        CatalogueExport::write(catalogue(), exportPath(), CatalogueExport::Passwords::InClear);
    QCOMPARE(exported(), csvOf("pw-a", ""));
    QCOMPARE(summary.passwordsLeftOut, 1);
    QVERIFY2(summary.whyPasswordsLeftOut.contains(QStringLiteral("locked")),
             qPrintable(summary.whyPasswordsLeftOut));
}

// Made for the user alone, and also when it replaces a file others could
// read.
void TestCatalogueExport::fileIsTheUsersAlone()
{
#ifdef Q_OS_WIN
    QSKIP("Windows keeps no such permission bits");
#endif
    startWithKey();
    const QFileDevice::Permissions readable = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                              QFileDevice::ReadGroup | QFileDevice::ReadOther;
    {
        QFile before(exportPath());
        QVERIFY(before.open(QIODevice::WriteOnly));
        QVERIFY(before.setPermissions(readable));
    }
    CatalogueExport::write(catalogue(), exportPath(), CatalogueExport::Passwords::InClear);
    QCOMPARE(exported(), csvOf("pw-a", "\"pw,b\""));
    QCOMPARE(modeOf(exportPath()), int(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
}

void TestCatalogueExport::unwritableFileLeavesNoFile_data()
{
    QTest::addColumn<QString>("path"); // in the output folder
    QTest::newRow("its folder missing") << "missing/out.csv";
    QTest::newRow("a folder in its place") << "folder";
}

void TestCatalogueExport::unwritableFileLeavesNoFile()
{
    QFETCH(QString, path);
    startWithKey();
    QTemporaryDir out;
    QVERIFY(QDir(out.path()).mkdir(QStringLiteral("folder")));
    const QString target = out.filePath(path);
    try {
        CatalogueExport::write(catalogue(), target, CatalogueExport::Passwords::InClear);
        QFAIL("no error");
    } catch (const CatalogueExport::ExportError &error) {
        const QString message = QString::fromUtf8(error.what());
        QVERIFY2(
            message.startsWith(
                QStringLiteral("Cannot create file \"%1\".").arg(QDir::toNativeSeparators(target))),
            qPrintable(message));
    }
    QCOMPARE(QDir(out.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{QStringLiteral("folder")});
    QVERIFY(QDir(out.filePath(QStringLiteral("folder"))).isEmpty());
}

// A table the file no longer gives is the store's error, and a file that
// was there is left as it was.
void TestCatalogueExport::unreadableTableKeepsTheFileAsItWas()
{
    startWithKey();
    {
        QFile before(exportPath());
        QVERIFY(before.open(QIODevice::WriteOnly));
        before.write("before");
    }
    folder().exec(QStringLiteral("DROP TABLE program"));
    QVERIFY_THROWS_EXCEPTION(
        StoreError,
        CatalogueExport::write(catalogue(), exportPath(), CatalogueExport::Passwords::LeftOut));
    QCOMPARE(exported(), QByteArray("before"));
    QCOMPARE(QDir(m_out.path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("out.csv")});
}

// A start-up that could not read the tree files leaves the catalogue
// read-only, with the tables open: what it shows is exported all the same.
void TestCatalogueExport::readOnlyRunExports()
{
    folder().write(RecordFile, "-1\r\nnot a number\r\n");
    Catalogue &opened = m_fixture->open();
    QVERIFY_THROWS_EXCEPTION(std::exception, opened.start());
    QVERIFY(opened.isReadOnly());
    const CatalogueExport::Summary summary =
        CatalogueExport::write(opened, exportPath(), CatalogueExport::Passwords::LeftOut);
    QCOMPARE(exported(), csvOf("", ""));
    QCOMPARE(summary.affiliates, 2);
    QCOMPARE(summary.programs, 3);
}

QTEST_GUILESS_MAIN(TestCatalogueExport)
#include "tst_catalogueexport.moc"
