/*
 * Tests the driver's background reader against the simulated bus. Packet payloads must reach the
 * receive queue in order with no status bytes, and a read must take only what it asks for. Closing
 * or destroying the driver mid-read must stop the reader and give the device back. The reader must
 * notify the link when bytes are queued and when the device goes, but not on idle timeouts.
 * Parameterised suites cover the packet layouts and the moments at which close happens.
 */
#include "driver_fixture.h"

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace fake_ftdi {
namespace {

using namespace usb;

const char kSerial[] = "VIREO001";

struct PacketCase {
    const char *name;
    // Payload size of each packet the chip sends, in order.
    std::vector<std::size_t> packets;
};

void PrintTo(const PacketCase &c, std::ostream *out)
{
    *out << c.name;
}

// Builds a size list: count full packets, then the sizes in then. For example, fullPackets(64,
// {1}) gives 65 entries, the last being 1.
std::vector<std::size_t> fullPackets(std::size_t count, std::vector<std::size_t> then = {})
{
    std::vector<std::size_t> sizes(count, kPacketPayload);
    sizes.insert(sizes.end(), then.begin(), then.end());
    return sizes;
}

class ReaderPackets : public DriverFixture, public testing::WithParamInterface<PacketCase> {};

TEST_P(ReaderPackets, QueueHoldsEveryPayloadByteInOrderAndNoStatusByte)
{
    bus.plug(kSerial);
    const Handle handle = open(kSerial);

    std::vector<std::vector<std::uint8_t>> payloads;
    std::vector<std::uint8_t> expected;
    for (const std::size_t size : GetParam().packets) {
        // Seeding each pattern with the number of bytes already sent gives same-sized packets
        // different contents, so a reorder or a duplicate changes the result.
        payloads.push_back(pattern(size, static_cast<std::uint8_t>(expected.size())));
        // Zero-size packets carry only status and add nothing to expected.
        expected.insert(expected.end(), payloads.back().begin(), payloads.back().end());
    }
    bus.receivePackets(kSerial, payloads);
    ASSERT_TRUE(bus.waitUntilDelivered(kSerial));

    // The queued count must equal the payload total alone, which shows no status byte was counted.
    EXPECT_EQ(expected.size(), queued(handle));
    EXPECT_EQ(expected, readAll(handle));
    // readAll drains the queue completely.
    EXPECT_EQ(0u, queued(handle));
}

// A short packet ends a transfer; the reader asks for 4096 bytes, 64 packets.
INSTANTIATE_TEST_SUITE_P(
    Packets, ReaderPackets,
    testing::Values(PacketCase{"OneShortPacket", {3}},
                    PacketCase{"StatusOnlyPacketsBetween", {5, 0, 0, 17, 0, 1}},
                    PacketCase{"EndsAtAPacketBoundary", {62}},
                    PacketCase{"FullPacketsThenAShortOne", {62, 62, 10}},
                    PacketCase{"FillsAWholeTransfer", fullPackets(64)},
                    PacketCase{"OneByteIntoTheNextTransfer", fullPackets(64, {1})},
                    PacketCase{"ManyTransfers", fullPackets(300, {0, 61})}),
    [](const testing::TestParamInfo<PacketCase> &info) { return std::string(info.param.name); });

TEST_F(DriverFixture, ReadTakesWhatItAsksForAndLeavesTheRestInOrder)
{
    bus.plug(kSerial);
    const Handle handle = open(kSerial);
    const std::vector<std::uint8_t> bytes = pattern(150);
    bus.receive(kSerial, bytes);
    ASSERT_TRUE(bus.waitUntilDelivered(kSerial));

    // Asking for 100 of the 150 bytes checks that read stops at the buffer size and that the
    // remaining 50 stay queued in order.
    std::uint8_t first[100] = {};
    std::uint32_t received = 0;
    ASSERT_EQ(status::ok, driver->read(handle, first, sizeof first, received));
    ASSERT_EQ(100u, received);
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 100),
              std::vector<std::uint8_t>(first, first + 100));
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin() + 100, bytes.end()), readAll(handle));
}

// before brings the bus and reader to the moment at which the test then closes the handle.
struct CloseCase {
    const char *name;
    std::function<void(FakeUsbBus &)> before;
};

void PrintTo(const CloseCase &c, std::ostream *out)
{
    *out << c.name;
}

class CloseWhileReading : public DriverFixture, public testing::WithParamInterface<CloseCase> {};

TEST_P(CloseWhileReading, StopsTheReaderAndGivesTheDeviceBack)
{
    bus.plug(kSerial);
    const Handle handle = open(kSerial);
    GetParam().before(bus);

    EXPECT_EQ(status::ok, driver->close(handle));
    // The chip must no longer be claimed after close, whatever the reader was doing.
    EXPECT_FALSE(bus.chip(kSerial).claimed);
    std::uint32_t rxBytes = 0;
    // After close the handle is unknown, so the call gets invalidHandle rather than ioError.
    EXPECT_EQ(status::invalidHandle, driver->queueStatus(handle, rxBytes));
}

INSTANTIATE_TEST_SUITE_P(
    Moments, CloseWhileReading,
    testing::Values(
        CloseCase{"Idle",
                  [](FakeUsbBus &bus) {
                      // Two started transfers show the reader is looping on an idle line.
                      EXPECT_TRUE(bus.waitUntilTransfersStarted(kSerial, 2));
                  }},
        CloseCase{"Streaming",
                  [](FakeUsbBus &bus) {
                      // That many full packets is far more than the test waits for, so close lands
                      // while transfers keep streaming.
                      bus.receive(kSerial, pattern(100 * 64 * kPacketPayload));
                      EXPECT_TRUE(bus.waitUntilTransfersStarted(kSerial, 3));
                  }},
        CloseCase{"AfterUnplug", [](FakeUsbBus &bus) { bus.unplug(kSerial); }}),
    [](const testing::TestParamInfo<CloseCase> &info) { return std::string(info.param.name); });

// What the link's wait sleeps on: the reader says so once bytes are queued,
// and once the device is gone; an idle line says nothing.
TEST_F(DriverFixture, TheReaderTellsTheLinkWhenBytesAreQueuedAndWhenTheDeviceGoes)
{
    bus.plug(kSerial);
    const Handle handle = open(kSerial);
    std::mutex mutex;
    std::condition_variable told;
    int notices = 0;
    // The notifier may run off the test thread, so the counter is guarded by the mutex and each
    // notice wakes noticesReach.
    driver->setReceiveNotifier([&] {
        std::lock_guard<std::mutex> lock(mutex);
        ++notices;
        told.notify_all();
    });
    // Waits up to ten seconds for the count to reach at least count, and returns false on timeout.
    const auto noticesReach = [&](int count) {
        std::unique_lock<std::mutex> lock(mutex);
        return told.wait_for(lock, std::chrono::seconds(10), [&] { return notices >= count; });
    };
    const auto noticesNow = [&] {
        std::lock_guard<std::mutex> lock(mutex);
        return notices;
    };

    bus.receive(kSerial, pattern(10));
    ASSERT_TRUE(noticesReach(1));
    // By the first notice the ten bytes must already be queued.
    EXPECT_EQ(queued(handle), 10u);

    // Several of the reader's timed-out transfers.
    ASSERT_TRUE(bus.waitUntilTransfersStarted(kSerial, 4));
    // Idle transfers get time to notify, if they would; the count must still be exactly the one
    // notice from the ten bytes.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const int idle = noticesNow();
    EXPECT_EQ(idle, 1);

    bus.unplug(kSerial);
    ASSERT_TRUE(noticesReach(idle + 1));
    std::uint32_t rxBytes = 0;
    // After unplug the open handle reports ioError, not invalidHandle.
    EXPECT_EQ(status::ioError, driver->queueStatus(handle, rxBytes));

    // No call after this returns: the test's notifier goes with the test.
    driver->setReceiveNotifier(nullptr);
}

TEST_F(DriverFixture, DestroyingTheDriverWhileStreamingClosesTheDevice)
{
    bus.plug(kSerial);
    open(kSerial);
    bus.receive(kSerial, pattern(100 * 64 * kPacketPayload));
    ASSERT_TRUE(bus.waitUntilTransfersStarted(kSerial, 3));

    // The driver is destroyed with the handle still open and transfers running; its destruction
    // alone must release the chip.
    driver.reset();
    EXPECT_FALSE(bus.chip(kSerial).claimed);
}

}  // namespace
}  // namespace fake_ftdi
