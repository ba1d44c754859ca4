#pragma once

#include <QByteArray>
#include <QFile>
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

// A file's bytes, for a case to check what was written.
inline QByteArray readAll(const QString &path)
{
    QFile file(path);
    check(file.open(QIODevice::ReadOnly), QStringLiteral("cannot read %1").arg(path));
    return file.readAll();
}
