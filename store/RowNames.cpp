#include "RowNames.h"

#include "NameColumn.h"
#include "StoreError.h"

#include <QSqlDriver>
#include <QStringDecoder>
#include <QVariant>

#include <sqlite3.h>

#include <algorithm>
#include <memory>

namespace {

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

struct Finalize
{
    void operator()(sqlite3_stmt *statement) const { sqlite3_finalize(statement); }
};

} // namespace

void readRowNames(const QSqlDatabase &db, const QString &sql, std::vector<qint64> &keys,
                  NameColumn &names)
{
    sqlite3 *engine = handleOf(db);
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt *prepared = nullptr;
    if (sqlite3_prepare_v2(engine, text.constData(), int(text.size()), &prepared, nullptr) !=
        SQLITE_OK)
        throw StoreError(QString::fromUtf8(sqlite3_errmsg(engine)));
    const std::unique_ptr<sqlite3_stmt, Finalize> statement(prepared);

    QStringDecoder utf8(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
    int step;
    while ((step = sqlite3_step(prepared)) == SQLITE_ROW) {
        keys.push_back(sqlite3_column_int64(prepared, 0));
        if (sqlite3_column_type(prepared, 1) == SQLITE_NULL) {
            names.appendNull();
            continue;
        }
        // Valid UTF-8 decodes alike everywhere: straight into the column.
        // Anything else the engine decodes itself, as QtSql has it do.
        const auto *bytes = reinterpret_cast<const char *>(sqlite3_column_text(prepared, 1));
        const QByteArrayView name(bytes, sqlite3_column_bytes(prepared, 1));
        char16_t *room = names.room(name.size());
        const QChar *end = utf8.appendToBuffer(reinterpret_cast<QChar *>(room), name);
        if (!utf8.hasError()) {
            names.commit(reinterpret_cast<const char16_t *>(end) - room);
            continue;
        }
        utf8.resetState();
        const auto *engineText = static_cast<const char16_t *>(sqlite3_column_text16(prepared, 1));
        const qsizetype length = sqlite3_column_bytes16(prepared, 1) / qsizetype(sizeof(char16_t));
        std::copy(engineText, engineText + length, names.room(length));
        names.commit(length);
    }
    // A read the engine broke off is an error, not the end of the rows.
    if (step != SQLITE_DONE)
        throw StoreError(QString::fromUtf8(sqlite3_errmsg(engine)));
}
