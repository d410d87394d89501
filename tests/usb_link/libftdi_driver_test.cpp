/*
 * Exercises the libftdi-backed driver on paths that need no device. Listing must refuse indexes at
 * or past the last count. Opening an unknown serial must fail and leave the handle alone. Every
 * handle-taking call must refuse handles that were never opened. appendRxPayload must strip each
 * packet's status bytes from chip-framed input. framed builds that input from a payload and a
 * packet size.
 */
#include "usb_link/libftdi_driver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace usb;

// These run without hardware; a machine with a device attached lists it, and
// the listing checks hold all the same.
TEST(LibFtdiDriverListing, IndexesPastTheLastCountAreNotFound)
{
    LibFtdiDriver driver;
    char buffer[kListBufferSize] = {};

    // Nothing is listed before the first count.
    EXPECT_EQ(status::deviceNotFound, driver.serialNumberByIndex(0, buffer));
    EXPECT_EQ(status::deviceNotFound, driver.descriptionByIndex(0, buffer));

    // Presetting 12345 shows that the count is written, assuming fewer devices than that are
    // attached.
    std::uint32_t count = 12345;
    ASSERT_EQ(status::ok, driver.deviceCount(count));
    EXPECT_LT(count, 12345u);
    // The count itself is the first index out of range, and UINT32_MAX checks the far end.
    EXPECT_EQ(status::deviceNotFound, driver.serialNumberByIndex(count, buffer));
    EXPECT_EQ(status::deviceNotFound, driver.descriptionByIndex(count, buffer));
    EXPECT_EQ(status::deviceNotFound, driver.serialNumberByIndex(UINT32_MAX, buffer));

    // A second count replaces the list rather than adding to it.
    std::uint32_t again = 0;
    ASSERT_EQ(status::ok, driver.deviceCount(again));
    EXPECT_EQ(count, again);
    EXPECT_EQ(status::deviceNotFound, driver.serialNumberByIndex(again, buffer));
}

TEST(LibFtdiDriverOpen, UnknownSerialIsNotFoundAndLeavesTheHandle)
{
    LibFtdiDriver driver;
    Handle handle = 0;
    EXPECT_EQ(status::deviceNotFound, driver.openBySerialNumber("NO-SUCH-PEDAL", handle));
    // A failed open must not write the handle.
    EXPECT_EQ(Handle{0}, handle);
}

// A named call on one handle, returning the driver's status, so that one test can run every call.
struct HandleCall {
    const char *name;
    std::function<Status(Driver &, Handle)> call;
};

void PrintTo(const HandleCall &c, std::ostream *out)
{
    *out << c.name;
}

// Read and write also report zero bytes moved: readers stop at a count of 0.
const std::vector<HandleCall> kHandleCalls = {
    {"Close", [](Driver &driver, Handle handle) { return driver.close(handle); }},
    {"Read",
     [](Driver &driver, Handle handle) {
         std::uint8_t buffer[16] = {};
         // Presetting 99 shows that a refused read still reports zero bytes.
         std::uint32_t received = 99;
         const Status result = driver.read(handle, buffer, sizeof buffer, received);
         EXPECT_EQ(0u, received);
         return result;
     }},
    {"Write",
     [](Driver &driver, Handle handle) {
         const std::uint8_t bytes[] = {0x01, 0x02, 0x03};
         std::uint32_t written = 99;
         const Status result = driver.write(handle, bytes, sizeof bytes, written);
         EXPECT_EQ(0u, written);
         return result;
     }},
    {"SetBaudRate", [](Driver &driver, Handle handle) { return driver.setBaudRate(handle, 115200); }},
    {"SetDataCharacteristics",
     [](Driver &driver, Handle handle) { return driver.setDataCharacteristics(handle, 8, 0, 0); }},
    {"PurgeRxTx", [](Driver &driver, Handle handle) { return driver.purge(handle, purgeRx | purgeTx); }},
    {"QueueStatus",
     [](Driver &driver, Handle handle) {
         std::uint32_t rxBytes = 0;
         return driver.queueStatus(handle, rxBytes);
     }},
    {"ReadEepromWord",
     [](Driver &driver, Handle handle) {
         std::uint16_t word = 0;
         return driver.readEepromWord(handle, 0, word);
     }},
};

class LibFtdiDriverHandles : public testing::TestWithParam<HandleCall> {};

TEST_P(LibFtdiDriverHandles, RefuseHandlesThatAreNotOpen)
{
    LibFtdiDriver driver;
    // A real address too, so that a backend trusting handles as pointers shows.
    int notADevice = 0;
    // Three handles: null, an arbitrary integer and a live stack address.
    for (const Handle handle : {Handle{0}, Handle{0x1234}, reinterpret_cast<Handle>(&notADevice)}) {
        SCOPED_TRACE(handle);
        EXPECT_EQ(status::invalidHandle, GetParam().call(driver, handle));
    }
}

INSTANTIATE_TEST_SUITE_P(EveryCall, LibFtdiDriverHandles, testing::ValuesIn(kHandleCalls),
                         [](const testing::TestParamInfo<HandleCall> &info) {
                             return std::string(info.param.name);
                         });

// Frames payload the way the chip sends it: two status bytes in front of every
// packet, and a status-only packet to end a transfer whose last packet is full.
std::vector<std::uint8_t> framed(const std::vector<std::uint8_t> &payload, std::size_t packetSize)
{
    // Each packet gives two of its bytes to status, so a 64-byte packet carries 62 payload bytes.
    const std::size_t perPacket = packetSize - 2;
    std::vector<std::uint8_t> wire;
    std::size_t sent = 0;
    // Using do-while means an empty payload still yields one status-only packet, two bytes on the
    // wire.
    do {
        const std::size_t take = std::min(perPacket, payload.size() - sent);
        wire.push_back(0x01);
        wire.push_back(0x60);
        wire.insert(wire.end(), payload.begin() + sent, payload.begin() + sent + take);
        sent += take;
        // Example with 62 bytes and 64-byte packets: one full packet, then this extra status-only
        // packet, 66 bytes in all. With 63 bytes the second packet carries 1 byte and no extra
        // packet follows.
        if (take == perPacket && sent == payload.size()) {
            wire.push_back(0x01);
            wire.push_back(0x60);
        }
    } while (sent < payload.size());
    return wire;
}

struct PayloadCase {
    const char *name;
    std::size_t packetSize;
    std::size_t payloadLength;
};

void PrintTo(const PayloadCase &c, std::ostream *out)
{
    *out << c.name;
}

class LibFtdiDriverRxPayload : public testing::TestWithParam<PayloadCase> {};

TEST_P(LibFtdiDriverRxPayload, KeepsOnlyTheBytesBehindEachPacketsStatus)
{
    std::vector<std::uint8_t> payload;
    // Values cycle with period 97, which divides neither 62 nor 510, so a dropped or shifted byte
    // changes what follows.
    for (std::size_t i = 0; i < GetParam().payloadLength; ++i)
        payload.push_back(static_cast<std::uint8_t>(0x80 + i % 97));
    const std::vector<std::uint8_t> wire = framed(payload, GetParam().packetSize);

    // Bytes still waiting stay in front of the new ones.
    std::deque<std::uint8_t> queue = {0xEE};
    // The framed bytes are appended behind the 0xEE already waiting.
    appendRxPayload(wire.data(), wire.size(), GetParam().packetSize, queue);

    std::vector<std::uint8_t> expected = {0xEE};
    expected.insert(expected.end(), payload.begin(), payload.end());
    EXPECT_EQ(expected, std::vector<std::uint8_t>(queue.begin(), queue.end()));
}

// Example layouts: 200 bytes in 64-byte packets gives 62, 62, 62 and 14. 1100 bytes in 512-byte
// packets gives 510, 510 and 80. The StatusOnly and OneFullPacket cases reach the two do-while
// edges.
INSTANTIATE_TEST_SUITE_P(
    Packets, LibFtdiDriverRxPayload,
    testing::Values(PayloadCase{"StatusOnly", 64, 0}, PayloadCase{"OneShortPacket", 64, 3},
                    PayloadCase{"OneFullPacket", 64, 62}, PayloadCase{"OneByteIntoTheSecond", 64, 63},
                    PayloadCase{"SeveralPackets", 64, 200}, PayloadCase{"HighSpeedPackets", 512, 1100}),
    [](const testing::TestParamInfo<PayloadCase> &info) { return std::string(info.param.name); });

}  // namespace
