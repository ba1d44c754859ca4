#include "store/DataFileCopy.h"

#include "store/Query.h"
#include "store/ScopedConnection.h"
#include "store/StoreError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QUrl>

#include <optional>
#include <vector>

namespace {

QString quotedTable(const QSqlDatabase &db, const QString &table)
{
    return db.driver()->escapeIdentifier(table, QSqlDriver::TableName);
}

// The backup attached to the data file's connection, read-only, as
// "orvanta_backup"; std::nullopt when there is none or it cannot be.
class AttachedBackup
{
public:
    AttachedBackup(QSqlDatabase db, const QString &backupPath) : m_db(std::move(db))
    {
        if (!QFileInfo(backupPath).isFile())
            return;
        QUrl uri = QUrl::fromLocalFile(backupPath);
        uri.setQuery(QStringLiteral("mode=ro"));
        QSqlQuery q(m_db);
        q.prepare(QStringLiteral("ATTACH DATABASE ? AS orvanta_backup"));
        q.addBindValue(uri.toString(QUrl::FullyEncoded));
        m_attached = q.exec();
    }
    ~AttachedBackup()
    {
        if (m_attached)
            QSqlQuery(m_db).exec(QStringLiteral("DETACH DATABASE orvanta_backup"));
    }
    AttachedBackup(const AttachedBackup &) = delete;
    AttachedBackup &operator=(const AttachedBackup &) = delete;

    // Whether it holds every row of these tables as the data file holds them,
    // key and columns alike. One that cannot be read, or whose tables have
    // other columns, holds none.
    bool holdsEveryRow(const QStringList &tables) const
    {
        if (!m_attached)
            return false;
        QSqlQuery q(m_db);
        for (const QString &table : tables) {
            const QString name = quotedTable(m_db, table);
            if (!q.exec(QStringLiteral("SELECT EXISTS (SELECT * FROM main.%1 EXCEPT "
                                       "SELECT * FROM orvanta_backup.%1)")
                            .arg(name)) ||
                !q.next() || q.value(0).toInt() != 0)
                return false;
        }
        return true;
    }

private:
    QSqlDatabase m_db;
    bool m_attached = false;
};

} // namespace

void backUpDataFile(const QString &path, const QString &backupPath, const QStringList &tables)
{
    // The copy takes the backup's place only once the read has ended and the
    // backup is detached: Windows replaces no file that is open, and the
    // engine holds an attached file open. The copy's bytes are all read by
    // then, under the read's lock.
    QSaveFile copy(backupPath);
    const auto cannotCreate = [&](const QString &reason) {
        return StoreError(QStringLiteral("Cannot create file \"%1\". %2")
                              .arg(QDir::toNativeSeparators(backupPath), reason));
    };
    {
        const ScopedConnection connection(path);
        QSqlDatabase db = connection.db();
        // Attached before the transaction, which the engine requires.
        const AttachedBackup backup(db, backupPath);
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
        // Only while the data file holds rows the backup lacks, so that a copy
        // with fewer rows never replaces a whole one.
        if (backup.holdsEveryRow(tables))
            return;

        QFile source(path);
        if (!source.open(QIODevice::ReadOnly))
            throw StoreError(QStringLiteral("Cannot open file \"%1\". %2")
                                 .arg(QDir::toNativeSeparators(path), source.errorString()));
        if (!copy.open(QIODevice::WriteOnly))
            throw cannotCreate(copy.errorString());
        // No wider than the data file: the copy holds the same entries.
        if (!copy.setPermissions(source.permissions()))
            throw cannotCreate(copy.errorString());
        constexpr qint64 ChunkSize = 1 << 20;
        while (!source.atEnd()) {
            const QByteArray chunk = source.read(ChunkSize);
            if (chunk.isEmpty())
                throw cannotCreate(source.errorString());
            if (copy.write(chunk) != chunk.size())
                throw cannotCreate(copy.errorString());
        }
    }
    if (!copy.commit())
        throw cannotCreate(copy.errorString());
}

void emptyTables(const QString &path, const QStringList &tables)
{
    const ScopedConnection connection(path);
    QSqlDatabase db = connection.db();
    if (!db.transaction())
        throw StoreError(db.lastError());
    std::optional<StoreError> refused;
    {
        QSqlQuery keys(db);
        keys.setForwardOnly(true);
        QSqlQuery remove(db);
        for (const QString &table : tables) {
            const QString name = quotedTable(db, table);
            std::vector<qint64> ids;
            if (!keys.exec(QStringLiteral("SELECT id FROM %1 ORDER BY id DESC").arg(name))) {
                refused.emplace(keys.lastError());
                break;
            }
            while (keys.next())
                ids.push_back(keys.value(0).toLongLong());
            keys.finish();
            if (!remove.prepare(QStringLiteral("DELETE FROM %1 WHERE id = ?").arg(name))) {
                refused.emplace(remove.lastError());
                break;
            }
            for (const qint64 id : ids) {
                remove.addBindValue(id);
                if (!remove.exec()) {
                    refused.emplace(remove.lastError());
                    break;
                }
            }
            if (refused)
                break;
        }
    }
    // What was deleted before a refusal is kept, unless the engine itself
    // undid the whole transaction (a trigger's RAISE(ROLLBACK)).
    if (!db.commit()) {
        const StoreError failed(db.lastError());
        db.rollback();
        throw refused ? *refused : failed;
    }
    if (refused)
        throw *refused;
}
