#include "widgets/RepeatPressGuard.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QStyleHints>

void RepeatPressGuard::guard(QAbstractButton *button)
{
    button->installEventFilter(this);
}

bool RepeatPressGuard::eventFilter(QObject *watched, QEvent *event)
{
    // The second press of a double click comes as a press and then as a
    // double click: neither reaches the button.
    if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonDblClick)
        return QObject::eventFilter(watched, event);
    const auto *press = static_cast<QMouseEvent *>(event);
    if (press->button() != Qt::LeftButton)
        return false;
    const quint64 interval = QGuiApplication::styleHints()->mouseDoubleClickInterval();
    if (m_pressedAt && press->timestamp() >= *m_pressedAt &&
        press->timestamp() - *m_pressedAt < interval)
        return true;
    m_pressedAt = press->timestamp();
    return false;
}
