/*
 * Tests the hex helpers: hex::toBytes decodes at most count pairs into a caller's buffer and stops
 * at the first pair that is not hex, HexToText decodes every full pair, and hex::fromBytes writes
 * two upper-case digits per byte, which HexToText reads back.
 */
#include "protocol/hex_codec.h"

#include <gtest/gtest.h>

#include <array>

namespace {

TEST(HexToBytes, StopsAtTheFirstPairThatIsNotHex)
{
    const struct {
        const char *text;
        int count;
        QByteArray bytes;
    } cases[] = {
        {"01G0", 2, QByteArray("\x01", 1)},
        {"0A0b", 2, QByteArray("\x0A\x0B", 2)},
        {"4a4B", 2, QByteArray("\x4A\x4B", 2)},
        {"FFee", 1, QByteArray("\xFF", 1)},        // at most count bytes
        {"ABC", 2, QByteArray("\xAB", 1)},         // the end of the text ends a pair
        {"", 4, QByteArray()},
        {"G1", 1, QByteArray()},
        {"1 23", 2, QByteArray()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        std::array<std::uint8_t, 8> destination;
        // The 0xEE fill is a sentinel: the check after the call sees whether the byte just past
        // the written ones was overwritten; no case asks for more than 4 of the 8 bytes.
        destination.fill(0xEE);
        const int written = protocol::hex::toBytes(QString::fromLatin1(c.text), destination.data(), c.count);
        EXPECT_EQ(written, c.bytes.size());
        EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(destination.data()), written), c.bytes);
        EXPECT_EQ(destination[written], 0xEE);  // nothing past the bytes written is touched
    }
}

TEST(HexToText, HalfTheDigitsAsBytes)
{
    const struct {
        const char *hex;
        QByteArray text;
    } cases[] = {
        {"414243", "ABC"},
        {"4a4B", QByteArray("\x4A\x4B", 2)},
        {"41424", "AB"},  // a final odd digit is ignored
        {"", ""},
        {"00FF", QByteArray("\x00\xFF", 2)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.hex);
        EXPECT_EQ(protocol::HexToText(QString::fromLatin1(c.hex)), c.text);
    }
}

TEST(BytesToHex, UpperCaseTwoDigitsPerByteAndBack)
{
    QByteArray all;
    // All 256 byte values, so the round trip covers 00 to FF and the text must be 512 characters.
    for (int b = 0; b < 256; ++b)
        all.append(static_cast<char>(b));
    const QString text = protocol::hex::fromBytes(all);
    EXPECT_EQ(text.size(), 512);
    EXPECT_EQ(text.left(8), QStringLiteral("00010203"));
    EXPECT_EQ(text.right(4), QStringLiteral("FEFF"));
    EXPECT_EQ(protocol::HexToText(text), all);
}

}  // namespace
