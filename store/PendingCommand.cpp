/*
 * Keeps at most one text record in a table of the data file, so that it commits or rolls back with
 * whatever else the connection's transaction holds. read() and write() work on the caller's
 * connection and begin no transaction themselves. clearAround() opens its own connection and runs
 * both inside one transaction, with the caller's callback between the clearing and the commit.
 */
#include "store/PendingCommand.h"

#include "store/Query.h"
#include "store/ScopedConnection.h"

#include <QScopeGuard>
#include <QSqlQuery>
#include <QVariant>

namespace PendingCommand {

namespace {

bool hasTable(QSqlQuery &query)
{
    Query::run(query, QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' "
                                     "AND name = 'orvanta_pending' COLLATE NOCASE"));
    return query.next();
}

} // namespace

std::optional<QString> read(const QSqlDatabase &db)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    // Checked first, since a SELECT on a table that does not exist would throw StoreError instead
    // of giving no record.
    if (!hasTable(query))
        return std::nullopt;
    Query::run(query, QStringLiteral("SELECT files FROM orvanta_pending WHERE id = 1"));
    if (!query.next())
        return std::nullopt;
    return query.value(0).toString();
}

void write(const QSqlDatabase &db, const std::optional<QString> &record)
{
    QSqlQuery query(db);
    if (!record) {
        // Nothing to clear in a file that never had a record.
        if (hasTable(query))
            Query::run(query, QStringLiteral("DELETE FROM orvanta_pending"));
        return;
    }
    // The fixed id 1 makes a second write replace the first record, not add a row.
    Query::run(query,
               QStringLiteral("CREATE TABLE IF NOT EXISTS orvanta_pending "
                              "(id INTEGER PRIMARY KEY CHECK (id = 1), files TEXT NOT NULL)"));
    Query::prepare(query, QStringLiteral("INSERT OR REPLACE INTO orvanta_pending (id, files) "
                                         "VALUES (1, ?)"));
    query.addBindValue(*record);
    Query::run(query);
}

std::optional<QString> readFrom(const QString &dataFile)
{
    const ScopedConnection connection(dataFile);
    return read(connection.db());
}

bool clearAround(const QString &dataFile, const std::function<void(const QString &record)> &finish)
{
    const ScopedConnection connection(dataFile);
    QSqlDatabase db = connection.db();
    if (!db.transaction())
        throw StoreError(db.lastError());
    // Whatever ends the transaction before its commit leaves the record.
    auto keepRecord = qScopeGuard([&db] { db.rollback(); });
    // read() ends its query before returning, so no statement is left open on the connection at
    // the commit or rollback.
    const std::optional<QString> record = read(db);
    if (!record)
        return false;
    write(db, std::nullopt);
    finish(*record);
    if (!db.commit())
        throw StoreError(db.lastError());
    keepRecord.dismiss();
    return true;
}

} // namespace PendingCommand
