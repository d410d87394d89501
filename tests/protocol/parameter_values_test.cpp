/*
 * Tests the parameter value helpers: rounding a position half to even, turning a selector index
 * into a value by a fixed step and back, and building and decoding a set-parameter message whose
 * value field is the value shifted left by 13 bits.
 */
#include "protocol/parameter_values.h"

#include <gtest/gtest.h>

namespace {

// 511.5 and 512.5 both give 512, the even neighbour, where rounding half up would give 512 and
// 513.
TEST(RoundHalfToEven, ExactHalvesGoToTheEvenNeighbour)
{
    const struct {
        double position;
        std::int32_t value;
    } cases[] = {
        {511.5, 512}, {512.5, 512}, {511.4, 511}, {511.6, 512}, {0.5, 0}, {1.5, 2},
        {0, 0}, {1023, 1023}, {1022.5, 1022},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.position);
        EXPECT_EQ(protocol::params::RoundHalfToEven(c.position), c.value);
    }
}

// The cases fit a step of 1024 / options, truncated: 4 options step 256, 5 step 204 so index 4
// gives 816, 6 step 170 so index 5 gives 850.
TEST(SelectorValue, StepTimesIndexAndNothingWithoutAnOption)
{
    const struct {
        std::uint32_t options;
        int index;
        std::optional<std::int32_t> value;
    } cases[] = {
        {4, 0, 0}, {4, 1, 256}, {4, 3, 768},
        {5, 4, 816}, {6, 5, 850}, {16, 15, 960},
        {0, 0, std::nullopt},   // no option: no step to divide by
        {6, -1, std::nullopt},  // nothing selected
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.options << " options, index " << c.index);
        EXPECT_EQ(protocol::params::SelectorValue(c.options, c.index), c.value);
    }
}

// The message is 01, the two address bytes, then value << 13 as four big-endian bytes: 1023 << 13
// is 0x007FE000, and -1 gives FFFFE000.
TEST(SetParameterMessage, OneAddressAndTheValueShiftedBy13Bits)
{
    const struct {
        const char *address;
        std::int32_t value;
        const char *hex;
    } cases[] = {
        {"0123", 1023, "010123007FE000"},
        {"0123", 0, "01012300000000"},
        {"0850", 850, "010850006A4000"},
        {"0C2C", 512, "010C2C00400000"},
        {"02a8", 1, "0102a800002000"},  // the address goes out as the image holds it
        {"0000", -1, "010000FFFFE000"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.hex);
        const protocol::params::ParameterMessage message = protocol::params::SetParameterMessage(QString::fromLatin1(c.address), c.value);
        EXPECT_EQ(message.hex, QString::fromLatin1(c.hex));
        EXPECT_EQ(message.bytes, QByteArray::fromHex(c.hex));
    }
}

// Decoding reads a signed big-endian 32-bit value and divides by 8192 toward zero: 00001FFF gives
// 0, FFFFFFFF (-1) gives 0, 80000000 gives -262144.
TEST(DecodeParameterValue, SignedAndTruncatedTowardZero)
{
    const struct {
        std::array<std::uint8_t, 4> bytes;
        std::int32_t value;
    } cases[] = {
        {{0x00, 0x7F, 0xE0, 0x00}, 1023},
        {{0x00, 0x00, 0x1F, 0xFF}, 0},
        {{0x00, 0x00, 0x20, 0x00}, 1},
        {{0xFF, 0xFF, 0xE0, 0x00}, -1},
        {{0xFF, 0xFF, 0xFF, 0xFF}, 0},
        {{0x01, 0x00, 0x00, 0x00}, 2048},
        {{0x80, 0x00, 0x00, 0x00}, -262144},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(protocol::params::DecodeParameterValue(c.bytes.data()), c.value);
    }
}

// The index is the value over the step, truncated toward zero, and an index equal to the option
// count comes back by one: 1023 with 6 options is 6, so 5; 2047 with 4 is 7, still past the last,
// so -1.
TEST(SelectorIndexForValue, OneStepBackAtTheTopAndNothingOutsideTheOptions)
{
    const struct {
        std::int32_t value;
        std::uint32_t options;
        int index;
    } cases[] = {
        {1023, 6, 5}, {1023, 4, 3}, {1023, 5, 4}, {1023, 12, 11},  // one past the last comes back
        {850, 6, 5}, {0, 6, 0}, {169, 6, 0}, {170, 6, 1}, {768, 4, 3},
        {2047, 4, -1},   // still past the last after one step back
        {-1, 6, 0},      // toward zero
        {-170, 6, -1},   // negative
        {100, 0, -1},    // no option
        {100, 2000, -1}, // a step of 0
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " with " << c.options << " options");
        EXPECT_EQ(protocol::params::SelectorIndexForValue(c.value, c.options), c.index);
    }
}

}  // namespace
