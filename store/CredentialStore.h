#pragma once

#include "SecretKey.h"

#include <QString>

#include <chrono>
#include <optional>

// The data keys kept in the operating system's credential store (the Secret
// Service on Linux, the Credential Manager on Windows), under the service
// "Orvanta" and the key's identifier, as the key's text form.
//
// The store's jobs are asynchronous: each call runs one job in a local event
// loop (user input held back) for at most `wait`, and a store that does not
// answer in that time counts as absent. A QCoreApplication must exist. Meant
// for start-up only, so that no command ever waits on the store.
namespace CredentialStore {

// The key stored under this identifier; std::nullopt when the store does not
// answer, answers with an error, or holds no key there.
std::optional<SecretKey> read(const QString &identifier, std::chrono::milliseconds wait);

// Stores the key under this identifier. On failure, including no answer in
// time, returns false and says why in whyNot.
bool write(const QString &identifier, const SecretKey &key, std::chrono::milliseconds wait,
           QString &whyNot);

} // namespace CredentialStore
