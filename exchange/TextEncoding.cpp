/*
 * Turns a file's raw bytes into text in two steps: detect() proposes an encoding, and decode()
 * applies that one or another the caller passes. Both refuse NUL with the same message, but
 * detect() looks for it in the bytes and decode() in the finished text. Nothing is kept between
 * calls.
 */
#include "exchange/TextEncoding.h"

#include "exchange/ExchangeError.h"

#include <QStringDecoder>

#include <array>

namespace TextEncoding {

namespace {

const QByteArrayView Utf8Mark("\xEF\xBB\xBF", 3);
const QByteArrayView Utf16LEMark("\xFF\xFE", 2);
const QByteArrayView Utf16BEMark("\xFE\xFF", 2);

const QString NotText = QStringLiteral(
    "The file is not a text file: it holds bytes that no text has (a NUL byte). Choose a CSV "
    "file.");

// Windows-1252 differs from Latin-1 in 0x80-0x9F alone; its five unused
// bytes there keep their Latin-1 control characters, as Windows maps them.
constexpr std::array<char16_t, 32> HighControls{
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Each byte becomes exactly one UTF-16 unit, so the length is known beforehand. 0x80 takes entry
// 0, U+20AC; 0xE9 lies outside the table and stays U+00E9.
QString fromWindows1252(QByteArrayView bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    QChar *out = text.data();
    for (const char c : bytes) {
        // Where char is signed, a byte from 0x80 up would be negative and miss the range test.
        const auto byte = static_cast<unsigned char>(c);
        *out++ = byte >= 0x80 && byte <= 0x9F ? QChar(HighControls[byte - 0x80]) : QChar(byte);
    }
    return text;
}

QString withDecoder(QByteArrayView bytes, QStringConverter::Encoding encoding)
{
    // Stateless, so a sequence cut off at the end counts as an error instead of waiting for more
    // bytes.
    QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless);
    return decoder.decode(bytes);
}

bool validUtf8(QByteArrayView bytes)
{
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    // decode() only works once its result is turned into a QString, so hasError() means nothing
    // before this line.
    const QString text = decoder.decode(bytes);
    return !decoder.hasError();
}

} // namespace

QStringList names()
{
    return {QStringLiteral("UTF-8"), QStringLiteral("UTF-16 LE"), QStringLiteral("UTF-16 BE"),
            QStringLiteral("Windows-1252")};
}

QString name(Encoding encoding)
{
    return names().at(static_cast<int>(encoding));
}

Encoding detect(QByteArrayView bytes)
{
    if (bytes.startsWith(Utf8Mark))
        return Encoding::Utf8;
    if (bytes.startsWith(Utf16LEMark))
        return Encoding::Utf16LE;
    if (bytes.startsWith(Utf16BEMark))
        return Encoding::Utf16BE;
    // Comes after the UTF-16 marks because "A" in UTF-16 LE is the bytes 41 00. UTF-16 text
    // without a mark is refused here when it holds such a byte.
    if (bytes.contains('\0'))
        throw ExchangeError(NotText);
    return validUtf8(bytes) ? Encoding::Utf8 : Encoding::Windows1252;
}

QString decode(QByteArrayView bytes, Encoding encoding)
{
    QString text;
    switch (encoding) {
    case Encoding::Utf8:
        text = withDecoder(bytes.startsWith(Utf8Mark) ? bytes.sliced(Utf8Mark.size()) : bytes,
                           QStringConverter::Utf8);
        break;
    case Encoding::Utf16LE:
        text = withDecoder(bytes.startsWith(Utf16LEMark) ? bytes.sliced(2) : bytes,
                           QStringConverter::Utf16LE);
        break;
    case Encoding::Utf16BE:
        text = withDecoder(bytes.startsWith(Utf16BEMark) ? bytes.sliced(2) : bytes,
                           QStringConverter::Utf16BE);
        break;
    case Encoding::Windows1252:
        text = fromWindows1252(bytes);
        break;
    }
    // Tests characters, not bytes: the zero halves of UTF-16 units pass, a real U+0000 does not.
    if (text.contains(QChar(u'\0')))
        throw ExchangeError(NotText);
    return text;
}

} // namespace TextEncoding
