#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <optional>

// A password copied to the system clipboard. It is marked for clipboard
// managers as a secret, so that they neither keep nor show it (on Windows
// also with the marks that keep it out of the clipboard history and the
// cloud clipboard), and taken off
// the clipboard again after a while, or when the program ends, unless the
// clipboard holds something else by then (a username is copied plainly,
// with QClipboard::setText, and is left alone).
class SecretClipboard : public QObject
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds ClearAfter{30000};
    // The mark: this format holding "secret".
    static const QString HintFormat;

    explicit SecretClipboard(std::chrono::milliseconds clearAfter = ClearAfter,
                             QObject *parent = nullptr);

    // Puts secret on the clipboard, marked, for the whole time again.
    void copy(const QString &secret);
    // Clears the clipboard if it still holds the secret copied last, marked;
    // the program calls it when it ends.
    void clearIfStillHeld();

private:
    bool stillHeld() const;

    QTimer m_timer;
    // The secret copied last, until it is cleared or found replaced.
    std::optional<QString> m_copied;
};
