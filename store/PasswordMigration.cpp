#include "PasswordMigration.h"

#include "ScopedConnection.h"
#include "StoreError.h"

#include <QSqlQuery>

#include <utility>
#include <vector>

namespace {

int encryptAll(QSqlDatabase db, const PasswordCodec &codec)
{
    QSqlQuery q(db);
    // Without it SQLite leaves the replaced text in the pages' free space.
    if (!q.exec(QStringLiteral("PRAGMA secure_delete = ON")) ||
        !q.exec(QStringLiteral("SELECT id, password FROM affilates WHERE password <> ''")))
        throw StoreError(q.lastError());
    std::vector<std::pair<qint64, QString>> plain;
    while (q.next()) {
        const QString value = q.value(1).toString();
        if (!PasswordCodec::isCiphertext(value))
            plain.emplace_back(q.value(0).toLongLong(), value);
    }
    q.finish();
    q.prepare(QStringLiteral("UPDATE affilates SET password = ? WHERE id = ?"));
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
