/*
 * Creates, moves and converts a 32-byte key in memory from sodium_malloc, with one owner for each
 * allocation. Both generate() and fromText() go through the private constructor, which starts
 * libsodium before it allocates.
 */
#include "store/SecretKey.h"

#include <sodium.h>

#include <algorithm>
#include <new>
#include <stdexcept>
#include <utility>

void requireSodium()
{
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        throw std::runtime_error("libsodium could not start");
}

void wipe(QByteArray &bytes)
{
    sodium_memzero(bytes.data(), static_cast<std::size_t>(bytes.size()));
}

SecretKey::SecretKey()
{
    requireSodium();
    m_bytes = static_cast<unsigned char *>(sodium_malloc(size));
    if (!m_bytes)
        throw std::bad_alloc();
}

// The source is left with a null pointer, which sodium_free() accepts.
SecretKey::SecretKey(SecretKey &&other) noexcept : m_bytes(std::exchange(other.m_bytes, nullptr)) {}

// After the swap the old key lives on in `other`, and is wiped when that is destroyed.
SecretKey &SecretKey::operator=(SecretKey &&other) noexcept
{
    std::swap(m_bytes, other.m_bytes);
    return *this;
}

SecretKey::~SecretKey()
{
    // sodium_free zeroes the bytes before it gives the pages back.
    sodium_free(m_bytes);
}

SecretKey SecretKey::generate()
{
    SecretKey key;
    crypto_aead_xchacha20poly1305_ietf_keygen(key.m_bytes);
    return key;
}

std::optional<SecretKey> SecretKey::fromText(const QByteArray &text)
{
    auto decoded =
        QByteArray::fromBase64Encoding(text.trimmed(), QByteArray::AbortOnBase64DecodingErrors);
    std::optional<SecretKey> key;
    if (decoded && decoded.decoded.size() == static_cast<qsizetype>(size)) {
        key.emplace(SecretKey());
        std::copy_n(decoded.decoded.constData(), size, key->m_bytes);
    }
    // Reached on failure too: a text of the wrong length may still have decoded to key bytes.
    wipe(decoded.decoded);
    return key;
}

QByteArray SecretKey::toText() const
{
    return QByteArray::fromRawData(reinterpret_cast<const char *>(m_bytes), size).toBase64();
}
