#pragma once

#include <QtTest>

#ifdef Q_OS_WIN
// Windows has no per-process limit on a file's size, and under Wine (run by
// root here) no folder refuses a new file, so a full disk cannot be shown
// there: the cases that need one are skipped, the others of the same test
// run. Linux shows them all.
#define ORVANTA_NEED_FILE_SIZE_LIMIT()                                                             \
    QSKIP("a full disk is shown on Linux only (a process's file size limit)")

class FileSizeLimit
{
public:
    explicit FileSizeLimit(qint64) {}
};
#else
#include <csignal>
#include <sys/resource.h>

#define ORVANTA_NEED_FILE_SIZE_LIMIT() ((void)0)

// Lowers the file size limit of this process for one scope, so that writes
// past it fail as on a full disk ("File too large"), also for root, which
// permission bits do not stop. The signal such a write sends is ignored.
// A case that uses it says ORVANTA_NEED_FILE_SIZE_LIMIT() first.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_old);
        rlimit limited = m_old;
        limited.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &m_old); }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

private:
    rlimit m_old{};
};
#endif
