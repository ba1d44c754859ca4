#include "LocalHandOver.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QLocalSocket>
#include <QTimer>

#include <chrono>

namespace {

// How long a connection may take to send the request.
constexpr auto RequestWithin = std::chrono::seconds(1);
// More connections than this in a second are a flood, shut out for a while.
constexpr int FloodedAfter = 50;
constexpr auto ShutOutFor = std::chrono::milliseconds(500);

} // namespace

LocalHandOver::LocalHandOver()
{
    QObject::connect(&m_server, &QLocalServer::newConnection, &m_server, [this] { take(); });
}

bool LocalHandOver::listen(const QString &socketName, std::function<void()> request)
{
    m_socketName = socketName;
    m_request = std::move(request);
    return listenAgain();
}

bool LocalHandOver::listenAgain()
{
    // A socket left by a killed copy: the claim's lock says that no copy
    // uses it.
    QLocalServer::removeServer(m_socketName);
    if (m_server.listen(m_socketName))
        return true;
    m_error = QStringLiteral("Cannot listen on %1: %2")
                  .arg(QDir::toNativeSeparators(m_socketName), m_server.errorString());
    return false;
}

// A flood of connections (more than a copy starting now and then ever
// makes) is shut out for a while: the socket goes, so that connecting fails
// at once in the system and costs this program nothing, and comes back soon
// enough for a copy that waits for its answer.
void LocalHandOver::take()
{
    if (!m_takenSince.isValid() || m_takenSince.elapsed() >= 1000) {
        m_takenSince.start();
        m_taken = 0;
    }
    while (QLocalSocket *copy = m_server.nextPendingConnection()) {
        QObject::connect(copy, &QLocalSocket::disconnected, copy, &QObject::deleteLater);
        QObject::connect(copy, &QLocalSocket::readyRead, copy, [this, copy] { answer(copy); });
        // One that says nothing in time is let go.
        QTimer::singleShot(RequestWithin, copy, [copy] { copy->abort(); });
        answer(copy);
        ++m_taken;
    }
    if (m_taken < FloodedAfter)
        return;
    m_server.close();
    QTimer::singleShot(ShutOutFor, &m_server, [this] {
        m_takenSince.invalidate();
        listenAgain();
    });
}

// Only the request, whole and alone, is answered; anything else ends the
// connection unanswered.
void LocalHandOver::answer(QLocalSocket *copy)
{
    if (copy->state() != QLocalSocket::ConnectedState)
        return;
    const qint64 got = copy->bytesAvailable();
    if (got < Request.size() && Request.startsWith(copy->peek(got)))
        return;
    if (got != Request.size() || copy->read(Request.size()) != Request) {
        copy->abort();
        return;
    }
    m_request();
    copy->write(&Answer, 1);
    copy->disconnectFromServer();
}

// The running copy's answer comes through its event loop, so this one waits
// in an event loop too: in one process (the tests) both sides then run.
bool LocalHandOver::ask(const QString &socketName, const QDeadlineTimer &deadline)
{
    QLocalSocket socket;
    socket.connectToServer(socketName);
    if (socket.state() == QLocalSocket::UnconnectedState)
        return false;
    socket.write(Request);
    QEventLoop loop;
    QObject::connect(&socket, &QLocalSocket::readyRead, &loop, &QEventLoop::quit);
    QObject::connect(&socket, &QLocalSocket::stateChanged, &loop,
                     [&loop](QLocalSocket::LocalSocketState state) {
                         if (state == QLocalSocket::UnconnectedState)
                             loop.quit();
                     });
    QTimer::singleShot(
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline.remainingTimeAsDuration()),
        &loop, &QEventLoop::quit);
    loop.exec();
    return socket.bytesAvailable() > 0;
}
