#include "MessageRecorder.h"

#include "Messages.h"

MessageRecorder::MessageRecorder()
{
    setMessageHook([this](MessageKind, const QString &title, const QString &text) {
        messages << title + QLatin1Char('|') + text;
    });
}

MessageRecorder::~MessageRecorder()
{
    setMessageHook({});
}
