#include "widgets/Messages.h"

#include <QApplication>
#include <QMessageBox>

namespace {

MessageHook &hook()
{
    static MessageHook h;
    return h;
}

QuestionHook &questionHook()
{
    static QuestionHook h;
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

SaveAnswer askToSave(const QString &text)
{
    if (questionHook())
        return questionHook()(ApplicationTitle, text);
    QMessageBox box(QMessageBox::Warning, ApplicationTitle, text,
                    QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel,
                    QApplication::activeWindow());
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(QMessageBox::Save);
    box.setEscapeButton(QMessageBox::Cancel);
    switch (box.exec()) {
    case QMessageBox::Save:
        return SaveAnswer::Save;
    case QMessageBox::Discard:
        return SaveAnswer::Discard;
    default:
        return SaveAnswer::Cancel;
    }
}

void setMessageHook(MessageHook h)
{
    hook() = std::move(h);
}

void setQuestionHook(QuestionHook h)
{
    questionHook() = std::move(h);
}
