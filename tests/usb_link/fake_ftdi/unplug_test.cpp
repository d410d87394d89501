/*
 * For each way the device can disappear while its handle is open, checks every call on that
 * handle. The ways are idle, part way through a transfer, or while a transfer is held. Each call
 * must report ioError, and any byte count must come back as zero. close must still succeed once,
 * after which the handle is invalid. The unplug moments are supplied as callbacks on the simulated
 * bus.
 */
#include "driver_fixture.h"

#include <functional>
#include <string>

namespace fake_ftdi {
namespace {

using namespace usb;

const char kSerial[] = "VIREO001";

struct UnplugCase {
    const char *name;
    std::function<void(FakeUsbBus &)> unplug;
};

void PrintTo(const UnplugCase &c, std::ostream *out)
{
    *out << c.name;
}

class UnplugWhileOpen : public DriverFixture, public testing::WithParamInterface<UnplugCase> {};

TEST_P(UnplugWhileOpen, EveryCallOnTheHandleFailsAndCloseStillFreesIt)
{
    bus.plug(kSerial);
    const Handle handle = open(kSerial);
    // Giving the chip an EEPROM word means the later readEepromWord failure comes from the unplug
    // alone.
    bus.setEeprom(kSerial, {0x1234});
    GetParam().unplug(bus);

    // The link's wait for a reply ends on this status.
    EXPECT_EQ(status::ioError, pollUntilQueryFails(*driver, handle));

    std::uint8_t buffer[16] = {};
    // Presetting 99 shows that the call itself sets the count to zero.
    std::uint32_t count = 99;
    EXPECT_EQ(status::ioError, driver->read(handle, buffer, sizeof buffer, count));
    EXPECT_EQ(0u, count);
    count = 99;
    EXPECT_EQ(status::ioError, driver->write(handle, buffer, sizeof buffer, count));
    EXPECT_EQ(0u, count);
    EXPECT_EQ(status::ioError, driver->purge(handle, purgeRx | purgeTx));
    std::uint16_t word = 0;
    EXPECT_EQ(status::ioError, driver->readEepromWord(handle, 0, word));
    EXPECT_EQ(status::ioError, driver->setBaudRate(handle, 115200));

    EXPECT_EQ(status::ok, driver->close(handle));
    // The first close frees the handle even though the device is gone, so a second close finds
    // nothing.
    EXPECT_EQ(status::invalidHandle, driver->close(handle));
}

INSTANTIATE_TEST_SUITE_P(
    Moments, UnplugWhileOpen,
    testing::Values(
        UnplugCase{"WhileIdle", [](FakeUsbBus &bus) { bus.unplug(kSerial); }},
        UnplugCase{"InTheMiddleOfATransfer",
                   [](FakeUsbBus &bus) {
                       // The bus drops the device after two of the five packets, so the unplug
                       // falls inside a transfer.
                       bus.unplugAfterPackets(kSerial, 2);
                       bus.receive(kSerial, pattern(5 * kPacketPayload));
                   }},
        UnplugCase{"WhileATransferIsHeld",
                   [](FakeUsbBus &bus) {
                       bus.holdNextDelivery(kSerial);
                       bus.receive(kSerial, pattern(10));
                       ASSERT_TRUE(bus.waitUntilHeld(kSerial));
                       bus.unplug(kSerial);
                   }}),
    [](const testing::TestParamInfo<UnplugCase> &info) { return std::string(info.param.name); });

}  // namespace
}  // namespace fake_ftdi
