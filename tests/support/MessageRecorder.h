#pragma once

#include "widgets/Messages.h"

#include <QList>
#include <QStringList>

// Records each message box as "title|text" instead of showing it, while it
// lives; a question is recorded the same way and given the next of the
// answers (Cancel once none is left), a question to proceed the next of
// proceedAnswers (no once none is left), and a file or folder asked for the
// next of chosenFiles (none, as a cancelled dialog, once none is left), its
// dialog's title recorded in fileTitles.
class MessageRecorder
{
public:
    MessageRecorder();
    ~MessageRecorder();
    Q_DISABLE_COPY_MOVE(MessageRecorder)

    QStringList messages;
    QList<SaveAnswer> answers;
    QList<bool> proceedAnswers;
    QStringList chosenFiles;
    QStringList fileTitles;
};
