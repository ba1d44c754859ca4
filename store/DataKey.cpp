#include "store/DataKey.h"

#include "store/CredentialStore.h"
#include "store/KeyFile.h"
#include "store/Query.h"
#include "store/ScopedConnection.h"
#include "store/StoreError.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>

#include <sodium.h>

#include <algorithm>
#include <optional>
#include <utility>

namespace {

constexpr qsizetype identifierBytes = 16;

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

// The data file's record of its key's identifier, each time on a connection
// of its own (none is held while the store is asked), or at start-up on the
// connection its checks share.
class KeyRecord
{
public:
    explicit KeyRecord(const QString &dataFilePath, FileMode mode = FileMode::Existing)
        : m_ownConnection(std::in_place, dataFilePath, mode), m_db(m_ownConnection->db())
    {
    }
    explicit KeyRecord(QSqlDatabase db) : m_db(std::move(db)) {}

    // The recorded identifier, std::nullopt when there is none; a file from
    // an older build has no table for it yet. Reads only.
    std::optional<QString> read() const
    {
        QSqlQuery q(m_db);
        Query::run(q, QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' "
                                     "AND name = 'orvanta_datakey' COLLATE NOCASE"));
        if (!q.next())
            return std::nullopt;
        Query::run(q, QStringLiteral("SELECT keyid FROM orvanta_datakey ORDER BY id LIMIT 1"));
        if (!q.next())
            return std::nullopt;
        return q.value(0).toString();
    }

    // Whether the file takes the record: written and undone at once. Throws
    // StoreError when the file refuses (a read-only file); either way the
    // file is left as it was.
    void tryRecord(const QString &identifier) const
    {
        begin(identifier);
        QSqlDatabase(m_db).rollback();
    }
    // Writes the record for good; throws StoreError when the file refuses.
    void record(const QString &identifier) const
    {
        begin(identifier);
        if (!QSqlDatabase(m_db).commit())
            throw StoreError(m_db.lastError());
    }

private:
    // Writes the record, making the table where the file lacks it, in a
    // transaction left open; throws StoreError when the file refuses, having
    // written nothing.
    void begin(const QString &identifier) const
    {
        QSqlDatabase db = m_db;
        if (!db.transaction())
            throw StoreError(db.lastError());
        try {
            QSqlQuery q(db);
            Query::run(q, QStringLiteral("CREATE TABLE IF NOT EXISTS orvanta_datakey "
                                         "(id INTEGER PRIMARY KEY, keyid TEXT NOT NULL)"));
            q.prepare(QStringLiteral("INSERT INTO orvanta_datakey (keyid) VALUES (?)"));
            q.addBindValue(identifier);
            Query::run(q);
        } catch (const StoreError &) {
            db.rollback();
            throw;
        }
    }
    std::optional<ScopedConnection> m_ownConnection;
    QSqlDatabase m_db;
};

} // namespace

std::optional<QString> recordedKeyIdentifier(const QString &dataFilePath)
{
    // Read-only, so that not even a hot journal is rolled back in a data file
    // another copy of the program has open.
    return KeyRecord(dataFilePath, FileMode::ReadOnly).read();
}

void recordKeyIdentifier(const QString &dataFilePath, const QString &identifier)
{
    KeyRecord(dataFilePath).record(identifier);
}

namespace {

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

DataKey unrecorded(const StoreError &error)
{
    return unavailable({}, QStringLiteral("The data file would not keep the record of its "
                                          "password key: %1")
                               .arg(QString::fromUtf8(error.what())));
}

DataKey nothingWritten()
{
    return unavailable({}, QStringLiteral("No key is made for the passwords in this run: the "
                                          "catalogue could not be read at start-up, so its data "
                                          "file is not written."));
}

} // namespace

DataKeyFetch::DataKeyFetch(QObject *parent) : QObject(parent) {}

DataKeyFetch::~DataKeyFetch() = default;

void DataKeyFetch::start(const QString &dataFilePath, const QSqlDatabase &connection)
{
    m_dataFile = dataFilePath;
    std::optional<QString> identifier;
    try {
        const KeyRecord record =
            connection.isValid() ? KeyRecord(connection) : KeyRecord(dataFilePath);
        identifier = record.read();
        if (!identifier) {
            // The file takes the record before a key is made: one that cannot
            // (read-only) would have a new key made at every start.
            m_newIdentifier = newIdentifier();
            record.tryRecord(m_newIdentifier);
        }
    } catch (const StoreError &error) {
        finish(unrecorded(error));
        return;
    }
    if (identifier)
        find(*identifier);
    else
        make();
}

void DataKeyFetch::find(const QString &identifier)
{
    if (!wellFormed(identifier))
        return finish(unavailable(identifier, QStringLiteral("The data file's record of its "
                                                             "password key is damaged.")));
    // An identifier names one key wherever it is kept. The key file is a
    // local read; the credential store may take long to answer, so it is
    // asked only when there is no key file.
    QString refusal;
    if (std::optional<SecretKey> key = KeyFile::read(identifier, refusal))
        return finish(found(identifier, std::move(*key), DataKey::Place::KeyFile));
    // A key file open to other users is not passed over for the credential
    // store either: the passwords stay locked until the user has closed it.
    if (!refusal.isEmpty())
        return finish(unavailable(identifier, refusal));
    askStore([this, identifier] {
        CredentialStore::read(
            identifier, this,
            [this, identifier](std::optional<SecretKey> key, const QString &whyNot) {
                if (key)
                    return finish(
                        found(identifier, std::move(*key), DataKey::Place::CredentialStore));
                QString reason = QStringLiteral("The key for this data file's passwords is not "
                                                "on this computer: neither in the credential "
                                                "store nor in \"%1\".")
                                     .arg(QDir::toNativeSeparators(KeyFile::path(identifier)));
                if (!whyNot.isEmpty())
                    reason += QStringLiteral(" The credential store said: ") + whyNot;
                finish(unavailable(identifier, reason));
            });
    });
}

void DataKeyFetch::make()
{
    m_newKey.emplace(SecretKey::generate());
    askStore([this] {
        // The request waits for the window's first paint, by which time
        // start-up has ended: a run that turned out to be only read gives the
        // store no key at all.
        if (m_writeNothing)
            return finish(nothingWritten());
        CredentialStore::write(m_newIdentifier, *m_newKey, this,
                               [this](const QString &whyNot) { keepNewKey(whyNot); });
    });
}

void DataKeyFetch::holdStore()
{
    m_storeHeld = true;
}

void DataKeyFetch::releaseStore()
{
    m_storeHeld = false;
    if (const std::function<void()> request = std::exchange(m_heldRequest, {}))
        request();
}

void DataKeyFetch::askStore(std::function<void()> request)
{
    if (m_storeHeld)
        m_heldRequest = std::move(request);
    else
        request();
}

void DataKeyFetch::keepNewKey(const QString &storeWhyNot)
{
    // A key the store took, that no record will name, is taken out again:
    // else each such run would leave one more in the store.
    const auto takeBackFromStore = [this, &storeWhyNot] {
        if (storeWhyNot.isEmpty())
            CredentialStore::remove(m_newIdentifier, this, [](const QString &) {});
    };
    if (m_writeNothing) {
        takeBackFromStore();
        return finish(nothingWritten());
    }
    DataKey::Place place = DataKey::Place::CredentialStore;
    if (!storeWhyNot.isEmpty()) {
        place = DataKey::Place::KeyFile;
        QString fileWhyNot;
        if (!KeyFile::write(m_newIdentifier, *m_newKey, fileWhyNot))
            return finish(unavailable({}, QStringLiteral("No place would keep a key for the "
                                                         "passwords: credential store: %1 key "
                                                         "file: %2")
                                              .arg(storeWhyNot, fileWhyNot)));
    }
    // The record is kept only once the key is, so that it never names a key
    // that was never stored.
    try {
        KeyRecord(m_dataFile).record(m_newIdentifier);
    } catch (const StoreError &error) {
        // A key file or a store entry that no record names would never be
        // read.
        if (place == DataKey::Place::KeyFile)
            QFile::remove(KeyFile::path(m_newIdentifier));
        else
            takeBackFromStore();
        return finish(unrecorded(error));
    }
    finish(found(m_newIdentifier, std::move(*m_newKey), place));
}

void DataKeyFetch::writeNothing()
{
    m_writeNothing = true;
}

void DataKeyFetch::finish(DataKey outcome)
{
    m_newKey.reset();
    m_outcome = std::move(outcome);
    m_finished = true;
    emit finished();
}

DataKey DataKeyFetch::take()
{
    Q_ASSERT(m_finished);
    return std::move(m_outcome);
}
