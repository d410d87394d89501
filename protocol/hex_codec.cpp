/*
 * Converts between hex text and bytes in both directions. Reading accepts either case and stops at
 * the first bad pair; writing always gives upper case. HexToText builds an 8-bit byte array from
 * hex text through the same reader.
 */
#include "protocol/hex_codec.h"

namespace {

int digitValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    return -1;
}

}  // namespace

namespace protocol::hex {

int toBytes(QStringView text, std::uint8_t *destination, int count)
{
    int written = 0;
    while (written < count) {
        const qsizetype at = 2 * static_cast<qsizetype>(written);
        // Both characters of the pair must exist. With a text of 5 characters, pair 2 would read
        // positions 4 and 5; 5 is past the end, so 2 bytes are written.
        if (at + 1 >= text.size())
            break;
        const int high = digitValue(text[at]);
        const int low = digitValue(text[at + 1]);
        if (high < 0 || low < 0)
            break;
        destination[written++] = static_cast<std::uint8_t>(high * 16 + low);
    }
    return written;
}

QString fromBytes(const std::uint8_t *source, int count)
{
    QString text;
    appendBytes(text, source, count);
    return text;
}

void appendBytes(QString &text, const std::uint8_t *source, qsizetype count)
{
    static const char digits[] = "0123456789ABCDEF";
    const qsizetype start = text.size();
    // Resizing once and writing through data() fills the new space in place, two characters per
    // byte.
    text.resize(start + 2 * count);
    QChar *out = text.data() + start;
    for (qsizetype i = 0; i < count; ++i) {
        *out++ = QLatin1Char(digits[source[i] >> 4]);
        *out++ = QLatin1Char(digits[source[i] & 0x0F]);
    }
}

}  // namespace protocol::hex

namespace protocol {

QByteArray HexToText(QStringView hexText)
{
    const int length = static_cast<int>(hexText.size() / 2);
    // The array starts zero-filled, so bytes after a pair that fails to convert stay 0.
    QByteArray text(length, '\0');
    protocol::hex::toBytes(hexText, reinterpret_cast<std::uint8_t *>(text.data()), length);
    return text;
}

}  // namespace protocol
