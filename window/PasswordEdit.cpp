/*
 * Shows a bound password masked or in the clear and copies it whole. The reveal action's checked
 * state is the switch for the masking: showing a row or hiding the box only unchecks it, and its
 * toggled signal runs reveal(). The row's lock is not stored here; currentLock() asks the binding
 * again for each row shown and each copy, so a copy goes by the lock as it is then.
 */
#include "window/PasswordEdit.h"

#include "desktop/SecretClipboard.h"
#include "window/BoxMenu.h"
#include "window/PictureList.h"

#include <QAction>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

// The notices go into the placeholder, which a line edit draws only while it is empty; the
// explanations go into the tooltip.
const QString PasswordEdit::LockedNotice = QStringLiteral("Locked: no key here");
const QString PasswordEdit::LockedExplanation = QStringLiteral(
    "Locked: this computer does not hold the key for this password, or the stored value is "
    "damaged. The password is kept as it is; the other fields can still be edited and saved.");
const QString PasswordEdit::NotCopiedNotice = QStringLiteral("Not copied: no key here");
const QString PasswordEdit::NotCopiedYetNotice = QStringLiteral("Not copied: no key yet");
const QString PasswordEdit::FetchingNotice = QStringLiteral("Fetching the key\u2026");
const QString PasswordEdit::FetchingExplanation = QStringLiteral(
    "The key for the passwords is on its way from the credential store, which may be waiting for "
    "you to unlock it. The password shows here as soon as the key comes; the other fields can be "
    "edited meanwhile.");

namespace {

// An open eye, on the pictures' 16 x 16 grid.
void openEye(QPainter &p)
{
    // A quadratic curve goes only halfway to its control point: with ends at y 8 and controls at y
    // 1 and 15, the lids reach y 4.5 and 11.5, so the iris, from y 5 to 11, just fits between
    // them.
    QPainterPath lids;
    lids.moveTo(1, 8);
    lids.quadTo(8, 1, 15, 8);
    lids.quadTo(8, 15, 1, 8);
    p.setPen(QColor(0x40, 0x40, 0x40));
    p.setBrush(Qt::white);
    p.drawPath(lids);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x20, 0x60, 0xe0));
    p.drawEllipse(QPointF(8, 8), 3, 3);
    p.setBrush(Qt::black);
    p.drawEllipse(QPointF(8, 8), 1.2, 1.2);
}

// The same eye struck through, while the text shows.
void struckEye(QPainter &p)
{
    // The eye leaves the painter without a pen, so the stroke sets its own, and comes last to lie
    // on top.
    openEye(p);
    p.setPen(QPen(QColor(0x40, 0x40, 0x40), 1.5));
    p.drawLine(QPointF(2, 14), QPointF(14, 2));
}

} // namespace

PasswordEdit::PasswordEdit(QWidget *parent) : BoundLineEdit(parent), m_reveal(new QAction(this))
{
    setEchoMode(QLineEdit::Password);
    m_reveal->setCheckable(true);
    m_reveal->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R));
    m_reveal->setShortcutContext(Qt::WidgetShortcut);
    addAction(m_reveal, QLineEdit::TrailingPosition);
    // Called directly, since an unchecked action emits no toggled signal on being unchecked; it
    // gives the first icon and texts. The shortcut must be set by now, as the tooltip quotes it.
    reveal(false);
    connect(m_reveal, &QAction::toggled, this, &PasswordEdit::reveal);
    connect(this, &BoundLineEdit::rowShown, this, &PasswordEdit::showRow);
    setUpCopy();
}

void PasswordEdit::reveal(bool on)
{
    setEchoMode(on ? QLineEdit::Normal : QLineEdit::Password);
    m_reveal->setIcon(PictureList::drawn(on ? struckEye : openEye));
    const QString what =
        on ? QStringLiteral("Hide the password") : QStringLiteral("Show the password");
    m_reveal->setText(what);
    m_reveal->setToolTip(what + QStringLiteral(" (") +
                         m_reveal->shortcut().toString(QKeySequence::NativeText) +
                         QLatin1Char(')'));
}

void PasswordEdit::showRow()
{
    m_reveal->setChecked(false);
    const ColumnLock lock = currentLock();
    // A key still on its way counts as locked here too.
    const bool locked = lock.state != ColumnLock::State::Open;
    if (locked)
        setReadOnly(true);
    // Qt disables a hidden action, so the shortcut goes with the eye.
    m_reveal->setVisible(!locked);
    // The empty text also clears a notice left by a refused copy.
    setPlaceholderText(locked ? LockedNotice : QString());
    // Where the computer has no key, the tooltip says why.
    setToolTip(locked
                   ? LockedExplanation +
                         (lock.whyNoKey.isEmpty() ? QString() : QLatin1Char('\n') + lock.whyNoKey)
                   : QString());
    // Comes last, because it replaces the locked notice and tooltip just set.
    if (lock.state == ColumnLock::State::KeyComing)
        showKeyOnItsWay();
}

void PasswordEdit::showKeyOnItsWay()
{
    setPlaceholderText(FetchingNotice);
    setToolTip(FetchingExplanation);
}

void PasswordEdit::hideEvent(QHideEvent *event)
{
    m_reveal->setChecked(false);
    BoundLineEdit::hideEvent(event);
}

void PasswordEdit::setUpCopy()
{
    m_clipboard = new SecretClipboard(SecretClipboard::ClearAfter, this);
    // With the clipboard object as receiver, the connection ends by itself if the box is destroyed
    // before the program quits.
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, m_clipboard,
            &SecretClipboard::clearIfStillHeld);
    auto *copy = new QAction(QStringLiteral("Copy password"), this);
    connect(copy, &QAction::triggered, this, &PasswordEdit::copyPassword);
    // The menu's own "Copy" copies as Ctrl+C does, not greyed out beside it.
    BoxMenu::addItems(this, {copy}, copy);
}

// Ctrl+C copies the password as "Copy password" does; the box's own copy
// would copy nothing while it masks, and the selected part alone, unmarked,
// while it shows.
void PasswordEdit::keyPressEvent(QKeyEvent *event)
{
    if (event->matches(QKeySequence::Copy)) {
        copyPassword();
        event->accept();
        return;
    }
    BoundLineEdit::keyPressEvent(event);
}

void PasswordEdit::copyPassword()
{
    // A refused copy changes only the placeholder and leaves the clipboard alone; the notice stays
    // until showRow() sets the next one.
    switch (currentLock().state) {
    case ColumnLock::State::Open:
        break;
    case ColumnLock::State::Locked:
        setPlaceholderText(NotCopiedNotice);
        return;
    case ColumnLock::State::KeyComing:
        setPlaceholderText(NotCopiedYetNotice);
        return;
    }
    // An empty box leaves the clipboard as it is.
    if (!text().isEmpty())
        m_clipboard->copy(text());
}

ColumnLock PasswordEdit::currentLock() const
{
    // A box with no binding gets a default-constructed lock.
    const Binding *bound = binding();
    return bound ? bound->lockOf(column()) : ColumnLock();
}
