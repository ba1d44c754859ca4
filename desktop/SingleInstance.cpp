#include "desktop/SingleInstance.h"
#include "desktop/HandOver.h"
#include "store/UserFolder.h"
#ifdef ORVANTA_HANDOVER_LINKED
#include "desktop/handover/LocalHandOver.h"
#endif

#include <QApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QPluginLoader>
#include <QStandardPaths>
#include <QTimer>
#include <QWidget>

#ifdef Q_OS_UNIX
#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

#ifdef Q_OS_UNIX
// Whether the path is a folder (not a link to one) of this user's own that
// no one else may enter.
bool privateFolder(const QString &path)
{
    struct stat info;
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISDIR(info.st_mode) &&
           info.st_uid == ::geteuid() && (info.st_mode & 077) == 0;
}

// The user's runtime folder, or where a session gives none, a private one of
// the user's own in the user's data folder (made 0700). Never Qt's own fall
// back (/tmp/runtime-USER), which another local user could make first, and
// never a path built on an empty one. Empty with whyNot when none will do.
QString claimFolder(QString &whyNot)
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir::isAbsolutePath(runtime) && privateFolder(runtime))
        return QDir::cleanPath(runtime);
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (data.isEmpty()) {
        whyNot = QStringLiteral("No folder for the claim on the catalogue: neither a runtime "
                                "folder nor a data folder of the user's own");
        return {};
    }
    const QString folder = data + QStringLiteral("/Orvanta/run");
    const QByteArray native = QFile::encodeName(folder);
    QDir().mkpath(data + QStringLiteral("/Orvanta"));
    ::mkdir(native.constData(), 0700);
    struct stat info;
    // One of the user's own that others may enter is closed to them first.
    if (::lstat(native.constData(), &info) == 0 && S_ISDIR(info.st_mode) &&
        info.st_uid == ::geteuid() && (info.st_mode & 077) != 0)
        ::chmod(native.constData(), 0700);
    if (!privateFolder(folder)) {
        whyNot = QStringLiteral("The folder %1 for the claim on the catalogue is not a private "
                                "folder of this user's own")
                     .arg(QDir::toNativeSeparators(folder));
        return {};
    }
    return folder;
}
#else
// Windows has no runtime folder (Qt answers with the home folder, the root of
// the user's profile): a folder of the program's own in the user's folder,
// which only the user (and the administrators) may open.
QString claimFolder(QString &whyNot)
{
    const QString user = UserFolder::path();
    const QString folder = user + QStringLiteral("/run");
    if (user.isEmpty() || !QDir().mkpath(folder)) {
        whyNot = QStringLiteral("No folder for the claim on the catalogue: %1 cannot be made")
                     .arg(QDir::toNativeSeparators(folder));
        return {};
    }
    return folder;
}
#endif

// The runtime folder's name for one program folder, without an extension:
// every path that leads to the folder (links, a missing trailing separator)
// names the same catalogue. A hash keeps the socket's path short.
QString runtimeName(const QString &claimFolder, const QString &programFolder)
{
    const QString canonical = QFileInfo(programFolder).canonicalFilePath();
    const QByteArray hash = QCryptographicHash::hash(
        (canonical.isEmpty() ? programFolder : canonical).toUtf8(), QCryptographicHash::Sha256);
    return claimFolder + QStringLiteral("/orvanta-") + QString::fromLatin1(hash.left(16).toHex());
}

// How often the window comes to the front at most.
constexpr qint64 RaiseEveryMs = 250;

#ifndef ORVANTA_HANDOVER_LINKED
// The hand-over plugin's file: beside the program (a portable folder, and
// every Windows layout), else in the installed program's library folder,
// which the build tree mirrors. Empty when neither has it.
QString handOverFile()
{
    const QString program = QCoreApplication::applicationDirPath();
    for (const QString &folder : {program, program + QStringLiteral("/" ORVANTA_HANDOVER_FOLDER)}) {
        const QString file = folder + QStringLiteral("/" ORVANTA_HANDOVER_FILE);
        if (QFileInfo::exists(file))
            return file;
    }
    return {};
}
#endif

} // namespace

SingleInstance::SingleInstance(const QString &programFolder)
    : m_programFolder(programFolder), m_claimFolder(claimFolder(m_error)),
      m_lockName(runtimeName(m_claimFolder, programFolder) + QStringLiteral(".lock")),
      m_socketName(runtimeName(m_claimFolder, programFolder) + QStringLiteral(".socket")),
      m_lock(m_lockName)
{
}

SingleInstance::~SingleInstance()
{
#ifdef Q_OS_UNIX
    if (m_folderLock >= 0)
        ::close(m_folderLock);
#endif
}

SingleInstance::Claim SingleInstance::claim(std::chrono::milliseconds patience, Asking asking)
{
    if (m_claimFolder.isEmpty())
        return Claim::Failed;
    const QDeadlineTimer deadline(patience);
    for (;;) {
        // A lock whose holder has ended is stale, and tryLock takes it over.
        if (m_lock.tryLock()) {
            if (holdFolder())
                return Claim::Won;
            // A copy with another runtime folder has the catalogue: it cannot
            // be asked, only waited for while it may be ending.
            m_lock.unlock();
            if (!m_error.isEmpty())
                return Claim::Failed;
            if (deadline.hasExpired())
                return Claim::Unreachable;
        } else if (m_lock.error() != QLockFile::LockFailedError) {
            m_error = m_lock.error() == QLockFile::PermissionError
                          ? QStringLiteral("Cannot create the lock file %1: permission denied")
                          : QStringLiteral("Cannot create the lock file %1");
            m_error = m_error.arg(QDir::toNativeSeparators(m_lockName));
            return Claim::Failed;
        } else if (HandOver *asker = asking == Asking::HandOver ? handOver() : nullptr) {
            if (asker->ask(m_socketName, deadline))
                return Claim::HandedOver;
            // The copy that holds the lock may not listen yet, or be ending.
            if (deadline.hasExpired())
                return Claim::Unreachable;
        } else if (!m_error.isEmpty()) {
            return Claim::Failed;
        } else if (deadline.hasExpired()) {
            // Without the plugin, or never asking, the copy that holds the
            // lock is only waited for while it may be ending.
            return Claim::Unreachable;
        }
        QEventLoop pause;
        QTimer::singleShot(std::chrono::milliseconds(50), &pause, &QEventLoop::quit);
        pause.exec();
    }
}

// The advisory lock on the program folder itself, held while this copy runs
// and let go by the system when it ends however it ends. Windows keeps every
// claim in one folder of the user's, so there the runtime lock alone does.
bool SingleInstance::holdFolder()
{
#ifdef Q_OS_UNIX
    if (m_folderLock >= 0)
        return true;
    const int folder =
        ::open(QFile::encodeName(m_programFolder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) {
        m_error = QStringLiteral("Cannot open the folder %1: %2")
                      .arg(QDir::toNativeSeparators(m_programFolder), qt_error_string(errno));
        return false;
    }
    if (::flock(folder, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(folder);
        if (error != EWOULDBLOCK)
            m_error = QStringLiteral("Cannot lock the folder %1: %2")
                          .arg(QDir::toNativeSeparators(m_programFolder), qt_error_string(error));
        return false;
    }
    m_folderLock = folder;
#endif
    return true;
}

void SingleInstance::setWindow(QWidget *window)
{
    m_window = window;
}

bool SingleInstance::listen()
{
    // Without the plugin there is no socket: the lock alone keeps later
    // copies off, and they are told that this one does not answer.
    if (!handOver())
        return m_error.isEmpty();
    if (m_handOver->listen(m_socketName, [this] { bringForward(); }))
        return true;
    m_error = m_handOver->errorString();
    return false;
}

// The plugin is looked for once and, found, stays loaded for the rest of the
// run. Null when it is not there (the executable copied alone, no error) or
// cannot be loaded (errorString()).
HandOver *SingleInstance::handOver()
{
    if (m_handOverLooked)
        return m_handOver.get();
    m_handOverLooked = true;
#ifdef ORVANTA_HANDOVER_LINKED
    // The benchmark's copy with the socket linked in, to weigh the plugin.
    m_handOver = std::make_unique<LocalHandOver>();
#else
    const QString file = handOverFile();
    if (file.isEmpty())
        return nullptr;
    QPluginLoader plugin(file);
    auto *factory = qobject_cast<HandOverFactory *>(plugin.instance());
    if (!factory) {
        m_error = QStringLiteral("Cannot load %1: %2")
                      .arg(QDir::toNativeSeparators(file), plugin.errorString());
        return nullptr;
    }
    m_handOver = factory->make();
#endif
    return m_handOver.get();
}

void SingleInstance::bringForward()
{
    // Many copies asking at once bring it to the front once: it is there.
    if (m_lastRaise.isValid() && m_lastRaise.elapsed() < RaiseEveryMs)
        return;
    m_lastRaise.start();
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
