#pragma once

#include <QFile>
#include <QTest>
#include <QtGlobal>

#include <signal.h>
#include <sys/types.h>

#include <utility>

// The keyring of the session that credential_session.sh runs, stopped while
// this lives or until resume(): every call to it waits unanswered, as calls to
// a store that is asking its user to unlock it do.
class KeyringPause
{
public:
    KeyringPause() : m_pid(qEnvironmentVariableIntValue("ORVANTA_KEYRING_PID"))
    {
        if (m_pid <= 0 || ::kill(m_pid, SIGSTOP) != 0)
            return;
        m_stopped = QTest::qWaitFor([this] { return state() == 'T'; }, 2000);
    }
    ~KeyringPause() { resume(); }
    Q_DISABLE_COPY_MOVE(KeyringPause)

    bool holds() const { return m_stopped; }
    void resume()
    {
        if (std::exchange(m_stopped, false))
            ::kill(m_pid, SIGCONT);
    }

private:
    // The process's state letter in /proc ('T' once stopped).
    char state() const
    {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(m_pid));
        if (!stat.open(QIODevice::ReadOnly))
            return '?';
        const QByteArray line = stat.readAll();
        const qsizetype name = line.lastIndexOf(')');
        return name >= 0 && name + 2 < line.size() ? line[name + 2] : '?';
    }

    qint64 m_pid;
    bool m_stopped = false;
};
