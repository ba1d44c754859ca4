// The data key in Windows' Credential Manager: written, found again by a
// later start, and seen there as a user would look for it. Run under Wine,
// whose Credential Manager is the Wine prefix's own.
#include "store/CredentialStore.h"
#include "store/DataFile.h"
#include "store/KeyFile.h"
#include "store/PasswordCodec.h"
#include "tests/store/StoreTesting.h"
#include "tests/support/ProgramFolder.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <windows.h>
// After windows.h, whose types it uses.
#include <wincred.h>

class TestWinCredentials : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void keyMadeInTheManagerOpensItsPasswords();
    void entryNamedForItsUser();
    void answersComeFromTheEventLoop();
    void removedEntryIsNotFound();

private:
    QTemporaryDir m_user;
};

namespace {

const QString marker = QStringLiteral("checked against the Credential Manager");

std::wstring targetOf(const QString &identifier)
{
    return (QStringLiteral("Orvanta/") + identifier).toStdWString();
}

// The answer to a read, once the event loop has brought it.
struct ReadResult
{
    bool answered = false;
    std::optional<SecretKey> key;
    QString whyNot;
};

ReadResult readBack(const QString &identifier, QObject *receiver)
{
    ReadResult result;
    CredentialStore::read(identifier, receiver,
                          [&result](std::optional<SecretKey> key, const QString &whyNot) {
                              result.answered = true;
                              result.key = std::move(key);
                              result.whyNot = whyNot;
                          });
    if (!QTest::qWaitFor([&result] { return result.answered; }, 5000))
        qWarning("The Credential Manager did not answer");
    return result;
}

} // namespace

void TestWinCredentials::initTestCase()
{
    QVERIFY(m_user.isValid());
    qputenv("ORVANTA_USER_FOLDER", QFile::encodeName(m_user.filePath(QStringLiteral("Orvanta"))));
}

// A fresh data file's key goes to the Credential Manager, no key file is
// made, and a later fetch (as the next start does) opens what it sealed.
void TestWinCredentials::keyMadeInTheManagerOpensItsPasswords()
{
    const ProgramFolder folder;
    const QString dataFile = folder.file(QStringLiteral("affilates.dat"));
    DataKey made = fetched(dataFile);
    QVERIFY2(made.key.has_value(), qPrintable(made.reason));
    QCOMPARE(made.place, DataKey::Place::CredentialStore);
    QVERIFY(QDir(KeyFile::folder()).entryList(QDir::Files).isEmpty());
    const QString sealed = PasswordCodec(std::move(*made.key)).encrypt(marker, 1);

    DataKey found = fetched(dataFile);
    QVERIFY2(found.key.has_value(), qPrintable(found.reason));
    QCOMPARE(found.place, DataKey::Place::CredentialStore);
    QCOMPARE(found.identifier, made.identifier);
    QCOMPARE(PasswordCodec(std::move(*found.key)).decrypt(sealed, 1),
             std::optional<QString>(marker));
}

// What Credential Manager shows: a generic credential "Orvanta/<identifier>"
// for the user <identifier>, saying whose key it is, kept on this computer.
void TestWinCredentials::entryNamedForItsUser()
{
    const QString identifier = QStringLiteral("0123456789abcdef0123456789abcdef");
    const SecretKey key = SecretKey::generate();
    QString whyNot = QStringLiteral("no answer");
    QObject receiver;
    CredentialStore::write(identifier, key, &receiver, [&whyNot](const QString &w) { whyNot = w; });
    QTRY_COMPARE(whyNot, QString());

    PCREDENTIALW entry = nullptr;
    QVERIFY(CredReadW(targetOf(identifier).c_str(), CRED_TYPE_GENERIC, 0, &entry));
    const QString user = QString::fromWCharArray(entry->UserName);
    const QString comment = QString::fromWCharArray(entry->Comment);
    const DWORD persist = entry->Persist;
    const QByteArray blob(reinterpret_cast<const char *>(entry->CredentialBlob),
                          qsizetype(entry->CredentialBlobSize));
    CredFree(entry);
    QCOMPARE(user, identifier);
    QVERIFY2(comment.startsWith(QStringLiteral("Orvanta")), qPrintable(comment));
    QCOMPARE(persist, DWORD(CRED_PERSIST_LOCAL_MACHINE));
    QCOMPARE(blob, key.toText());

    ReadResult read = readBack(identifier, &receiver);
    QVERIFY(read.answered);
    QVERIFY(read.key.has_value());
    QCOMPARE(read.key->toText(), key.toText());
}

// Never inside the call, and not at all once the receiver is gone.
void TestWinCredentials::answersComeFromTheEventLoop()
{
    const QString identifier = QStringLiteral("fedcba9876543210fedcba9876543210");
    bool answered = false;
    auto receiver = std::make_unique<QObject>();
    CredentialStore::read(
        identifier, receiver.get(),
        [&answered](std::optional<SecretKey>, const QString &) { answered = true; });
    QVERIFY(!answered);
    QTRY_VERIFY(answered);

    answered = false;
    CredentialStore::read(
        identifier, receiver.get(),
        [&answered](std::optional<SecretKey>, const QString &) { answered = true; });
    receiver.reset();
    QTest::qWait(200);
    QVERIFY(!answered);
}

// A removed key, like one never written, is simply not there: no error.
void TestWinCredentials::removedEntryIsNotFound()
{
    const QString identifier = QStringLiteral("00112233445566778899aabbccddeeff");
    QObject receiver;
    QString whyNot = QStringLiteral("no answer");
    CredentialStore::write(identifier, SecretKey::generate(), &receiver,
                           [&whyNot](const QString &w) { whyNot = w; });
    QTRY_COMPARE(whyNot, QString());
    whyNot = QStringLiteral("no answer");
    CredentialStore::remove(identifier, &receiver, [&whyNot](const QString &w) { whyNot = w; });
    QTRY_COMPARE(whyNot, QString());

    ReadResult read = readBack(identifier, &receiver);
    QVERIFY(read.answered);
    QVERIFY(!read.key.has_value());
    QCOMPARE(read.whyNot, QString());
    whyNot = QStringLiteral("no answer");
    CredentialStore::remove(identifier, &receiver, [&whyNot](const QString &w) { whyNot = w; });
    QTRY_COMPARE(whyNot, QString());
}

QTEST_GUILESS_MAIN(TestWinCredentials)
#include "tst_wincredentials.moc"
