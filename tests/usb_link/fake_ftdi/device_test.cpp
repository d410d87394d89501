/*
 * Tests the libftdi1 backend's device listing, per-handle reads and writes, and single-owner
 * opening against the fake bus that DriverFixture builds. listAll turns the driver's count and
 * by-index string queries into serial and description pairs, which the tests compare as whole
 * lists. Each test plugs devices, opens them through the fixture, scripts bytes arriving from the
 * chip, and waits until the backend has taken them before reading. The SecondOpen cases use a
 * callback to bring the first open to a different state, then try a second open of the same serial
 * and expect it refused or granted.
 */
#include "driver_fixture.h"

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace fake_ftdi {
namespace {

using namespace usb;

// One device as the driver lists it; equality needs both strings to match, so a swapped
// description fails as surely as a wrong serial.
struct Listed {
    std::string serial;
    std::string description;
    bool operator==(const Listed &other) const
    {
        return serial == other.serial && description == other.description;
    }
};

// Lets gtest print a Listed as "serial / description" in failure messages.
void PrintTo(const Listed &listed, std::ostream *out)
{
    *out << listed.serial << " / " << listed.description;
}

// Uses expectations rather than assertions, so a failing query is reported and still yields an
// entry, keeping the list length equal to the count.
std::vector<Listed> listAll(Driver &driver)
{
    std::uint32_t count = 0;
    EXPECT_EQ(status::ok, driver.deviceCount(count));
    std::vector<Listed> listed;
    for (std::uint32_t i = 0; i < count; ++i) {
        // Zero-filled so a query that writes nothing leaves an empty, terminated string.
        char serial[kListBufferSize] = {};
        char description[kListBufferSize] = {};
        EXPECT_EQ(status::ok, driver.serialNumberByIndex(i, serial));
        EXPECT_EQ(status::ok, driver.descriptionByIndex(i, description));
        listed.push_back({serial, description});
    }
    return listed;
}

TEST_F(DriverFixture, ListsThePresentDevicesInBusOrder)
{
    bus.plug("A1", "FT230X Basic UART");
    bus.plug("B2", "Other UART");
    bus.plug("C3", "FT230X Basic UART");
    EXPECT_EQ((std::vector<Listed>{{"A1", "FT230X Basic UART"},
                                   {"B2", "Other UART"},
                                   {"C3", "FT230X Basic UART"}}),
              listAll(*driver));

    // An open device is still listed, under its own strings.
    open("C3");
    // The fake's find_all skips chips that are not present, so B2 drops out while the open C3
    // keeps its place.
    bus.unplug("B2");
    EXPECT_EQ((std::vector<Listed>{{"A1", "FT230X Basic UART"}, {"C3", "FT230X Basic UART"}}),
              listAll(*driver));
}

TEST_F(DriverFixture, LongSerialIsListedCutButOpensWhole)
{
    // Eighty characters is more than a list buffer holds: the listing is cut to kListBufferSize -
    // 1 characters plus the terminator, yet opening by the full serial is expected to work.
    const std::string serial(80, 'S');
    bus.plug(serial);
    const std::vector<Listed> listed = listAll(*driver);
    ASSERT_EQ(1u, listed.size());
    EXPECT_EQ(std::string(kListBufferSize - 1, 'S'), listed[0].serial);
    EXPECT_NE(Handle{0}, open(serial));
}

TEST_F(DriverFixture, EachHandleReadsAndWritesItsOwnDevice)
{
    bus.plug("A1");
    bus.plug("B2");
    // Opened in the opposite order to plugging, so a handle matched to a device by position would
    // read the wrong bytes.
    const Handle b = open("B2");
    const Handle a = open("A1");
    // Both payloads fit in one 62-byte packet; the different seeds make them differ, so swapped
    // handles fail the compare.
    bus.receive("A1", pattern(30, 1));
    bus.receive("B2", pattern(40, 2));
    // Reading before the reader thread has queued everything could return only part of the bytes.
    ASSERT_TRUE(bus.waitUntilDelivered("A1"));
    ASSERT_TRUE(bus.waitUntilDelivered("B2"));
    EXPECT_EQ(pattern(30, 1), readAll(a));
    EXPECT_EQ(pattern(40, 2), readAll(b));

    const std::uint8_t byte = 0x7F;
    std::uint32_t written = 0;
    ASSERT_EQ(status::ok, driver->write(b, &byte, 1, written));
    EXPECT_EQ(std::vector<std::uint8_t>{0x7F}, bus.takeTransmitBuffer("B2"));
    // Nothing written on B2's handle may reach A1.
    EXPECT_TRUE(bus.takeTransmitBuffer("A1").empty());
}

// One way the first open can end before the second is tried; name also names the instantiated
// test.
struct SecondOpenCase {
    const char *name;
    // Gets the device open under "P1" first; returns the driver for the second open.
    std::function<Driver &(FakeUsbBus &, LibFtdiDriver &, LibFtdiDriver &, Handle)> before;
    // Status the second open must return.
    Status expected;
};

void PrintTo(const SecondOpenCase &c, std::ostream *out)
{
    *out << c.name;
}

class SecondOpen : public DriverFixture, public testing::WithParamInterface<SecondOpenCase> {};

TEST_P(SecondOpen, IsRefusedUntilTheFirstLetsTheDeviceGo)
{
    bus.plug("P1");
    const Handle first = open("P1");
    LibFtdiDriver otherProgram;
    // The callback may close the first handle or unplug the device, and picks which driver makes
    // the second open.
    Driver &second = GetParam().before(bus, *driver, otherProgram, first);

    Handle handle = 0;
    EXPECT_EQ(GetParam().expected, second.openBySerialNumber("P1", handle));
    // A refused open must leave the handle at zero.
    if (GetParam().expected != status::ok) {
        EXPECT_EQ(Handle{0}, handle);
        return;
    }
    // The device opened second is the one that reads.
    bus.receive("P1", pattern(20));
    ASSERT_TRUE(bus.waitUntilDelivered("P1"));
    std::vector<std::uint8_t> buffer(64);
    std::uint32_t received = 0;
    // One 64-byte read is enough for a 20-byte payload delivered in a single packet.
    ASSERT_EQ(status::ok, second.read(handle, buffer.data(), 64, received));
    buffer.resize(received);
    EXPECT_EQ(pattern(20), buffer);
    EXPECT_EQ(status::ok, second.close(handle));
}

INSTANTIATE_TEST_SUITE_P(
    Moments, SecondOpen,
    testing::Values(
        SecondOpenCase{"BySameDriver",
                       [](FakeUsbBus &, LibFtdiDriver &driver, LibFtdiDriver &,
                          Handle) -> Driver & { return driver; },
                       status::deviceNotOpened},
        SecondOpenCase{"ByAnotherProgram",
                       [](FakeUsbBus &, LibFtdiDriver &, LibFtdiDriver &other,
                          Handle) -> Driver & { return other; },
                       status::deviceNotOpened},
        SecondOpenCase{"AfterClose",
                       [](FakeUsbBus &, LibFtdiDriver &driver, LibFtdiDriver &other,
                          Handle first) -> Driver & {
                           // Closing releases the interface claim, so the other driver's open can
                           // claim it.
                           EXPECT_EQ(status::ok, driver.close(first));
                           return other;
                       },
                       status::ok},
        SecondOpenCase{"AfterUnplugAndReplug",
                       [](FakeUsbBus &bus, LibFtdiDriver &driver, LibFtdiDriver &,
                          Handle first) -> Driver & {
                           bus.unplug("P1");
                           // Unplugging makes the first handle's queue query fail; polling until
                           // it does is how the link notices the loss.
                           EXPECT_EQ(status::ioError, pollUntilQueryFails(driver, first));
                           // The replug adds a new, unclaimed device under the same serial; the
                           // old one stays claimed but absent, so the open reaches the new one.
                           bus.plug("P1");
                           // The old handle stays open, failing, until the link closes it.
                           return driver;
                       },
                       status::ok}),
    [](const testing::TestParamInfo<SecondOpenCase> &info) {
        // The case name becomes the test name's suffix.
        return std::string(info.param.name);
    });

}  // namespace
}  // namespace fake_ftdi
