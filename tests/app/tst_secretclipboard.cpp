// A copied password on the clipboard: marked as a secret, and taken off
// again after its time or at the program's end, unless something newer came.
#include "desktop/SecretClipboard.h"

#include <QClipboard>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMimeData>
#include <QtTest>

using namespace std::chrono_literals;

namespace {

// Copies passwords through SecretClipboard and looks at what the application's clipboard holds
// afterwards: the text and its marks, nothing at all, or something newer that must stay. That
// clipboard is shared by all the tests, so init() empties it before each one. The timed tests pass
// a short time to the constructor and then wait for isEmpty(), allowing for an early timer through
// Early.
QClipboard *clipboard()
{
    return QGuiApplication::clipboard();
}

// Whether the clipboard holds anything at all.
bool isEmpty()
{
    const QMimeData *now = clipboard()->mimeData();
    return !now || now->formats().isEmpty();
}

// A timer may fire up to 5% early.
constexpr auto Early = 0.95;

} // namespace

class TestSecretClipboard : public QObject
{
    Q_OBJECT
private slots:
    void init() { clipboard()->clear(); }
    void copyMarksTheSecret();
    void clearedAfterTheTime();
    void aSecretCopiedAgainGetsTheWholeTime();
    void clearedAtTheEnd();
    void somethingNewerIsLeftAlone_data();
    void somethingNewerIsLeftAlone();
};

void TestSecretClipboard::copyMarksTheSecret()
{
    SecretClipboard secrets;
    // A letter outside ASCII and a space show that the text arrives unchanged.
    secrets.copy(QString::fromUtf8("p\xc3\xa4ss w0rd"));
    const QMimeData *now = clipboard()->mimeData();
    QVERIFY(now);
    QCOMPARE(now->text(), QString::fromUtf8("p\xc3\xa4ss w0rd"));
    QCOMPARE(now->data(QStringLiteral("x-kde-passwordManagerHint")), QByteArray("secret"));
    QVERIFY(now->hasFormat(QStringLiteral("text/plain")));
#ifdef Q_OS_WIN
    // Windows' marks, so that its clipboard history and cloud clipboard skip it.
    for (const char *mark : {"ExcludeClipboardContentFromMonitorProcessing",
                             "CanIncludeInClipboardHistory", "CanUploadToCloudClipboard"}) {
        const QString format =
            QStringLiteral("application/x-qt-windows-mime;value=\"%1\"").arg(QLatin1String(mark));
        QVERIFY2(now->hasFormat(format), mark);
    }
    // Four zero bytes are a 32-bit 0, which Windows reads as a no; the format's presence alone
    // would not say so.
    QCOMPARE(now->data(QStringLiteral(
                 "application/x-qt-windows-mime;value=\"CanIncludeInClipboardHistory\"")),
             QByteArray(4, '\0'));
#endif
}

void TestSecretClipboard::clearedAfterTheTime()
{
    constexpr auto time = 200ms;
    SecretClipboard secrets(time);
    QElapsedTimer elapsed;
    // Started before the copy, so the measured time cannot be shorter than the timer's own.
    elapsed.start();
    secrets.copy(QStringLiteral("pw"));
    QCOMPARE(clipboard()->text(), QStringLiteral("pw"));
    QTRY_VERIFY_WITH_TIMEOUT(isEmpty(), 5000);
    // At least 190 ms of the 200. The 5000 above is only a generous upper limit for slow machines.
    QVERIFY(elapsed.elapsed() >= Early * time.count());
}

// The second copy's time counts from that copy, not from the first one.
void TestSecretClipboard::aSecretCopiedAgainGetsTheWholeTime()
{
    constexpr auto time = 300ms;
    SecretClipboard secrets(time);
    secrets.copy(QStringLiteral("first"));
    // Half the time passes. Were the first timer left running, it would clear the second secret
    // about 150 ms after its copy, well below the 285 ms required.
    QTest::qWait(150);
    QElapsedTimer elapsed;
    elapsed.start();
    secrets.copy(QStringLiteral("second"));
    QTRY_VERIFY_WITH_TIMEOUT(isEmpty(), 5000);
    QVERIFY(elapsed.elapsed() >= Early * time.count());
}

void TestSecretClipboard::clearedAtTheEnd()
{
    SecretClipboard secrets;
    secrets.copy(QStringLiteral("pw"));
    secrets.clearIfStillHeld();
    QVERIFY(isEmpty());
}

void TestSecretClipboard::somethingNewerIsLeftAlone_data()
{
    QTest::addColumn<bool>("atTheEnd"); // else when the time is up
    QTest::addColumn<QString>("newerText");
    QTest::addColumn<bool>("newerIsSecret");

    for (const bool atTheEnd : {false, true}) {
        const char *when = atTheEnd ? "at the end" : "after the time";
        QTest::addRow("a username copied, %s", when) << atTheEnd << "user1" << false;
        // The text is equal but the secret mark is missing, so comparing texts alone would wrongly
        // clear it.
        QTest::addRow("the same text, unmarked, %s", when) << atTheEnd << "pw" << false;
        QTest::addRow("another secret from elsewhere, %s", when) << atTheEnd << "other" << true;
    }
}

void TestSecretClipboard::somethingNewerIsLeftAlone()
{
    QFETCH(bool, atTheEnd);
    QFETCH(QString, newerText);
    QFETCH(bool, newerIsSecret);

    constexpr auto time = 50ms;
    SecretClipboard secrets(time);
    secrets.copy(QStringLiteral("pw"));
    auto *newer = new QMimeData;
    newer->setText(newerText);
    if (newerIsSecret)
        newer->setData(QStringLiteral("x-kde-passwordManagerHint"), "secret");
    // The clipboard takes ownership of the data, so it is not deleted here.
    clipboard()->setMimeData(newer);

    // Otherwise 400 ms go by, eight times the 50 ms, so a timer that wrongly clears has had its
    // chance.
    if (atTheEnd)
        secrets.clearIfStillHeld();
    else
        QTest::qWait(8 * time.count());
    QCOMPARE(clipboard()->text(), newerText);
}

QTEST_MAIN(TestSecretClipboard)
#include "tst_secretclipboard.moc"
