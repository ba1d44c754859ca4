#pragma once

#include "HandOver.h"

#include <QElapsedTimer>
#include <QLocalServer>
#include <QObject>

class QLocalSocket;

// The hand-over over a local socket (a Unix socket, a named pipe on
// Windows). The socket takes only the program's own request, and a flood of
// connections takes the socket away for half a second at a time.
class LocalHandOver : public HandOver
{
public:
    LocalHandOver();
    Q_DISABLE_COPY_MOVE(LocalHandOver)

    bool listen(const QString &socketName, std::function<void()> request) override;
    QString errorString() const override { return m_error; }
    bool ask(const QString &socketName, const QDeadlineTimer &deadline) override;

private:
    bool listenAgain();
    void take();
    void answer(QLocalSocket *copy);

    QLocalServer m_server;
    QString m_socketName;
    std::function<void()> m_request;
    QString m_error;
    QElapsedTimer m_takenSince; // the connections taken in the last second
    int m_taken = 0;
};

class HandOverPlugin : public QObject, public HandOverFactory
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID HandOverFactory_iid)
    Q_INTERFACES(HandOverFactory)

public:
    std::unique_ptr<HandOver> make() override { return std::make_unique<LocalHandOver>(); }
};
