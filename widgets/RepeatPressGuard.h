#pragma once

#include <QObject>

#include <optional>

class QAbstractButton;

// Buttons that each do something the next one must not be pressed for by
// accident, as when a delete shows another pane whose delete button sits at
// the same place. After a mouse press on one of them, a second press on any
// of them within the system's double-click time is the rest of a double
// click and does nothing. The time is the one between the presses' own
// timestamps, as the user made them, whenever the program comes to handle
// them. Keys press the buttons every time.
class RepeatPressGuard : public QObject
{
public:
    explicit RepeatPressGuard(QObject *parent = nullptr) : QObject(parent) {}

    void guard(QAbstractButton *button);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The timestamp of the last press that went through.
    std::optional<quint64> m_pressedAt;
};
