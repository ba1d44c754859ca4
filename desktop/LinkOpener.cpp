#include "desktop/LinkOpener.h"

#include "widgets/Messages.h"

#include <QRegularExpression>

#ifdef Q_OS_WIN
#include <QCoreApplication>
#include <QThread>
#include <QWinEventNotifier>

#include <memory>
#include <string>

#include <windows.h>
// After windows.h, whose types it uses.
#include <shellapi.h>
#else
#include <QDesktopServices>
#endif

#include <algorithm>

namespace {

LinkOpener::BrowserHook &hook()
{
    static LinkOpener::BrowserHook h;
    return h;
}

LinkOpener::Target refused(const QString &reason)
{
    return {QUrl(), reason};
}

// The scheme the text begins with (the name before its first ":"), or an
// empty string. A host followed by its port ("example.com:8080") has none.
QString schemeOf(const QString &text)
{
    static const QRegularExpression form(
        QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]*):(?!\\d+(?:[/?#]|$))"));
    return form.match(text).captured(1);
}

#ifdef Q_OS_WIN
// Windows hands the address to the program registered for its scheme, and
// the call succeeds once that program has started. The program may still
// find no browser and end with failure (Wine's winebrowser does where none
// is installed): its exit code is the rest of the call's result, reported
// by failedLater() when it comes.
bool startBrowser(const QUrl &url, const std::function<void()> &failedLater)
{
    const std::wstring address = url.toString(QUrl::FullyEncoded).toStdWString();
    SHELLEXECUTEINFOW call = {};
    call.cbSize = sizeof call;
    call.fMask = SEE_MASK_NOCLOSEPROCESS;
    call.lpFile = address.c_str();
    call.nShow = SW_SHOWNORMAL;
    bool started = false;
    // The shell may wait for the handler in a message loop of its own, which
    // must not run this program's events: in a thread of its own, with the
    // COM apartment the shell needs, as Qt's own opener does.
    const std::unique_ptr<QThread> shell(QThread::create([&call, &started] {
        if (SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE))) {
            started = ShellExecuteExW(&call);
            CoUninitialize();
        }
    }));
    shell->start();
    shell->wait();
    if (!started)
        return false;
    // No process when a running program took the address.
    if (!call.hProcess)
        return true;
    const HANDLE handler = call.hProcess;
    auto *watch = new QWinEventNotifier(handler, QCoreApplication::instance());
    QObject::connect(watch, &QObject::destroyed, [handler] { CloseHandle(handler); });
    QObject::connect(watch, &QWinEventNotifier::activated, watch, [watch, failedLater] {
        watch->setEnabled(false);
        watch->deleteLater();
        DWORD code = 0;
        if (GetExitCodeProcess(watch->handle(), &code) && code != 0)
            failedLater();
    });
    return true;
}
#else
bool startBrowser(const QUrl &url, const std::function<void()> &)
{
    return QDesktopServices::openUrl(url);
}
#endif

} // namespace

namespace LinkOpener {

Target targetOf(const QString &text)
{
    const QString address = text.trimmed();
    if (address.isEmpty())
        return refused(QStringLiteral("There is no address to open"));
    if (std::any_of(address.begin(), address.end(), [](QChar c) { return c.isSpace(); }))
        return refused(
            QStringLiteral("\"%1\" is not a web address: it has blanks in it").arg(address));

    const QString scheme = schemeOf(address).toLower();
    if (!scheme.isEmpty() && scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return refused(QStringLiteral("Only http and https addresses are opened, not \"%1:\" ones")
                           .arg(scheme));

    const QUrl url(scheme.isEmpty() ? QStringLiteral("https://") + address : address);
    if (!url.isValid() || url.host().isEmpty())
        return refused(QStringLiteral("\"%1\" is not a web address").arg(address));
    return {url, QString()};
}

bool open(const QString &text)
{
    const Target target = targetOf(text);
    if (target.url.isEmpty()) {
        showError(target.refusal);
        return false;
    }
    const QString failure =
        QStringLiteral("The browser could not be started for %1").arg(target.url.toDisplayString());
    const auto fail = [failure] { showError(failure); };
    const bool taken = hook() ? hook()(target.url) : startBrowser(target.url, fail);
    if (!taken)
        fail();
    return taken;
}

void setBrowserHook(BrowserHook h)
{
    hook() = std::move(h);
}

} // namespace LinkOpener
