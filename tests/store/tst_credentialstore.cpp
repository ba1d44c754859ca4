#include "DataFile.h"
#include "DataKey.h"
#include "KeyFile.h"
#include "PasswordCodec.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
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
    void silentStoreCountsAsAbsent();

private:
    QString m_dir;
};

namespace {

const QString marker = QStringLiteral("checked against the credential store");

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
    DataKey made = DataKey::obtain(dataFile);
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
    DataKey found = DataKey::obtain(m_dir + QStringLiteral("/affilates.dat"));
    QVERIFY2(found.key.has_value(), qPrintable(found.reason));
    QCOMPARE(found.place, DataKey::Place::CredentialStore);
    QCOMPARE(found.identifier, readText(m_dir + QStringLiteral("/identifier")));
    const PasswordCodec codec(std::move(*found.key));
    QCOMPARE(codec.decrypt(readText(m_dir + QStringLiteral("/sealed")), 1),
             std::optional<QString>(marker));
    QVERIFY(noKeyFiles());
}

// The keyring daemon still owns its bus name but is stopped: every call waits
// in vain. Each start-up wait ends within its bound; a new key goes to a key
// file and is found there again without a wait, and a key kept only in the
// silent store is not found.
void TestCredentialStore::silentStoreCountsAsAbsent()
{
    const qint64 bound = 3000 + 2000; // the wait, and time enough for the rest

    const QString fresh = m_dir + QStringLiteral("/fresh.dat");
    createDataFile(fresh, schemaText());
    QElapsedTimer clock;
    clock.start();
    const DataKey made = DataKey::obtain(fresh);
    QVERIFY2(clock.elapsed() < bound, qPrintable(QString::number(clock.elapsed())));
    QVERIFY2(made.key.has_value(), qPrintable(made.reason));
    QCOMPARE(made.place, DataKey::Place::KeyFile);
    QVERIFY(QFile::exists(KeyFile::path(made.identifier)));

    // A key file is read without waiting on the store.
    clock.restart();
    const DataKey again = DataKey::obtain(fresh);
    QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(again.place, DataKey::Place::KeyFile);
    QCOMPARE(again.identifier, made.identifier);
    QCOMPARE(again.key->toText(), made.key->toText());

    clock.restart();
    const DataKey locked = DataKey::obtain(m_dir + QStringLiteral("/affilates.dat"));
    QVERIFY2(clock.elapsed() < bound, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(!locked.key.has_value());
    QCOMPARE(locked.identifier, readText(m_dir + QStringLiteral("/identifier")));
}

QTEST_GUILESS_MAIN(TestCredentialStore)
#include "tst_credentialstore.moc"
