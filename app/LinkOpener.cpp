/*
 * Turns a typed text into a web address and hands it to the browser. targetOf() only decides,
 * giving either a URL or a refusal, and open() acts on that: it shows the refusal or passes the
 * URL on. The hook, one for the whole process, takes the browser's place while it is set.
 */
#include "LinkOpener.h"

#include "Messages.h"

#include <QDesktopServices>
#include <QRegularExpression>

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
    // The lookahead turns down a colon followed by digits up to "/", "?", "#" or the end:
    // "example.com:8080/x" gives no scheme, "mailto:a" gives "mailto".
    static const QRegularExpression form(
        QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]*):(?!\\d+(?:[/?#]|$))"));
    return form.match(text).captured(1);
}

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

    // Without the prefix QUrl would read "example.com:8080" as having the scheme "example.com";
    // with it, host and port come out as such.
    const QUrl url(scheme.isEmpty() ? QStringLiteral("https://") + address : address);
    // A valid URL can still have no host, as "http:abc" does.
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
    const bool taken = hook() ? hook()(target.url) : QDesktopServices::openUrl(target.url);
    if (!taken)
        showError(QStringLiteral("The browser could not be started for %1")
                      .arg(target.url.toDisplayString()));
    return taken;
}

void setBrowserHook(BrowserHook h)
{
    hook() = std::move(h);
}

} // namespace LinkOpener
