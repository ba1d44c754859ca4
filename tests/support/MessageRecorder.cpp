#include "tests/support/MessageRecorder.h"

#include "widgets/FileChoice.h"
#include "widgets/Messages.h"

MessageRecorder::MessageRecorder()
{
    setMessageHook([this](MessageKind, const QString &title, const QString &text) {
        messages << title + QLatin1Char('|') + text;
    });
    setQuestionHook([this](const QString &title, const QString &text) {
        messages << title + QLatin1Char('|') + text;
        return answers.isEmpty() ? SaveAnswer::Cancel : answers.takeFirst();
    });
    setProceedHook([this](const QString &title, const QString &text) {
        messages << title + QLatin1Char('|') + text;
        return !proceedAnswers.isEmpty() && proceedAnswers.takeFirst();
    });
    setFileChoiceHook([this](FileChoiceKind, const QString &title) {
        fileTitles << title;
        return chosenFiles.isEmpty() ? QString() : chosenFiles.takeFirst();
    });
}

MessageRecorder::~MessageRecorder()
{
    setMessageHook({});
    setQuestionHook({});
    setProceedHook({});
    setFileChoiceHook({});
}
