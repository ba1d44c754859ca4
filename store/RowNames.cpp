#include "RowNames.h"

#include "DataFile.h"
#include "StoreError.h"

#include <QSqlDriver>
#include <QStringDecoder>
#include <QVariant>

#include <sqlite3.h>

#include <algorithm>
#include <memory>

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

RowNames readWith(sqlite3 *engine, const QString &sql)
{
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt *prepared = nullptr;
    if (sqlite3_prepare_v2(engine, text.constData(), int(text.size()), &prepared, nullptr) !=
        SQLITE_OK)
        throw engineError(engine);
    const std::unique_ptr<sqlite3_stmt, Finalize> statement(prepared);

    RowNames rows;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
    int step;
    while ((step = sqlite3_step(prepared)) == SQLITE_ROW) {
        rows.keys.push_back(sqlite3_column_int64(prepared, 0));
        if (sqlite3_column_type(prepared, 1) == SQLITE_NULL) {
            rows.names.appendNull();
            continue;
        }
        // Valid UTF-8 decodes alike everywhere: straight into the column.
        // Anything else the engine decodes itself, as QtSql has it do.
        const auto *bytes = reinterpret_cast<const char *>(sqlite3_column_text(prepared, 1));
        const QByteArrayView name(bytes, sqlite3_column_bytes(prepared, 1));
        char16_t *room = rows.names.room(name.size());
        const QChar *end = utf8.appendToBuffer(reinterpret_cast<QChar *>(room), name);
        if (!utf8.hasError()) {
            rows.names.commit(reinterpret_cast<const char16_t *>(end) - room);
            continue;
        }
        utf8.resetState();
        const auto *engineText = static_cast<const char16_t *>(sqlite3_column_text16(prepared, 1));
        const qsizetype length = sqlite3_column_bytes16(prepared, 1) / qsizetype(sizeof(char16_t));
        std::copy(engineText, engineText + length, rows.names.room(length));
        rows.names.commit(length);
    }
    // A read the engine broke off is an error, not the end of the rows.
    if (step != SQLITE_DONE)
        throw engineError(engine);
    return rows;
}

} // namespace

RowNames readRowNames(const QSqlDatabase &db, const QString &sql)
{
    return readWith(handleOf(db), sql);
}

RowNames readRowNames(const QString &dataFilePath, const QString &sql)
{
    const Engine engine = openReading(dataFilePath);
    return readWith(engine.get(), sql);
}
