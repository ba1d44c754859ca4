#include "Messages.h"

#include <QApplication>
#include <QMessageBox>

namespace {

MessageHook &hook()
{
    static MessageHook h;
    return h;
}

void show(MessageKind kind, const QString &title, const QString &text)
{
    if (hook()) {
        hook()(kind, title, text);
        return;
    }
    QMessageBox box(QMessageBox::Critical, title, text, QMessageBox::Ok,
                    QApplication::activeWindow());
    // A caption in the text may look like markup ("<b>X</b>"): shown as it is.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

} // namespace

void showError(const QString &text)
{
    show(MessageKind::Error, QStringLiteral("Error"), text);
}

void showApplicationError(const QString &text)
{
    const bool addPeriod = !text.isEmpty() && text.back().unicode() > u'.';
    show(MessageKind::ApplicationError, ApplicationTitle,
         addPeriod ? text + QLatin1Char('.') : text);
}

void setMessageHook(MessageHook h)
{
    hook() = std::move(h);
}
