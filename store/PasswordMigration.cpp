#include "store/PasswordMigration.h"

#include "store/AffiliatesTable.h"
#include "store/Query.h"
#include "store/ScopedConnection.h"
#include "store/StoreError.h"

#include <QSqlQuery>

#include <utility>
#include <vector>

namespace {

// Anything with the stored form's prefix counts as sealed, a damaged value
// too: it stays as it is and reads as locked rather than being sealed anew.
// The prefix is our own constant, written out in the text rather than bound:
// the engine uses the index below only for a query whose condition is the
// index's own, literally.
const QString PlainCondition = QStringLiteral("%1 <> '' AND substr(%1, 1, %2) <> '%3'")
                                   .arg(AffiliatesTable::Password)
                                   .arg(PasswordCodec::StoredPrefix.size())
                                   .arg(PasswordCodec::StoredPrefix);

// The rows whose password is plain text, kept by the engine through every
// write, ours or another program's: a sealed file's index is empty, so that
// looking at it costs a start-up nothing at any size. It holds the rows' keys
// alone, never a password.
const QString PlainIndex = QStringLiteral("orvanta_plain_passwords");

void selectPlain(QSqlQuery &q, const QString &what)
{
    q.setForwardOnly(true);
    Query::run(q, QStringLiteral("SELECT %1 FROM %2 WHERE %3")
                      .arg(what, AffiliatesTable::Table, PlainCondition));
}

bool hasPlainIndex(const QSqlDatabase &db)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    Query::prepare(q,
                   QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'index' AND name = ?"));
    q.addBindValue(PlainIndex);
    Query::run(q);
    return q.next();
}

void makePlainIndex(const QSqlDatabase &db)
{
    QSqlQuery q(db);
    Query::run(q, QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2 (id) WHERE %3")
                      .arg(PlainIndex, AffiliatesTable::Table, PlainCondition));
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
    Query::run(q, QStringLiteral("PRAGMA secure_delete = ON"));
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
        Query::run(q);
    }
    return static_cast<int>(plain.size());
}

} // namespace

int encryptPlainPasswords(const QString &dataFilePath, const PasswordCodec &codec)
{
    const ScopedConnection connection(dataFilePath);
    QSqlDatabase db = connection.db();
    const bool indexed = hasPlainIndex(db);
    if (!anyPlain(db)) {
        // A file from before the index, or filled by other means, has it
        // made once; a file that refuses (read-only) is looked through
        // again at the next start, as it was this time, and is no worse.
        if (!indexed) {
            try {
                makePlainIndex(db);
            } catch (const StoreError &) {
            }
        }
        return 0;
    }
    if (!db.transaction())
        throw StoreError(db.lastError());
    int count = 0;
    try {
        makePlainIndex(db);
        count = encryptAll(db, codec);
    } catch (const StoreError &) {
        db.rollback();
        throw;
    }
    if (!db.commit())
        throw StoreError(db.lastError());
    return count;
}
