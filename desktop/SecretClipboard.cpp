#include "desktop/SecretClipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace {

const QByteArray HintValue = QByteArrayLiteral("secret");

#ifdef Q_OS_WIN
// Windows' own marks for a secret, as registered clipboard formats: no
// clipboard monitor records it, and neither the clipboard history nor the
// cloud clipboard takes it (a DWORD 0 each).
void markForWindows(QMimeData &data)
{
    const auto format = [](const char *name) {
        return QStringLiteral("application/x-qt-windows-mime;value=\"%1\"")
            .arg(QLatin1String(name));
    };
    const QByteArray no(4, '\0');
    data.setData(format("ExcludeClipboardContentFromMonitorProcessing"), no);
    data.setData(format("CanIncludeInClipboardHistory"), no);
    data.setData(format("CanUploadToCloudClipboard"), no);
}
#endif

} // namespace

const QString SecretClipboard::HintFormat = QStringLiteral("x-kde-passwordManagerHint");

SecretClipboard::SecretClipboard(std::chrono::milliseconds clearAfter, QObject *parent)
    : QObject(parent)
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(clearAfter);
    connect(&m_timer, &QTimer::timeout, this, &SecretClipboard::clearIfStillHeld);
}

void SecretClipboard::copy(const QString &secret)
{
    auto *data = new QMimeData;
    data->setText(secret);
    data->setData(HintFormat, HintValue);
#ifdef Q_OS_WIN
    markForWindows(*data);
#endif
    QGuiApplication::clipboard()->setMimeData(data);
    m_copied = secret;
    m_timer.start();
}

void SecretClipboard::clearIfStillHeld()
{
    m_timer.stop();
    if (stillHeld())
        QGuiApplication::clipboard()->clear();
    m_copied.reset();
}

// Compared by content: what the clipboard hands back need not be the data
// this put there, and another program may have copied since.
bool SecretClipboard::stillHeld() const
{
    if (!m_copied)
        return false;
    const QMimeData *now = QGuiApplication::clipboard()->mimeData();
    return now && now->data(HintFormat) == HintValue && now->hasText() && now->text() == *m_copied;
}
