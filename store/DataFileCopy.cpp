#include "DataFileCopy.h"

#include "ScopedConnection.h"
#include "StoreError.h"

#include <QFile>
#include <QSaveFile>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlQuery>

void requireTables(const QString &path, const QStringList &tables)
{
    const ScopedConnection connection(path);
    const QSqlDatabase db = connection.db();
    for (const QString &table : tables) {
        // Preparing the statement reads the schema: the engine itself says
        // when the file is locked, damaged or without the table.
        QSqlQuery q(db);
        const QString quoted = db.driver()->escapeIdentifier(table, QSqlDriver::TableName);
        if (!q.exec(QStringLiteral("SELECT 1 FROM %1 LIMIT 0").arg(quoted)))
            throw StoreError(q.lastError());
    }
}

void backUpDataFile(const QString &path, const QString &backupPath)
{
    const ScopedConnection connection(path);
    QSqlDatabase db = connection.db();
    // Once the transaction has read, it holds the file's shared lock until
    // it ends: no writer can change the file while its bytes are copied.
    if (!db.transaction())
        throw StoreError(db.lastError());
    const auto endRead = qScopeGuard([&db] { db.rollback(); });
    {
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("SELECT count(*) FROM sqlite_master")) || !q.next())
            throw StoreError(q.lastError());
    }

    QFile source(path);
    if (!source.open(QIODevice::ReadOnly))
        throw StoreError(
            QStringLiteral("Cannot open file \"%1\". %2").arg(path, source.errorString()));
    QSaveFile copy(backupPath);
    const auto cannotCreate = [&](const QString &reason) {
        return StoreError(QStringLiteral("Cannot create file \"%1\". %2").arg(backupPath, reason));
    };
    if (!copy.open(QIODevice::WriteOnly))
        throw cannotCreate(copy.errorString());
    constexpr qint64 ChunkSize = 1 << 20;
    while (!source.atEnd()) {
        const QByteArray chunk = source.read(ChunkSize);
        if (chunk.isEmpty())
            throw cannotCreate(source.errorString());
        if (copy.write(chunk) != chunk.size())
            throw cannotCreate(copy.errorString());
    }
    if (!copy.commit())
        throw cannotCreate(copy.errorString());
}
