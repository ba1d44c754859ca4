#pragma once

#include "window/Binding.h"

class QAction;
class SecretClipboard;

// The password box: a bound box that masks its text. The reveal action at its
// end (the eye, or Ctrl+Shift+R while the box has the focus) shows the text
// while it is on; the box masks again whenever it is given the row anew
// (another row, a re-read, a written or dropped edit, Esc) and whenever it is
// hidden. "Copy password" in its context menu, the menu's own "Copy", or
// Ctrl+C, copies the whole password, shown or not, as a secret for clipboard managers that is taken
// off the clipboard again after a while or when the program ends.
// A password the table cannot open is locked: the box shows a notice instead,
// takes no typing, has nothing to reveal and nothing to copy. So it is while
// the key is on its way, with a notice of its own; the password shows once
// the key comes.
class PasswordEdit : public BoundLineEdit
{
    Q_OBJECT
public:
    static const QString LockedNotice;
    static const QString LockedExplanation;
    static const QString FetchingNotice;
    static const QString FetchingExplanation;
    // The notice of a locked password after a copy was asked for: no key
    // here, or none yet while it is on its way.
    static const QString NotCopiedNotice;
    static const QString NotCopiedYetNotice;

    explicit PasswordEdit(QWidget *parent = nullptr);
    QAction *revealAction() const { return m_reveal; }

protected:
    void hideEvent(QHideEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void showRow();
    // The notice and tooltip while the key is on its way.
    void showKeyOnItsWay();
    void reveal(bool on);
    void setUpCopy();
    void copyPassword();
    // Whether the shown row's password opens.
    ColumnLock currentLock() const;

    QAction *m_reveal;
    SecretClipboard *m_clipboard = nullptr;
};
