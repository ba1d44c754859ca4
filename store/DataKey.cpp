#include "DataKey.h"

#include "CredentialStore.h"
#include "KeyFile.h"
#include "ScopedConnection.h"
#include "StoreError.h"

#include <QSqlQuery>

#include <sodium.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <utility>

namespace {

constexpr qsizetype identifierBytes = 16;
constexpr std::chrono::seconds storeWait(3);

QString newIdentifier()
{
    requireSodium();
    QByteArray bytes(identifierBytes, Qt::Uninitialized);
    randombytes_buf(bytes.data(), static_cast<std::size_t>(bytes.size()));
    return QString::fromLatin1(bytes.toHex());
}

// Identifiers name key files: only the form newIdentifier() makes is taken,
// so that a damaged record can never point outside the keys folder.
bool wellFormed(const QString &identifier)
{
    return identifier.size() == 2 * identifierBytes &&
           std::all_of(identifier.cbegin(), identifier.cend(), [](QChar c) {
               return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
                      (c >= QLatin1Char('a') && c <= QLatin1Char('f'));
           });
}

// The data file's record of its key's identifier, on a connection of its own.
class KeyRecord
{
public:
    explicit KeyRecord(const QString &dataFilePath) : m_connection(dataFilePath) {}

    // The recorded identifier, std::nullopt when there is none; a file from
    // an older build has no table for it yet. Reads only.
    std::optional<QString> read() const
    {
        QSqlQuery q(m_connection.db());
        run(q, QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' "
                              "AND name = 'orvanta_datakey' COLLATE NOCASE"));
        if (!q.next())
            return std::nullopt;
        run(q, QStringLiteral("SELECT keyid FROM orvanta_datakey ORDER BY id LIMIT 1"));
        if (!q.next())
            return std::nullopt;
        return q.value(0).toString();
    }

    // Writes the record, making the table where the file lacks it, in a
    // transaction that keep() ends; throws StoreError when the file refuses
    // (a read-only file), having written nothing.
    void begin(const QString &identifier) const
    {
        QSqlDatabase db = m_connection.db();
        if (!db.transaction())
            throw StoreError(db.lastError());
        try {
            QSqlQuery q(db);
            run(q, QStringLiteral("CREATE TABLE IF NOT EXISTS orvanta_datakey "
                                  "(id INTEGER PRIMARY KEY, keyid TEXT NOT NULL)"));
            q.prepare(QStringLiteral("INSERT INTO orvanta_datakey (keyid) VALUES (?)"));
            q.addBindValue(identifier);
            run(q);
        } catch (const StoreError &) {
            db.rollback();
            throw;
        }
    }
    void keep() const
    {
        if (!m_connection.db().commit())
            throw StoreError(m_connection.db().lastError());
    }
    void drop() const { m_connection.db().rollback(); }

private:
    static void run(QSqlQuery &q, const QString &sql = {})
    {
        if (!(sql.isEmpty() ? q.exec() : q.exec(sql)))
            throw StoreError(q.lastError());
    }
    ScopedConnection m_connection;
};

DataKey unavailable(const QString &identifier, const QString &reason)
{
    DataKey result;
    result.identifier = identifier;
    result.reason = reason;
    return result;
}

DataKey found(const QString &identifier, SecretKey key, DataKey::Place place)
{
    DataKey result;
    result.identifier = identifier;
    result.key.emplace(std::move(key));
    result.place = place;
    return result;
}

DataKey findKey(const QString &identifier)
{
    if (!wellFormed(identifier))
        return unavailable(identifier, QStringLiteral("The data file's record of its password key "
                                                      "is damaged."));
    // An identifier names one key wherever it is kept. The key file is a
    // local read; the credential store's answer takes milliseconds, seconds
    // when it hangs, so it is asked only when there is no key file.
    QString refusal;
    if (std::optional<SecretKey> key = KeyFile::read(identifier, refusal))
        return found(identifier, std::move(*key), DataKey::Place::KeyFile);
    // A key file open to other users is not passed over for the credential
    // store either: the passwords stay locked until the user has closed it.
    if (!refusal.isEmpty())
        return unavailable(identifier, refusal);
    if (std::optional<SecretKey> key = CredentialStore::read(identifier, storeWait))
        return found(identifier, std::move(*key), DataKey::Place::CredentialStore);
    return unavailable(identifier,
                       QStringLiteral("The key for this data file's passwords is not on this "
                                      "computer: neither in the credential store nor in \"%1\".")
                           .arg(KeyFile::path(identifier)));
}

DataKey makeKey(const KeyRecord &record)
{
    const QString identifier = newIdentifier();
    // The file takes the record before the key is kept anywhere: one that
    // cannot (read-only) would have a new key made at every start.
    record.begin(identifier);
    SecretKey key = SecretKey::generate();
    QString storeWhyNot;
    QString fileWhyNot;
    DataKey::Place place = DataKey::Place::CredentialStore;
    if (!CredentialStore::write(identifier, key, storeWait, storeWhyNot)) {
        place = DataKey::Place::KeyFile;
        if (!KeyFile::write(identifier, key, fileWhyNot)) {
            record.drop();
            return unavailable({}, QStringLiteral("No place would keep a key for the passwords: "
                                                  "credential store: %1 key file: %2")
                                       .arg(storeWhyNot, fileWhyNot));
        }
    }
    // The record is kept only once the key is, so that it never names a key
    // that was never stored.
    record.keep();
    return found(identifier, std::move(key), place);
}

} // namespace

DataKey DataKey::obtain(const QString &dataFilePath)
{
    try {
        const KeyRecord record(dataFilePath);
        const std::optional<QString> identifier = record.read();
        return identifier ? findKey(*identifier) : makeKey(record);
    } catch (const StoreError &error) {
        return unavailable({}, QStringLiteral("The data file would not keep the record of its "
                                              "password key: %1")
                                   .arg(QString::fromUtf8(error.what())));
    }
}
