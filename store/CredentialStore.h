#pragma once

#include "store/SecretKey.h"

#include <QString>

#include <functional>
#include <optional>

class QObject;

// The data keys kept in the operating system's credential store, as the key's
// text form: on Linux in the Secret Service (through QtKeychain) under the
// service "Orvanta" and the key's identifier; on Windows in the Credential
// Manager as the generic credential "Orvanta/<identifier>".
//
// Each call starts one of the store's jobs and returns at once; the answer
// comes later from the event loop, never inside the call. A store that is
// present answers when it is done, however long that takes (it may first ask
// its user to unlock it); one that is absent answers with an error at once.
// The answer goes to the receiver's thread, and not at all once the receiver
// is gone: the job then runs out on its own. A QCoreApplication must exist.
namespace CredentialStore {

// The key stored under the identifier, or std::nullopt and why not: whyNot is
// empty when the store holds no key there.
using ReadAnswer = std::function<void(std::optional<SecretKey> key, const QString &whyNot)>;
// Empty when the key is stored (or, for remove, is no longer there), else why
// not.
using WriteAnswer = std::function<void(const QString &whyNot)>;

void read(const QString &identifier, QObject *receiver, ReadAnswer answer);
void write(const QString &identifier, const SecretKey &key, QObject *receiver, WriteAnswer answer);
void remove(const QString &identifier, QObject *receiver, WriteAnswer answer);

} // namespace CredentialStore
