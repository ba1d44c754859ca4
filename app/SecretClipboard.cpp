#include "SecretClipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace {

const QByteArray HintValue = QByteArrayLiteral("secret");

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
