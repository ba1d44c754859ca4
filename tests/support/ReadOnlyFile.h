#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

// A file no one may write while it lives. On Linux: 0444, and for root, who
// writes past permissions, the immutable attribute as well. On Windows (and
// under Wine, run by root here): held open by this object with others allowed
// to read it only, so that every other opening for writing, renaming or
// deleting it is refused.
class ReadOnlyFile
{
public:
#ifdef Q_OS_WIN
    explicit ReadOnlyFile(const QString &path)
        : m_handle(CreateFileW(reinterpret_cast<const wchar_t *>(path.utf16()), GENERIC_READ,
                               FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                               nullptr)),
          m_path(path)
    {
    }
    ~ReadOnlyFile()
    {
        if (m_handle != INVALID_HANDLE_VALUE)
            CloseHandle(m_handle);
    }
    bool holds() const
    {
        const HANDLE other =
            CreateFileW(reinterpret_cast<const wchar_t *>(m_path.utf16()), GENERIC_WRITE,
                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (other != INVALID_HANDLE_VALUE)
            CloseHandle(other);
        return other == INVALID_HANDLE_VALUE;
    }
#else
    explicit ReadOnlyFile(const QString &path) : m_path(QFile::encodeName(path))
    {
        ::chmod(m_path.constData(), 0444);
        if (::geteuid() == 0)
            m_immutable = setImmutable(true);
    }
    ~ReadOnlyFile()
    {
        if (m_immutable)
            setImmutable(false);
        ::chmod(m_path.constData(), 0644);
    }

    bool holds() const
    {
        const int fd = ::open(m_path.constData(), O_WRONLY);
        if (fd >= 0)
            ::close(fd);
        return fd < 0;
    }
#endif
    ReadOnlyFile(const ReadOnlyFile &) = delete;
    ReadOnlyFile &operator=(const ReadOnlyFile &) = delete;

private:
#ifdef Q_OS_WIN
    HANDLE m_handle;
    QString m_path;
#else
    bool setImmutable(bool on) const
    {
        const int fd = ::open(m_path.constData(), O_RDONLY);
        if (fd < 0)
            return false;
        int flags = 0;
        bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
        done = done && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        ::close(fd);
        return done;
    }

    QByteArray m_path;
    bool m_immutable = false;
#endif
};
