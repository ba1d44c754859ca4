#include "bench/FirstPaint.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QWidget>

#include <cstdio>
#include <cstdlib>

#ifdef Q_OS_LINUX
#include <link.h>
#endif

namespace {

// The process's peak resident memory so far, in kB (VmHWM).
long long peakKilobytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// How many shared objects the process has loaded, the program itself
// included: what its start-up paid the dynamic loader for. -1 where the
// system does not tell.
int loadedObjects()
{
#ifdef Q_OS_LINUX
    int count = 0;
    dl_iterate_phdr(
        [](dl_phdr_info *, size_t, void *data) { return ++*static_cast<int *>(data), 0; }, &count);
    return count;
#else
    return -1;
#endif
}

} // namespace

FirstPaint::FirstPaint(std::function<QWidget *()> window, std::function<int()> count)
    : m_window(std::move(window)), m_count(std::move(count))
{
    QCoreApplication::instance()->installEventFilter(this);
}

bool FirstPaint::eventFilter(QObject *watched, QEvent *event)
{
    if (!m_painted && event->type() == QEvent::Paint && watched == m_window()) {
        m_painted = true;
        // Once the whole frame is drawn: the window's children paint after it.
        QMetaObject::invokeMethod(this, &FirstPaint::report, Qt::QueuedConnection);
    }
    return false;
}

void FirstPaint::report()
{
    std::printf("painted %lld %d %d\n", peakKilobytes(), m_count(), loadedObjects());
    std::fflush(stdout);
    std::_Exit(EXIT_SUCCESS);
}
