#include "store/KeyFile.h"
#include "store/PasswordCodec.h"
#include "tests/store/StoreTesting.h"
#include "tests/support/ReadOnlyFile.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

// The data key on a computer without a credential store: no session bus at
// all, and a user folder of the test's own, so the key file lands in a known place.
// The store's answers (errors) come from the event loop, as every answer of a
// store does.
class TestDataKey : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void keyFileMadeAndReadBack();
    void keyMissingStaysMissing_data();
    void keyMissingStaysMissing();
    void recordRefusedMeansNoKey();
    void openToOthersIsRefused_data();
    void openToOthersIsRefused();
    void noNewKeyInAFolderOpenToOthers_data();
    void noNewKeyInAFolderOpenToOthers();
    void readOnlyDataFileMakesNoKey_data();
    void readOnlyDataFileMakesNoKey();
    void missingDataFileIsNotMade();
    void answeredWithoutTheStore_data();
    void answeredWithoutTheStore();
    void absentStoreAnswersAtOnce_data();
    void absentStoreAnswersAtOnce();
    void heldStoreIsAskedOnRelease_data();
    void heldStoreIsAskedOnRelease();
    void fetchGoneBeforeTheAnswer();
    void writeNothingKeepsNoNewKey();

private:
    QTemporaryDir m_home;
};

namespace {

int modeOf(const QString &path)
{
    struct stat st
    {
    };
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    return int(st.st_mode & 07777);
}

QString dataFile(const ProgramFolder &folder)
{
    return folder.file(QStringLiteral("affilates.dat"));
}

QStringList keyFiles()
{
    return QDir(KeyFile::folder()).entryList(QDir::Files | QDir::Hidden);
}

// Every file under the user's "Orvanta" data folder, with its bytes.
QMap<QString, QByteArray> userFiles()
{
    QMap<QString, QByteArray> files;
    QDirIterator it(QFileInfo(KeyFile::folder()).path(), QDir::Files | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        files.insert(file.fileName(),
                     file.open(QIODevice::ReadOnly) ? file.readAll() : "unreadable");
    }
    return files;
}

std::vector<std::optional<QString>> recorded(const ProgramFolder &folder)
{
    return folder.column(QStringLiteral("orvanta_datakey"), QStringLiteral("keyid"));
}

bool setMode(const QString &path, int mode)
{
    return ::chmod(QFile::encodeName(path).constData(), mode_t(mode)) == 0;
}

} // namespace

void TestDataKey::initTestCase()
{
    QVERIFY(m_home.isValid());
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    qunsetenv("DISPLAY");
    qunsetenv("WAYLAND_DISPLAY");
    const QString runtime = m_home.filePath(QStringLiteral("run"));
    QVERIFY(QDir().mkpath(runtime));
    QVERIFY(QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                               QFileDevice::ExeOwner));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
    qputenv("ORVANTA_USER_FOLDER",
            QFile::encodeName(m_home.filePath(QStringLiteral("data/Orvanta"))));
    QVERIFY(KeyFile::folder().startsWith(m_home.path()));
}

void TestDataKey::init()
{
    QDir(QFileInfo(KeyFile::folder()).path()).removeRecursively();
}

void TestDataKey::keyFileMadeAndReadBack()
{
    const ProgramFolder folder;
    const DataKey made = fetched(dataFile(folder));
    QVERIFY2(made.key.has_value(), qPrintable(made.reason));
    QCOMPARE(made.place, DataKey::Place::KeyFile);
    QVERIFY(made.reason.isEmpty());

    // The data file (made without the record's table) now records the
    // identifier, and the key file is the user's alone, outside the program folder.
    QCOMPARE(recorded(folder), std::vector<std::optional<QString>>{made.identifier});
    const QString keyPath = KeyFile::path(made.identifier);
    QVERIFY(QFile::exists(keyPath));
    QVERIFY(
        !QFileInfo(keyPath).canonicalFilePath().startsWith(QDir(folder.path()).canonicalPath()));
    QCOMPARE(folder.entries(), QStringList{QStringLiteral("affilates.dat")});
    QCOMPARE(modeOf(keyPath), 0600);
    QCOMPARE(modeOf(KeyFile::folder()), 0700);
    QCOMPARE(modeOf(QFileInfo(KeyFile::folder()).path()), 0700);
    QCOMPARE(keyFiles(), QStringList{made.identifier + QStringLiteral(".key")});

    // A second start finds the same key.
    const DataKey again = fetched(dataFile(folder));
    QVERIFY2(again.key.has_value(), qPrintable(again.reason));
    QCOMPARE(again.place, DataKey::Place::KeyFile);
    QCOMPARE(again.identifier, made.identifier);
    const QString stored = PasswordCodec(*SecretKey::fromText(made.key->toText()))
                               .encrypt(QStringLiteral("s3cret"), 1);
    const PasswordCodec reread(*SecretKey::fromText(again.key->toText()));
    QCOMPARE(reread.decrypt(stored, 1), std::optional<QString>(QStringLiteral("s3cret")));
    QCOMPARE(recorded(folder).size(), std::size_t(1));
    QCOMPARE(keyFiles().size(), 1);
}

void TestDataKey::keyMissingStaysMissing_data()
{
    QTest::addColumn<QString>("damage");
    QTest::newRow("key file gone (another computer)") << QStringLiteral("remove");
    QTest::newRow("key file damaged") << QStringLiteral("damage");
    QTest::newRow("record points outside the keys folder") << QStringLiteral("escape");
    QTest::newRow("record empty") << QStringLiteral("empty");
}

// With the identifier recorded but its key nowhere to be found, no key is made
// and nothing is overwritten: not the record, not any key file.
void TestDataKey::keyMissingStaysMissing()
{
    QFETCH(QString, damage);
    const ProgramFolder folder;
    const DataKey made = fetched(dataFile(folder));
    QVERIFY2(made.key.has_value(), qPrintable(made.reason));
    const QString keyPath = KeyFile::path(made.identifier);

    if (damage == QLatin1String("remove")) {
        QVERIFY(QFile::remove(keyPath));
    } else if (damage == QLatin1String("damage")) {
        QFile file(keyPath);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("not a key\n");
    } else if (damage == QLatin1String("escape")) {
        // A perfectly good key one folder up, named by a crafted record.
        QVERIFY(QFile::rename(keyPath, KeyFile::folder() + QStringLiteral("/../stray.key")));
        folder.exec(QStringLiteral("UPDATE orvanta_datakey SET keyid = '../stray'"));
    } else {
        QVERIFY(QFile::remove(keyPath));
        folder.exec(QStringLiteral("UPDATE orvanta_datakey SET keyid = ''"));
    }
    const auto recordBefore = recorded(folder);
    const auto filesBefore = userFiles();

    const DataKey locked = fetched(dataFile(folder));
    QVERIFY(!locked.key.has_value());
    QCOMPARE(locked.place, DataKey::Place::Nowhere);
    QVERIFY(!locked.reason.isEmpty());
    QCOMPARE(recorded(folder), recordBefore);
    QCOMPARE(userFiles(), filesBefore);
    // The next start is no different.
    QVERIFY(!fetched(dataFile(folder)).key.has_value());
    QCOMPARE(recorded(folder), recordBefore);
    QCOMPARE(userFiles(), filesBefore);
}

// A data file that will not take the record gives no key: a key it cannot
// name again would lock every password written with it.
void TestDataKey::recordRefusedMeansNoKey()
{
    const ProgramFolder folder;
    folder.exec(QStringLiteral(
        "CREATE TABLE orvanta_datakey (id INTEGER PRIMARY KEY, keyid TEXT NOT NULL)"));
    folder.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON orvanta_datakey "
                               "BEGIN SELECT RAISE(ABORT, 'record refused'); END"));
    const DataKey none = fetched(dataFile(folder));
    QVERIFY(!none.key.has_value());
    QVERIFY2(none.reason.contains(QStringLiteral("record refused")), qPrintable(none.reason));
    QVERIFY(recorded(folder).empty());

    folder.exec(QStringLiteral("DROP TRIGGER refuse"));
    const DataKey made = fetched(dataFile(folder));
    QVERIFY2(made.key.has_value(), qPrintable(made.reason));
    QCOMPARE(recorded(folder), std::vector<std::optional<QString>>{made.identifier});
}

void TestDataKey::openToOthersIsRefused_data()
{
    QTest::addColumn<QString>("which");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("used");
    QTest::newRow("key file readable by all (0644)") << QStringLiteral("file") << 0644 << false;
    QTest::newRow("key file readable by the group (0640)")
        << QStringLiteral("file") << 0640 << false;
    QTest::newRow("key file writable by others (0602)") << QStringLiteral("file") << 0602 << false;
    QTest::newRow("key file the user's, read-only (0400)")
        << QStringLiteral("file") << 0400 << true;
    QTest::newRow("keys folder open to all (0777)") << QStringLiteral("keys") << 0777 << false;
    QTest::newRow("keys folder writable by the group (0770)")
        << QStringLiteral("keys") << 0770 << false;
    QTest::newRow("keys folder only listed by others (0755)")
        << QStringLiteral("keys") << 0755 << true;
    QTest::newRow("Orvanta folder writable by others (0703)")
        << QStringLiteral("Orvanta") << 0703 << false;
}

// A key that other users may read, or replace with one of their own, is not
// used, as ssh treats a private key; no key is made in its place, and once
// closed to others it opens as before.
void TestDataKey::openToOthersIsRefused()
{
    QFETCH(QString, which);
    QFETCH(int, mode);
    QFETCH(bool, used);
    const ProgramFolder folder;
    const DataKey made = fetched(dataFile(folder));
    QVERIFY2(made.key.has_value(), qPrintable(made.reason));
    const QString keyPath = KeyFile::path(made.identifier);
    const QString target = which == QLatin1String("file")   ? keyPath
                           : which == QLatin1String("keys") ? KeyFile::folder()
                                                            : QFileInfo(KeyFile::folder()).path();
    const int closedMode = which == QLatin1String("file") ? 0600 : 0700;
    QVERIFY(setMode(target, mode));
    const auto recordBefore = recorded(folder);
    const auto filesBefore = userFiles();

    for (int start = 1; start <= 2; ++start) {
        const DataKey next = fetched(dataFile(folder));
        QCOMPARE(next.key.has_value(), used);
        QCOMPARE(next.identifier, made.identifier);
        if (used) {
            QCOMPARE(next.place, DataKey::Place::KeyFile);
            QCOMPARE(next.key->toText(), made.key->toText());
        } else {
            QCOMPARE(next.place, DataKey::Place::Nowhere);
            // The notice names what is open and how to close it.
            QVERIFY2(next.reason.contains(QLatin1Char('"') + target + QLatin1Char('"')),
                     qPrintable(next.reason));
            QVERIFY2(next.reason.contains(QStringLiteral("other users")), qPrintable(next.reason));
            QVERIFY2(next.reason.contains(QStringLiteral("chmod %1").arg(closedMode, 0, 8)),
                     qPrintable(next.reason));
        }
        QCOMPARE(recorded(folder), recordBefore);
        QCOMPARE(userFiles(), filesBefore);
        QCOMPARE(modeOf(target), mode);
    }

    QVERIFY(setMode(target, closedMode));
    const DataKey closed = fetched(dataFile(folder));
    QVERIFY2(closed.key.has_value(), qPrintable(closed.reason));
    QCOMPARE(closed.identifier, made.identifier);
    QCOMPARE(closed.key->toText(), made.key->toText());
}

void TestDataKey::noNewKeyInAFolderOpenToOthers_data()
{
    QTest::addColumn<QString>("which");
    QTest::newRow("keys folder") << QStringLiteral("keys");
    QTest::newRow("Orvanta folder") << QStringLiteral("Orvanta");
}

// A data file that records no key yet gets none kept where others may change
// it; nothing is recorded, and the folder's permissions are left to the user.
void TestDataKey::noNewKeyInAFolderOpenToOthers()
{
    QFETCH(QString, which);
    const ProgramFolder folder;
    QVERIFY(QDir().mkpath(KeyFile::folder()));
    const QString target =
        which == QLatin1String("keys") ? KeyFile::folder() : QFileInfo(KeyFile::folder()).path();
    QVERIFY(setMode(target, 0777));
    const QByteArray before = folder.read(QStringLiteral("affilates.dat"));

    const DataKey none = fetched(dataFile(folder));
    QVERIFY(!none.key.has_value());
    QVERIFY2(none.reason.contains(QLatin1Char('"') + target + QLatin1Char('"')),
             qPrintable(none.reason));
    QVERIFY(userFiles().isEmpty());
    QCOMPARE(modeOf(target), 0777);
    QCOMPARE(folder.read(QStringLiteral("affilates.dat")), before);
}

void TestDataKey::readOnlyDataFileMakesNoKey_data()
{
    QTest::addColumn<bool>("recordTable");
    QTest::newRow("no record table yet") << false;
    QTest::newRow("record table, no record") << true;
}

// A data file that cannot take the record of a new key gets no key made, at
// any start: every password stays locked, and the reason says why.
void TestDataKey::readOnlyDataFileMakesNoKey()
{
    QFETCH(bool, recordTable);
    const ProgramFolder folder;
    if (recordTable)
        folder.exec(QStringLiteral(
            "CREATE TABLE orvanta_datakey (id INTEGER PRIMARY KEY, keyid TEXT NOT NULL)"));
    const QByteArray before = folder.read(QStringLiteral("affilates.dat"));
    const ReadOnlyFile readOnly(dataFile(folder));
    if (!readOnly.holds())
        QSKIP("This system lets the test's user write a read-only file.");

    for (int start = 1; start <= 3; ++start) {
        const DataKey none = fetched(dataFile(folder));
        QVERIFY(!none.key.has_value());
        QCOMPARE(none.place, DataKey::Place::Nowhere);
        QVERIFY2(none.reason.contains(QStringLiteral("readonly")), qPrintable(none.reason));
        QVERIFY(userFiles().isEmpty());
        QCOMPARE(folder.read(QStringLiteral("affilates.dat")), before);
        QCOMPARE(folder.entries(), QStringList{QStringLiteral("affilates.dat")});
    }
}

void TestDataKey::missingDataFileIsNotMade()
{
    const ProgramFolder folder(false);
    const DataKey none = fetched(dataFile(folder));
    QVERIFY(!none.key.has_value());
    QVERIFY(!none.reason.isEmpty());
    QVERIFY(folder.entries().isEmpty());
    QVERIFY(userFiles().isEmpty());
}

void TestDataKey::answeredWithoutTheStore_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("keyed");
    QTest::newRow("key file") << QStringLiteral("key file") << true;
    QTest::newRow("key file readable by others") << QStringLiteral("open key file") << false;
    QTest::newRow("record damaged") << QStringLiteral("damaged record") << false;
    QTest::newRow("read-only data file without a record") << QStringLiteral("read-only") << false;
    QTest::newRow("no data file") << QStringLiteral("no data file") << false;
}

// Where the answer needs no credential store, it is there before start()
// returns, with no event loop run: the window waits on nothing.
void TestDataKey::answeredWithoutTheStore()
{
    QFETCH(QString, how);
    QFETCH(bool, keyed);
    const ProgramFolder folder(how != QLatin1String("no data file"));
    std::optional<ReadOnlyFile> readOnly;
    if (how == QLatin1String("read-only")) {
        readOnly.emplace(dataFile(folder));
        if (!readOnly->holds())
            QSKIP("This system lets the test's user write a read-only file.");
    } else if (how != QLatin1String("no data file")) {
        const DataKey made = fetched(dataFile(folder));
        QVERIFY2(made.key.has_value(), qPrintable(made.reason));
        if (how == QLatin1String("open key file"))
            QVERIFY(setMode(KeyFile::path(made.identifier), 0644));
        else if (how == QLatin1String("damaged record"))
            folder.exec(QStringLiteral("UPDATE orvanta_datakey SET keyid = '../stray'"));
    }

    DataKeyFetch fetch;
    QSignalSpy finished(&fetch, &DataKeyFetch::finished);
    fetch.start(dataFile(folder));
    QCOMPARE(finished.size(), 1);
    QVERIFY(fetch.isFinished());
    const DataKey outcome = fetch.take();
    QCOMPARE(outcome.key.has_value(), keyed);
    QCOMPARE(outcome.place, keyed ? DataKey::Place::KeyFile : DataKey::Place::Nowhere);
    QCOMPARE(outcome.reason.isEmpty(), keyed);
}

void TestDataKey::absentStoreAnswersAtOnce_data()
{
    QTest::addColumn<bool>("hasRecord");
    QTest::newRow("no record: a key is made") << false;
    QTest::newRow("recorded, no key file: the store is asked") << true;
}

// No credential store on this computer: its answer (an error) comes at the
// first turns of the event loop, never inside start(), and the key goes to a
// key file at once; a recorded key is not found.
void TestDataKey::absentStoreAnswersAtOnce()
{
    QFETCH(bool, hasRecord);
    const ProgramFolder folder;
    QString identifier;
    if (hasRecord) {
        const DataKey made = fetched(dataFile(folder));
        identifier = made.identifier;
        QVERIFY(QFile::remove(KeyFile::path(identifier)));
    }

    const QByteArray before = folder.read(QStringLiteral("affilates.dat"));
    DataKeyFetch fetch;
    QElapsedTimer clock;
    clock.start();
    fetch.start(dataFile(folder));
    QVERIFY(!fetch.isFinished());
    // Nothing is kept before the store has answered.
    QCOMPARE(folder.read(QStringLiteral("affilates.dat")), before);
    QVERIFY(keyFiles().isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(fetch.isFinished(), 2000);
    QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));

    const DataKey outcome = fetch.take();
    if (hasRecord) {
        QVERIFY(!outcome.key.has_value());
        QCOMPARE(outcome.identifier, identifier);
        QVERIFY2(outcome.reason.contains(QStringLiteral("not on this computer")),
                 qPrintable(outcome.reason));
        QVERIFY(keyFiles().isEmpty());
    } else {
        QVERIFY2(outcome.key.has_value(), qPrintable(outcome.reason));
        QCOMPARE(outcome.place, DataKey::Place::KeyFile);
        QCOMPARE(recorded(folder), std::vector<std::optional<QString>>{outcome.identifier});
        QCOMPARE(keyFiles(), QStringList{outcome.identifier + QStringLiteral(".key")});
    }
}

void TestDataKey::heldStoreIsAskedOnRelease_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("no record: a key is made") << "made";
    QTest::newRow("recorded, no key file: the store is asked") << "asked";
    QTest::newRow("key file: no store") << "key file";
}

// Held, the store hears nothing however long the event loop runs (the
// absent store here would answer within its first turns); released, it is
// asked and answers as ever. A key file needs no store, held or not.
void TestDataKey::heldStoreIsAskedOnRelease()
{
    QFETCH(QString, how);
    const ProgramFolder folder;
    QString identifier;
    if (how != QLatin1String("made")) {
        const DataKey made = fetched(dataFile(folder));
        identifier = made.identifier;
        if (how == QLatin1String("asked"))
            QVERIFY(QFile::remove(KeyFile::path(identifier)));
    }
    const QByteArray before = folder.read(QStringLiteral("affilates.dat"));
    DataKeyFetch fetch;
    fetch.holdStore();
    fetch.start(dataFile(folder));
    if (how == QLatin1String("key file")) {
        QVERIFY(fetch.isFinished());
        QCOMPARE(fetch.take().place, DataKey::Place::KeyFile);
        return;
    }
    QTest::qWait(300);
    QVERIFY(!fetch.isFinished());
    QCOMPARE(folder.read(QStringLiteral("affilates.dat")), before);
    QVERIFY(keyFiles().isEmpty());

    fetch.releaseStore();
    QVERIFY(!fetch.isFinished());
    QTRY_VERIFY_WITH_TIMEOUT(fetch.isFinished(), 2000);
    const DataKey outcome = fetch.take();
    if (how == QLatin1String("made")) {
        QVERIFY2(outcome.key.has_value(), qPrintable(outcome.reason));
        QCOMPARE(outcome.place, DataKey::Place::KeyFile);
        QCOMPARE(recorded(folder), std::vector<std::optional<QString>>{outcome.identifier});
    } else {
        QVERIFY(!outcome.key.has_value());
        QCOMPARE(outcome.identifier, identifier);
    }
}

// The program ends while the store is asked: its answer reaches no one and
// nothing is kept, neither a record nor a key file.
void TestDataKey::fetchGoneBeforeTheAnswer()
{
    const ProgramFolder gone;
    const QByteArray before = gone.read(QStringLiteral("affilates.dat"));
    {
        DataKeyFetch fetch;
        fetch.start(dataFile(gone));
        QVERIFY(!fetch.isFinished());
    }
    // The store answers its jobs in turn: this one's answer comes after the
    // first one's.
    const ProgramFolder next;
    const DataKey made = fetched(dataFile(next));
    QVERIFY2(made.key.has_value(), qPrintable(made.reason));
    QCOMPARE(keyFiles(), QStringList{made.identifier + QStringLiteral(".key")});
    QCOMPARE(gone.read(QStringLiteral("affilates.dat")), before);
}

// Start-up failed while the store was asked for a new key: the run writes
// nothing, so the key is kept nowhere and the data file stays as it was.
void TestDataKey::writeNothingKeepsNoNewKey()
{
    const ProgramFolder folder;
    const QByteArray before = folder.read(QStringLiteral("affilates.dat"));
    DataKeyFetch fetch;
    fetch.start(dataFile(folder));
    fetch.writeNothing();
    QTRY_VERIFY(fetch.isFinished());
    const DataKey none = fetch.take();
    QVERIFY(!none.key.has_value());
    QVERIFY2(none.reason.contains(QStringLiteral("could not be read at start-up")),
             qPrintable(none.reason));
    QVERIFY(userFiles().isEmpty());
    QCOMPARE(folder.read(QStringLiteral("affilates.dat")), before);
    QCOMPARE(folder.entries(), QStringList{QStringLiteral("affilates.dat")});
}

QTEST_GUILESS_MAIN(TestDataKey)
#include "tst_datakey.moc"
