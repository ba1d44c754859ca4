// A backup of the catalogue made while it is open, over real files in a
// temporary folder: what the new folder holds, that it starts as the same
// catalogue in an empty program folder (its passwords open there when their
// key came along), and that a failure leaves nothing behind.
#include "catalogue/Catalogue.h"
#include "catalogue/CatalogueBackup.h"
#include "catalogue/CommandUnit.h"
#include "catalogue/Paths.h"
#include "store/DataKey.h"
#include "store/KeyFile.h"
#include "store/PendingCommand.h"
#include "store/ScopedConnection.h"
#include "store/SecretKey.h"
#include "store/Table.h"
#include "tests/support/CatalogueTesting.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/ReadOnlyFile.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#ifndef Q_OS_WIN
#include <sys/stat.h>
#endif

namespace {

const QString TreeFile = QStringLiteral("myitems.dat");
const QString RecordNumberFile = QStringLiteral("settings.dat");
const QString Affilates = QStringLiteral("affilates");
const QString Program = QStringLiteral("program");
// In the order filesIn() gives them.
const QStringList ThreeFiles{DataFileName, TreeFile, RecordNumberFile};

const QByteArray SampleTree("My Affilates\r\n\tShopA\r\n\t\tPlanA\r\n\tShopB\r\n");
const QByteArray SampleSettings("-1\r\n1\r\n1\r\n2\r\n");
// The same with one more program, as a command that stood recorded left it.
const QByteArray LaterTree("My Affilates\r\n\tShopA\r\n\t\tPlanA\r\n\t\tPlanB\r\n\tShopB\r\n");
const QByteArray LaterSettings("-1\r\n1\r\n1\r\n2\r\n2\r\n");

const QString KeyIdentifier = QStringLiteral("0123456789abcdef0123456789abcdef");

// The files of a folder and its sub-folders, by their paths inside it.
QStringList filesIn(const QString &folder)
{
    QStringList files;
    QDirIterator each(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (each.hasNext())
        files << QDir(folder).relativeFilePath(each.next());
    files.sort();
    return files;
}

QStringList entriesOf(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

// Copies the backup's three files into the fixture's empty program folder.
void copyInto(const QString &backup, ProgramFolder &folder)
{
    for (const QString &name : ThreeFiles)
        QVERIFY2(QFile::copy(backup + QLatin1Char('/') + name, folder.file(name)),
                 qPrintable(name));
}

bool userOnly(const QString &path)
{
    constexpr QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                                QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                                QFileDevice::WriteOther | QFileDevice::ExeOther;
    return (QFileInfo(path).permissions() & others) == 0;
}

} // namespace

Q_DECLARE_METATYPE(CatalogueBackup::Key)

class TestCatalogueBackup : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void copyWhileTheCatalogueIsOpen();
    void copyOfARecordedCommand();
    void keyOnlyWhenAsked_data();
    void keyOnlyWhenAsked();
    void failureLeavesNothing_data();
    void failureLeavesNothing();
    void twoBackupsInOneSecond();

private:
    // A backup of the open catalogue through the class the window uses;
    // the new folder's path, empty when it failed (the message in failure).
    QString backUp(CatalogueBackup::Key key, QString *failure = nullptr);

    std::unique_ptr<CatalogueFixture> m_fixture;
    QTemporaryDir m_target;
    QTemporaryDir m_user;
    QByteArray m_userBefore;
};

void TestCatalogueBackup::init()
{
    // The user's own folder, where the keys are, one of the test's own.
    QVERIFY(m_user.isValid() && m_target.isValid());
    m_userBefore = qgetenv("ORVANTA_USER_FOLDER");
    qputenv("ORVANTA_USER_FOLDER", QFile::encodeName(m_user.filePath(QStringLiteral("Orvanta"))));
    m_fixture = std::make_unique<CatalogueFixture>();
    ProgramFolder &folder = m_fixture->folder();
    folder.write(TreeFile, SampleTree);
    folder.write(RecordNumberFile, SampleSettings);
    folder.addRows(Affilates, {QStringLiteral("ShopA"), QStringLiteral("ShopB")});
    folder.addRows(Program, {QStringLiteral("PlanA")});
    folder.exec(QStringLiteral("UPDATE affilates SET username = 'me', password = 'secret-a' "
                               "WHERE name = 'ShopA'"));
}

void TestCatalogueBackup::cleanup()
{
    m_fixture.reset();
    QDir(m_target.path()).removeRecursively();
    QDir().mkpath(m_target.path());
    QDir(m_user.path()).removeRecursively();
    QDir().mkpath(m_user.path());
    qputenv("ORVANTA_USER_FOLDER", m_userBefore);
}

QString TestCatalogueBackup::backUp(CatalogueBackup::Key key, QString *failure)
{
    CatalogueBackup backup;
    QSignalSpy finished(&backup, &CatalogueBackup::finished);
    QSignalSpy failed(&backup, &CatalogueBackup::failed);
    backup.start(m_fixture->folder().path(), m_target.path(), key);
    if (!QTest::qWaitFor([&] { return finished.size() + failed.size() == 1; }))
        return {};
    if (failure && !failed.isEmpty())
        *failure = failed.front().front().toString();
    return finished.isEmpty() ? QString() : finished.front().front().toString();
}

// Open, with an edit typed into a pane and not saved: the backup holds the
// saved rows, both tree files byte for byte, and nothing else; in an empty
// program folder its three files start as the same catalogue.
void TestCatalogueBackup::copyWhileTheCatalogueIsOpen()
{
    m_fixture->start();
    m_fixture->choose(QStringLiteral("ShopA"));
    Table &affiliates = m_fixture->catalogue().affiliates();
    affiliates.setValue(QStringLiteral("notes"), QStringLiteral("typed, not saved"));
    const QStringList savedAffiliates = m_fixture->folder().rows(Affilates);
    const QStringList savedPrograms = m_fixture->folder().rows(Program);

    const QString backup = backUp(CatalogueBackup::Key::Left);
    QVERIFY(!backup.isEmpty());
    QCOMPARE(entriesOf(m_target.path()), QStringList{QFileInfo(backup).fileName()});
    QVERIFY2(QRegularExpression(QStringLiteral("^Orvanta-\\d{4}-\\d\\d-\\d\\d-\\d{6}$"))
                 .match(QFileInfo(backup).fileName())
                 .hasMatch(),
             qPrintable(backup));
    QCOMPARE(filesIn(backup), ThreeFiles);
    QCOMPARE(m_fixture->folder().read(TreeFile), SampleTree);
    for (const QString &name : {TreeFile, RecordNumberFile}) {
        QFile copy(backup + QLatin1Char('/') + name);
        QVERIFY(copy.open(QIODevice::ReadOnly));
        QCOMPARE(copy.readAll(), m_fixture->folder().read(name));
    }
    // The edit is still the pane's, and the catalogue goes on.
    QVERIFY(affiliates.hasChanges());
    const QStringList nodes = ::dumpNodes(m_fixture->nodes(), nullptr);

    CatalogueFixture restored(false);
    copyInto(backup, restored.folder());
    restored.start();
    QCOMPARE(::dumpNodes(restored.nodes(), nullptr), nodes);
    QCOMPARE(restored.folder().rows(Affilates), savedAffiliates);
    QCOMPARE(restored.folder().rows(Program), savedPrograms);
    QVERIFY(!restored.folder().rows(Affilates).join(QString()).contains(QStringLiteral("typed")));
}

// A command that stopped after its commit stands in its temporary tree
// files: the backup holds those, and a data file without the record.
void TestCatalogueBackup::copyOfARecordedCommand()
{
    ProgramFolder &folder = m_fixture->folder();
    folder.addRows(Program, {QStringLiteral("PlanB")});
    const QStringList waiting{TreeFile + QStringLiteral(".Ab12Cd"),
                              RecordNumberFile + QStringLiteral(".Ef34Gh")};
    folder.write(waiting[0], LaterTree);
    folder.write(waiting[1], LaterSettings);
    {
        const ScopedConnection connection(folder.file(DataFileName));
        PendingCommand::write(connection.db(), CommandUnit::record(waiting));
    }
    folder.closeDataFile();

    const QString backup = backUpCatalogue(folder.path(), m_target.path());
    QCOMPARE(filesIn(backup), ThreeFiles);
    QCOMPARE(PendingCommand::readFrom(backup + QLatin1Char('/') + DataFileName), std::nullopt);
    // The program folder is left as it was, record and all.
    QCOMPARE(folder.read(TreeFile), SampleTree);
    QCOMPARE(PendingCommand::readFrom(folder.file(DataFileName)), CommandUnit::record(waiting));

    CatalogueFixture restored(false);
    copyInto(backup, restored.folder());
    restored.start();
    QCOMPARE(restored.folder().read(TreeFile), LaterTree);
    QCOMPARE(restored.folder().read(RecordNumberFile), LaterSettings);
    QCOMPARE(::dumpNodes(restored.nodes(), nullptr),
             (QStringList{"My Affilates [1] #-1", "\tShopA [2] #1", "\t\tPlanA [3] #1",
                          "\t\tPlanB [3] #2", "\tShopB [2] #2"}));
}

void TestCatalogueBackup::keyOnlyWhenAsked_data()
{
    QTest::addColumn<CatalogueBackup::Key>("key");
    QTest::newRow("asked") << CatalogueBackup::Key::Included;
    QTest::newRow("not asked") << CatalogueBackup::Key::Left;
}

// The key goes only when asked, as a key file of the user's alone; put where
// docs/keys.md says on another computer, it opens the copied passwords.
void TestCatalogueBackup::keyOnlyWhenAsked()
{
    QFETCH(CatalogueBackup::Key, key);
    ProgramFolder &folder = m_fixture->folder();
    recordKeyIdentifier(folder.file(DataFileName), KeyIdentifier);
    folder.closeDataFile();
    QString whyNot;
    QVERIFY2(KeyFile::write(KeyIdentifier, SecretKey::generate(), whyNot), qPrintable(whyNot));
    m_fixture->start();
    QTRY_VERIFY(!m_fixture->catalogue().affiliates().codecPending());
    // Sealed by the key once it came.
    QVERIFY(!folder.rows(Affilates).join(QString()).contains(QStringLiteral("secret-a")));

    const QString backup = backUp(key);
    QVERIFY(!backup.isEmpty());
    const QString keyFile = BackupKeysFolder + QLatin1Char('/') + KeyIdentifier + ".key";
    if (key == CatalogueBackup::Key::Left) {
        QCOMPARE(filesIn(backup), ThreeFiles);
        return;
    }
    QCOMPARE(filesIn(backup), (QStringList{DataFileName, keyFile, TreeFile, RecordNumberFile}));
#ifndef Q_OS_WIN
    struct stat info = {};
    QCOMPARE(::stat(QFile::encodeName(backup + QLatin1Char('/') + keyFile).constData(), &info), 0);
    QCOMPARE(info.st_mode & 07777, mode_t(0600));
    QVERIFY(userOnly(backup + QLatin1Char('/') + BackupKeysFolder));
#endif

    // Another computer: a user folder without the key until it is brought.
    m_fixture.reset();
    QVERIFY(QDir(m_user.path()).removeRecursively());
    QVERIFY(QDir().mkpath(KeyFile::folder()));
    QVERIFY(QFile::copy(backup + QLatin1Char('/') + keyFile, KeyFile::path(KeyIdentifier)));
    CatalogueFixture restored(false);
    copyInto(backup, restored.folder());
    restored.start();
    Table &affiliates = restored.catalogue().affiliates();
    QTRY_VERIFY(!affiliates.codecPending());
    QCOMPARE(affiliates.whyNoCodec(), QString());
    restored.choose(QStringLiteral("ShopA"));
    QCOMPARE(affiliates.value(QStringLiteral("password")), QStringLiteral("secret-a"));
}

void TestCatalogueBackup::failureLeavesNothing_data()
{
    QTest::addColumn<bool>("fullDisk");
    QTest::newRow("read-only target") << false;
    QTest::newRow("full disk") << true;
}

// A target that cannot be written, or a disk that fills on the way: the
// error, and neither a backup nor its temporary folder left.
void TestCatalogueBackup::failureLeavesNothing()
{
    QFETCH(bool, fullDisk);
    m_fixture->start();
    QString failure;
    if (fullDisk) {
        ORVANTA_NEED_FILE_SIZE_LIMIT();
        const FileSizeLimit full(1024);
        QVERIFY(backUp(CatalogueBackup::Key::Left, &failure).isEmpty());
    } else {
#ifdef Q_OS_WIN
        QSKIP("Windows has no folder that refuses a new entry (ReadOnlyFolder)");
#else
        const ReadOnlyFolder readOnly(m_target.path());
        QVERIFY(readOnly.holds());
        QVERIFY(backUp(CatalogueBackup::Key::Left, &failure).isEmpty());
#endif
    }
    QVERIFY2(!failure.isEmpty(), "no error was given");
    QCOMPARE(entriesOf(m_target.path()), QStringList());
    QVERIFY2(failure.contains(QDir::toNativeSeparators(m_target.path())) || fullDisk,
             qPrintable(failure));
}

// The same second twice: two whole backups, the second one's name suffixed.
void TestCatalogueBackup::twoBackupsInOneSecond()
{
    m_fixture->start();
    const QDateTime when(QDate(2027, 1, 5), QTime(14, 30, 12));
    const QString first =
        backUpCatalogue(m_fixture->folder().path(), m_target.path(), nullptr, when);
    const QString second =
        backUpCatalogue(m_fixture->folder().path(), m_target.path(), nullptr, when);
    QCOMPARE(entriesOf(m_target.path()),
             (QStringList{"Orvanta-2027-01-05-143012", "Orvanta-2027-01-05-143012-2"}));
    QCOMPARE(QFileInfo(first).fileName(), QStringLiteral("Orvanta-2027-01-05-143012"));
    QCOMPARE(QFileInfo(second).fileName(), QStringLiteral("Orvanta-2027-01-05-143012-2"));
    for (const QString &backup : {first, second})
        QCOMPARE(filesIn(backup), ThreeFiles);
}

QTEST_GUILESS_MAIN(TestCatalogueBackup)
#include "tst_cataloguebackup.moc"
