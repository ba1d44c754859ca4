#pragma once

#include <QString>

#include <stdexcept>

// An error of the tree or of its two files; what() is the message the user
// sees (UTF-8), e.g. "Invalid index" or "List index out of bounds (3)".
class TreeError : public std::runtime_error
{
public:
    explicit TreeError(const QString &message) : std::runtime_error(message.toStdString()) {}
};
