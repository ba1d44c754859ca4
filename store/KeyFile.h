#pragma once

#include "store/SecretKey.h"

#include <QString>

#include <optional>

// The data keys kept as files, for a computer whose credential store does not
// answer: one file per key, "<identifier>.key", holding the key's text form,
// in the user's own application-data folder and never in the program folder.
namespace KeyFile {

// "<generic data location>/Orvanta/keys"; empty when the system names none.
QString folder();
QString path(const QString &identifier);

// The key in the identifier's file; std::nullopt when the file is missing,
// unreadable or does not hold a key. A key file that other users may read or
// change, or one in a folder they may change, is not used: std::nullopt,
// and refusal says why and what to do (empty otherwise).
std::optional<SecretKey> read(const QString &identifier, QString &refusal);

// The key in the key file at this path (one beside a backup), whoever may
// read or change it: only for opening passwords, never for sealing new ones,
// so a key planted there opens nothing. std::nullopt when the file is
// missing, unreadable or does not hold a key.
std::optional<SecretKey> readAt(const QString &path);

// Writes the identifier's file whole, readable by the user alone (0600), in a
// folder only the user may enter (0700). Refuses a folder that other users may
// change. On failure returns false and says why in whyNot.
bool write(const QString &identifier, const SecretKey &key, QString &whyNot);

// Writes a key file whole at this path, readable by the user alone (0600):
// one that goes elsewhere (with a backup), to be put into folder() later.
// Its folder must be there. On failure returns false and says why in whyNot.
bool writeAt(const QString &path, const SecretKey &key, QString &whyNot);

} // namespace KeyFile
