#pragma once

#include "store/DataFile.h"

#include <QSqlDatabase>
#include <QString>

#include <memory>
#include <utility>

// A connection of its own to an existing data file, let go however the scope
// ends. Queries on it must end before it does. It can be handed on (moved)
// to whoever keeps using it, as start-up's does to the affiliates' table, and
// shared: the connection is let go when its last holder ends.
class ScopedConnection
{
public:
    explicit ScopedConnection(const QString &dataFilePath, FileMode mode = FileMode::Existing)
        : m_name(std::make_shared<Name>(connectDataFile(dataFilePath, mode)))
    {
    }
    ScopedConnection(ScopedConnection &&other) noexcept = default;
    ScopedConnection(const ScopedConnection &) = delete;
    ScopedConnection &operator=(const ScopedConnection &) = delete;
    ScopedConnection &operator=(ScopedConnection &&) = delete;

    // Another holder of the same connection: one transaction spans the
    // writes of both.
    ScopedConnection share() const { return ScopedConnection(m_name); }

    QSqlDatabase db() const { return QSqlDatabase::database(m_name->name, false); }

private:
    struct Name
    {
        explicit Name(QString connection) : name(std::move(connection)) {}
        ~Name() { disconnectDataFile(name); }
        Name(const Name &) = delete;
        Name &operator=(const Name &) = delete;
        QString name;
    };
    explicit ScopedConnection(std::shared_ptr<Name> name) : m_name(std::move(name)) {}

    std::shared_ptr<Name> m_name;
};
