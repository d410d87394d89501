/*
 * Drives a simulated pedal in bootloader mode through a host handle, byte by byte as the editor
 * does, and checks what lands in its flash. The fixture turns bootloader mode on before opening
 * the device. Its step helper sends each byte as a write of its own, then polls until an answer is
 * queued and reads it. One test writes a whole firmware image and then talks to the started
 * firmware. The other scripts a fault at the data step of a single write and checks the answer,
 * the flash and the mode that follow.
 */
#include "pedal_sim/pedal_host.h"
#include "pedal_sim/simulated_pedal.h"
#include "support/bootloader_bytes.h"
#include "support/test_bytes.h"

#include <gtest/gtest.h>

#include <QFile>

#include <vector>

using sim::SimulatedPedal;
using sim_test::Host;
using sim_test::addressField;
using sim_test::dataBlock;
using sim_test::imageRun;
using Fault = sim::Bootloader::Fault;

namespace {



class PedalBootloaderTest : public testing::Test {
protected:
    void SetUp() override
    {
        pedal.setBootloaderMode(true);
        ASSERT_EQ(pedal.openBySerialNumber("KV230X01", host.handle), usb::status::ok);
    }

    // As the editor does it: one write per byte, then polls until the answer is queued.
    QByteArray step(const QByteArray &bytes)
    {
        for (const char c : bytes)
            host.send(QByteArray(1, c));
        // At most 100 polls. If none sees a byte, the read below returns empty and the caller's
        // comparison fails rather than hanging.
        for (int polls = 0; polls < 100 && host.poll() == 0; ++polls) {
        }
        return host.read();
    }

    SimulatedPedal pedal;
    Host host{pedal};
};

TEST_F(PedalBootloaderTest, EditorWritesAWholeImageByteByByte)
{
    const QByteArray image = resource("firmware_4");
    ASSERT_EQ(image.size(), 24296);
    EXPECT_EQ(step(hexBytes("7F")), hexBytes("79"));
    // Something old in the flash that the erase must clear.
    for (const QByteArray &bytes : {hexBytes("31CE"), addressField(0x08010000), dataBlock(hexBytes("00000000"))})
        EXPECT_EQ(step(bytes), hexBytes("79"));
    // Empties the record of sent bytes so that written() below holds only the image run.
    pedal.clearWritten();

    QByteArray sent;
    for (const QByteArray &bytes : imageRun(image, 4)) {
        EXPECT_EQ(step(bytes), hexBytes("79")) << bytes.toHex(' ').left(60).toStdString();
        sent += bytes;
    }
    EXPECT_EQ(pedal.written(), sent);
    // The run ends by writing an 8-byte record at 0x0801FC00 and sending the address 0x08000000,
    // which goAddress reports below.
    EXPECT_TRUE(sent.endsWith(hexBytes("31CE 0801FC00F5 07 04 00000000000000 03 21DE 0800000008")));

    const sim::Bootloader &loader = pedal.bootloader();
    EXPECT_EQ(loader.flash(0x08000000, std::uint32_t(image.size())), image);
    // Erased bytes read 0xFF. Everything from the image's end up to offset 0x1FC00 must be erased,
    // which is 105752 bytes for this 24296-byte image and includes the old word at 0x08010000.
    EXPECT_EQ(loader.flash(0x08000000 + std::uint32_t(image.size()), 0x1FC00 - std::uint32_t(image.size())),
              QByteArray(0x1FC00 - image.size(), '\xFF'));
    // This one-argument flash call yields 1024 bytes: the 8-byte record and 1016 erased bytes.
    EXPECT_EQ(loader.flash(0x0801FC00), hexBytes("04 00000000000000") + QByteArray(1016, '\xFF'));
    EXPECT_EQ(loader.goAddress(), 0x08000000u);

    // The firmware runs: the pedal speaks its effect protocol again.
    EXPECT_FALSE(pedal.bootloaderMode());
    // A 16-byte effect image: three bytes stating the length 0x000010 and 13 more, so the answer
    // names 16.
    host.send(hexBytes("000010") + QByteArray(13, '\0'));
    EXPECT_EQ(host.read(), "Upload OK: 16\r\n");
}

// Steps: sync 1, write command 2, address 3, data 4.
TEST_F(PedalBootloaderTest, ScriptedFaultsReachTheHost)
{
    const QByteArray word = hexBytes("A1B2C3D4");
    const struct {
        const char *name;
        Fault fault;
        QByteArray answer;
        QByteArray flash;
        usb::Status poll;
    } cases[] = {
        {"refusal", Fault::nack, hexBytes("1F"), hexBytes("FFFFFFFF"), usb::status::ok},
        {"silence", Fault::silence, {}, word, usb::status::ok},
        {"dropped", Fault::dropOffBus, {}, hexBytes("FFFFFFFF"), usb::status::ioError},
        {"other byte", Fault::otherByte, hexBytes("00"), word, usb::status::ok},
        {"left the bootloader", Fault::leave, {}, hexBytes("FFFFFFFF"), usb::status::ok},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        SimulatedPedal fresh;
        Host freshHost{fresh};
        fresh.setBootloaderMode(true);
        fresh.bootloader().failAt(4, c.fault);
        ASSERT_EQ(fresh.openBySerialNumber("KV230X01", freshHost.handle), usb::status::ok);
        freshHost.send(hexBytes("7F 31CE") + addressField(0x08000000));
        EXPECT_EQ(freshHost.read(), hexBytes("79 79 79"));

        freshHost.send(dataBlock(word));
        // 99 shows that the call overwrites the count, with 0 when it fails.
        std::uint32_t queued = 99;
        EXPECT_EQ(fresh.queueStatus(freshHost.handle, queued), c.poll);
        EXPECT_EQ(queued, std::uint32_t(c.answer.size()));
        if (c.poll == usb::status::ok)
            EXPECT_EQ(freshHost.read(), c.answer);
        else
            EXPECT_TRUE(fresh.devices().empty());
        EXPECT_EQ(fresh.bootloader().flash(0x08000000, 4), c.flash);
        // Reset into its firmware, the pedal speaks its effect protocol.
        EXPECT_EQ(fresh.bootloaderMode(), c.fault != Fault::leave);
        if (c.fault == Fault::leave) {
            freshHost.send(hexBytes("000010") + QByteArray(13, '\0'));
            EXPECT_EQ(freshHost.read(), "Upload OK: 16\r\n");
        }
    }
}

}  // namespace
