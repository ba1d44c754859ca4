#pragma once

#include <QString>
#include <QUrl>

#include <functional>

// Opening a URL box's text in the user's default browser. Only web addresses
// open: http and https. A text without a scheme is taken as https; any other
// scheme, or a text that is no address, opens nothing. Blanks around the
// text are not part of the address (a box's text is often pasted with them);
// a blank inside it is, so such a text is no address.
namespace LinkOpener {

// What a box's text opens: the address, or why it opens nothing.
struct Target
{
    QUrl url;        // empty when nothing opens
    QString refusal; // the reason, for the "Error" box; empty when url opens
};

Target targetOf(const QString &text);

// Opens the text's address in the browser, or shows in the "Error" box why
// it opens nothing or why the browser could not be started. True when the
// system took the address. On Windows the program it hands the address to
// may still end with failure, having found no browser: that comes to the
// "Error" box as well, when it ends.
bool open(const QString &text);

// Tests take the address here instead of starting a browser; an empty hook
// starts the browser again. The hook returns whether the address was taken.
using BrowserHook = std::function<bool(const QUrl &url)>;
void setBrowserHook(BrowserHook hook);

} // namespace LinkOpener
