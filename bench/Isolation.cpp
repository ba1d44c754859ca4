/*
 * Moves the process's folders and session bus away from the user's and filters one warning out of
 * Qt's messages; isolate() must run before the application object is made, as that picks the
 * platform.
 */
#include "bench/Isolation.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtGlobal>

namespace {

QtMessageHandler standardHandler = nullptr;

void dropRaiseWarning(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (text != QLatin1String("This plugin does not support raise()"))
        standardHandler(type, context, text);
}

} // namespace

void isolate(const QTemporaryDir &user, const QString &runtimeFolder)
{
    const QString run =
        runtimeFolder.isEmpty() ? user.filePath(QStringLiteral("run")) : runtimeFolder;
    QDir().mkpath(run);
    // mkpath leaves the mode to the umask, but a runtime folder must be its owner's alone.
    QFile::setPermissions(run, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + QFile::encodeName(run) + "/no-bus");
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(run));
    qputenv("ORVANTA_USER_FOLDER",
            QFile::encodeName(user.filePath(QStringLiteral("data/Orvanta"))));
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

void quietRaise()
{
    // Call this once: a second call would make dropRaiseWarning its own standardHandler.
    standardHandler = qInstallMessageHandler(dropRaiseWarning);
}
