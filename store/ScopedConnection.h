#pragma once

#include "store/DataFile.h"

#include <QSqlDatabase>
#include <QString>

#include <utility>

// A connection of its own to an existing data file, let go however the scope
// ends. Queries on it must end before it does. It can be handed on (moved)
// to whoever keeps using it, as start-up's does to the affiliates' table.
class ScopedConnection
{
public:
    explicit ScopedConnection(const QString &dataFilePath, FileMode mode = FileMode::Existing)
        : m_name(connectDataFile(dataFilePath, mode))
    {
    }
    ~ScopedConnection()
    {
        if (!m_name.isEmpty())
            disconnectDataFile(m_name);
    }
    ScopedConnection(ScopedConnection &&other) noexcept : m_name(std::exchange(other.m_name, {})) {}
    ScopedConnection(const ScopedConnection &) = delete;
    ScopedConnection &operator=(const ScopedConnection &) = delete;
    ScopedConnection &operator=(ScopedConnection &&) = delete;

    QSqlDatabase db() const { return QSqlDatabase::database(m_name, false); }

private:
    QString m_name;
};
