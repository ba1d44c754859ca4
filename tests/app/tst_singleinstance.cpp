// One running copy per catalogue, two copies in one process: a second claim
// on a folder hands over to the first, which comes to the front; other
// folders are claimed apart; what a killed copy leaves does not block, a
// running copy's lock holds however old, and a copy that does not answer is
// told apart from one that does. The socket takes only the request, and no
// flood of other connections keeps a starting copy's request out.
#include "desktop/HandOver.h"
#include "desktop/SingleInstance.h"
#include "tests/support/ProgramFolder.h"

#include <QApplication>
#include <QDeadlineTimer>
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

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace std::chrono_literals;
using Claim = SingleInstance::Claim;

Q_DECLARE_METATYPE(SingleInstance::Claim)

namespace {

// How long a claim in these tests waits for a copy that does not answer.
constexpr auto Patience = 300ms;
// How long a connection has to send the request; a copy that is answered
// "within a second" is answered before it.
constexpr auto RequestWithin = 1s;
constexpr qint64 RequestWithinMs = std::chrono::milliseconds(RequestWithin).count();

// What connections that are no request send: their names and bytes.
const struct
{
    const char *name;
    QByteArray bytes;
} NotTheRequest[] = {
    {"something else", "GET / HTTP/1.0\r\n\r\n"},
    {"nothing", ""},
    {"a start of the request", HandOver::Request.left(5)},
};

// Runs the events until done() holds, looking after each, or until the
// deadline. Unlike QTest's waits it makes no pauses between looks, so that a
// flood in this process goes on all the while.
bool runUntil(const std::function<bool()> &done, const QDeadlineTimer &deadline)
{
    // Woken at the deadline at the latest; again if a timer came early.
    QTimer wake;
    wake.setSingleShot(true);
    wake.setTimerType(Qt::PreciseTimer);
    while (!done() && !deadline.hasExpired()) {
        if (!wake.isActive())
            wake.start(
                std::chrono::ceil<std::chrono::milliseconds>(deadline.remainingTimeAsDuration()));
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return done();
}

// What the running copy answered a connection that sent these parts, a
// pause between two, once it was done with it by the deadline; or how it
// was not.
QByteArray answerTo(const QString &socketName, const QByteArrayList &parts,
                    const QDeadlineTimer &deadline)
{
    QLocalSocket socket;
    socket.connectToServer(socketName);
    const auto ended = [&socket] { return socket.state() == QLocalSocket::UnconnectedState; };
    runUntil([&socket] { return socket.state() != QLocalSocket::ConnectingState; }, deadline);
    if (socket.state() != QLocalSocket::ConnectedState)
        return "<not connected>";
    for (const QByteArray &part : parts) {
        if (&part != &parts.front())
            runUntil(ended, QDeadlineTimer(200ms));
        if (ended())
            return "<ended after a part>";
        socket.write(part);
    }
    if (!runUntil(ended, deadline))
        return "<still connected>";
    return socket.readAll();
}

sockaddr_un socketAddress(const QString &socketName)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray path = QFile::encodeName(socketName);
    std::memcpy(address.sun_path, path.constData(),
                std::min(sizeof address.sun_path - 1, std::size_t(path.size())));
    return address;
}

// A connection made outside Qt, so that it costs the client next to
// nothing, which sends these bytes: its descriptor, or -1 with errno (EAGAIN:
// the socket's queue is full).
int connectRaw(const sockaddr_un &address, const QByteArray &bytes)
{
    const int connection = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (connection < 0)
        return -1;
    if (::connect(connection, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0 ||
        ::send(connection, bytes.constData(), bytes.size(), MSG_NOSIGNAL) != bytes.size()) {
        const int error = errno;
        ::close(connection);
        errno = error;
        return -1;
    }
    return connection;
}

// Connections made by connectRaw, closed when this goes.
class HeldConnections
{
public:
    HeldConnections() = default;
    ~HeldConnections()
    {
        while (!m_held.empty())
            closeOldest();
    }
    Q_DISABLE_COPY_MOVE(HeldConnections)

    void hold(int connection) { m_held.push_back(connection); }
    void closeOldest()
    {
        ::close(m_held.front());
        m_held.pop_front();
    }
    std::size_t size() const { return m_held.size(); }

private:
    std::deque<int> m_held;
};

// A client of the user's own that connects over and over, a few times every
// millisecond while the events run, more than the running copy takes at
// times: each connection sends the bytes given and is closed at once, or is
// held open with many more (the oldest closed).
class Flood
{
public:
    Flood(const QString &socketName, const QByteArray &bytes, bool hold)
        : m_address(socketAddress(socketName)), m_bytes(bytes), m_hold(hold)
    {
        m_tick.setTimerType(Qt::PreciseTimer);
        m_tick.setInterval(1ms);
        QObject::connect(&m_tick, &QTimer::timeout, &m_tick, [this] {
            for (int i = 0; i < 8; ++i)
                connectOnce();
        });
    }
    Q_DISABLE_COPY_MOVE(Flood)

    void start() { m_tick.start(); }
    // Makes no more connections; those held stay open.
    void stop() { m_tick.stop(); }
    int made() const { return m_made; }
    // Those that found no one listening (not those that found its queue full).
    int refused() const { return m_refused; }

private:
    void connectOnce()
    {
        const int connection = connectRaw(m_address, m_bytes);
        if (connection < 0) {
            if (errno != EAGAIN)
                ++m_refused;
            return;
        }
        ++m_made;
        if (!m_hold) {
            ::close(connection);
            return;
        }
        m_held.hold(connection);
        if (m_held.size() > 64)
            m_held.closeOldest();
    }

    sockaddr_un m_address;
    QByteArray m_bytes;
    bool m_hold;
    QTimer m_tick;
    HeldConnections m_held;
    int m_made = 0;
    int m_refused = 0;
};

// A copy that has claimed a program folder of its own and listens, its
// window hidden until a request brings it to the front.
class RunningCopy
{
public:
    RunningCopy() : m_copy(m_folder.path())
    {
        m_listens = m_copy.claim(Patience) == Claim::Won && m_copy.listen();
        m_copy.setWindow(&m_window);
    }
    Q_DISABLE_COPY_MOVE(RunningCopy)

    bool listens() const { return m_listens; }
    QString folder() const { return m_folder.path(); }
    QWidget &window() { return m_window; }
    // In the runtime folder, where the claim has made it.
    QString socketName() const
    {
        const QDir runtime(qEnvironmentVariable("XDG_RUNTIME_DIR"));
        return runtime.filePath(
            runtime.entryList({QStringLiteral("*.socket")}, QDir::System).value(0));
    }

private:
    ProgramFolder m_folder;
    QWidget m_window;
    SingleInstance m_copy;
    bool m_listens = false;
};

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
    void socketTakesOnlyTheRequest_data();
    void socketTakesOnlyTheRequest();
    void requestsInARowComeForwardOnce();
    void requestThroughAFlood_data();
    void requestThroughAFlood();
    void requestBehindWaitingConnections_data();
    void requestBehindWaitingConnections();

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

// The running copy answers only its own request, sent whole, if need be in
// parts; anything that cannot begin it ends the connection at once, and a
// connection still without the whole request is let go after its second.
void TestSingleInstance::socketTakesOnlyTheRequest_data()
{
    QTest::addColumn<QByteArrayList>("parts");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<bool>("waitsItsSecond");

    const QByteArray request = HandOver::Request;
    QTest::newRow("the request") << QByteArrayList{request} << QByteArray("1") << false;
    QTest::newRow("the request in two parts")
        << QByteArrayList{request.left(5), request.mid(5)} << QByteArray("1") << false;
    QTest::newRow("something else")
        << QByteArrayList{NotTheRequest[0].bytes} << QByteArray() << false;
    QTest::newRow("the request and more")
        << QByteArrayList{request + "more"} << QByteArray() << false;
    QTest::newRow("a start of the request, then a wrong byte")
        << QByteArrayList{request.left(5), "x"} << QByteArray() << false;
    QTest::newRow("a start of the request alone")
        << QByteArrayList{request.left(5)} << QByteArray() << true;
    QTest::newRow("nothing") << QByteArrayList{} << QByteArray() << true;
}

void TestSingleInstance::socketTakesOnlyTheRequest()
{
    QFETCH(QByteArrayList, parts);
    QFETCH(QByteArray, answer);
    QFETCH(bool, waitsItsSecond);

    RunningCopy running;
    QVERIFY(running.listens());
    QElapsedTimer took;
    took.start();
    QCOMPARE(answerTo(running.socketName(), parts, QDeadlineTimer(RequestWithin * 3)), answer);
    if (waitsItsSecond)
        QCOMPARE_GE(took.elapsed(), RequestWithinMs);
    else
        QCOMPARE_LT(took.elapsed(), RequestWithinMs);
    QCOMPARE(running.window().isVisible(), !answer.isEmpty());
}

// Many requests in a row bring the window to the front once, and one later
// again.
void TestSingleInstance::requestsInARowComeForwardOnce()
{
    RunningCopy running;
    QVERIFY(running.listens());
    const QByteArrayList request{HandOver::Request};
    QCOMPARE(answerTo(running.socketName(), request, QDeadlineTimer(RequestWithin)),
             QByteArray("1"));
    QVERIFY(running.window().isVisible());
    running.window().hide();
    QCOMPARE(answerTo(running.socketName(), request, QDeadlineTimer(RequestWithin)),
             QByteArray("1"));
    QVERIFY(!running.window().isVisible());
    QTest::qWait(300);
    QCOMPARE(answerTo(running.socketName(), request, QDeadlineTimer(RequestWithin)),
             QByteArray("1"));
    QVERIFY(running.window().isVisible());
}

// A client that connects as fast as it can, with something else, nothing or
// a start of the request: the socket never shuts, and the request of a copy
// that starts while the flood goes on, or just after it, is answered within
// a second.
void TestSingleInstance::requestThroughAFlood_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("hold");
    QTest::addColumn<bool>("goesOn");

    for (const auto &flood : NotTheRequest) {
        for (const bool hold : {false, true}) {
            const char *const kept = hold ? "held open" : "closed at once";
            QTest::addRow("%s, %s, meanwhile", flood.name, kept) << flood.bytes << hold << true;
            QTest::addRow("%s, %s, just after", flood.name, kept) << flood.bytes << hold << false;
        }
    }
}

void TestSingleInstance::requestThroughAFlood()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, hold);
    QFETCH(bool, goesOn);

    RunningCopy running;
    QVERIFY(running.listens());
    Flood flood(running.socketName(), bytes, hold);
    flood.start();
    // Far more than copies starting now and then ever make.
    QVERIFY(runUntil([&flood] { return flood.made() >= 500; }, QDeadlineTimer(10s)));
    if (!goesOn)
        flood.stop();
    const int madeBefore = flood.made();

    QCOMPARE(answerTo(running.socketName(), {HandOver::Request}, QDeadlineTimer(RequestWithin)),
             QByteArray("1"));
    QVERIFY(running.window().isVisible());
    SingleInstance next(running.folder());
    QCOMPARE(next.claim(RequestWithin), Claim::HandedOver);
    QCOMPARE(flood.made() > madeBefore, goesOn);
    QCOMPARE(flood.refused(), 0);
}

// Connections that came before it, more than are let wait at once, and up
// to as many as the socket's queue holds: the request of a copy that starts
// behind them is answered within a second.
void TestSingleInstance::requestBehindWaitingConnections_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("queueFull");

    for (const auto &connections : NotTheRequest) {
        QTest::addRow("%s, 40", connections.name) << connections.bytes << false;
        QTest::addRow("%s, the queue full", connections.name) << connections.bytes << true;
    }
}

void TestSingleInstance::requestBehindWaitingConnections()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, queueFull);

    RunningCopy running;
    QVERIFY(running.listens());
    const sockaddr_un address = socketAddress(running.socketName());
    // All in the socket's queue before the running copy takes any.
    HeldConnections before;
    while (queueFull || before.size() < 40) {
        const int connection = connectRaw(address, bytes);
        if (connection < 0 && errno == EAGAIN && queueFull)
            break;
        QVERIFY2(connection >= 0, qPrintable(qt_error_string(errno)));
        before.hold(connection);
    }
    SingleInstance next(running.folder());
    QCOMPARE(next.claim(RequestWithin), Claim::HandedOver);
    QVERIFY(running.window().isVisible());
}

QTEST_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
