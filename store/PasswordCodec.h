#pragma once

#include "store/SecretKey.h"

#include <QString>
#include <QtGlobal>

#include <optional>

// Encrypts and opens the "password" column. The file holds
//
//     "orv1:" + base64(nonce || ciphertext)
//
// where the cipher is XChaCha20-Poly1305 (IETF AEAD), the nonce is 24 fresh
// random bytes for every encryption, the ciphertext carries the 16-byte tag,
// and the associated data is the row's key ("id") as 8 little-endian bytes:
// a value copied onto another row does not open there. Base64 is the
// standard alphabet with padding. An empty password is kept as it is (empty),
// not encrypted; null is the caller's affair and never reaches the codec.
class PasswordCodec
{
public:
    // What every stored (encrypted) value begins with.
    static constexpr QLatin1String StoredPrefix{"orv1:"};

    explicit PasswordCodec(SecretKey key);

    // The stored form of a password for the row with this key; "" for "".
    QString encrypt(const QString &plain, qint64 rowKey) const;
    // The password a stored value holds, character for character (a leading
    // byte-order mark too); "" for "". std::nullopt when the value does not
    // open: another key, another row, a damaged value, or text that is not
    // in the stored form at all.
    std::optional<QString> decrypt(const QString &stored, qint64 rowKey) const;

    // Whether a stored value has the encrypted form (the prefix and a
    // well-formed body), as opposed to a password kept as plain text.
    static bool isCiphertext(const QString &stored);

private:
    SecretKey m_key;
};
