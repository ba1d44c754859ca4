#pragma once

#include "desktop/HandOver.h"

#include <QDeadlineTimer>
#include <QLocalServer>
#include <QObject>
#include <QTimer>

#include <deque>

class QLocalSocket;

// The hand-over over a local socket (a Unix socket, a named pipe on
// Windows). The socket takes only the program's own request, and listens
// for as long as this object lives, whatever connects to it: a flood of
// connections that send nothing, or something else, cannot keep a starting
// copy's request out.
class LocalHandOver : public HandOver
{
public:
    LocalHandOver();
    Q_DISABLE_COPY_MOVE(LocalHandOver)

    bool listen(const QString &socketName, std::function<void()> request) override;
    QString errorString() const override { return m_error; }
    bool ask(const QString &socketName, const QDeadlineTimer &deadline) override;

private:
    struct Waiting
    {
        QLocalSocket *copy;
        QDeadlineTimer until;
    };

    void take();
    void answer(QLocalSocket *copy);
    void letGo(QLocalSocket *copy);
    void forget(QLocalSocket *copy);
    void letGoOverdue();

    std::function<void()> m_request;
    QString m_error;
    // The connections that have not sent the whole request yet, oldest
    // first; one timer for the oldest's time.
    std::deque<Waiting> m_waiting;
    QTimer m_overdue;
    // Last, so that it goes first: its connections end with it, and leave
    // the list above as they end.
    QLocalServer m_server;
};

class HandOverPlugin : public QObject, public HandOverFactory
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID HandOverFactory_iid)
    Q_INTERFACES(HandOverFactory)

public:
    std::unique_ptr<HandOver> make() override { return std::make_unique<LocalHandOver>(); }
};
