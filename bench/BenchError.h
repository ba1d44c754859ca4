#pragma once

#include <QString>

#include <stdexcept>

// A case whose result is wrong, or whose set-up failed: the run stops.
class BenchError : public std::runtime_error
{
public:
    explicit BenchError(const QString &what) : std::runtime_error(what.toStdString()) {}
};

inline void check(bool ok, const QString &what)
{
    if (!ok)
        throw BenchError(what);
}
