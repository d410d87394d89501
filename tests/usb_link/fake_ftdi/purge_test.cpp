/*
 * Checks that a purge empties only the queues its mask names, and that a purge racing the device's
 * transfers neither lets old bytes in after it nor drops a reply that arrives right after it. The
 * fixture's simulated bus stands in for the chip. Each test plugs the device, opens it, puts bytes
 * into its receive or transmit queue, then purges. The result is checked through the chip's flush
 * counters, its transmit buffer and the driver's queued count.
 */
#include "driver_fixture.h"

#include <chrono>
#include <future>
#include <string>
#include <vector>

namespace fake_ftdi {
namespace {

using namespace usb;

const char kSerial[] = "VIREO001";

struct PurgeCase {
    const char *name;
    std::uint32_t mask;
    bool rx;
    bool tx;
};

void PrintTo(const PurgeCase &c, std::ostream *out)
{
    *out << c.name;
}

class PurgeMask : public DriverFixture, public testing::WithParamInterface<PurgeCase> {};

TEST_P(PurgeMask, EmptiesTheQueuesItNamesAndNoOther)
{
    bus.plug(kSerial);
    const Handle handle = open(kSerial);
    // Receive bytes must be fully delivered before the purge; otherwise the expected count of 100
    // on the unpurged side would race the reader.
    bus.receive(kSerial, pattern(100));
    ASSERT_TRUE(bus.waitUntilDelivered(kSerial));
    const std::vector<std::uint8_t> message = pattern(3, 40);
    std::uint32_t written = 0;
    // The three bytes sit in the chip's transmit buffer, so a purge that leaves transmit alone
    // must leave exactly these three there.
    ASSERT_EQ(status::ok, driver->write(handle, message.data(), 3, written));

    EXPECT_EQ(status::ok, driver->purge(handle, GetParam().mask));

    const Chip chip = bus.chip(kSerial);
    // Each named side is flushed exactly once and an unnamed side never: the "Nothing" case, with
    // mask 0, expects no flush at all.
    EXPECT_EQ(GetParam().rx ? 1 : 0, chip.rxFlushes);
    EXPECT_EQ(GetParam().tx ? 1 : 0, chip.txFlushes);
    EXPECT_EQ(GetParam().rx ? 0u : 100u, queued(handle));
    EXPECT_EQ(GetParam().tx ? std::vector<std::uint8_t>{} : message, chip.txBuffer);
}

// The four cases cover every combination of the two mask bits; each case's name becomes the test
// name's suffix.
INSTANTIATE_TEST_SUITE_P(Masks, PurgeMask,
                         testing::Values(PurgeCase{"Nothing", 0, false, false},
                                         PurgeCase{"Rx", purgeRx, true, false},
                                         PurgeCase{"Tx", purgeTx, false, true},
                                         PurgeCase{"RxAndTx", purgeRx | purgeTx, true, true}),
                         [](const testing::TestParamInfo<PurgeCase> &info) {
                             return std::string(info.param.name);
                         });

TEST_F(DriverFixture, ATransferUnderWayDuringThePurgeAddsNothingAfterIt)
{
    bus.plug(kSerial);
    const Handle handle = open(kSerial);
    // The next transfer is held at the bus, so its 30 bytes are in flight but not yet handed to
    // the driver when the purge starts.
    bus.holdNextDelivery(kSerial);
    bus.receive(kSerial, pattern(30));
    ASSERT_TRUE(bus.waitUntilHeld(kSerial));

    // The purge may wait for that transfer, so it runs beside the test.
    auto purged = std::async(std::launch::async,
                             [&] { return driver->purge(handle, purgeRx | purgeTx); });
    // The transmit side is flushed once the receive side's purge is done:
    // letting the transfer go then puts its bytes after that purge.
    ASSERT_TRUE(bus.waitUntil(kSerial, [](const Chip &chip) { return chip.txFlushes == 1; }));
    // Releasing only after the transmit flush makes the held bytes land after the receive purge,
    // which is the ordering under test.
    bus.release(kSerial);
    ASSERT_EQ(std::future_status::ready, purged.wait_for(std::chrono::seconds(10)));
    EXPECT_EQ(status::ok, purged.get());

    ASSERT_TRUE(bus.waitUntilDelivered(kSerial));
    // Zero here means the 30 bytes that were in flight during the purge were dropped, not queued
    // behind it.
    EXPECT_EQ(0u, queued(handle));

    // What comes after the purge is kept.
    bus.receive(kSerial, pattern(12, 99));
    ASSERT_TRUE(bus.waitUntilDelivered(kSerial));
    EXPECT_EQ(pattern(12, 99), readAll(handle));
}

TEST_F(DriverFixture, AReplyRightAfterThePurgeIsKept)
{
    bus.plug(kSerial);
    const Handle handle = open(kSerial);
    // The reader sits in a transfer, waiting for the chip.
    ASSERT_TRUE(bus.waitUntilTransfersStarted(kSerial, 2));

    // The purge happens while the reader's transfer is already pending, so the bytes sent next
    // arrive through that same transfer.
    ASSERT_EQ(status::ok, driver->purge(handle, purgeRx));
    bus.receive(kSerial, pattern(9, 5));
    ASSERT_TRUE(bus.waitUntilDelivered(kSerial));
    // All nine bytes must come back; a purge that threw away the outcome of the pending transfer
    // would lose them.
    EXPECT_EQ(pattern(9, 5), readAll(handle));
}

}  // namespace
}  // namespace fake_ftdi
