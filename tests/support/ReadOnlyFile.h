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
    explicit ReadOnlyFile(const QString &path) : ReadOnlyFile(path, 0444) {}
    ~ReadOnlyFile()
    {
        if (m_immutable)
            setImmutable(false);
        ::chmod(m_path.constData(), m_mode);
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

#ifndef Q_OS_WIN
protected:
    // The path under this mode, immutable for root, while it lives; its own
    // mode comes back after.
    ReadOnlyFile(const QString &path, mode_t mode) : m_path(QFile::encodeName(path))
    {
        struct stat info = {};
        if (::stat(m_path.constData(), &info) == 0)
            m_mode = info.st_mode & 07777;
        ::chmod(m_path.constData(), mode);
        if (::geteuid() == 0)
            m_immutable = setImmutable(true);
    }
    const QByteArray &path() const
    {
        return m_path;
    }
#endif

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
    mode_t m_mode = 0644;
    bool m_immutable = false;
#endif
};

#ifndef Q_OS_WIN
// A folder in which no one may make, rename or remove an entry while it
// lives (0555, and immutable for root), its files as writable as they were.
// Windows has no such folder: its read-only attribute keeps nothing out.
class ReadOnlyFolder : public ReadOnlyFile
{
public:
    explicit ReadOnlyFolder(const QString &path) : ReadOnlyFile(path, 0555) {}

    bool holds() const
    {
        const QByteArray probe = path() + "/.write-probe";
        const int fd = ::open(probe.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        if (fd >= 0) {
            ::close(fd);
            ::unlink(probe.constData());
        }
        return fd < 0;
    }
};
#endif
