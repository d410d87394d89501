/*
 * Tests the usb driver's device calls over a fake libftdi bus provided by DriverFixture: a test
 * plugs in a chip by serial, opens it, makes a driver call, then inspects the chip's recorded
 * state. EEPROM reads and line settings run as parameterized tables, with cases named in test
 * output by their name field. Writes are checked for order and completeness, and baud rates for
 * rejection without side effects.
 */
#include "driver_fixture.h"

#include <ftdi.h>

#include <string>
#include <vector>

namespace fake_ftdi {
namespace {

using namespace usb;

const char kSerial[] = "VIREO001";
// The fake chip gets this many EEPROM words, so valid offsets run from 0 to 127.
constexpr std::size_t kEepromWords = 128;

struct EepromCase {
    const char *name;
    std::uint32_t offset;
    Status expected;
    std::uint16_t word;
    // Whether the request reaches the chip at all.
    bool asked;
};

// gtest prints a case by its name instead of by its raw bytes.
void PrintTo(const EepromCase &c, std::ostream *out)
{
    *out << c.name;
}

class EepromRead : public DriverFixture, public testing::WithParamInterface<EepromCase> {};

TEST_P(EepromRead, ReturnsTheChipsWordOrFails)
{
    bus.plug(kSerial);
    std::vector<std::uint16_t> words;
    for (std::size_t i = 0; i < kEepromWords; ++i)
        words.push_back(static_cast<std::uint16_t>(0xA500 + i));
    bus.setEeprom(kSerial, words);
    const Handle handle = open(kSerial);

    // A sentinel value: a failed read must leave the word untouched.
    std::uint16_t word = 0xDEAD;
    EXPECT_EQ(GetParam().expected, driver->readEepromWord(handle, GetParam().offset, word));
    EXPECT_EQ(GetParam().word, word);
    // Offset 128 reaches the chip and fails there, while 0x10000 is refused before any request is
    // made.
    EXPECT_EQ(GetParam().asked ? 1 : 0, bus.chip(kSerial).eepromReads);
}

INSTANTIATE_TEST_SUITE_P(
    Offsets, EepromRead,
    testing::Values(EepromCase{"First", 0, status::ok, 0xA500, true},
                    EepromCase{"Second", 1, status::ok, 0xA501, true},
                    EepromCase{"Last", kEepromWords - 1, status::ok, 0xA57F, true},
                    EepromCase{"PastTheChipsEnd", kEepromWords, status::eepromReadFailed, 0xDEAD,
                               true},
                    // The request's 16-bit field would turn it into word 0.
                    EepromCase{"WrapsTheRequestField", 0x10000, status::eepromReadFailed, 0xDEAD,
                               false}),
    [](const testing::TestParamInfo<EepromCase> &info) { return std::string(info.param.name); });

TEST_F(DriverFixture, WritesReachTheChipInOrder)
{
    bus.plug(kSerial);
    const Handle handle = open(kSerial);

    std::vector<std::uint8_t> sent;
    for (const std::vector<std::uint8_t> &message :
         {pattern(7), std::vector<std::uint8_t>{}, pattern(193, 50), pattern(5000, 9)}) {
        std::uint32_t written = 99;
        ASSERT_EQ(status::ok, driver->write(handle, message.data(),
                                            static_cast<std::uint32_t>(message.size()), written));
        EXPECT_EQ(message.size(), written);
        sent.insert(sent.end(), message.begin(), message.end());
    }
    // The chip's transmit buffer must hold every message joined in the order sent.
    EXPECT_EQ(sent, bus.takeTransmitBuffer(kSerial));
}

struct LineCase {
    const char *name;
    std::uint8_t wordLength;
    std::uint8_t stopBits;
    std::uint8_t parity;
    Status expected;
    int bits;
    int stop;
    int parityType;
};

void PrintTo(const LineCase &c, std::ostream *out)
{
    *out << c.name;
}

class LineSettings : public DriverFixture, public testing::WithParamInterface<LineCase> {};

TEST_P(LineSettings, ReachTheChipInLibftdiTerms)
{
    bus.plug(kSerial);
    const Handle handle = open(kSerial);
    const LineCase &line = GetParam();

    // Stop bits 0, 1 and 2 map to 1, 1.5 and 2, and parity 0 to 4 maps to none, odd, even, mark
    // and space; the rejected cases expect -1 in all three chip fields.
    EXPECT_EQ(line.expected,
              driver->setDataCharacteristics(handle, line.wordLength, line.stopBits, line.parity));
    const Chip chip = bus.chip(kSerial);
    EXPECT_EQ(line.bits, chip.bits);
    EXPECT_EQ(line.stop, chip.stopBits);
    EXPECT_EQ(line.parityType, chip.parity);
}

INSTANTIATE_TEST_SUITE_P(
    Settings, LineSettings,
    testing::Values(LineCase{"EightNoneOne", 8, 0, 0, status::ok, BITS_8, STOP_BIT_1, NONE},
                    LineCase{"SevenEvenTwo", 7, 2, 2, status::ok, BITS_7, STOP_BIT_2, EVEN},
                    LineCase{"OddOneAndAHalf", 8, 1, 1, status::ok, BITS_8, STOP_BIT_15, ODD},
                    LineCase{"Mark", 8, 0, 3, status::ok, BITS_8, STOP_BIT_1, MARK},
                    LineCase{"Space", 8, 0, 4, status::ok, BITS_8, STOP_BIT_1, SPACE},
                    LineCase{"NineBits", 9, 0, 0, status::invalidParameter, -1, -1, -1},
                    LineCase{"ThreeStopBits", 8, 3, 0, status::invalidParameter, -1, -1, -1},
                    LineCase{"UnknownParity", 8, 0, 5, status::invalidParameter, -1, -1, -1}),
    [](const testing::TestParamInfo<LineCase> &info) { return std::string(info.param.name); });

TEST_F(DriverFixture, BaudRateTheChipCannotDoIsInvalid)
{
    bus.plug(kSerial);
    const Handle handle = open(kSerial);
    EXPECT_EQ(status::ok, driver->setBaudRate(handle, 115200));
    // Both 50 and 0x80000000 are refused, and the chip keeps the 115200 set before.
    EXPECT_EQ(status::invalidBaudRate, driver->setBaudRate(handle, 50));
    EXPECT_EQ(status::invalidBaudRate, driver->setBaudRate(handle, 0x80000000u));
    EXPECT_EQ(115200, bus.chip(kSerial).baudRate);
}

}  // namespace
}  // namespace fake_ftdi
