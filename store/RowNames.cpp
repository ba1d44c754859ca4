#include "RowNames.h"

#include "DataFile.h"
#include "StoreError.h"

#include <QSqlDriver>
#include <QStringDecoder>
#include <QVariant>

#include <sqlite3.h>

#include <algorithm>
#include <future>
#include <memory>
#include <thread>

namespace {

// As long as QtSql's driver waits on a file another connection has locked.
constexpr int busyWaitMs = 5000;

sqlite3 *handleOf(const QSqlDatabase &db)
{
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        throw StoreError(QStringLiteral("The data file's connection is not an SQLite one"));
    sqlite3 *engine = *static_cast<sqlite3 *const *>(handle.constData());
    if (!engine)
        throw StoreError(QStringLiteral("The data file is not open"));
    return engine;
}

StoreError engineError(sqlite3 *engine)
{
    return StoreError(QString::fromUtf8(sqlite3_errmsg(engine)));
}

struct Finalize
{
    void operator()(sqlite3_stmt *statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, Finalize>;

struct Close
{
    void operator()(sqlite3 *engine) const { sqlite3_close(engine); }
};
using Engine = std::unique_ptr<sqlite3, Close>;

// Opened as connectDataFile opens the file, and used by one thread at a
// time: no lock around each call.
Engine openReading(const QString &dataFilePath)
{
    sqlite3 *opened = nullptr;
    const int status =
        sqlite3_open_v2(dataFileUri(dataFilePath, FileMode::Existing).toUtf8().constData(), &opened,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX, nullptr);
    Engine engine(opened);
    if (!engine)
        throw StoreError(QString::fromUtf8(sqlite3_errstr(status)));
    if (status != SQLITE_OK)
        throw engineError(opened);
    sqlite3_busy_timeout(opened, busyWaitMs);
    if (sqlite3_exec(opened, MapForReading, nullptr, nullptr, nullptr) != SQLITE_OK)
        throw engineError(opened);
    return engine;
}

Statement prepared(sqlite3 *engine, const QString &sql)
{
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v2(engine, text.constData(), int(text.size()), &statement, nullptr) !=
        SQLITE_OK)
        throw engineError(engine);
    return Statement(statement);
}

QString rowsSql(const RowSource &source, QLatin1StringView where)
{
    return QStringLiteral("SELECT id, %1 FROM %2%3 ORDER BY id")
        .arg(source.text, source.table, where);
}

// Steps through the rows of a statement of rowsSql().
RowNames readFrom(sqlite3_stmt *statement)
{
    RowNames rows;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
    int step;
    while ((step = sqlite3_step(statement)) == SQLITE_ROW) {
        rows.keys.push_back(sqlite3_column_int64(statement, 0));
        if (sqlite3_column_type(statement, 1) == SQLITE_NULL) {
            rows.names.appendNull();
            continue;
        }
        // Valid UTF-8 decodes alike everywhere: straight into the column.
        // Anything else the engine decodes itself, as QtSql has it do.
        const auto *bytes = reinterpret_cast<const char *>(sqlite3_column_text(statement, 1));
        const QByteArrayView name(bytes, sqlite3_column_bytes(statement, 1));
        char16_t *room = rows.names.room(name.size());
        const QChar *end = utf8.appendToBuffer(reinterpret_cast<QChar *>(room), name);
        if (!utf8.hasError()) {
            rows.names.commit(reinterpret_cast<const char16_t *>(end) - room);
            continue;
        }
        utf8.resetState();
        const auto *engineText = static_cast<const char16_t *>(sqlite3_column_text16(statement, 1));
        const qsizetype length = sqlite3_column_bytes16(statement, 1) / qsizetype(sizeof(char16_t));
        std::copy(engineText, engineText + length, rows.names.room(length));
        rows.names.commit(length);
    }
    // A read the engine broke off is an error, not the end of the rows.
    if (step != SQLITE_DONE)
        throw engineError(sqlite3_db_handle(statement));
    return rows;
}

// Keys from first to last, both included.
struct KeyRange
{
    qint64 first;
    qint64 last;
};

// Below this span of keys one thread reads faster than several: each range
// costs a connection and a thread.
constexpr quint64 SplitFrom = 20000;
constexpr unsigned MostRanges = 4;

// The table's keys cut into ranges of equal spans; none for an empty table.
std::vector<KeyRange> keyRanges(sqlite3 *engine, const RowSource &source)
{
    // Apart, so that each is one step down the table's tree, not a scan.
    const Statement span =
        prepared(engine, QStringLiteral("SELECT (SELECT min(id) FROM %1), (SELECT max(id) FROM %1)")
                             .arg(source.table));
    if (sqlite3_step(span.get()) != SQLITE_ROW)
        throw engineError(engine);
    if (sqlite3_column_type(span.get(), 0) == SQLITE_NULL)
        return {};
    const qint64 low = sqlite3_column_int64(span.get(), 0);
    const qint64 high = sqlite3_column_int64(span.get(), 1);
    // Unsigned: the span of any two keys fits, and wraps back into them.
    const quint64 width = quint64(high) - quint64(low);
    const unsigned count =
        width < SplitFrom ? 1 : std::clamp(std::thread::hardware_concurrency(), 1u, MostRanges);
    std::vector<KeyRange> ranges;
    for (unsigned i = 0; i < count; ++i)
        ranges.push_back({qint64(quint64(low) + width / count * i), high});
    for (unsigned i = 1; i < count; ++i)
        ranges[i - 1].last = ranges[i].first - 1;
    return ranges;
}

RowNames readRange(sqlite3_stmt *statement, KeyRange range)
{
    sqlite3_bind_int64(statement, 1, range.first);
    sqlite3_bind_int64(statement, 2, range.last);
    return readFrom(statement);
}

RowNames readRange(const QString &dataFilePath, const QString &sql, KeyRange range)
{
    const Engine engine = openReading(dataFilePath);
    const Statement statement = prepared(engine.get(), sql);
    return readRange(statement.get(), range);
}

} // namespace

RowNames readRowNames(const QSqlDatabase &db, const RowSource &source)
{
    sqlite3 *engine = handleOf(db);
    return readFrom(prepared(engine, rowsSql(source, {})).get());
}

RowNames readRowNames(const QString &dataFilePath, const RowSource &source)
{
    const Engine engine = openReading(dataFilePath);
    const QString sql = rowsSql(source, QLatin1StringView(" WHERE id BETWEEN ?1 AND ?2"));
    // Prepared before the keys are asked for, so that a table the scan
    // cannot read fails as the scan would, empty or not.
    const Statement statement = prepared(engine.get(), sql);
    const std::vector<KeyRange> ranges = keyRanges(engine.get(), source);
    if (ranges.empty())
        return {};
    // Each range is read in a read transaction of its own, held no longer
    // than its scan, so no writer waits on the whole read. The pieces still
    // join into what one scan reads: the only writes that may come between
    // are the program's own, and those change passwords, never keys or names.
    std::vector<std::future<RowNames>> later;
    for (auto range = ranges.begin() + 1; range != ranges.end(); ++range)
        later.push_back(std::async(std::launch::async, [dataFilePath, sql, range = *range] {
            return readRange(dataFilePath, sql, range);
        }));
    std::vector<RowNames> pieces;
    pieces.push_back(readRange(statement.get(), ranges.front()));
    // In key order, so that the first range to fail is the error, as the
    // scan would meet it first; the ranges not taken are waited for.
    for (std::future<RowNames> &piece : later)
        pieces.push_back(piece.get());
    if (pieces.size() == 1)
        return std::move(pieces.front());
    // Joined into room made for all of them at once.
    RowNames rows;
    qsizetype keys = 0;
    qsizetype chars = 0;
    for (const RowNames &piece : pieces) {
        keys += qsizetype(piece.keys.size());
        chars += piece.names.charCount();
    }
    rows.keys.reserve(size_t(keys));
    rows.names.reserve(keys, chars);
    for (const RowNames &piece : pieces) {
        rows.keys.insert(rows.keys.end(), piece.keys.begin(), piece.keys.end());
        rows.names.append(piece.names);
    }
    return rows;
}
