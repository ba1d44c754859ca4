#pragma once

#include "store/SecretKey.h"

#include <QObject>
#include <QSqlDatabase>
#include <QString>

#include <functional>
#include <optional>

// The one key that encrypts a data file's passwords. The data file records
// only the key's random identifier, in a table of its own made with the record:
//     orvanta_datakey (id INTEGER PRIMARY KEY, keyid TEXT NOT NULL)
// The key itself lives in the credential store, or where the store is absent
// or refuses, in a key file of the user's own (KeyFile).
struct DataKey
{
    enum class Place { Nowhere, CredentialStore, KeyFile };

    std::optional<SecretKey> key; // std::nullopt: every password stays locked
    Place place = Place::Nowhere; // where the key was found or put
    QString identifier;           // as the data file records it, if it does
    QString reason;               // why there is no key; empty when there is one
};

// Finds the data file's key, or makes one when the file records none, without
// ever waiting on the credential store: what needs no store is done before
// start() returns, and the store's answer comes from the event loop, however
// long the store takes (it may be asking its user to unlock it).
//
// Finding takes the key file first, a local read, and asks the store only when
// there is none; a key file that other users may read or change gives no key,
// and the reason says so. When the file records an identifier whose key is in
// neither place (a data file brought from another computer), nothing is made
// or overwritten: no key.
// Making: the file must take the record first (one that cannot, read-only,
// gets no key made); the key goes to the credential store, or when the store
// is absent or refuses, to a key file at once; only then is the record kept,
// so that it never names a key that was never stored. A key whose record
// cannot be kept then is taken out of the store or its key file again.
// The key identifier a data file, or a copy of one, records; std::nullopt
// when it records none. Reads only; throws StoreError with the engine's text.
std::optional<QString> recordedKeyIdentifier(const QString &dataFilePath);
// Records this identifier in a copy of a data file that records none, for
// the key of the data file it was copied from (which is stored by then).
// Throws StoreError with the engine's text.
void recordKeyIdentifier(const QString &dataFilePath, const QString &identifier);

class DataKeyFetch : public QObject
{
    Q_OBJECT
public:
    explicit DataKeyFetch(QObject *parent = nullptr);
    ~DataKeyFetch() override;

    // Before start(): a request to the credential store waits until
    // releaseStore() instead of going out at once, so that the store's first
    // job (loading its libraries, the session bus) comes once the window has
    // painted. What needs no store goes on as ever.
    void holdStore();
    void releaseStore();

    // Begins, once. finished() comes before it returns when the store is not
    // asked: a key file, or no key at all. The data file's record is read on
    // `connection` when one is given, an open connection to that file
    // (start-up's, which its other checks share); else on one of its own.
    void start(const QString &dataFilePath, const QSqlDatabase &connection = QSqlDatabase());
    // From now on neither the data file nor a key file is written (a run that
    // is only read): a key being made is dropped when the store answers, kept
    // nowhere else, and taken out of the store again if it took it.
    void writeNothing();

    bool isFinished() const { return m_finished; }
    // The outcome, once finished: the key moves to the caller.
    DataKey take();

signals:
    void finished();

private:
    void find(const QString &identifier);
    void make();
    // The store has answered the new key's write (whyNot empty: stored).
    void keepNewKey(const QString &storeWhyNot);
    void finish(DataKey outcome);
    // Sends the request to the store now, or on releaseStore() while held.
    void askStore(std::function<void()> request);

    QString m_dataFile;
    QString m_newIdentifier;
    std::optional<SecretKey> m_newKey; // while the store keeps it
    bool m_writeNothing = false;
    bool m_storeHeld = false;
    std::function<void()> m_heldRequest;
    bool m_finished = false;
    DataKey m_outcome;
};
