#pragma once

#include "Binding.h"

class QAction;

// The password box: a bound box that masks its text. The reveal action at its
// end (the eye, or Ctrl+Shift+R while the box has the focus) shows the text
// while it is on; the box masks again whenever it is given the row anew
// (another row, a re-read, a written or dropped edit, Esc) and whenever it is
// hidden. While masked nothing can be copied out of it.
// A password the table cannot open is locked: the box shows a notice instead,
// takes no typing and has nothing to reveal. So it is while the key is on its
// way, with a notice of its own; the password shows once the key comes.
class PasswordEdit : public BoundLineEdit
{
    Q_OBJECT
public:
    static const QString LockedNotice;
    static const QString LockedExplanation;
    static const QString FetchingNotice;
    static const QString FetchingExplanation;

    explicit PasswordEdit(QWidget *parent = nullptr);
    QAction *revealAction() const { return m_reveal; }

protected:
    void hideEvent(QHideEvent *event) override;

private:
    void showRow();
    // The notice and tooltip while the key is on its way.
    void showKeyOnItsWay();
    void reveal(bool on);

    QAction *m_reveal;
};
