#include "widgets/Messages.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace {

MessageHook &hook()
{
    // Built on the first call, so a hook set during another file's static initialisation still
    // finds it ready.
    static MessageHook h;
    return h;
}

QuestionHook &questionHook()
{
    static QuestionHook h;
    return h;
}

ProceedHook &proceedHook()
{
    static ProceedHook h;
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
    // back() needs a non-empty text, hence the first test. A final "e" (101) is above "." (46) and
    // gets a period; ")" (41) does not.
    const bool addPeriod = !text.isEmpty() && text.back().unicode() > u'.';
    show(MessageKind::ApplicationError, ApplicationTitle,
         addPeriod ? text + QLatin1Char('.') : text);
}

void showInformation(const QString &text, const QString &details)
{
    if (hook()) {
        hook()(MessageKind::Information, ApplicationTitle,
               details.isEmpty() ? text : text + QStringLiteral("\n\n") + details);
        return;
    }
    QMessageBox box(QMessageBox::Information, ApplicationTitle, text, QMessageBox::Ok,
                    QApplication::activeWindow());
    box.setTextFormat(Qt::PlainText);
    box.setDetailedText(details);
    box.exec();
}

bool askToProceed(const QString &text, const QString &proceedLabel)
{
    if (proceedHook())
        return proceedHook()(ApplicationTitle, text);
    QMessageBox box(QMessageBox::Warning, ApplicationTitle, text, QMessageBox::Cancel,
                    QApplication::activeWindow());
    box.setTextFormat(Qt::PlainText);
    QPushButton *proceed = box.addButton(proceedLabel, QMessageBox::AcceptRole);
    box.setDefaultButton(QMessageBox::Cancel);
    box.setEscapeButton(QMessageBox::Cancel);
    box.exec();
    return box.clickedButton() == proceed;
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
    // Anything but Save or Discard counts as Cancel, so closing the box never discards changes.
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

void setProceedHook(ProceedHook h)
{
    proceedHook() = std::move(h);
}
