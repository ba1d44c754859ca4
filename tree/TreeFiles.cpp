#include "tree/TreeFiles.h"

#include "tree/CatalogueModel.h"
#include "tree/TreeError.h"
#include "tree/TreeFileFormat.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringEncoder>
#include <QTemporaryFile>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <system_error>
#include <vector>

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

QString treeFilePath(const QString &programFolder)
{
    return programFolder + TreeFileName;
}

QString recordNumberFilePath(const QString &programFolder)
{
    return programFolder + RecordNumberFileName;
}

QByteArray readWhole(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw TreeError(QStringLiteral("Cannot open file \"%1\". %2")
                            .arg(QDir::toNativeSeparators(path), file.errorString()));
    return file.readAll();
}

// What the writer puts after a file's name for its temporary file:
// QTemporaryFile puts six letters or digits in place of the X's.
const QString TemporarySuffix = QStringLiteral(".XXXXXX");

[[noreturn]] void failToCreate(const QString &path, const QString &reason)
{
    throw TreeError(QStringLiteral("Cannot create file \"%1\". %2")
                        .arg(QDir::toNativeSeparators(path), reason));
}

// Renames a finished file over another in one step (rename(2); MoveFileEx
// with MOVEFILE_REPLACE_EXISTING on Windows): Qt's QFile::rename() and
// QTemporaryFile::rename() refuse a name in use. Throws "Cannot create file"
// for `to`.
void renameOver(const QString &from, const QString &to)
{
    std::error_code error;
    std::filesystem::rename(std::filesystem::path(from.toStdU16String()),
                            std::filesystem::path(to.toStdU16String()), error);
    if (error)
        failToCreate(to, QString::fromLocal8Bit(error.message()));
}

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

// Writes a file's lines into a temporary file beside it, named after it and
// six more letters or digits ("myitems.dat.AbCdEf"), syncs it, and on
// replace() renames it over the old file in one step: until then the old
// file stays as it was. Qt's own writer (QSaveFile) does the sync and the
// rename in one call, so that two files could not be renamed one right after
// the other; here replace() is the rename alone. The lines go out in chunks
// from a buffer of fixed size, so that no copy of the whole file is made.
// The first failure stops the writing; finish() reports it, and a writer that
// goes before replace() takes its temporary file with it.
class LineWriter
{
public:
    explicit LineWriter(const QString &path)
        : m_path(path), m_file(std::make_unique<UnbufferedTemporaryFile>(path + TemporarySuffix))
    {
        const QFileInfo old(path);
        // A folder under the name would refuse only the rename, maybe after
        // the other file's rename went through.
        if (old.isDir())
            m_reason = qt_error_string(EISDIR);
        else if (!m_file->openUnbuffered())
            m_reason = m_file->errorString();
        // The new file keeps the old one's permissions; a first one is the
        // owner's alone.
        else if (old.exists())
            m_file->setPermissions(old.permissions());
    }

    ~LineWriter()
    {
        if (!m_temporary.isEmpty() && !m_kept)
            QFile::remove(m_temporary);
    }

    LineWriter(const LineWriter &) = delete;
    LineWriter &operator=(const LineWriter &) = delete;

    void appendLine(int tabs, QStringView text)
    {
        char *out = room(captionLineSize(tabs, text));
        usedUpTo(putCaptionLine(out, tabs, text, m_utf8));
    }

    // The file's encoding mark: a tree file whose first caption opens with
    // U+FEFF begins with one more, which the reader takes for the mark.
    void appendByteOrderMark()
    {
        char *out = room(3);
        usedUpTo(std::copy_n("\xEF\xBB\xBF", 3, out));
    }

    void appendLine(int number) { usedUpTo(putNumberLine(room(NumberLineSize), number)); }

    // Writes out what the buffer holds, and has the system start taking it
    // to the disk at once: the disk then writes while the rest of the file
    // is made, and the sync in finish() waits for little more than the end.
    void flush()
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

    // Throws "Cannot create file" when the file could not be made.
    void requireOpen() const
    {
        if (!m_reason.isEmpty())
            fail(m_reason);
    }

    // Writes what is left and has the whole file reach the disk, still under
    // its temporary name, then lets go of it (Windows renames no open file);
    // throws "Cannot create file" when it could not be written.
    void finish()
    {
        flush();
        requireOpen();
#ifdef Q_OS_LINUX
        // The bytes and what it takes to read them back (the size, the
        // blocks); the times can go without waiting for the disk, as
        // QSaveFile lets them go.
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
        // No descriptor of Qt's file to sync there: the file's cached bytes
        // go to the disk through one of its own.
        const int file = ::_wopen(
            reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(m_temporary).utf16()),
            _O_RDWR | _O_BINARY);
        const bool synced = file >= 0 && ::_commit(file) == 0;
        const int error = errno;
        if (file >= 0)
            ::_close(file);
        if (!synced)
            fail(qt_error_string(error));
#endif
    }

    // Renames the finished file over the old one in one step (renameOver()).
    // Throws "Cannot create file" when the rename fails.
    void replace()
    {
        renameOver(m_temporary, m_path);
        m_temporary.clear();
    }

    // The finished file's name in its folder; empty once it is in place.
    QString temporaryName() const
    {
        return QFileInfo(m_temporary).fileName();
    }
    bool inPlace() const
    {
        return m_temporary.isEmpty();
    }
    // The finished file stays when the writer goes.
    void keep()
    {
        m_kept = true;
    }

private:
    // Each chunk is handed to the disk as it is written: large enough that
    // handing it over costs little (at a quarter of this the writes and the
    // hand-overs took half as long again), small enough that the disk starts
    // early in a large file.
    static constexpr qsizetype ChunkSize = 1024 * 1024;

    [[noreturn]] void fail(const QString &reason) const
    {
        failToCreate(m_path, reason);
    }

    // Makes room for at most `most` more bytes and returns where they go.
    char *room(qsizetype most)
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

    void usedUpTo(char *end)
    {
        m_used = end - m_buffer.get();
    }

    const QString m_path;
    std::unique_ptr<UnbufferedTemporaryFile> m_file; // until finish() lets go of it
    QString m_temporary;                             // its name once let go of, until the rename
    QString m_reason;                                // why the file could not be made or written
    // Left unfilled, so that a small file touches only the pages it uses; and
    // not a QByteArray, whose every data() asks whether it is shared.
    std::unique_ptr<char[]> m_buffer = std::make_unique_for_overwrite<char[]>(ChunkSize);
    qsizetype m_size = ChunkSize;
    qsizetype m_used = 0;
    qint64 m_written = 0; // bytes written out before the buffer's
    QStringEncoder m_utf8 = treeFileEncoder();
    bool m_kept = false;
};

// The tree file's lines, a run of them at a time where they are still as
// the file was read: each caption there lies in the file's decoded text right
// after the one before it, with the line end and its own tabs between them,
// so that from the first caption to the last the text is the run's lines as
// they are written, and is encoded in one step rather than line by line (a
// tenth off a save of 100,000 lines or more). Only what lies between two
// captions decides, whatever happened to them (a caption added or replaced
// since, a node moved, the line after a removed one, a file indented with
// blanks or with other line ends): a line that does not follow its run so
// starts a new one.
class TreeLines
{
public:
    TreeLines(LineWriter &file, QStringView readText) : m_file(file), m_readText(readText) {}

    void append(int tabs, QStringView caption)
    {
        if (continuesRun(tabs, caption)) {
            m_run = QStringView(m_run.begin(), caption.end());
            return;
        }
        finish();
        m_tabs = tabs;
        m_run = caption;
        m_hasRun = true;
        m_runIsRead = isRead(caption);
    }

    // Writes the last run.
    void finish()
    {
        if (m_hasRun)
            m_file.appendLine(m_tabs, m_run);
        m_hasRun = false;
        m_runIsRead = false;
    }

private:
    // A run's length that stops it taking in more lines: short enough that
    // its room in the writer's buffer, three bytes a character, leaves most
    // of the buffer for the lines after it.
    static constexpr qsizetype LongRun = 128 * 1024;

    bool isRead(QStringView caption) const
    {
        // Pointers into different blocks are ordered only by std::less.
        const std::less_equal<const QChar *> notAfter;
        return !m_readText.isEmpty() && notAfter(m_readText.begin(), caption.begin()) &&
               notAfter(caption.end(), m_readText.end());
    }

    // Asked for every line, so kept to a few comparisons within the read
    // text: a caption that begins inside it, before its end, is one of its
    // parts, since no other caption's characters are kept in its block.
    bool continuesRun(int tabs, QStringView caption) const
    {
        if (!m_runIsRead || m_run.size() > LongRun)
            return false;
        const QChar *end = m_run.end();
        const qsizetype gap = 2 + tabs;
        return m_readText.end() - end > gap && end + gap == caption.begin() && end[0] == u'\r' &&
               end[1] == u'\n' &&
               std::all_of(end + 2, end + gap, [](QChar c) { return c == u'\t'; });
    }

    LineWriter &m_file;
    const QStringView m_readText;
    QStringView m_run; // from the run's first caption to the end of its last
    int m_tabs = 0;    // the run's first line's
    bool m_hasRun = false;
    bool m_runIsRead = false; // the run lies in the read text
};

// Holds the old files open across the two renames, where a file that is
// open may be renamed over (POSIX). An old file's blocks are freed when its
// last name and handle go: held, that is after both renames; else it is
// inside the first one, where it takes most of the rename's time, and a kill
// that comes meanwhile takes effect as the rename returns, between the two.
// Windows renames over no open file, so there none is held.
class OldFilesHeld
{
public:
    explicit OldFilesHeld([[maybe_unused]] const QStringList &paths)
    {
#ifdef Q_OS_UNIX
        for (const QString &path : paths) {
            auto file = std::make_unique<QFile>(path);
            // One that cannot be opened is freed inside its rename, as ever.
            if (file->open(QIODevice::ReadOnly))
                m_files.push_back(std::move(file));
        }
#endif
    }

private:
    std::vector<std::unique_ptr<QFile>> m_files;
};

// Has the folder's entries, the renames of a save, reach the disk. Both files
// are in place by then, so a folder that cannot be synced (a file system that
// does not sync folders) changes nothing of the save and is not reported.
// Windows keeps a rename in its file system's journal and has no call to sync
// a folder.
void syncFolder([[maybe_unused]] const QString &programFolder)
{
#ifdef Q_OS_UNIX
    const int folder =
        ::open(QFile::encodeName(programFolder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
#endif
}

// The name of a temporary file the writer makes: a file's name, a dot and
// six letters or digits (QTemporaryFile puts them in place of "XXXXXX").
const QRegularExpression &leftoverName()
{
    static const QRegularExpression leftover(
        QStringLiteral("^(?:%1|%2)\\.[A-Za-z0-9]{6}$")
            .arg(QRegularExpression::escape(TreeFileName),
                 QRegularExpression::escape(RecordNumberFileName)));
    return leftover;
}

// The path of a save's temporary file of this name that is still waiting to
// be put in place, and of the file it replaces; std::nullopt for any other
// name. Only a save's own temporary file, a plain file in the program folder
// itself, ever counts: the names come from the data file, which another
// program may write.
struct WaitingFile
{
    QString temporary;
    QString replaced;
};
std::optional<WaitingFile> waitingFile(const QString &programFolder, const QString &name)
{
    if (!leftoverName().match(name).hasMatch())
        return std::nullopt;
    const QString temporary = programFolder + name;
    const QFileInfo info(temporary);
    if (!info.isFile() || info.isSymLink())
        return std::nullopt;
    return WaitingFile{temporary, programFolder + name.chopped(TemporarySuffix.size())};
}

} // namespace

StartupRead readAtStartup(const QString &programFolder, const QStringList &unfinishedSave)
{
    // Each file the unfinished save would put in place is read in place of
    // the one it replaces, so that what shows is what that save left.
    QString treePath = treeFilePath(programFolder);
    QString recordPath = recordNumberFilePath(programFolder);
    for (const QString &name : unfinishedSave) {
        if (const std::optional<WaitingFile> waiting = waitingFile(programFolder, name)) {
            for (QString *path : {&treePath, &recordPath}) {
                if (*path == waiting->replaced)
                    *path = waiting->temporary;
            }
        }
    }
    // Anything standing under a file's name counts as present, so that a
    // folder there is reported as unreadable instead of silently skipped.
    StartupRead read;
    try {
        if (!QFileInfo::exists(treePath)) {
            // Any error from here on, applying the numbers included, is this
            // file's.
            if (QFileInfo::exists(recordPath)) {
                read.faultyFile = RecordNumberFileName;
                read.recordNumbers = readWhole(recordPath);
            }
            return read;
        }
        read.faultyFile = TreeFileName;
        // The record numbers go onto the nodes before the model takes them,
        // so the view is told once; whatever stops either file, the tree
        // file's nodes go in, with the numbers given so far. A fault of the
        // tree file counts before any of the record-number file.
        const QByteArray treeBytes = readWhole(treePath);
        std::optional<QByteArray> numberBytes;
        std::optional<TreeError> numbersUnreadable;
        if (QFileInfo::exists(recordPath)) {
            try {
                numberBytes = readWhole(recordPath);
            } catch (const TreeError &e) {
                numbersUnreadable = e;
            }
        }
        ReadTree tree = readTree(treeBytes, numberBytes ? &*numberBytes : nullptr);
        // Without a line there is not even a root: the designed one stays,
        // shown, and the catalogue is not taken for a fresh one.
        if (!tree.error && tree.nodes.topLevelNodes().empty()) {
            read.error = TreeError(QStringLiteral("Invalid index"));
            return read;
        }
        read.tree = std::move(tree.nodes);
        read.error = tree.error          ? tree.error
                     : numbersUnreadable ? numbersUnreadable
                                         : tree.numbersError;
        if (!tree.error)
            read.faultyFile = RecordNumberFileName;
    } catch (const TreeError &e) {
        read.error = e;
    }
    if (!read.error)
        read.faultyFile.clear();
    return read;
}

void applyAtStartup(CatalogueModel &nodes, StartupRead read)
{
    if (read.tree)
        nodes.replaceAll(std::move(*read.tree));
    else if (read.recordNumbers)
        nodes.resetWhile([&] { applyRecordNumbers(nodes, *read.recordNumbers); });
    if (read.error)
        throw *read.error;
}

void saveAll(const CatalogueModel &nodes, const QString &programFolder)
{
    PreparedSave(nodes, programFolder).putInPlace();
}

struct PreparedSave::Writers
{
    explicit Writers(const QString &programFolder)
        : tree(treeFilePath(programFolder)), records(recordNumberFilePath(programFolder))
    {
    }
    LineWriter tree;
    LineWriter records;
};

PreparedSave::PreparedSave(const CatalogueModel &nodes, const QString &programFolder)
    : m_writers(std::make_unique<Writers>(programFolder)), m_programFolder(programFolder)
{
    // Both files from one pass over the nodes, each whole and on the disk
    // under its temporary name before either replaces its old file. Any
    // failure leaves both old files as they were.
    LineWriter &tree = m_writers->tree;
    LineWriter &records = m_writers->records;
    tree.requireOpen();
    records.requireOpen();
    if (CatalogueNode *first = nodes.firstNode();
        first && first->captionView().startsWith(QChar::ByteOrderMark))
        tree.appendByteOrderMark();
    TreeLines treeLines(tree, nodes.readText());
    forEachNode(nodes, [&](const CatalogueNode *node, int level) {
        treeLines.append(level, node->captionView());
        records.appendLine(node->recordNumber());
    });
    treeLines.finish();
    // Both files written out before either is synced, so that the disk
    // takes the second while the first one's sync waits.
    tree.flush();
    records.flush();
    tree.finish();
    records.finish();
}

PreparedSave::~PreparedSave() = default;

QStringList PreparedSave::temporaryNames() const
{
    return {m_writers->tree.temporaryName(), m_writers->records.temporaryName()};
}

void PreparedSave::putInPlace()
{
    // The two renames, the tree file first, one right after the other, so
    // that only a stop between them can part the pair.
    {
        const OldFilesHeld old(
            {treeFilePath(m_programFolder), recordNumberFilePath(m_programFolder)});
        m_writers->tree.replace();
        m_writers->records.replace();
    }
    syncFolder(m_programFolder);
}

bool PreparedSave::treeInPlace() const
{
    return m_writers->tree.inPlace();
}

void PreparedSave::keep()
{
    m_writers->tree.keep();
    m_writers->records.keep();
}

void finishSave(const QString &programFolder, const QStringList &temporaryNames)
{
    bool renamed = false;
    for (const QString &name : temporaryNames) {
        if (const std::optional<WaitingFile> waiting = waitingFile(programFolder, name)) {
            renameOver(waiting->temporary, waiting->replaced);
            renamed = true;
        }
    }
    if (renamed)
        syncFolder(programFolder);
}

void removeLeftovers(const QString &programFolder)
{
    const QDir folder(programFolder);
    // Picked by name by hand: name filters would compile a pattern each, at
    // every start, for a folder that seldom holds a leftover.
    const auto mayBeLeftover = [](const QString &name) {
        return name.startsWith(TreeFileName + QLatin1Char('.')) ||
               name.startsWith(RecordNumberFileName + QLatin1Char('.'));
    };
    for (const QString &name : folder.entryList(QDir::Files | QDir::NoSymLinks)) {
        // One that cannot go now is tried again at the next start; a folder
        // where nothing can be removed fails the next save all the same.
        if (mayBeLeftover(name) && leftoverName().match(name).hasMatch())
            QFile::remove(folder.filePath(name));
    }
}

} // namespace TreeFiles
