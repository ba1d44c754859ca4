#pragma once

#include <QObject>

#include <functional>

class QWidget;

// For the start-up programs: waits for the first paint of a window, then
// writes "painted <peak memory in kB> <count> <shared objects loaded>" on
// standard output and ends the process at once. Installed on the
// application, so that it sees the window's events whoever creates it.
class FirstPaint : public QObject
{
public:
    // window: the window to watch, null while it does not exist yet; count:
    // what the window holds (its tree's nodes), for the caller to check.
    FirstPaint(std::function<QWidget *()> window, std::function<int()> count);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void report();

    std::function<QWidget *()> m_window;
    std::function<int()> m_count;
    bool m_painted = false;
};
