#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringList>

// The encodings text files from spreadsheets, password managers and browsers
// come in, found from the bytes alone and turned into text.
namespace TextEncoding {

enum class Encoding { Utf8, Utf16LE, Utf16BE, Windows1252 };

// The names the user picks from, in Encoding's order.
QStringList names();
QString name(Encoding encoding);

// The encoding of the bytes: a byte order mark's (UTF-8, UTF-16 either way),
// else UTF-8 when the bytes are valid UTF-8, else Windows-1252, which gives
// every byte a character. Throws ExchangeError for bytes that are not text
// (a NUL byte outside UTF-16).
Encoding detect(QByteArrayView bytes);

// The text the bytes stand for in this encoding, a mark of its own left out.
// Throws ExchangeError when the text holds a NUL character: such a file is
// not text, whatever the encoding picked.
QString decode(QByteArrayView bytes, Encoding encoding);

} // namespace TextEncoding
