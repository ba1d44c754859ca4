#pragma once

#include "DataFile.h"

#include <QSqlDatabase>
#include <QString>

// A connection of its own to an existing data file, let go however the scope
// ends. Queries on it must end before it does.
class ScopedConnection
{
public:
    explicit ScopedConnection(const QString &dataFilePath)
        : m_name(connectDataFile(dataFilePath, FileMode::Existing))
    {
    }
    ~ScopedConnection() { disconnectDataFile(m_name); }
    ScopedConnection(const ScopedConnection &) = delete;
    ScopedConnection &operator=(const ScopedConnection &) = delete;

    QSqlDatabase db() const { return QSqlDatabase::database(m_name, false); }

private:
    QString m_name;
};
