#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

// Hex text as the pedal messages use it: two digits per byte, high digit first.
// Made text is upper case; read text may be of either case.
namespace protocol::hex {

// Writes at most `count` bytes, stopping at the first pair that is not two hex
// digits (the end of the text counts as such); returns the number written.
int toBytes(QStringView text, std::uint8_t *destination, int count);

QString fromBytes(const std::uint8_t *source, int count);
// Appends the hex text of the bytes, so that a labelled line of megabytes is made without a copy.
void appendBytes(QString &text, const std::uint8_t *source, qsizetype count);
inline QString fromBytes(const QByteArray &bytes)
{
    return fromBytes(reinterpret_cast<const std::uint8_t *>(bytes.constData()), bytes.size());
}

}  // namespace protocol::hex

namespace protocol {

// 8-bit text of (length div 2) bytes; a final odd digit is ignored. Bytes past
// a pair that is not hexadecimal stay zero.
QByteArray HexToText(QStringView hexText);

// 8-bit text shown in the editor: one character per byte.
inline QString eightBitText(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes);
}

}  // namespace protocol
