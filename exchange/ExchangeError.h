#pragma once

#include <QString>

#include <stdexcept>

// A file another program wrote that cannot be read as such: what() is the
// message the user sees (UTF-8), e.g. "The quote that opens on line 4 is
// never closed."
class ExchangeError : public std::runtime_error
{
public:
    explicit ExchangeError(const QString &message) : std::runtime_error(message.toStdString()) {}
};
