/*
 * Seals a password into text and opens it again with libsodium's one-call AEAD functions.
 * encrypt() builds nonce, ciphertext and tag in one buffer, then encodes it behind the prefix.
 * decrypt() and isCiphertext() both parse through body(), so they agree on what the stored form
 * is. Both directions take their associated data from the same helper, so a change there locks
 * every value already stored.
 */
#include "store/PasswordCodec.h"

#include <QByteArray>
#include <QStringDecoder>
#include <QtEndian>

#include <sodium.h>

#include <array>
#include <utility>

namespace {

constexpr QLatin1String prefix = PasswordCodec::StoredPrefix;
constexpr qsizetype nonceSize = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
constexpr qsizetype tagSize = crypto_aead_xchacha20poly1305_ietf_ABYTES;

// The byte order is fixed so that a file opens on any machine: row 1 gives 01 followed by seven
// zero bytes.
std::array<unsigned char, 8> associatedData(qint64 rowKey)
{
    std::array<unsigned char, 8> bytes;
    qToLittleEndian(rowKey, bytes.data());
    return bytes;
}

// nonce || ciphertext of a stored value; std::nullopt unless it has the form.
std::optional<QByteArray> body(const QString &stored)
{
    if (!stored.startsWith(prefix))
        return std::nullopt;
    auto decoded = QByteArray::fromBase64Encoding(stored.sliced(prefix.size()).toLatin1(),
                                                  QByteArray::AbortOnBase64DecodingErrors);
    // At least 24 + 16 = 40 bytes, which keeps the message size that decrypt() works out from
    // going negative.
    if (!decoded || decoded.decoded.size() < nonceSize + tagSize)
        return std::nullopt;
    return std::move(decoded.decoded);
}

} // namespace

PasswordCodec::PasswordCodec(SecretKey key) : m_key(std::move(key)) {}

QString PasswordCodec::encrypt(const QString &plain, qint64 rowKey) const
{
    if (plain.isEmpty())
        return plain;
    QByteArray message = plain.toUtf8();
    // A 5-byte password takes 24 + 5 + 16 = 45 bytes, which is 60 characters of base64 and 65 with
    // the prefix.
    QByteArray sealed(nonceSize + message.size() + tagSize, Qt::Uninitialized);
    auto *nonce = reinterpret_cast<unsigned char *>(sealed.data());
    randombytes_buf(nonce, nonceSize);
    const auto ad = associatedData(rowKey);
    unsigned long long sealedSize = 0;
    crypto_aead_xchacha20poly1305_ietf_encrypt(
        nonce + nonceSize, &sealedSize,
        reinterpret_cast<const unsigned char *>(message.constData()),
        static_cast<unsigned long long>(message.size()), ad.data(), ad.size(), nullptr, nonce,
        m_key.bytes());
    wipe(message);
    return QString(prefix) + QString::fromLatin1(sealed.toBase64());
}

std::optional<QString> PasswordCodec::decrypt(const QString &stored, qint64 rowKey) const
{
    if (stored.isEmpty())
        return stored;
    const std::optional<QByteArray> sealed = body(stored);
    if (!sealed)
        return std::nullopt;
    const auto *nonce = reinterpret_cast<const unsigned char *>(sealed->constData());
    QByteArray message(sealed->size() - nonceSize - tagSize, Qt::Uninitialized);
    const auto ad = associatedData(rowKey);
    unsigned long long messageSize = 0;
    // A non-zero result means the tag did not match, and the message buffer is then not read.
    const bool opened =
        crypto_aead_xchacha20poly1305_ietf_decrypt(
            reinterpret_cast<unsigned char *>(message.data()), &messageSize, nullptr,
            nonce + nonceSize, static_cast<unsigned long long>(sealed->size() - nonceSize),
            ad.data(), ad.size(), nonce, m_key.bytes()) == 0;
    std::optional<QString> plain;
    if (opened) {
        // QString::fromUtf8() drops a leading byte-order mark, which here is
        // the password's first character, typed or pasted.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
        plain.emplace(utf8.decode(message));
    }
    wipe(message);
    return plain;
}

bool PasswordCodec::isCiphertext(const QString &stored)
{
    // Judged by form alone, without the key: a value whose tag would fail still counts.
    return body(stored).has_value();
}
