// One running copy per catalogue, two copies in one process: a second claim
// on a folder hands over to the first, which comes to the front; other
// folders are claimed apart; what a killed copy leaves does not block, a
// running copy's lock holds however old, and a copy that does not answer is
// told apart from one that does.
#include "HandOver.h"
#include "ProgramFolder.h"
#include "SingleInstance.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <QtTest>

#include <chrono>
#include <memory>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace std::chrono_literals;
using Claim = SingleInstance::Claim;

Q_DECLARE_METATYPE(SingleInstance::Claim)

namespace {

// How long a claim in these tests waits for a copy that does not answer.
constexpr auto Patience = 300ms;

} // namespace

class TestSingleInstance : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void secondClaimOnAFolder_data();
    void secondClaimOnAFolder();
    void runningCopyComesToTheFront_data();
    void runningCopyComesToTheFront();
    void copyThatDoesNotAnswer_data();
    void copyThatDoesNotAnswer();
    void copyEndingMeanwhileLeavesTheFolder();
    void killedCopyDoesNotBlock();
    void oldLockOfARunningCopyHolds();
    void socketThatCannotBeMadeFails();
    void withoutARuntimeFolder_data();
    void withoutARuntimeFolder();
    void fallbackFolderNotPrivate_data();
    void fallbackFolderNotPrivate();
    void copiesWithOtherRuntimeFoldersMeet();
    void socketTakesOnlyTheRequest();
    void floodOfConnectionsIsShutOut();

private:
    // The names a claim on this folder uses in the runtime folder; none is
    // left once the claim has gone.
    QStringList namesFor(const QString &folder);
    QString runtimeFile(const QString &name) const { return m_runtime.filePath(name); }
    QStringList runtimeEntries() const;

    QTemporaryDir m_runtime;
};

QStringList TestSingleInstance::runtimeEntries() const
{
    // Sockets are listed with the system entries.
    return QDir(m_runtime.path())
        .entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
                   QDir::Name);
}

QStringList TestSingleInstance::namesFor(const QString &folder)
{
    QStringList names;
    {
        SingleInstance probe(folder);
        if (probe.claim(Patience) != Claim::Won || !probe.listen())
            return {};
        names = runtimeEntries();
    }
    return runtimeEntries().isEmpty() ? names : QStringList();
}

void TestSingleInstance::initTestCase()
{
    QVERIFY(m_runtime.isValid());
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime.path()));
}

void TestSingleInstance::cleanup()
{
    QCOMPARE(runtimeEntries(), QStringList());
}

void TestSingleInstance::secondClaimOnAFolder_data()
{
    QTest::addColumn<QString>("spelling");
    QTest::addColumn<Claim>("expected");

    QTest::newRow("the same path") << QStringLiteral("%1/") << Claim::HandedOver;
    QTest::newRow("no trailing separator") << QStringLiteral("%1") << Claim::HandedOver;
    QTest::newRow("through a link") << QStringLiteral("%1-link/") << Claim::HandedOver;
    QTest::newRow("with a dot step") << QStringLiteral("%1/./") << Claim::HandedOver;
    QTest::newRow("another folder") << QStringLiteral("%1-other/") << Claim::Won;
}

// The first copy's window shows only when the second handed over to it.
void TestSingleInstance::secondClaimOnAFolder()
{
    QFETCH(QString, spelling);
    QFETCH(Claim, expected);

    const ProgramFolder folder;
    const QString base = QDir::cleanPath(folder.path());
    QVERIFY(QFile::link(base, base + QStringLiteral("-link")));
    QVERIFY(QDir().mkdir(base + QStringLiteral("-other")));
    const QStringList entries = folder.entries();

    QWidget window;
    {
        SingleInstance first(folder.path());
        QCOMPARE(first.claim(Patience), Claim::Won);
        QVERIFY(first.listen());
        first.setWindow(&window);
        SingleInstance second(spelling.arg(base));
        QCOMPARE(second.claim(Patience), expected);
        QCOMPARE(window.isVisible(), expected == Claim::HandedOver);
    }
    QVERIFY(QFile::remove(base + QStringLiteral("-link")));
    QVERIFY(QDir().rmdir(base + QStringLiteral("-other")));
    QCOMPARE(folder.entries(), entries);
}

void TestSingleInstance::runningCopyComesToTheFront_data()
{
    QTest::addColumn<Qt::WindowStates>("before");
    QTest::addColumn<bool>("windowGiven");
    QTest::addColumn<bool>("boxWaits");
    QTest::addColumn<Qt::WindowStates>("after");

    QTest::newRow("behind another window")
        << Qt::WindowStates() << true << false << Qt::WindowStates();
    QTest::newRow("minimised") << Qt::WindowStates(Qt::WindowMinimized) << true << false
                               << Qt::WindowStates();
    QTest::newRow("minimised from maximised") << (Qt::WindowMaximized | Qt::WindowMinimized) << true
                                              << false << Qt::WindowStates(Qt::WindowMaximized);
    // A message box that waits for an answer (start-up's, or an error's) is
    // what the user has to see first.
    QTest::newRow("a box waits, during start-up")
        << Qt::WindowStates() << false << true << Qt::WindowStates();
    QTest::newRow("a box waits over the window")
        << Qt::WindowStates() << true << true << Qt::WindowStates();
}

void TestSingleInstance::runningCopyComesToTheFront()
{
    QFETCH(Qt::WindowStates, before);
    QFETCH(bool, windowGiven);
    QFETCH(bool, boxWaits);
    QFETCH(Qt::WindowStates, after);

    const ProgramFolder folder;
    QWidget window;
    window.setWindowState(before);
    window.show();
    QDialog box(&window);
    box.setWindowModality(Qt::WindowModal);
    if (boxWaits)
        box.show();
    QWidget other;
    other.show();
    other.activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), &other);

    SingleInstance first(folder.path());
    QCOMPARE(first.claim(Patience), Claim::Won);
    QVERIFY(first.listen());
    if (windowGiven)
        first.setWindow(&window);
    SingleInstance second(folder.path());
    QCOMPARE(second.claim(Patience), Claim::HandedOver);
    QCOMPARE(window.windowState() & ~Qt::WindowActive, after);
    QTRY_COMPARE(QApplication::activeWindow(), boxWaits ? &box : &window);
}

void TestSingleInstance::copyThatDoesNotAnswer_data()
{
    QTest::addColumn<bool>("listening");

    QTest::newRow("lock held, no socket") << false;
    QTest::newRow("lock held, socket never answers") << true;
}

// The lock is another copy's, and it answers nothing within the patience.
void TestSingleInstance::copyThatDoesNotAnswer()
{
    QFETCH(bool, listening);

    const ProgramFolder folder;
    const QStringList names = namesFor(folder.path());
    QCOMPARE(names.size(), 2);
    const QString lockName = runtimeFile(names.filter(QStringLiteral(".lock")).value(0));
    const QString socketName = runtimeFile(names.filter(QStringLiteral(".socket")).value(0));

    QLockFile held(lockName);
    QVERIFY(held.tryLock());
    QLocalServer silent;
    if (listening)
        QVERIFY(silent.listen(socketName));

    QElapsedTimer waited;
    waited.start();
    SingleInstance second(folder.path());
    QCOMPARE(second.claim(Patience), Claim::Unreachable);
    QVERIFY(waited.elapsed() >= Patience.count());
}

// A copy that still held the lock when this one started, and ends while this
// one waits: this one claims the folder.
void TestSingleInstance::copyEndingMeanwhileLeavesTheFolder()
{
    const ProgramFolder folder;
    const QStringList names = namesFor(folder.path());
    QLockFile held(runtimeFile(names.filter(QStringLiteral(".lock")).value(0)));
    QVERIFY(held.tryLock());
    QTimer::singleShot(Patience / 3, [&held] { held.unlock(); });

    SingleInstance second(folder.path());
    QCOMPARE(second.claim(Patience), Claim::Won);
}

// A copy ended without cleaning up (as a killed one does) leaves its lock and
// its socket; the next claim takes both over.
void TestSingleInstance::killedCopyDoesNotBlock()
{
    const ProgramFolder folder;
    const pid_t child = fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        SingleInstance killed(folder.path());
        _exit(killed.claim(Patience) == Claim::Won && killed.listen() ? 0 : 1);
    }
    int status = 0;
    QCOMPARE(waitpid(child, &status, 0), child);
    QVERIFY(WIFEXITED(status));
    QCOMPARE(WEXITSTATUS(status), 0);
    QCOMPARE(runtimeEntries().size(), 2);

    QWidget window;
    {
        SingleInstance next(folder.path());
        QCOMPARE(next.claim(Patience), Claim::Won);
        QVERIFY(next.listen());
        next.setWindow(&window);
        // It listens afresh: a third copy reaches it.
        SingleInstance third(folder.path());
        QCOMPARE(third.claim(Patience), Claim::HandedOver);
        QVERIFY(window.isVisible());
    }
}

// The running copy keeps its lock for the whole run, however long ago it was
// made.
void TestSingleInstance::oldLockOfARunningCopyHolds()
{
    const ProgramFolder folder;
    SingleInstance first(folder.path());
    QCOMPARE(first.claim(Patience), Claim::Won);
    QVERIFY(first.listen());
    const QStringList lock = runtimeEntries().filter(QStringLiteral(".lock"));
    QCOMPARE(lock.size(), 1);
    QFile file(runtimeFile(lock.front()));
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(QDateTime::currentDateTime().addDays(-1),
                             QFileDevice::FileModificationTime));
    file.close();

    SingleInstance second(folder.path());
    QCOMPARE(second.claim(Patience), Claim::HandedOver);
}

// A runtime folder whose socket path is too long for the system: the copy
// keeps the folder by its lock, cannot listen and says why; a later copy is
// told that it does not answer; nothing is left once the claim has gone.
void TestSingleInstance::socketThatCannotBeMadeFails()
{
    const QString deep = m_runtime.filePath(QString(100, QLatin1Char('d')));
    QVERIFY(QDir().mkdir(deep));
    QVERIFY(QFile::setPermissions(deep, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                            QFileDevice::ExeOwner));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(deep));
    const ProgramFolder folder;
    {
        SingleInstance first(folder.path());
        QCOMPARE(first.claim(Patience), Claim::Won);
        QVERIFY(!first.listen());
        QVERIFY2(first.errorString().startsWith(QStringLiteral("Cannot listen on ") + deep),
                 qPrintable(first.errorString()));
        SingleInstance second(folder.path());
        QCOMPARE(second.claim(Patience), Claim::Unreachable);
    }
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime.path()));
    QCOMPARE(QDir(deep).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot),
             QStringList());
    QVERIFY(QDir().rmdir(deep));
}

// Without a runtime folder of the user's own (a cron job, su, a remote
// session), the claim is made in a private folder of the user's own in the
// user's data folder, made for it: never in a folder built on an empty path.
void TestSingleInstance::withoutARuntimeFolder_data()
{
    QTest::addColumn<QString>("runtime"); // "-": unset; "%1": a folder others may enter
    QTest::newRow("unset") << "-";
    QTest::newRow("empty") << "";
    QTest::newRow("relative") << "run";
    QTest::newRow("open to others") << "%1";
}

void TestSingleInstance::withoutARuntimeFolder()
{
    QFETCH(QString, runtime);
    QTemporaryDir data;
    QTemporaryDir open;
    QVERIFY(QFile::setPermissions(open.path(), QFile::permissions(open.path()) |
                                                   QFileDevice::ReadOther | QFileDevice::ExeOther));
    qputenv("XDG_DATA_HOME", QFile::encodeName(data.path()));
    if (runtime == QLatin1String("-"))
        qunsetenv("XDG_RUNTIME_DIR");
    else
        qputenv("XDG_RUNTIME_DIR",
                QFile::encodeName(runtime.contains(QLatin1String("%1")) ? runtime.arg(open.path())
                                                                        : runtime));
    const ProgramFolder folder;
    const QString fallback = data.filePath(QStringLiteral("Orvanta/run"));
    {
        QWidget window;
        SingleInstance first(folder.path());
        QCOMPARE(first.claim(Patience), Claim::Won);
        QVERIFY(first.listen());
        first.setWindow(&window);
        struct stat info;
        QCOMPARE(::lstat(QFile::encodeName(fallback).constData(), &info), 0);
        QCOMPARE(info.st_mode & 0777, mode_t(0700));
        QCOMPARE(info.st_uid, ::geteuid());
        QCOMPARE(
            QDir(fallback).entryList(QDir::AllEntries | QDir::System).filter("orvanta-").size(), 2);
        QCOMPARE(
            QDir(open.path()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot),
            QStringList());
        SingleInstance second(folder.path());
        QCOMPARE(second.claim(Patience), Claim::HandedOver);
        QVERIFY(window.isVisible());
    }
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime.path()));
}

// The fallback folder made by another user, or a link: the claim fails with
// the reason and puts nothing in it.
void TestSingleInstance::fallbackFolderNotPrivate_data()
{
    QTest::addColumn<bool>("link");
    QTest::newRow("another user's") << false;
    QTest::newRow("a link to a folder of the user's own") << true;
}

void TestSingleInstance::fallbackFolderNotPrivate()
{
    QFETCH(bool, link);
    QTemporaryDir data;
    QTemporaryDir elsewhere;
    const QString fallback = data.filePath(QStringLiteral("Orvanta/run"));
    QVERIFY(QDir().mkpath(data.filePath(QStringLiteral("Orvanta"))));
    if (link) {
        QVERIFY(QFile::link(elsewhere.path(), fallback));
    } else {
        if (::geteuid() != 0)
            QSKIP("only root can give a folder to another user");
        QVERIFY(QDir().mkdir(fallback));
        QCOMPARE(::chown(QFile::encodeName(fallback).constData(), 65534, 65534), 0);
        QCOMPARE(::chmod(QFile::encodeName(fallback).constData(), 0777), 0);
    }
    qputenv("XDG_DATA_HOME", QFile::encodeName(data.path()));
    qunsetenv("XDG_RUNTIME_DIR");
    const ProgramFolder folder;
    {
        SingleInstance first(folder.path());
        QCOMPARE(first.claim(Patience), Claim::Failed);
        QVERIFY2(first.errorString().contains(fallback), qPrintable(first.errorString()));
    }
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime.path()));
    QCOMPARE(QDir(fallback).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot),
             QStringList());
}

// Two copies whose runtime folders differ still meet at the program folder:
// the later one cannot reach the first, and is told so, until it ends.
void TestSingleInstance::copiesWithOtherRuntimeFoldersMeet()
{
    QTemporaryDir other;
    const ProgramFolder folder;
    auto first = std::make_unique<SingleInstance>(folder.path());
    QCOMPARE(first->claim(Patience), Claim::Won);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(other.path()));
    {
        SingleInstance second(folder.path());
        QCOMPARE(second.claim(Patience), Claim::Unreachable);
    }
    QCOMPARE(QDir(other.path()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot),
             QStringList());
    first.reset();
    {
        SingleInstance second(folder.path());
        QCOMPARE(second.claim(Patience), Claim::Won);
    }
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime.path()));
}

// The running copy answers only its own request, sent whole; anything else,
// or nothing in time, ends the connection. Many requests in a row bring the
// window to the front once.
void TestSingleInstance::socketTakesOnlyTheRequest()
{
    const ProgramFolder folder;
    QWidget window;
    SingleInstance first(folder.path());
    QCOMPARE(first.claim(Patience), Claim::Won);
    QVERIFY(first.listen());
    first.setWindow(&window);
    const QString socketName = runtimeFile(runtimeEntries().filter(".socket").value(0));
    // What a connection that sent these bytes got back, once the running
    // copy was done with it.
    const auto send = [&](const QByteArray &bytes) {
        QLocalSocket socket;
        socket.connectToServer(socketName);
        if (!socket.waitForConnected(1000))
            return QByteArray("<not connected>");
        socket.write(bytes);
        if (!QTest::qWaitFor([&socket] { return socket.state() == QLocalSocket::UnconnectedState; },
                             3000))
            return QByteArray("<still connected>");
        return socket.readAll();
    };

    QCOMPARE(send("GET / HTTP/1.0\r\n\r\n"), QByteArray());
    QCOMPARE(send(HandOver::Request + "more"), QByteArray());
    QCOMPARE(send(HandOver::Request.left(5)), QByteArray());
    QVERIFY(!window.isVisible());

    QCOMPARE(send(HandOver::Request), QByteArray("1"));
    QVERIFY(window.isVisible());
    window.hide();
    QCOMPARE(send(HandOver::Request), QByteArray("1"));
    QVERIFY(!window.isVisible());
    QTest::qWait(300);
    QCOMPARE(send(HandOver::Request), QByteArray("1"));
    QVERIFY(window.isVisible());
}

// More connections in a second than starting copies ever make: the socket is
// taken away for a while, so that the flood costs the running copy nothing,
// and comes back for the copy that starts next.
void TestSingleInstance::floodOfConnectionsIsShutOut()
{
    const ProgramFolder folder;
    QWidget window;
    SingleInstance first(folder.path());
    QCOMPARE(first.claim(Patience), Claim::Won);
    QVERIFY(first.listen());
    first.setWindow(&window);
    const QString socketName = runtimeFile(runtimeEntries().filter(".socket").value(0));
    for (int i = 0; i < 60; ++i) {
        QLocalSocket socket;
        socket.connectToServer(socketName);
        QCoreApplication::processEvents();
    }
    QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(socketName), 2000);

    SingleInstance next(folder.path());
    QCOMPARE(next.claim(2s), Claim::HandedOver);
    QVERIFY(window.isVisible());
}

QTEST_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
