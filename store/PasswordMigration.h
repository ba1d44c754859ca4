#pragma once

#include "store/PasswordCodec.h"

#include <QString>

// Encrypts the passwords a data file still holds as plain text (a file filled
// by other means or by an older build), all in one transaction, once the key
// is there; a table open on the file reads its rows again after it. Only the
// "password" column of "affilates" is written; null, empty and already
// encrypted values are left alone. The replaced text is overwritten in the
// file, not merely unlinked. The first run on a writable file gives it an
// index of the rows whose password is plain text ("orvanta_plain_passwords",
// their keys alone), which the engine keeps up to date whoever writes: a
// sealed file is then known as such at once, not by a look at every row.
// Returns how many passwords were encrypted. Throws StoreError with the
// engine's text when the file refuses, leaving it as it was.
int encryptPlainPasswords(const QString &dataFilePath, const PasswordCodec &codec);
