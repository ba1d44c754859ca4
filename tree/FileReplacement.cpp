#include "tree/FileReplacement.h"

#include "tree/TreeError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <filesystem>
#include <system_error>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif
#ifdef Q_OS_WIN
#include <fcntl.h>
#include <io.h>
#endif

namespace TreeFiles {

namespace {

// Each chunk is handed to the disk as it is written: large enough that
// handing it over costs little, small enough that the disk starts early in a
// large file.
constexpr qsizetype ChunkSize = 1024 * 1024;

} // namespace

// A temporary file opened unbuffered, so that every write reaches the system
// at once and a short one (a full disk) is seen there, with the system's
// reason: through the file's own buffer it would come out later as an
// unknown error.
class UnbufferedTemporaryFile : public QTemporaryFile
{
public:
    using QTemporaryFile::QTemporaryFile;
    bool openUnbuffered() { return open(QIODevice::ReadWrite | QIODevice::Unbuffered); }
};

void failToCreate(const QString &path, const QString &reason)
{
    throw TreeError(QStringLiteral("Cannot create file \"%1\". %2")
                        .arg(QDir::toNativeSeparators(path), reason));
}

void renameOver(const QString &from, const QString &to)
{
    std::error_code error;
    std::filesystem::rename(std::filesystem::path(from.toStdU16String()),
                            std::filesystem::path(to.toStdU16String()), error);
    if (error)
        failToCreate(to, QString::fromLocal8Bit(error.message()));
}

ReplacementFile::ReplacementFile(const QString &path)
    : m_path(path), m_file(std::make_unique<UnbufferedTemporaryFile>(path + TemporarySuffix)),
      m_buffer(std::make_unique_for_overwrite<char[]>(ChunkSize)), m_size(ChunkSize)
{
    const QFileInfo old(path);
    // A folder under the name would refuse only the rename, maybe after
    // another file's rename went through.
    if (old.isDir())
        m_reason = qt_error_string(EISDIR);
    else if (!m_file->openUnbuffered())
        m_reason = m_file->errorString();
    // The new file keeps the old one's permissions; a first one is the
    // owner's alone.
    else if (old.exists())
        m_file->setPermissions(old.permissions());
}

ReplacementFile::~ReplacementFile()
{
    if (!m_temporary.isEmpty() && !m_kept)
        QFile::remove(m_temporary);
}

char *ReplacementFile::room(qsizetype most)
{
    if (m_size - m_used < most) {
        flush();
        if (m_size < most) {
            m_buffer = std::make_unique_for_overwrite<char[]>(size_t(most));
            m_size = most;
        }
    }
    return m_buffer.get() + m_used;
}

void ReplacementFile::usedUpTo(char *end)
{
    m_used = end - m_buffer.get();
}

void ReplacementFile::flush()
{
    for (qsizetype done = 0; m_reason.isEmpty() && done < m_used;) {
        const qint64 n = m_file->write(m_buffer.get() + done, m_used - done);
        if (n <= 0)
            m_reason = m_file->errorString();
        done += n;
    }
#ifdef Q_OS_LINUX
    // Only a start: a failure here leaves the writing to the sync, which
    // reports what goes wrong.
    if (m_reason.isEmpty() && m_used > 0)
        ::sync_file_range(m_file->handle(), m_written, m_used, SYNC_FILE_RANGE_WRITE);
#endif
    m_written += m_used;
    m_used = 0;
}

void ReplacementFile::requireOpen() const
{
    if (!m_reason.isEmpty())
        fail(m_reason);
}

void ReplacementFile::finish()
{
    flush();
    requireOpen();
#ifdef Q_OS_LINUX
    // The bytes and what it takes to read them back (the size, the blocks);
    // the times can go without waiting for the disk, as QSaveFile lets them
    // go.
    if (::fdatasync(m_file->handle()) != 0)
        fail(qt_error_string(errno));
#elif defined(Q_OS_UNIX)
    if (::fsync(m_file->handle()) != 0)
        fail(qt_error_string(errno));
#endif
    m_temporary = m_file->fileName();
    m_file->setAutoRemove(false);
    m_file.reset();
#ifdef Q_OS_WIN
    // No descriptor of Qt's file to sync there: the file's cached bytes go
    // to the disk through one of its own.
    const QString notSynced = syncFile(m_temporary);
    if (!notSynced.isEmpty())
        fail(notSynced);
#endif
}

void ReplacementFile::replace()
{
    renameOver(m_temporary, m_path);
    m_temporary.clear();
}

QString ReplacementFile::temporaryName() const
{
    return QFileInfo(m_temporary).fileName();
}

void ReplacementFile::fail(const QString &reason) const
{
    failToCreate(m_path, reason);
}

OldFilesHeld::OldFilesHeld([[maybe_unused]] const QStringList &paths)
{
#ifdef Q_OS_UNIX
    for (const QString &path : paths) {
        auto file = std::make_unique<QFile>(path);
        // One that cannot be opened is freed inside its rename.
        if (file->open(QIODevice::ReadOnly))
            m_files.push_back(std::move(file));
    }
#endif
}

OldFilesHeld::~OldFilesHeld() = default;

QString syncFile(const QString &path)
{
#ifdef Q_OS_WIN
    const int file =
        ::_wopen(reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(path).utf16()),
                 _O_RDWR | _O_BINARY);
    const bool synced = file >= 0 && ::_commit(file) == 0;
    const int error = errno;
    if (file >= 0)
        ::_close(file);
#else
    const int file = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    const bool synced = file >= 0 && ::fsync(file) == 0;
    const int error = errno;
    if (file >= 0)
        ::close(file);
#endif
    return synced ? QString() : qt_error_string(error);
}

void syncFolder([[maybe_unused]] const QString &folder)
{
#ifdef Q_OS_UNIX
    const int handle =
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (handle >= 0) {
        ::fsync(handle);
        ::close(handle);
    }
#endif
}

} // namespace TreeFiles
