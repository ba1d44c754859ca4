#pragma once

#include "widgets/Messages.h"

#include <QList>
#include <QStringList>

// Records each message box as "title|text" instead of showing it, while it
// lives; a question is recorded the same way and given the next of the
// answers (Cancel once none is left).
class MessageRecorder
{
public:
    MessageRecorder();
    ~MessageRecorder();
    Q_DISABLE_COPY_MOVE(MessageRecorder)

    QStringList messages;
    QList<SaveAnswer> answers;
};
