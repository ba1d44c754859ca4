#pragma once

#include "SecretKey.h"

#include <QString>

#include <optional>

// The one key that encrypts a data file's passwords. The data file records
// only the key's random identifier, in a table of its own made with the record:
//     orvanta_datakey (id INTEGER PRIMARY KEY, keyid TEXT NOT NULL)
// The key itself lives in the credential store, or where none answers, in a
// key file of the user's own (KeyFile).
struct DataKey
{
    enum class Place { Nowhere, CredentialStore, KeyFile };

    std::optional<SecretKey> key; // std::nullopt: every password stays locked
    Place place = Place::Nowhere; // where the key was found or put
    QString identifier;           // as the data file records it, if it does
    QString reason;               // why there is no key; empty when there is one

    // Finds the data file's key, or makes one when the file records none:
    // the file takes the record first (a file that cannot, read-only, gets
    // no key made), the key goes to the credential store when it answers,
    // else to a key file, and only then is the record kept. Reading takes
    // whichever place holds the key, the key file first; a key file that
    // other users may read or change gives no key, and the reason says so.
    // When the file records an identifier whose key is in neither place (a
    // data file brought from another computer), nothing is made or
    // overwritten: no key.
    // Each credential store call waits 3 seconds at most; a store that does
    // not answer counts as absent. Runs a local event loop: start-up only.
    static DataKey obtain(const QString &dataFilePath);
};
