#pragma once

#include <QString>

#include <stdexcept>

// An operation the database engine refused; what() is the engine's own text
// (UTF-8), which the windows show to the user unchanged.
class StoreError : public std::runtime_error
{
public:
    explicit StoreError(const QString &engineText)
        : std::runtime_error(engineText.toStdString())
    {
    }
};
