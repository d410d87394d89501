/*
 * Pins the exact bytes and text of the protocol formats. Messages built for the pedal are compared
 * byte by byte, and replies are decoded from hand-made buffers and compared field by field. The
 * limit checks cover both directions: a position of 512 is written as 00400000, and a read-back
 * byte of 63 decodes to 512 again. Each test builds its own inputs and shares no state with the
 * others.
 */
#include "protocol/assignments.h"
#include "protocol/editor_error.h"
#include "protocol/effect_info.h"
#include "protocol/integer_text.h"
#include "protocol/limits.h"
#include "protocol/read_request.h"

#include <gtest/gtest.h>

namespace {

using namespace protocol;

// Only the count's low byte is carried. 300 is 0x12C, so 2C follows command 03 and the message
// reads 032C; 24 is 0x18, giving 0218. The hex text and the raw bytes are both compared, so the
// two builders must agree.
TEST(CountMessages, CarryTheControlCountAsOneByte)
{
    const struct {
        std::uint8_t command;
        int count;
        const char *hex;
    } cases[] = {
        {kReadRequest, 8, "0208"}, {kReadRequest, 12, "020C"}, {kReadRequest, 24, "0218"},
        {kStoreSettings, 12, "030C"}, {kStoreSettings, 300, "032C"},  // the last two of eight digits
    };
    for (const auto &c : cases) {
        EXPECT_EQ(countMessageHex(c.command, c.count), QString::fromLatin1(c.hex));
        EXPECT_EQ(countMessage(c.command, c.count),
                  QByteArray::fromHex(QByteArray(c.hex)));
    }
}

TEST(DecodeParameterReply, OneBytePerCarriageReturnedLine)
{
    const struct {
        const char *name;
        QByteArray reply;
        QByteArray bytes;
        int malformed;
    } cases[] = {
        {"numbers wrap at 8 bits", "0\r\n128\r\n255\r\n300\r\n", QByteArray("\x00\x80\xFF\x2C", 4), 0},
        {"last line without CR yields nothing", "1\r\n2", QByteArray("\x01", 1), 0},
        {"an LF drops what the field held", "12\n34\r\n", QByteArray("\x22", 1), 0},
        {"CR alone ends a line", "5\r6\r", QByteArray("\x05\x06", 2), 0},
        {"no CR at all", "1\n2\n3", QByteArray(), 0},
        {"malformed lines keep the later positions", "\r\n1234\r\n1a\r\n7\r\n", QByteArray("\x00\x00\x00\x07", 4), 3},
    };
    // A number wraps modulo 256, so 300 gives 0x2C. Yet 1234 counts as malformed and gives 0
    // rather than 210, as do the empty line and 1a, which keeps 7 in the fourth place.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const DecodedReply decoded = DecodeParameterReply(c.reply);
        EXPECT_EQ(decoded.bytes, c.bytes);
        EXPECT_EQ(decoded.malformedLines, c.malformed);
    }
}

// Two controls: values at 0-7, assignment rows at 8, reverse flags at 176,
// minima at 248, maxima at 272; 296 bytes in all.
TEST(DecodeReadReply, EachPartFromItsPlaceBehindTheValues)
{
    // Each control takes four value bytes, a signed big-endian number in units of 8192: 00 7F E0
    // 00 is 8380416, that is 1023, and FF FF E0 00 is -8192, that is -1. The 288-byte tail starts
    // at 4*S: 24-byte assignment rows, reverse flags at +168, an unused stretch at +192, minima at
    // +240 and maxima at +264.
    const int S = 2;
    std::vector<std::uint8_t> bytes(4 * S + 288, 0);
    const std::uint8_t values[] = {0x00, 0x7F, 0xE0, 0x00, 0xFF, 0xFF, 0xE0, 0x00};  // 1023 and -1
    std::copy(std::begin(values), std::end(values), bytes.begin());
    bytes[4 * S + 24 * 3 + 1] = 1;   // control 1 on "III"
    bytes[4 * S + 24 * 6 + 23] = 9;  // a column past the controls, as received
    bytes[4 * S + 168 + 0] = 5;      // reversed: any non-zero
    bytes[4 * S + 168 + 23] = 1;
    bytes[4 * S + 192] = 77;         // the unused stretch
    bytes[4 * S + 240 + 0] = 63;     // minimum 512
    bytes[4 * S + 264 + 0] = 255;    // maximum 2048
    bytes[4 * S + 264 + 1] = 0;      // maximum 1023

    const ReadBack decoded = DecodeReadReply(bytes, S);
    ASSERT_TRUE(decoded.values);
    EXPECT_EQ(*decoded.values, (std::vector<std::int32_t>{1023, -1}));
    EXPECT_TRUE(decoded.whole);
    EXPECT_EQ(decoded.assignments[3][1], 1u);
    EXPECT_EQ(decoded.assignments[6][23], 9u);
    EXPECT_EQ(decoded.assignments[0][0], 0u);
    EXPECT_TRUE(decoded.reverse[0]);
    EXPECT_FALSE(decoded.reverse[1]);
    EXPECT_TRUE(decoded.reverse[23]);
    // A minimum is (byte+1)*8: 63 gives 512 and 0 gives 8.
    EXPECT_EQ(decoded.minimums[0], 512u);
    EXPECT_EQ(decoded.minimums[1], 8u);  // byte 0
    // A maximum is (byte+1)*8 as well, so 255 gives 2048, but byte 0 reads as 1023.
    EXPECT_EQ(decoded.maximums[0], 2048u);
    EXPECT_EQ(decoded.maximums[1], 1023u);
}

TEST(DecodeReadReply, WholeOnlyWithEveryByteOfTheLayout)
{
    const struct {
        int controls;
        std::size_t size;
        bool values, whole;
    } cases[] = {
        {5, 19, false, false}, {5, 20, true, false}, {5, 307, true, false}, {5, 308, true, true},
        {5, 400, true, true},  // a longer reply: its tail is not read
        {0, 0, true, false},   {0, 288, true, true}, {24, 383, true, false}, {24, 384, true, true},
    };
    // Values need 4*controls bytes and whole needs 4*controls+288: for 5 controls that is 20 and
    // 308, for 24 controls 96 and 384; with 0 controls an empty reply still has values.
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.controls << " controls, " << c.size << " bytes");
        const ReadBack decoded = DecodeReadReply(std::vector<std::uint8_t>(c.size, 1), c.controls);
        EXPECT_EQ(decoded.values.has_value(), c.values);
        if (decoded.values) {
            EXPECT_EQ(decoded.values->size(), std::size_t(c.controls));
        }
        EXPECT_EQ(decoded.whole, c.whole);
        // Nothing of a reply that is not whole stands for the pedal's state.
        if (!c.whole) {
            EXPECT_EQ(decoded.minimums[0], 0u);
        }
    }
}

// Splits at CRLF into exactly four strings. Missing lines come back empty and text after the
// fourth is dropped, so a lone 79 becomes the first line.
TEST(EffectInfoLines, TakesFourLinesEndedByCrLf)
{
    EXPECT_EQ(EffectInfoLines(QStringLiteral("Vireo\r\n43\r\n2\r\n17\r\nmore")),
              (QStringList{"Vireo", "43", "2", "17"}));
    EXPECT_EQ(EffectInfoLines(QStringLiteral("\r\n43\r\n2\r\n17")), (QStringList{"", "43", "2", "17"}));
    EXPECT_EQ(EffectInfoLines(QString()), (QStringList{"", "", "", ""}));
    EXPECT_EQ(EffectInfoLines(QStringLiteral("79")), (QStringList{"79", "", "", ""}));
}

// The first 112 bytes are seven 16-byte rows for controls 0-15, at 16*row+control, followed by
// their reverse flags at 112-127. From 128 come 8-byte rows for controls 16-23, so control 20 on
// row 0 lands at 132. Controls 16-23 have no flag place.
TEST(AssignmentBlock, LaysOutBothBlocksAndTheFlagsAsThePedalReadsThem)
{
    AssignTableType table{};
    table[0][20] = 1;   // control 20 on "I"
    table[1][3] = 1;    // control 3 on "EXP"
    table[6][15] = 300; // sent as its low 8 bits
    table[2][18] = 300;
    ReverseFlags reversed{};
    reversed[0] = true;
    reversed[17] = true;

    QStringList log;
    const QByteArray block = BuildAssignmentBlock(table, reversed, 24, &log);
    ASSERT_EQ(block.size(), 192);
    EXPECT_EQ(block[16 * 1 + 3], 1);
    EXPECT_EQ(std::uint8_t(block[16 * 6 + 15]), 300 & 0xFF);
    EXPECT_EQ(block[112], 1);
    EXPECT_EQ(block[132], 1);  // second block, row "I", control 20
    EXPECT_EQ(block[129], 0);  // control 17's flag is not carried
    // The log holds 184 lines whatever the count, plus one per control.
    EXPECT_EQ(log.size(), 184 + 24);
    EXPECT_TRUE(log.contains(QStringLiteral("param 17 REVERSED")));
    EXPECT_EQ(log.first(), QStringLiteral("ASSIGNMENTS SENT from 0 to 15:"));
    EXPECT_EQ(log[1], QStringLiteral("CONTROL NUM I:"));
    EXPECT_TRUE(log.contains(QStringLiteral("CONTROL NUM EXP:")));
    EXPECT_TRUE(log.contains(QStringLiteral("p3: 1")));
    // The log tells the table's value, not the byte sent for it.
    EXPECT_EQ(std::uint8_t(block[128 + 8 * 2 + 2]), 300 & 0xFF);
    EXPECT_TRUE(log.contains(QStringLiteral("p15: 300")));
    EXPECT_TRUE(log.contains(QStringLiteral("p18: 300")));
    EXPECT_TRUE(log.contains(QStringLiteral("param 4...")));

    const QByteArray small = BuildAssignmentBlock(AssignTableType{}, ReverseFlags{}, 5, &log);
    EXPECT_EQ(small, QByteArray(192, '\0'));
    // Each build refills the log rather than appending to it: it now holds 189 lines, not 208 plus
    // more.
    EXPECT_EQ(log.size(), 184 + 5);
}

TEST(Limits, MessagesAndPercentages)
{
    // Seven bytes: 06, then 00 for a minimum or 01 for a maximum, the control number, and the
    // position times 8192 as four big-endian bytes (512 gives 00 40 00 00).
    EXPECT_EQ(MinMaxMessage(MinKind, 5, 512), QByteArray("\x06\x00\x05\x00\x40\x00\x00", 7));
    EXPECT_EQ(MinMaxMessage(MaxKind, 2, 1023), QByteArray("\x06\x01\x02\x00\x7F\xE0\x00", 7));
    EXPECT_EQ(limitValueText(1023), QStringLiteral("007FE000"));
    EXPECT_EQ(limitValueText(512), QStringLiteral("00400000"));

    // The pairs fit position*100/1023 rounded up, with a floor of 1: 11 gives 1.08, so 2; 512
    // gives 50.05, so 51; 0 still gives 1.
    const std::pair<std::uint32_t, std::uint32_t> accepted[] = {{0, 1}, {10, 1}, {11, 2}, {512, 51}, {1023, 100}};
    for (const auto &[position, percent] : accepted)
        EXPECT_EQ(acceptedPercent(position), percent) << position;

    const struct {
        std::uint8_t b;
        std::uint32_t minimum, minPercent, maximum, maxPercent;
    } readBack[] = {
        {0, 8, 1, 1023, 100}, {63, 512, 51, 512, 50}, {127, 1024, 100, 1024, 100}, {255, 2048, 100, 2048, 200},
        // Divided by 1023, not 1024, which would give one less.
        {54, 440, 44, 440, 43}, {86, 696, 69, 696, 68}, {109, 880, 87, 880, 86}, {118, 952, 94, 952, 93},
    };
    // The minimum percent rounds up and stops at 100 (440 gives 43.01, so 44). The maximum percent
    // rounds down without a cap (440 gives 43, 2048 gives 200).
    for (const auto &c : readBack) {
        SCOPED_TRACE(int(c.b));
        EXPECT_EQ(minimumFromByte(c.b), c.minimum);
        EXPECT_EQ(readBackMinimumPercent(c.minimum), c.minPercent);
        EXPECT_EQ(maximumFromByte(c.b), c.maximum);
        EXPECT_EQ(readBackMaximumPercent(c.maximum), c.maxPercent);
    }
}

TEST(StrToInt, AcceptsWhatTheRunTimeAccepts)
{
    // Leading spaces and a sign are taken but nothing after the digits, and the value must fit 32
    // bits, so 2147483648 fails while -2147483648 passes.
    const std::pair<const char *, std::optional<std::int32_t>> cases[] = {
        {"4", 4}, {" 4", 4}, {"+4", 4}, {"-5", -5}, {"-2147483648", INT32_MIN}, {"2147483647", INT32_MAX},
        {"", std::nullopt}, {" ", std::nullopt}, {"4\n", std::nullopt}, {"4 ", std::nullopt},
        {"abc", std::nullopt}, {"2147483648", std::nullopt}, {"1.5", std::nullopt}, {"+", std::nullopt},
    };
    for (const auto &[text, value] : cases)
        EXPECT_EQ(protocol::parseInteger(QString::fromLatin1(text)), value) << text;

    // StrToInt reports a bad text by throwing EditorError. When a type name is given, the message
    // ends with "for <name> type".
    try {
        protocol::StrToInt(QStringLiteral("x"));
        ADD_FAILURE();
    } catch (const protocol::EditorError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("'x' is not a valid integer value"));
    }
    try {
        protocol::StrToInt(QStringLiteral("y"), QStringLiteral("Integer"));
        ADD_FAILURE();
    } catch (const protocol::EditorError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("'y' is not a valid integer value for Integer type"));
    }
}

}  // namespace
