#pragma once

#include <QString>

#include <functional>

// The application title: the main window's caption and the title of the
// application error box.
inline const QString ApplicationTitle = QStringLiteral("Orvanta");

// The two ways a message reaches the user. Both are modal, with the error
// icon and one OK button.
enum class MessageKind {
    Error,            // a refusal of the program's own, titled "Error", text unchanged
    ApplicationError, // an error raised by the store, the tree or a file
    Information       // what a long command did, titled with the application title
};

void showError(const QString &text);
// Titled with the application title; a period is added when the text's last
// character comes after "." in the code table. The texts come from the
// database engine, the system and the tree files' reader, each ending its
// sentences its own way: a text ending in a letter or a digit gets its full
// stop, one ending in ".", "!", ")" or a blank is left as it is, so that no
// message shows two. Users quote these texts when they ask for help: the one
// rule keeps each text the same wherever it comes from.
void showApplicationError(const QString &text);

// What a command that works on many entries did (an import, an export):
// titled with the application title, with the information icon. The details,
// when there are any (the lines it skipped, say), show under "Show
// Details...", where they can be selected and copied.
void showInformation(const QString &text, const QString &details = {});

// Asks whether to save changes not written yet before they would be lost:
// titled with the application title, with Save (the default), Discard and
// Cancel (also Esc and the box's close box).
enum class SaveAnswer { Save, Discard, Cancel };
SaveAnswer askToSave(const QString &text);

// Asks before something the user should think twice about (a file that
// holds the passwords in clear): a warning titled with the application
// title, with a button named for what it does and Cancel, the default (also
// Esc). Whether the user chose to go on.
bool askToProceed(const QString &text, const QString &proceedLabel);

// Tests record the messages here instead of blocking on a modal box; an empty
// hook shows the boxes again.
using MessageHook = std::function<void(MessageKind, const QString &title, const QString &text)>;
void setMessageHook(MessageHook hook);
// The same for the questions, which the hook answers.
using QuestionHook = std::function<SaveAnswer(const QString &title, const QString &text)>;
void setQuestionHook(QuestionHook hook);
using ProceedHook = std::function<bool(const QString &title, const QString &text)>;
void setProceedHook(ProceedHook hook);
