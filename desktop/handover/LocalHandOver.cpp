#include "desktop/handover/LocalHandOver.h"

#include <QDir>
#include <QEventLoop>
#include <QLocalSocket>

#include <algorithm>
#include <chrono>

namespace {

// How long a connection may take to send the request.
constexpr auto RequestWithin = std::chrono::seconds(1);
// How many connections may wait for the rest of the request at once. A
// starting copy sends the request whole as soon as it is connected, and it
// is read an event or two after the connection is taken, while the server
// takes one connection an event: only connections that send nothing, or
// part of the request, pile up, and beyond this many the one that has
// waited longest goes. So a flood holds no more than this many open here.
constexpr std::size_t MostWaiting = 16;

} // namespace

LocalHandOver::LocalHandOver()
{
    m_overdue.setSingleShot(true);
    QObject::connect(&m_overdue, &QTimer::timeout, &m_server, [this] { letGoOverdue(); });
    QObject::connect(&m_server, &QLocalServer::newConnection, &m_server, [this] { take(); });
}

bool LocalHandOver::listen(const QString &socketName, std::function<void()> request)
{
    m_request = std::move(request);
    // A socket left by a killed copy: the claim's lock says that no copy
    // uses it.
    QLocalServer::removeServer(socketName);
    if (m_server.listen(socketName))
        return true;
    m_error = QStringLiteral("Cannot listen on %1: %2")
                  .arg(QDir::toNativeSeparators(socketName), m_server.errorString());
    return false;
}

// The socket never shuts, however many connect: each connection is made
// cheap instead. What is not the start of the request ends as soon as it
// arrives, a start of it waits a second at most, and only a few wait at
// once, so that the request of a copy that starts meanwhile is read the
// moment it comes.
void LocalHandOver::take()
{
    while (QLocalSocket *copy = m_server.nextPendingConnection()) {
        QObject::connect(copy, &QLocalSocket::disconnected, copy, [this, copy] {
            forget(copy);
            copy->deleteLater();
        });
        QObject::connect(copy, &QLocalSocket::readyRead, copy, [this, copy] { answer(copy); });
        if (m_waiting.size() == MostWaiting)
            letGo(m_waiting.front().copy);
        m_waiting.push_back({copy, QDeadlineTimer(RequestWithin)});
        // Stopped only with none waiting: this one is the oldest.
        if (!m_overdue.isActive())
            m_overdue.start(RequestWithin);
        // Bytes that came with the connection, should it hold any yet.
        answer(copy);
    }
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
        letGo(copy);
        return;
    }
    forget(copy);
    m_request();
    copy->write(&Answer, 1);
    copy->disconnectFromServer();
}

// Ends a connection unanswered; it leaves when its end comes through.
void LocalHandOver::letGo(QLocalSocket *copy)
{
    forget(copy);
    copy->abort();
}

void LocalHandOver::forget(QLocalSocket *copy)
{
    const auto waiting = std::find_if(m_waiting.begin(), m_waiting.end(),
                                      [copy](const Waiting &one) { return one.copy == copy; });
    if (waiting != m_waiting.end())
        m_waiting.erase(waiting);
}

// Those that came first are the first whose second is up.
void LocalHandOver::letGoOverdue()
{
    while (!m_waiting.empty() && m_waiting.front().until.hasExpired())
        letGo(m_waiting.front().copy);
    if (!m_waiting.empty())
        m_overdue.start(std::chrono::ceil<std::chrono::milliseconds>(
            m_waiting.front().until.remainingTimeAsDuration()));
}

// The running copy's answer comes through its event loop, so this one waits
// in an event loop too: in one process (the tests) both sides then run.
bool LocalHandOver::ask(const QString &socketName, const QDeadlineTimer &deadline)
{
    QLocalSocket socket;
    // Sent once connected, which with the socket's queue full (a flood) is
    // later: until then the connection takes no bytes.
    QObject::connect(&socket, &QLocalSocket::connected, &socket,
                     [&socket] { socket.write(Request); });
    socket.connectToServer(socketName);
    if (socket.state() == QLocalSocket::UnconnectedState)
        return false;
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
