#include "store/DataFile.h"
#include "store/KeyFile.h"
#include "store/PasswordCodec.h"
#include "tests/store/StoreTesting.h"
#include "tests/support/KeyringPause.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTest>

// The data key in a real credential store. Run by credential_session.sh, one
// step per process, inside a private session bus with an unlocked keyring and
// a throw-away HOME; ORVANTA_TEST_DIR is a folder kept between the steps.
class TestCredentialStore : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void keyMadeInTheStore();
    void keyReadBackBySecondStart();
    void lateAnswer_data();
    void lateAnswer();
    void keyFileNeedsNoStore();
    void fetchGoneWhileTheStoreWaits();
    void keyNotRecordedIsTakenBack_data();
    void keyNotRecordedIsTakenBack();
    void heldRequestOfAReadOnlyRunStoresNothing();

private:
    QString m_dir;
};

namespace {

const QString marker = QStringLiteral("checked against the credential store");

// A store that is not stopped answers well within this.
constexpr int answerWithin = 10000;

QString schemaText()
{
    QFile schema(QStringLiteral(ORVANTA_SCHEMA_PATH));
    if (!schema.open(QIODevice::ReadOnly))
        qFatal("cannot read the schema");
    return QString::fromUtf8(schema.readAll());
}

void writeText(const QString &path, const QString &text)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(path));
    file.write(text.toUtf8());
}

QString readText(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

bool noKeyFiles()
{
    return QDir(KeyFile::folder()).entryList(QDir::Files | QDir::Hidden).isEmpty();
}

// Whether a fetch begun while the keyring holds its answers back still waits a
// while later, with nothing written meanwhile to the data file or a key file.
bool stillWaiting(DataKeyFetch &fetch, const QString &dataFile)
{
    const QString before = readText(dataFile);
    fetch.start(dataFile);
    QTest::qWait(300);
    return !fetch.isFinished() && readText(dataFile) == before && noKeyFiles();
}

} // namespace

void TestCredentialStore::initTestCase()
{
    m_dir = qEnvironmentVariable("ORVANTA_TEST_DIR");
    QVERIFY2(!m_dir.isEmpty(), "run by credential_session.sh");
    QVERIFY(!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"));
    QVERIFY(KeyFile::folder().startsWith(qEnvironmentVariable("HOME")));
}

void TestCredentialStore::keyMadeInTheStore()
{
    const QString dataFile = m_dir + QStringLiteral("/affilates.dat");
    createDataFile(dataFile, schemaText());
    DataKey made = fetched(dataFile, answerWithin);
    QVERIFY2(made.key.has_value(), qPrintable(made.reason));
    QCOMPARE(made.place, DataKey::Place::CredentialStore);
    QVERIFY(noKeyFiles());
    // What the next process must be able to open with the key it finds.
    writeText(m_dir + QStringLiteral("/sealed"),
              PasswordCodec(std::move(*made.key)).encrypt(marker, 1));
    writeText(m_dir + QStringLiteral("/identifier"), made.identifier);
}

void TestCredentialStore::keyReadBackBySecondStart()
{
    DataKey found = fetched(m_dir + QStringLiteral("/affilates.dat"), answerWithin);
    QVERIFY2(found.key.has_value(), qPrintable(found.reason));
    QCOMPARE(found.place, DataKey::Place::CredentialStore);
    QCOMPARE(found.identifier, readText(m_dir + QStringLiteral("/identifier")));
    const PasswordCodec codec(std::move(*found.key));
    QCOMPARE(codec.decrypt(readText(m_dir + QStringLiteral("/sealed")), 1),
             std::optional<QString>(marker));
    QVERIFY(noKeyFiles());
}

void TestCredentialStore::lateAnswer_data()
{
    QTest::addColumn<bool>("recorded");
    QTest::newRow("the recorded key read") << true;
    QTest::newRow("a new key made") << false;
}

// The keyring answers only after a while, as one that asks its user first
// does: the fetch waits as long, neither counting it absent nor keeping
// anything meanwhile, and takes the store's answer when it comes.
void TestCredentialStore::lateAnswer()
{
    QFETCH(bool, recorded);
    const ProgramFolder fresh;
    const QString dataFile = recorded ? m_dir + QStringLiteral("/affilates.dat")
                                      : fresh.file(QStringLiteral("affilates.dat"));
    KeyringPause pause;
    QVERIFY(pause.holds());
    DataKeyFetch fetch;
    QVERIFY(stillWaiting(fetch, dataFile));

    pause.resume();
    QTRY_VERIFY_WITH_TIMEOUT(fetch.isFinished(), answerWithin);
    DataKey key = fetch.take();
    QVERIFY2(key.key.has_value(), qPrintable(key.reason));
    QCOMPARE(key.place, DataKey::Place::CredentialStore);
    QVERIFY(noKeyFiles());
    if (recorded) {
        QCOMPARE(key.identifier, readText(m_dir + QStringLiteral("/identifier")));
        QCOMPARE(PasswordCodec(std::move(*key.key))
                     .decrypt(readText(m_dir + QStringLiteral("/sealed")), 1),
                 std::optional<QString>(marker));
    } else {
        // Recorded now, and found again in the store by the next start.
        const DataKey again = fetched(dataFile, answerWithin);
        QCOMPARE(again.place, DataKey::Place::CredentialStore);
        QCOMPARE(again.identifier, key.identifier);
        QCOMPARE(again.key->toText(), key.key->toText());
    }
}

// A key file is read first, and then the store is not asked at all: a
// keyring that would keep the fetch waiting does not.
void TestCredentialStore::keyFileNeedsNoStore()
{
    const ProgramFolder folder;
    const QString identifier = QStringLiteral("00112233445566778899aabbccddeeff");
    folder.exec(QStringLiteral(
        "CREATE TABLE orvanta_datakey (id INTEGER PRIMARY KEY, keyid TEXT NOT NULL)"));
    folder.exec(
        QStringLiteral("INSERT INTO orvanta_datakey (keyid) VALUES ('%1')").arg(identifier));
    const SecretKey key = SecretKey::generate();
    QString whyNot;
    QVERIFY2(KeyFile::write(identifier, key, whyNot), qPrintable(whyNot));
    const auto removeKeyFile = qScopeGuard([&] { QFile::remove(KeyFile::path(identifier)); });

    KeyringPause pause;
    QVERIFY(pause.holds());
    DataKeyFetch fetch;
    fetch.start(folder.file(QStringLiteral("affilates.dat")));
    QVERIFY(fetch.isFinished());
    const DataKey found = fetch.take();
    QCOMPARE(found.place, DataKey::Place::KeyFile);
    QCOMPARE(found.key->toText(), key.toText());
}

// The program ends while the keyring has not answered a new key's write: the
// late answer reaches no one, and nothing names or holds the key here.
void TestCredentialStore::fetchGoneWhileTheStoreWaits()
{
    const ProgramFolder gone;
    const QString dataFile = gone.file(QStringLiteral("affilates.dat"));
    const QString before = readText(dataFile);
    {
        KeyringPause pause;
        QVERIFY(pause.holds());
        DataKeyFetch fetch;
        QVERIFY(stillWaiting(fetch, dataFile));
    }
    // The store answers its jobs in turn: this one's answer comes after the
    // first one's.
    QVERIFY(fetched(m_dir + QStringLiteral("/affilates.dat"), answerWithin).key.has_value());
    QCOMPARE(readText(dataFile), before);
    QVERIFY(noKeyFiles());
}

namespace {

// How many entries the keyring holds for the program, locked or not.
int storedKeys()
{
    qDBusRegisterMetaType<QMap<QString, QString>>();
    QDBusMessage search = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.secrets"), QStringLiteral("/org/freedesktop/secrets"),
        QStringLiteral("org.freedesktop.Secret.Service"), QStringLiteral("SearchItems"));
    QMap<QString, QString> attributes;
    attributes.insert(QStringLiteral("server"), QStringLiteral("Orvanta"));
    search << QVariant::fromValue(attributes);
    const QDBusMessage reply = QDBusConnection::sessionBus().call(search);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 2)
        return -1;
    int count = 0;
    for (const QVariant &list : reply.arguments())
        count += int(qdbus_cast<QList<QDBusObjectPath>>(list).size());
    return count;
}

} // namespace

void TestCredentialStore::keyNotRecordedIsTakenBack_data()
{
    QTest::addColumn<bool>("readOnly");
    QTest::newRow("a run that is only read") << true;
    QTest::newRow("a record the file refuses") << false;
}

// A new key the store took, whose record is never kept (the run turned out
// to be only read, or the file refused the record once the store answered),
// is taken out of the store again: no run leaves an entry no file names.
void TestCredentialStore::keyNotRecordedIsTakenBack()
{
    QFETCH(bool, readOnly);
    const ProgramFolder fresh;
    const QString dataFile = fresh.file(QStringLiteral("affilates.dat"));
    const int before = storedKeys();
    QVERIFY(before >= 0);
    {
        KeyringPause pause;
        QVERIFY(pause.holds());
        DataKeyFetch fetch;
        QVERIFY(stillWaiting(fetch, dataFile));
        if (readOnly)
            fetch.writeNothing();
        else {
            fresh.exec(QStringLiteral("CREATE TABLE orvanta_datakey "
                                      "(id INTEGER PRIMARY KEY, keyid TEXT NOT NULL)"));
            fresh.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON orvanta_datakey "
                                      "BEGIN SELECT RAISE(ABORT, 'no record'); END"));
        }
        pause.resume();
        QTRY_VERIFY_WITH_TIMEOUT(fetch.isFinished(), answerWithin);
        QVERIFY(!fetch.take().key.has_value());
        QTRY_COMPARE_WITH_TIMEOUT(storedKeys(), before, answerWithin);
    }
    QVERIFY(noKeyFiles());
}

// The program holds the store's first request until its window has painted,
// when start-up has ended: a run found read-only by then never puts a key in
// the store, not even for a moment.
void TestCredentialStore::heldRequestOfAReadOnlyRunStoresNothing()
{
    const ProgramFolder fresh;
    const QString dataFile = fresh.file(QStringLiteral("affilates.dat"));
    const QString before = readText(dataFile);
    const int keysBefore = storedKeys();
    QVERIFY(keysBefore >= 0);
    // With the keyring stopped, only a fetch that asks it nothing can end.
    KeyringPause pause;
    QVERIFY(pause.holds());
    DataKeyFetch fetch;
    fetch.holdStore();
    fetch.start(dataFile);
    fetch.writeNothing();
    fetch.releaseStore();
    QTRY_VERIFY_WITH_TIMEOUT(fetch.isFinished(), 2000);
    pause.resume();
    const DataKey none = fetch.take();
    QVERIFY(!none.key.has_value());
    QVERIFY2(none.reason.contains(QStringLiteral("could not be read at start-up")),
             qPrintable(none.reason));
    QCOMPARE(storedKeys(), keysBefore);
    QVERIFY(noKeyFiles());
    QCOMPARE(readText(dataFile), before);
}

QTEST_GUILESS_MAIN(TestCredentialStore)
#include "tst_credentialstore.moc"
