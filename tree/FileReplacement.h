#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class QFile;

// Replacing a file so that a failure or a stop leaves either the old file or
// the new one, never part of either: the new one is written whole and synced
// under a temporary name beside the old, then renamed over it in one step.
namespace TreeFiles {

// What the writer puts after a file's name for its temporary file:
// QTemporaryFile puts six letters or digits in place of the X's.
inline const QString TemporarySuffix = QStringLiteral(".XXXXXX");

// Throws TreeError "Cannot create file" for the file at path.
[[noreturn]] void failToCreate(const QString &path, const QString &reason);

// Renames a finished file over another in one step (rename(2); MoveFileEx
// with MOVEFILE_REPLACE_EXISTING on Windows): Qt's QFile::rename() and
// QTemporaryFile::rename() refuse a name in use. Throws "Cannot create file"
// for `to`.
void renameOver(const QString &from, const QString &to);

class UnbufferedTemporaryFile;

// A file's new bytes, written into a temporary file beside it, named after it
// and six more letters or digits ("myitems.dat.AbCdEf"), synced, and on
// replace() renamed over the old file in one step: until then the old file
// stays as it was. Qt's own writer (QSaveFile) does the sync and the rename
// in one call, so that two files could not be renamed one right after the
// other; here replace() is the rename alone. The bytes go out in chunks from
// a buffer of fixed size, so that no copy of the whole file is made. The
// first failure stops the writing; finish() reports it, and a file that goes
// before replace() takes its temporary file with it.
class ReplacementFile
{
public:
    explicit ReplacementFile(const QString &path);
    ~ReplacementFile();
    ReplacementFile(const ReplacementFile &) = delete;
    ReplacementFile &operator=(const ReplacementFile &) = delete;

    // Makes room in the buffer for at most `most` more bytes and returns
    // where they go; usedUpTo() then says where they end.
    char *room(qsizetype most);
    void usedUpTo(char *end);

    // Writes out what the buffer holds, and has the system start taking it
    // to the disk at once: the disk then writes while the rest of the file
    // is made, and the sync in finish() waits for little more than the end.
    void flush();
    // Throws "Cannot create file" when the file could not be made.
    void requireOpen() const;
    // Writes what is left and has the whole file reach the disk, still under
    // its temporary name, then lets go of it (Windows renames no open file);
    // throws "Cannot create file" when it could not be written.
    void finish();
    // Renames the finished file over the old one in one step (renameOver()).
    // Throws "Cannot create file" when the rename fails.
    void replace();

    // The finished file's name in its folder; empty once it is in place.
    QString temporaryName() const;
    bool inPlace() const { return m_temporary.isEmpty(); }
    // The finished file stays when this goes.
    void keep() { m_kept = true; }

private:
    [[noreturn]] void fail(const QString &reason) const;

    const QString m_path;
    std::unique_ptr<UnbufferedTemporaryFile> m_file; // until finish() lets go of it
    QString m_temporary;                             // its name once let go of, until the rename
    QString m_reason;                                // why the file could not be made or written
    // Left unfilled, so that a small file touches only the pages it uses; and
    // not a QByteArray, whose every data() asks whether it is shared.
    std::unique_ptr<char[]> m_buffer;
    qsizetype m_size = 0;
    qsizetype m_used = 0;
    qint64 m_written = 0; // bytes written out before the buffer's
    bool m_kept = false;
};

// Holds the old files open across the renames, where a file that is open
// may be renamed over (POSIX). An old file's blocks are freed when its last
// name and handle go: held, that is after all the renames; else it is inside
// the first one, where it takes most of the rename's time, and a kill that
// comes meanwhile takes effect as the rename returns, between two of them.
// Windows renames over no open file, so there none is held.
class OldFilesHeld
{
public:
    explicit OldFilesHeld(const QStringList &paths);
    ~OldFilesHeld();
    OldFilesHeld(const OldFilesHeld &) = delete;
    OldFilesHeld &operator=(const OldFilesHeld &) = delete;

private:
    std::vector<std::unique_ptr<QFile>> m_files;
};

// Has the bytes of a closed file that another writer made (the database
// engine, which syncs no copy it writes) reach the disk. Empty when they
// did, else the system's reason.
QString syncFile(const QString &path);

// Has the folder's entries, the renames, reach the disk. The files are in
// place by then, so a folder that cannot be synced (a file system that does
// not sync folders) changes nothing of the replacement and is not reported.
// Windows keeps a rename in its file system's journal and has no call to sync
// a folder.
void syncFolder(const QString &folder);

} // namespace TreeFiles
