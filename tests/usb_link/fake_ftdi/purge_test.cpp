#include "driver_fixture.h"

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

class PurgeMask : public DriverFixture, public testing::WithParamInterface<PurgeCase> {};

TEST_P(PurgeMask, EmptiesTheQueuesItNamesAndNoOther)
{
    bus.plug(kSerial);
    const Handle handle = open(kSerial);
    bus.receive(kSerial, pattern(100));
    ASSERT_TRUE(bus.waitUntilDelivered(kSerial));
    const std::vector<std::uint8_t> message = pattern(3, 40);
    std::uint32_t written = 0;
    ASSERT_EQ(status::ok, driver->write(handle, message.data(), 3, written));

    EXPECT_EQ(status::ok, driver->purge(handle, GetParam().mask));

    const Chip chip = bus.chip(kSerial);
    EXPECT_EQ(GetParam().rx ? 1 : 0, chip.rxFlushes);
    EXPECT_EQ(GetParam().tx ? 1 : 0, chip.txFlushes);
    EXPECT_EQ(GetParam().rx ? 0u : 100u, queued(handle));
    EXPECT_EQ(GetParam().tx ? std::vector<std::uint8_t>{} : message, chip.txBuffer);
}

INSTANTIATE_TEST_SUITE_P(Masks, PurgeMask,
                         testing::Values(PurgeCase{"Nothing", 0, false, false},
                                         PurgeCase{"Rx", purgeRx, true, false},
                                         PurgeCase{"Tx", purgeTx, false, true},
                                         PurgeCase{"RxAndTx", purgeRx | purgeTx, true, true}),
                         [](const testing::TestParamInfo<PurgeCase> &info) {
                             return std::string(info.param.name);
                         });

TEST_F(DriverFixture, AReplyRightAfterThePurgeIsKept)
{
    bus.plug(kSerial);
    const Handle handle = open(kSerial);
    // The reader sits in a transfer, waiting for the chip.
    ASSERT_TRUE(bus.waitUntil(kSerial, [](const Chip &chip) { return chip.transfersStarted >= 2; }));

    ASSERT_EQ(status::ok, driver->purge(handle, purgeRx));
    bus.receive(kSerial, pattern(9, 5));
    ASSERT_TRUE(bus.waitUntilDelivered(kSerial));
    EXPECT_EQ(pattern(9, 5), readAll(handle));
}

}  // namespace
}  // namespace fake_ftdi
