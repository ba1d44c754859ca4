#pragma once

#include <QStringList>

// Records each message box as "title|text" instead of showing it, while it
// lives.
class MessageRecorder
{
public:
    MessageRecorder();
    ~MessageRecorder();
    Q_DISABLE_COPY_MOVE(MessageRecorder)

    QStringList messages;
};
