#pragma once

#include <QSqlError>
#include <QString>

#include <stdexcept>

// An operation the database engine refused; what() is the engine's own text
// (UTF-8), which the windows show to the user unchanged.
class StoreError : public std::runtime_error
{
public:
    explicit StoreError(const QString &engineText) : std::runtime_error(engineText.toStdString()) {}
    // The engine's message; Qt's own wording only where the engine gave none
    // (no driver, no connection).
    explicit StoreError(const QSqlError &error)
        : StoreError(error.databaseText().isEmpty() ? error.text() : error.databaseText())
    {
    }
};
