#include "PasswordMigration.h"

#include "AffiliatesTable.h"
#include "ScopedConnection.h"
#include "StoreError.h"

#include <QSqlQuery>

#include <utility>
#include <vector>

namespace {

// Anything with the stored form's prefix counts as sealed, a damaged value
// too: it stays as it is and reads as locked rather than being sealed anew.
const QString PlainRows = QStringLiteral("FROM %1 WHERE %2 <> '' AND substr(%2, 1, ?) <> ?")
                              .arg(AffiliatesTable::Table, AffiliatesTable::Password);

void selectPlain(QSqlQuery &q, const QString &what)
{
    q.setForwardOnly(true);
    if (!q.prepare(QStringLiteral("SELECT %1 %2").arg(what, PlainRows)))
        throw StoreError(q.lastError());
    q.addBindValue(PasswordCodec::StoredPrefix.size());
    q.addBindValue(QString(PasswordCodec::StoredPrefix));
    if (!q.exec())
        throw StoreError(q.lastError());
}

// A read alone, outside any transaction: after the first start there is
// nothing to seal, and this is all a start-up pays.
bool anyPlain(const QSqlDatabase &db)
{
    QSqlQuery q(db);
    selectPlain(q, QStringLiteral("1"));
    return q.next();
}

int encryptAll(const QSqlDatabase &db, const PasswordCodec &codec)
{
    QSqlQuery q(db);
    // Without it SQLite leaves the replaced text in the pages' free space.
    if (!q.exec(QStringLiteral("PRAGMA secure_delete = ON")))
        throw StoreError(q.lastError());
    selectPlain(q, QStringLiteral("id, %1").arg(AffiliatesTable::Password));
    std::vector<std::pair<qint64, QString>> plain;
    while (q.next())
        plain.emplace_back(q.value(0).toLongLong(), q.value(1).toString());
    q.finish();
    q.prepare(QStringLiteral("UPDATE %1 SET %2 = ? WHERE id = ?")
                  .arg(AffiliatesTable::Table, AffiliatesTable::Password));
    for (const auto &[id, value] : plain) {
        q.addBindValue(codec.encrypt(value, id));
        q.addBindValue(id);
        if (!q.exec())
            throw StoreError(q.lastError());
    }
    return static_cast<int>(plain.size());
}

} // namespace

int encryptPlainPasswords(const QString &dataFilePath, const PasswordCodec &codec)
{
    const ScopedConnection connection(dataFilePath);
    QSqlDatabase db = connection.db();
    if (!anyPlain(db))
        return 0;
    if (!db.transaction())
        throw StoreError(db.lastError());
    int count = 0;
    try {
        count = encryptAll(db, codec);
    } catch (const StoreError &) {
        db.rollback();
        throw;
    }
    if (!db.commit())
        throw StoreError(db.lastError());
    return count;
}
