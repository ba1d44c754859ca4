#include "tests/support/MessageRecorder.h"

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
}

MessageRecorder::~MessageRecorder()
{
    setMessageHook({});
    setQuestionHook({});
}
