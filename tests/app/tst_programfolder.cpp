// The program folder's choice at start: the program's own folder when it
// holds a data file (or nothing is installed beside it), else the user's data
// folder with a copy of the installed fresh data file; whether the own folder
// can be written changes nothing. On Linux it runs without the power to write
// where the permissions forbid it (tests/support/without_override.sh), so
// that the read-only cases are read-only indeed.
#include "catalogue/Paths.h"
#include "tests/support/ProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

namespace {

enum Own { OwnHoldsDataFile, OwnEmptyWritable, OwnEmptyReadOnly };
enum User { UserEmpty, UserMissing, UserHoldsDataFile };

constexpr QFileDevice::Permissions ReadOnlyFolder =
    QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadUser | QFileDevice::ExeUser;
constexpr QFileDevice::Permissions OpenFolder =
    ReadOnlyFolder | QFileDevice::WriteOwner | QFileDevice::WriteUser;

} // namespace

Q_DECLARE_METATYPE(Own)
Q_DECLARE_METATYPE(User)

class TestProgramFolder : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void choice_data();
    void choice();
    void installedReadOnlyDataFileBecomesTheUsers();
    void userFolderThatCannotBeMade();
};

void TestProgramFolder::initTestCase()
{
#ifndef Q_OS_WIN
    // Without this the read-only cases would be writable after all.
    QTemporaryDir dir;
    QVERIFY(QFile::setPermissions(dir.path(), ReadOnlyFolder));
    QVERIFY2(!QFile(dir.filePath(QStringLiteral("x"))).open(QIODevice::WriteOnly),
             "this test must run where permissions are enforced");
    QVERIFY(QFile::setPermissions(dir.path(), OpenFolder));
#endif
}

void TestProgramFolder::choice_data()
{
    QTest::addColumn<Own>("own");
    QTest::addColumn<User>("user");
    QTest::addColumn<bool>("freshInstalled");
    QTest::addColumn<bool>("chosenIsOwn");
    // What the user folder's data file holds afterwards: "none", "fresh"
    // (a copy of the installed one) or "kept" (the user's own, unchanged).
    QTest::addColumn<QString>("userDataFile");

    QTest::newRow("own data file, even read-only")
        << OwnHoldsDataFile << UserEmpty << true << true << "none";
    QTest::newRow("installed in a folder that can be written")
        << OwnEmptyWritable << UserMissing << true << false << "fresh";
    QTest::newRow("no data file, none installed either")
        << OwnEmptyWritable << UserMissing << false << true << "none";
    QTest::newRow("installed, first start: fresh copy")
        << OwnEmptyReadOnly << UserMissing << true << false << "fresh";
    QTest::newRow("installed, user folder there but empty")
        << OwnEmptyReadOnly << UserEmpty << true << false << "fresh";
    QTest::newRow("installed, later start: the user's kept")
        << OwnEmptyReadOnly << UserHoldsDataFile << true << false << "kept";
    QTest::newRow("installed without shared data: nothing made")
        << OwnEmptyReadOnly << UserMissing << false << true << "none";
}

void TestProgramFolder::choice()
{
    QFETCH(Own, own);
    QFETCH(User, user);
    QFETCH(bool, freshInstalled);
    QFETCH(bool, chosenIsOwn);
    QFETCH(QString, userDataFile);

    ProgramFolder ownFolder(own == OwnHoldsDataFile);
    ProgramFolder shared(freshInstalled);
    QTemporaryDir home;
    const QString userData = home.filePath(QStringLiteral("Orvanta")) + QLatin1Char('/');
    QByteArray usersOwn;
    if (user != UserMissing)
        QVERIFY(QDir().mkpath(userData));
    if (user == UserHoldsDataFile) {
        ProgramFolder earlier;
        earlier.addRows(QStringLiteral("affilates"), {QStringLiteral("ShopA")});
        usersOwn = earlier.read(DataFileName);
        QFile out(userData + DataFileName);
        QVERIFY(out.open(QIODevice::WriteOnly) && out.write(usersOwn) == usersOwn.size());
    }
    const QStringList ownBefore = ownFolder.entries();
    if (own != OwnEmptyWritable)
        QVERIFY(QFile::setPermissions(ownFolder.path(), ReadOnlyFolder));

    const QString chosen =
        chooseProgramFolder(ownFolder.path(), userData, shared.file(DataFileName));
    QVERIFY(QFile::setPermissions(ownFolder.path(), OpenFolder));

    QCOMPARE(chosen, chosenIsOwn ? ownFolder.path() : userData);
    // Nothing is left in the program's own folder by asking it.
    QCOMPARE(ownFolder.entries(), ownBefore);
    QFile data(userData + DataFileName);
    if (userDataFile == QLatin1String("none")) {
        QVERIFY(!data.exists());
    } else {
        QVERIFY(data.open(QIODevice::ReadOnly));
        const QByteArray bytes = data.readAll();
        QCOMPARE(bytes,
                 userDataFile == QLatin1String("fresh") ? shared.read(DataFileName) : usersOwn);
        QVERIFY(QFileInfo(data).isWritable());
    }
}

void TestProgramFolder::installedReadOnlyDataFileBecomesTheUsers()
{
    ProgramFolder ownFolder(false);
    ProgramFolder shared;
    QVERIFY(QFile::setPermissions(shared.file(DataFileName),
                                  QFileDevice::ReadOwner | QFileDevice::ReadUser));
    QTemporaryDir home;
    const QString userData = home.filePath(QStringLiteral("Orvanta")) + QLatin1Char('/');
    QVERIFY(QFile::setPermissions(ownFolder.path(), ReadOnlyFolder));
    const QString chosen =
        chooseProgramFolder(ownFolder.path(), userData, shared.file(DataFileName));
    QVERIFY(QFile::setPermissions(ownFolder.path(), OpenFolder));
    QCOMPARE(chosen, userData);
    QFile copy(userData + DataFileName);
    QVERIFY(copy.open(QIODevice::ReadWrite));
}

void TestProgramFolder::userFolderThatCannotBeMade()
{
    ProgramFolder ownFolder(false);
    ProgramFolder shared;
    // The user folder's place is taken by a file.
    QTemporaryDir home;
    QFile blocker(home.filePath(QStringLiteral("Orvanta")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QVERIFY(QFile::setPermissions(ownFolder.path(), ReadOnlyFolder));
    QString error;
    try {
        chooseProgramFolder(ownFolder.path(), blocker.fileName() + QLatin1Char('/'),
                            shared.file(DataFileName));
    } catch (const FolderError &e) {
        error = QString::fromUtf8(e.what());
    }
    QVERIFY(QFile::setPermissions(ownFolder.path(), OpenFolder));
    QVERIFY2(error.startsWith(QStringLiteral("Cannot create the folder")), qPrintable(error));
    QVERIFY(error.contains(QDir::toNativeSeparators(blocker.fileName())));
}

QTEST_GUILESS_MAIN(TestProgramFolder)
#include "tst_programfolder.moc"
