#include "TreeFiles.h"

#include "CatalogueModel.h"
#include "TreeError.h"

#include <QByteArrayView>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStringEncoder>
#include <QTemporaryFile>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <filesystem>
#include <limits>
#include <memory>
#include <optional>
#include <span>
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

// A file's text: its bytes up to the first NUL.
QByteArrayView textOf(const QByteArray &bytes)
{
    const qsizetype nul = bytes.indexOf('\0');
    return nul < 0 ? QByteArrayView(bytes) : QByteArrayView(bytes).first(nul);
}

// Hands out a text's lines one by one as views into it, without copies; the
// text is bytes (QByteArrayView) or decoded characters (QStringView).
template <class View> class LineCursor
{
public:
    explicit LineCursor(View text) : m_rest(text) {}

    std::optional<View> next()
    {
        if (m_rest.isEmpty())
            return std::nullopt;
        // Up to the first CR or LF: lines are short, so a plain scan for
        // either beats a search for each.
        const auto end = std::find_if(m_rest.begin(), m_rest.end(),
                                      [](auto c) { return c == '\r' || c == '\n'; });
        const qsizetype length = end - m_rest.begin();
        const View line = m_rest.first(length);
        qsizetype skip = length;
        if (skip < m_rest.size()) {
            const bool crLf =
                m_rest[skip] == '\r' && skip + 1 < m_rest.size() && m_rest[skip + 1] == '\n';
            skip += crLf ? 2 : 1;
        }
        m_rest = m_rest.sliced(skip);
        return line;
    }

private:
    View m_rest;
};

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
        throw TreeError(
            QStringLiteral("Cannot open file \"%1\". %2").arg(path, file.errorString()));
    return file.readAll();
}

// The most bytes a caption's tree-file line takes.
qsizetype captionLineSize(int tabs, QStringView caption)
{
    // UTF-8 takes at most three bytes for each UTF-16 code unit.
    return tabs + 3 * caption.size() + 2;
}

char *endLine(char *end)
{
    *end++ = '\r';
    *end++ = '\n';
    return end;
}

// A caption's tree-file line, put at out: one tab per level, the caption in
// UTF-8, CR LF. Returns its end.
char *putCaptionLine(char *out, int tabs, QStringView caption, QStringEncoder &utf8)
{
    out = std::fill_n(out, tabs, '\t');
    return endLine(utf8.appendToBuffer(out, caption));
}

QStringEncoder treeFileEncoder()
{
    return QStringEncoder(QStringEncoder::Utf8, QStringConverter::Flag::Stateless);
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
        : m_path(path),
          m_file(std::make_unique<UnbufferedTemporaryFile>(path + QStringLiteral(".XXXXXX")))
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
        m_buffer.resize(ChunkSize);
    }

    ~LineWriter()
    {
        if (!m_temporary.isEmpty())
            QFile::remove(m_temporary);
    }

    LineWriter(const LineWriter &) = delete;
    LineWriter &operator=(const LineWriter &) = delete;

    void appendLine(int tabs, QStringView text)
    {
        char *out = room(captionLineSize(tabs, text));
        usedUpTo(putCaptionLine(out, tabs, text, m_utf8));
    }

    void appendLine(int number)
    {
        constexpr int longest = std::numeric_limits<int>::digits10 + 2; // "-2147483648"
        char *out = room(longest + 2);
        usedUpTo(endLine(std::to_chars(out, out + longest, number).ptr));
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
#ifdef Q_OS_UNIX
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

    // Renames the finished file over the old one, replacing it in one step
    // (rename(2); MoveFileEx with MOVEFILE_REPLACE_EXISTING on Windows): Qt's
    // QFile::rename() and QTemporaryFile::rename() refuse a name in use.
    // Throws "Cannot create file" when the rename fails.
    void replace()
    {
        std::error_code error;
        std::filesystem::rename(std::filesystem::path(m_temporary.toStdU16String()),
                                std::filesystem::path(m_path.toStdU16String()), error);
        if (error)
            fail(QString::fromLocal8Bit(error.message()));
        m_temporary.clear();
    }

private:
    static constexpr qsizetype ChunkSize = 256 * 1024;

    [[noreturn]] void fail(const QString &reason) const
    {
        throw TreeError(QStringLiteral("Cannot create file \"%1\". %2").arg(m_path, reason));
    }

    // Makes room for at most `most` more bytes and returns where they go.
    char *room(qsizetype most)
    {
        if (m_buffer.size() - m_used < most) {
            flush();
            if (m_buffer.size() < most)
                m_buffer.resize(most);
        }
        return m_buffer.data() + m_used;
    }

    void usedUpTo(char *end)
    {
        m_used = end - m_buffer.constData();
    }

    void flush()
    {
        for (qsizetype done = 0; m_reason.isEmpty() && done < m_used;) {
            const qint64 n = m_file->write(m_buffer.constData() + done, m_used - done);
            if (n <= 0)
                m_reason = m_file->errorString();
            done += n;
        }
        m_used = 0;
    }

    const QString m_path;
    std::unique_ptr<UnbufferedTemporaryFile> m_file; // until finish() lets go of it
    QString m_temporary;                             // its name once let go of, until the rename
    QString m_reason;                                // why the file could not be made or written
    QByteArray m_buffer;
    qsizetype m_used = 0;
    QStringEncoder m_utf8 = treeFileEncoder();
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

// Whether the name is one of a temporary file of the writer: a tree file's
// name, a dot and six letters or digits (QTemporaryFile puts them in place of
// "XXXXXX").
bool isLeftover(const QString &name)
{
    const auto letterOrDigit = [](QChar c) {
        return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9');
    };
    for (const QString &file : {TreeFileName, RecordNumberFileName}) {
        if (name.size() == file.size() + 7 && name.startsWith(file) && name[file.size()] == u'.' &&
            std::all_of(name.begin() + file.size() + 1, name.end(), letterOrDigit))
            return true;
    }
    return false;
}

// Removes the temporary files the writer leaves when the program is stopped
// in the middle of a save. Such a file never took its place: the files under
// their own names are what the next start reads. Nothing else is touched.
// This runs on a thread of its own that then ends, so it uses no regular
// expression, nor QDir's name filters, which are made of them: Qt keeps a
// regular expression's working memory per thread, and where threads' storage
// is emulated (MinGW) freeing it as such a thread ends crashes.
void removeLeftovers(const QString &programFolder)
{
    QDirIterator entries(programFolder, QDir::Files | QDir::NoSymLinks);
    while (entries.hasNext()) {
        entries.next();
        // One that cannot go now is tried again at the next start; a folder
        // where nothing can be removed fails the next save all the same.
        if (isLeftover(entries.fileName()))
            QFile::remove(entries.filePath());
    }
}

std::optional<int> integerValue(QByteArrayView text)
{
    // Nearly every line is a plain decimal number that fits: read it at once.
    if (!text.isEmpty() && text.size() < std::numeric_limits<int>::digits10 &&
        std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        int value = 0;
        for (const char c : text)
            value = value * 10 + (c - '0');
        return value;
    }

    qsizetype at = 0;
    while (at < text.size() && text[at] == ' ')
        ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-'))
        negative = text[at++] == '-';

    int base = 10;
    const auto charAt = [&](qsizetype i) { return i < text.size() ? text[i] : '\0'; };
    if (charAt(at) == '$' || charAt(at) == 'x' || charAt(at) == 'X') {
        base = 16;
        at += 1;
    } else if (charAt(at) == '0' && (charAt(at + 1) == 'x' || charAt(at + 1) == 'X')) {
        base = 16;
        at += 2;
    }
    if (at == text.size())
        return std::nullopt;

    // One past the largest magnitude, so that the loop cannot overflow.
    constexpr qint64 limit = qint64(std::numeric_limits<int>::max()) + 2;
    qint64 value = 0;
    for (; at < text.size(); ++at) {
        const char c = text[at];
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return std::nullopt;
        value = std::min(value * base + digit, limit);
    }
    if (negative)
        value = -value;
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(value);
}

TreeError notAnInteger(const QString &line)
{
    return TreeError(QStringLiteral("'%1' is not a valid integer value").arg(line));
}

// Calls visit(node, level) for every node in absolute order, in one pass
// down the children lists: lighter than stepping with nextNode() and asking
// each node for its level. Nodes are the model's or a tree still apart from it.
template <class Nodes, class Visit> void forEachNode(const Nodes &nodes, Visit visit)
{
    // path[k]: the siblings at level k still to visit.
    std::vector<std::span<CatalogueNode *const>> path{nodes.topLevelNodes()};
    while (!path.empty()) {
        std::span<CatalogueNode *const> &rest = path.back();
        if (rest.empty()) {
            path.pop_back();
            continue;
        }
        CatalogueNode *node = rest.front();
        rest = rest.subspan(1);
        visit(node, static_cast<int>(path.size()) - 1);
        if (node->hasChildren())
            path.push_back(node->children());
    }
}

// The record-number file's lines, given to nodes in absolute order: each
// node its record number, and every node but the first a kind from its
// parent's caption.
class RecordNumbers
{
public:
    explicit RecordNumbers(const QByteArray &bytes) : m_lines(textOf(bytes)) {}

    // Gives the next node its number and kind; throws at a missing or bad line.
    template <class Nodes> void give(Nodes &nodes, CatalogueNode *node)
    {
        const std::optional<QByteArrayView> line = m_lines.next();
        if (!line)
            throw TreeError(QStringLiteral("List index out of bounds (%1)").arg(m_given));
        const std::optional<int> recordNumber = integerValue(*line);
        if (!recordNumber)
            throw notAnInteger(QString::fromUtf8(*line));
        nodes.setRecordNumber(node, *recordNumber);
        // A further top-level node (a second unindented line in the tree
        // file) has no parent to take a kind from: it stays without one,
        // matches no table and is written back as it was. Its children
        // follow the rule below like any other node.
        if (m_given > 0 && node->parent()) {
            nodes.setKind(node, node->parent()->captionView() == RootCaption ? NodeKind::Affiliate
                                                                             : NodeKind::Program);
        }
        ++m_given;
    }

private:
    LineCursor<QByteArrayView> m_lines;
    int m_given = 0;
};

template <class Nodes> void applyRecordNumbers(Nodes &nodes, const QByteArray &bytes)
{
    RecordNumbers numbers(bytes);
    forEachNode(nodes, [&](CatalogueNode *node, int) { numbers.give(nodes, node); });
}

// The nodes a tree file's lines make. error: the bad line that stopped the
// reading, whose earlier lines' nodes stay, without record numbers;
// numbersError: the first bad line of the record numbers, whose earlier
// nodes keep theirs.
struct ReadTree
{
    DetachedNodes nodes;
    std::optional<TreeError> error;
    std::optional<TreeError> numbersError;
};

ReadTree readTree(const QByteArray &bytes, const QByteArray *numberBytes)
{
    ReadTree tree;
    // The whole text is decoded at once, and the captions are parts of it.
    LineCursor<QStringView> lines(tree.nodes.keepUtf8(textOf(bytes)));
    std::optional<RecordNumbers> numbers;
    if (numberBytes)
        numbers.emplace(*numberBytes);
    std::vector<CatalogueNode *> latest; // latest[k]: the last node made at level k
    while (const std::optional<QStringView> line = lines.next()) {
        const qsizetype depth = std::find_if(line->begin(), line->end(),
                                             [](QChar c) { return c != u'\t' && c != u' '; }) -
                                line->begin();
        QStringView caption = line->sliced(depth);
        // A byte-order mark opening a caption is not part of it.
        if (caption.startsWith(QChar::ByteOrderMark))
            caption = caption.sliced(1);
        // The first line is a top-level node whatever its depth.
        const qsizetype level = latest.empty() ? 0 : depth;
        if (level > qsizetype(latest.size())) {
            tree.error = TreeError(QStringLiteral("Invalid level (%1) for item \"%2\"")
                                       .arg(QString::number(depth), caption.toString()));
            break;
        }
        CatalogueNode *parent = level > 0 ? latest[static_cast<size_t>(level) - 1] : nullptr;
        latest.resize(static_cast<size_t>(level));
        CatalogueNode *node = tree.nodes.appendKept(parent, caption);
        latest.push_back(node);
        // Numbered while the node is at hand rather than in a second pass.
        if (numbers && !tree.numbersError) {
            try {
                numbers->give(tree.nodes, node);
            } catch (const TreeError &e) {
                tree.numbersError = e;
            }
        }
    }
    // A tree file that stops early gives its nodes no numbers at all.
    if (tree.error && numbers) {
        forEachNode(tree.nodes, [&](CatalogueNode *node, int) {
            tree.nodes.setRecordNumber(node, -1);
            tree.nodes.setKind(node, NodeKind::None);
        });
    }
    return tree;
}

} // namespace

bool carries(QStringView caption)
{
    // The root's line and the caption's below it, as saving writes them,
    // read back as loading reads them.
    QStringEncoder utf8 = treeFileEncoder();
    QByteArray bytes(captionLineSize(0, RootCaption) + captionLineSize(1, caption),
                     Qt::Uninitialized);
    char *end = putCaptionLine(bytes.data(), 0, RootCaption, utf8);
    end = putCaptionLine(end, 1, caption, utf8);
    bytes.truncate(end - bytes.constData());

    const ReadTree tree = readTree(bytes, nullptr);
    const std::span<CatalogueNode *const> top = tree.nodes.topLevelNodes();
    return !tree.error && top.size() == 1 && top.front()->childCount() == 1 &&
           top.front()->child(0)->captionView() == caption;
}

std::vector<QByteArray> splitLines(const QByteArray &bytes)
{
    std::vector<QByteArray> lines;
    LineCursor<QByteArrayView> cursor(textOf(bytes));
    while (const std::optional<QByteArrayView> line = cursor.next())
        lines.push_back(line->toByteArray());
    return lines;
}

int parseInteger(const QString &line)
{
    const std::optional<int> value = integerValue(line.toUtf8());
    if (!value)
        throw notAnInteger(line);
    return *value;
}

void saveTreeFile(const CatalogueModel &nodes, const QString &path)
{
    LineWriter file(path);
    forEachNode(nodes, [&](const CatalogueNode *node, int level) {
        file.appendLine(level, node->captionView());
    });
    file.finish();
    file.replace();
}

void loadTreeFile(CatalogueModel &nodes, const QString &path)
{
    // The tree is built apart from the model and put in whole, even when a
    // bad line stops the read: the lines before it stay loaded.
    ReadTree tree = readTree(readWhole(path), nullptr);
    nodes.replaceAll(std::move(tree.nodes));
    if (tree.error)
        throw *tree.error;
}

StartupRead readAtStartup(const QString &programFolder)
{
    removeLeftovers(programFolder);
    // Anything standing under a file's name counts as present, so that a
    // folder there is reported as unreadable instead of silently skipped.
    const QString treePath = treeFilePath(programFolder);
    const QString recordPath = recordNumberFilePath(programFolder);
    StartupRead read;
    try {
        if (!QFileInfo::exists(treePath)) {
            if (QFileInfo::exists(recordPath))
                read.recordNumbers = readWhole(recordPath);
            return read;
        }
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
        read.tree = std::move(tree.nodes);
        read.error = tree.error          ? tree.error
                     : numbersUnreadable ? numbersUnreadable
                                         : tree.numbersError;
    } catch (const TreeError &e) {
        read.error = e;
    }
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

void loadAtStartup(CatalogueModel &nodes, const QString &programFolder)
{
    applyAtStartup(nodes, readAtStartup(programFolder));
}

void saveAll(const CatalogueModel &nodes, const QString &programFolder)
{
    // Both files from one pass over the nodes, each whole and on the disk
    // under its temporary name before either replaces its old file; then the
    // two renames, the tree file first, one right after the other, so that
    // only a stop between them can part the pair. Any failure before them
    // leaves both old files as they were.
    LineWriter tree(treeFilePath(programFolder));
    tree.requireOpen();
    LineWriter records(recordNumberFilePath(programFolder));
    records.requireOpen();
    forEachNode(nodes, [&](const CatalogueNode *node, int level) {
        tree.appendLine(level, node->captionView());
        records.appendLine(node->recordNumber());
    });
    tree.finish();
    records.finish();
    {
        const OldFilesHeld old({treeFilePath(programFolder), recordNumberFilePath(programFolder)});
        tree.replace();
        records.replace();
    }
    syncFolder(programFolder);
}

} // namespace TreeFiles
