#include "SingleInstance.h"
#include "UserFolder.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QTimer>
#include <QWidget>

namespace {

// Where the claims are made: the user's runtime folder, which the system
// empties when the user logs out. Windows has none (Qt answers with the home
// folder, the root of the user's profile), so there a folder of the
// program's own in the user's folder.
QString claimFolder()
{
#ifdef Q_OS_WIN
    const QString folder = UserFolder::path() + QStringLiteral("/run");
    QDir().mkpath(folder);
    return folder;
#else
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
#endif
}

// The runtime folder's name for one program folder, without an extension:
// every path that leads to the folder (links, a missing trailing separator)
// names the same catalogue. A hash keeps the socket's path short.
QString runtimeName(const QString &programFolder)
{
    const QString canonical = QFileInfo(programFolder).canonicalFilePath();
    const QByteArray hash = QCryptographicHash::hash(
        (canonical.isEmpty() ? programFolder : canonical).toUtf8(), QCryptographicHash::Sha256);
    return claimFolder() + QStringLiteral("/orvanta-") + QString::fromLatin1(hash.left(16).toHex());
}

// The running copy's answer to a copy that asks it to come to the front.
const char Answer = '1';

} // namespace

SingleInstance::SingleInstance(const QString &programFolder)
    : m_lockName(runtimeName(programFolder) + QStringLiteral(".lock")),
      m_socketName(runtimeName(programFolder) + QStringLiteral(".socket")), m_lock(m_lockName)
{
    QObject::connect(&m_server, &QLocalServer::newConnection, &m_server, [this] {
        while (QLocalSocket *copy = m_server.nextPendingConnection()) {
            bringForward();
            QObject::connect(copy, &QLocalSocket::disconnected, copy, &QObject::deleteLater);
            copy->write(&Answer, 1);
            copy->disconnectFromServer();
        }
    });
}

SingleInstance::Claim SingleInstance::claim(std::chrono::milliseconds patience)
{
    const QDeadlineTimer deadline(patience);
    for (;;) {
        // A lock whose holder has ended is stale, and tryLock takes it over.
        if (m_lock.tryLock())
            return listen() ? Claim::Won : Claim::Failed;
        if (m_lock.error() != QLockFile::LockFailedError) {
            m_error = m_lock.error() == QLockFile::PermissionError
                          ? QStringLiteral("Cannot create the lock file %1: permission denied")
                          : QStringLiteral("Cannot create the lock file %1");
            m_error = m_error.arg(QDir::toNativeSeparators(m_lockName));
            return Claim::Failed;
        }
        if (askRunningCopy(deadline))
            return Claim::HandedOver;
        // The copy that holds the lock may not listen yet, or be ending.
        if (deadline.hasExpired())
            return Claim::Unreachable;
        QEventLoop pause;
        QTimer::singleShot(std::chrono::milliseconds(50), &pause, &QEventLoop::quit);
        pause.exec();
    }
}

void SingleInstance::setWindow(QWidget *window)
{
    m_window = window;
}

bool SingleInstance::listen()
{
    // A socket left by a killed copy: the lock says that no copy uses it.
    QLocalServer::removeServer(m_socketName);
    if (m_server.listen(m_socketName))
        return true;
    m_error = QStringLiteral("Cannot listen on %1: %2")
                  .arg(QDir::toNativeSeparators(m_socketName), m_server.errorString());
    return false;
}

// The running copy's answer comes through its event loop, so this one waits
// in an event loop too: in one process (the tests) both sides then run.
bool SingleInstance::askRunningCopy(const QDeadlineTimer &deadline) const
{
    QLocalSocket socket;
    socket.connectToServer(m_socketName);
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

void SingleInstance::bringForward() const
{
    if (m_window) {
        // Minimised it comes back as it was before, maximised or not.
        m_window->setWindowState(m_window->windowState() & ~Qt::WindowMinimized);
        m_window->show();
        m_window->raise();
        m_window->activateWindow();
    }
    // A box that waits for an answer stays in front of the window it belongs to.
    if (QWidget *box = QApplication::activeModalWidget()) {
        box->raise();
        box->activateWindow();
    }
}
