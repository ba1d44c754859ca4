#pragma once

#include <QByteArray>

#include <cstddef>
#include <optional>

// A 256-bit secret key held in libsodium's guarded memory: locked out of the
// swap where the system allows it, fenced by guard pages, and wiped when the
// key goes away. It is moved, never copied, and never written to a log.
class SecretKey
{
public:
    static constexpr std::size_t size = 32;

    // A fresh key from the system's random source.
    static SecretKey generate();
    // The key from its text form (base64, surrounding white space ignored);
    // std::nullopt unless the text decodes to exactly `size` bytes.
    static std::optional<SecretKey> fromText(const QByteArray &text);
    // The text form, for the credential store or the key file. The caller
    // wipes it once it has been handed on.
    QByteArray toText() const;

    const unsigned char *bytes() const { return m_bytes; }

    SecretKey(SecretKey &&other) noexcept;
    SecretKey &operator=(SecretKey &&other) noexcept;
    SecretKey(const SecretKey &) = delete;
    SecretKey &operator=(const SecretKey &) = delete;
    ~SecretKey();

private:
    SecretKey();
    unsigned char *m_bytes = nullptr;
};

// Overwrites the bytes with zeros, in a way the compiler may not leave out:
// for copies of a key or a password once they have been handed on.
void wipe(QByteArray &bytes);

// Starts libsodium once per process; throws std::runtime_error when it cannot
// start (no usable random source).
void requireSodium();
