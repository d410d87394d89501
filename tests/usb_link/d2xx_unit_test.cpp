/*
 * Tests D2XXUnit against sim::SimulatedPedal, with a callback that collects each error box's text
 * into boxes, so the tests can compare exact wording. Failures are injected per simulator call
 * with failCall, and then the link's return values, its boxes, its buffers and what reached the
 * pedal are checked. The tests cover how each failing operation is named, the status texts, the
 * ShowUsbErrors flag, the limits of the read and write buffers, serial-number length, and the
 * serial settings. The last test runs the same link over the real libftdi backend with no device
 * attached.
 */
#include "pedal_sim/simulated_pedal.h"
#include "usb_link/D2XXUnit.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <functional>

namespace {

class LinkTest : public ::testing::Test {
protected:
    // Members are built in declaration order, so pedal and boxes already exist when link takes the
    // pedal and the lambda that captures this.
    LinkTest() : link(pedal, [this](const QString &text) { boxes << text; }) {}

    void open()
    {
        // ASSERT_EQ in a void helper only leaves the helper; the calling test goes on after a
        // failed open.
        ASSERT_EQ(link.Open_USB_Device_By_Serial_Number(QStringLiteral("KV230X01")), usb::status::ok);
    }

    sim::SimulatedPedal pedal;
    QStringList boxes;
    D2XXUnit link;
};

// Ties a link call to the simulator call it reaches and to the name that its box must show.
struct Operation {
    const char *reportedName;
    sim::Call call;
    std::function<void(D2XXUnit &)> run;
};

// Both purges reach the same simulator call, yet each box names its own direction.
const Operation kOperations[] = {
    {"GetFTDeviceCount", sim::Call::deviceCount, [](D2XXUnit &l) { l.GetFTDeviceCount(); }},
    {"GetFTDeviceSerialNo", sim::Call::serialNumberByIndex, [](D2XXUnit &l) { l.GetFTDeviceSerialNo(0); }},
    {"GetFTDeviceDescription", sim::Call::descriptionByIndex, [](D2XXUnit &l) { l.GetFTDeviceDescription(0); }},
    {"Open_USB_Device_By_Serial_Number", sim::Call::openBySerialNumber,
     [](D2XXUnit &l) { l.Open_USB_Device_By_Serial_Number(QStringLiteral("KV230X01")); }},
    {"FT_Close", sim::Call::close, [](D2XXUnit &l) { l.UsbClose(); }},
    {"FT_Read", sim::Call::read, [](D2XXUnit &l) { l.UsbRead(65536); }},
    {"FT_Write", sim::Call::write, [](D2XXUnit &l) { l.UsbWrite(1); }},
    {"FT_SetBaudRate", sim::Call::setBaudRate, [](D2XXUnit &l) { l.UsbSetBaudRate(); }},
    {"FT_SetDataCharacteristics", sim::Call::setDataCharacteristics,
     [](D2XXUnit &l) { l.UsbSetDataCharacteristics(); }},
    {"FT_Purge RX", sim::Call::purge, [](D2XXUnit &l) { l.UsbPurgeRx(); }},
    {"FT_Purge TX", sim::Call::purge, [](D2XXUnit &l) { l.UsbPurgeTx(); }},
    {"FT_GetQueueStatus", sim::Call::queueStatus, [](D2XXUnit &l) { l.UsbQueueStatus(); }},
};

TEST_F(LinkTest, EveryFailingOperationNamesItselfInItsBox)
{
    open();
    for (const Operation &op : kOperations) {
        SCOPED_TRACE(op.reportedName);
        boxes.clear();
        pedal.failCall(op.call, usb::status::ioError);
        op.run(link);
        // Every box reads "<operation> - General IO error..." for the ioError status.
        EXPECT_EQ(boxes, QStringList{QString::fromLatin1(op.reportedName) + " - General IO error..."});
    }
}

TEST_F(LinkTest, SuccessShowsNoBoxWhateverTheFlag)
{
    // Boxes are checked only after both passes, so success shows nothing with the flag on and with
    // it off.
    for (bool show : {true, false}) {
        link.ShowUsbErrors = show;
        link.GetFTDeviceCount();
        link.GetFTDeviceSerialNo(0);
        // Opened again in each pass because UsbClose ends the pass.
        open();
        link.UsbSetBaudRate();
        link.UsbPurgeRx();
        link.UsbClose();
    }
    EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(LinkTest, StatusTexts)
{
    // Only the statuses listed here are checked; the last one lies outside the link's table of
    // texts.
    const struct {
        usb::Status status;
        const char *box;
    } cases[] = {
        {1, "FT_Close - Invalid handle..."},
        {2, "FT_Close - Device not found..."},
        {7, "FT_Close - Invalid baud rate..."},
        {8, "FT_Close Device not opened for erase..."},
        {9, "FT_Close Device not opened for write..."},
        {16, "FT_Close - Invalid arguments..."},
        {17, "FT_Close - Other error ..."},
        // The driver has codes beyond the table: the box still says what failed.
        {18, "FT_Close - Unknown driver status 18..."},
    };
    for (const auto &c : cases) {
        boxes.clear();
        pedal.failCall(sim::Call::close, c.status);
        // The driver's status comes back unchanged along with the box.
        EXPECT_EQ(link.UsbClose(), c.status);
        EXPECT_EQ(boxes, QStringList{QString::fromLatin1(c.box)});
    }
}

TEST_F(LinkTest, NoBoxWhileErrorsAreOff)
{
    link.ShowUsbErrors = false;
    // Nothing was opened, so close fails with invalidHandle, yet no box appears while the flag is
    // off.
    EXPECT_EQ(link.UsbClose(), usb::status::invalidHandle);
    EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(LinkTest, EepromReadAndTheQueryInsideAReadNeverReport)
{
    open();
    pedal.failCall(sim::Call::readEepromWord, usb::status::eepromReadFailed);
    EXPECT_EQ(link.UsbReadEepromWord(3), usb::status::eepromReadFailed);
    pedal.failCall(sim::Call::queueStatus, usb::status::ioError);
    // UsbRead asks for the queue size first; when that query fails, the read returns 0 and shows
    // no box.
    EXPECT_EQ(link.UsbRead(65536), 0u);
    EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(LinkTest, FailedListingKeepsTheLastListedText)
{
    sim::DeviceInfo other = sim::defaultPedalDevice();
    other.serialNumber = "AB0002";
    other.description = "USB Serial Other";
    pedal.setDevices({sim::defaultPedalDevice(), other});
    link.GetFTDeviceCount();
    link.GetFTDeviceSerialNo(0);
    link.GetFTDeviceDescription(0);
    // The failing lookup must leave FT_Device_String holding device 0's description, read just
    // above.
    pedal.failCall(sim::Call::serialNumberByIndex, usb::status::ioError);
    EXPECT_EQ(link.GetFTDeviceSerialNo(1), usb::status::ioError);
    EXPECT_EQ(link.FT_Device_String, QByteArray("FT230X Basic UART"));
    link.GetFTDeviceDescription(1);
    EXPECT_EQ(link.FT_Device_String, QByteArray("USB Serial Other"));
}

TEST_F(LinkTest, SerialNumberReachesTheDriverAsAtMost49Characters)
{
    const QByteArray sixty(60, 'S');
    sim::DeviceInfo device = sim::defaultPedalDevice();
    // The device's serial is only the first 49 characters, so opening with all 60 can succeed only
    // if the link cuts them to 49.
    device.serialNumber = sixty.left(49);
    pedal.setDevices({device});
    EXPECT_EQ(link.Open_USB_Device_By_Serial_Number(QString::fromLatin1(sixty)), usb::status::ok);
    EXPECT_EQ(QByteArray(link.UsbOpenSerial), sixty.left(49));
    link.UsbClose();

    // An empty serial finds no device and leaves UsbOpenSerial empty.
    EXPECT_EQ(link.Open_USB_Device_By_Serial_Number(QString()), usb::status::deviceNotFound);
    EXPECT_EQ(QByteArray(link.UsbOpenSerial), QByteArray());
}

TEST_F(LinkTest, ReadTakesEveryQueuedByteAndOverwritesOnlyWhatItReceived)
{
    open();
    // UsbInBuffer starts zeroed; a read of nothing must leave it that way.
    EXPECT_EQ(link.UsbRead(65536), 0u);  // nothing queued: buffer untouched
    EXPECT_EQ(link.UsbInBuffer[0], 0);

    pedal.queueReply(sim::Reply::whole(QByteArray(20, 'a')));
    // The count asked for does not limit the read.
    EXPECT_EQ(link.UsbRead(17), 20u);
    pedal.queueReply(sim::Reply::whole(QByteArray(5, 'b')));
    EXPECT_EQ(link.UsbRead(65536), 5u);
    const QByteArray buffer(reinterpret_cast<const char *>(link.UsbInBuffer.data()), 21);
    // The 5 'b' bytes overwrite the first 5 of the 20 'a' bytes; byte 20 was never written and is
    // still 0.
    EXPECT_EQ(buffer, QByteArray(5, 'b') + QByteArray(15, 'a') + QByteArray(1, '\0'));
}

TEST_F(LinkTest, BytesBeyondTheBufferWaitForTheNextRead)
{
    open();
    QByteArray big(70000, 'x');
    // Marks the first byte past 65536 to show that it starts the next read's buffer.
    big[65536] = 'y';
    pedal.queueReply(sim::Reply::whole(big));
    EXPECT_EQ(link.UsbRead(65536), 65536u);
    // 70000 - 65536 = 4464 bytes are left for the second read.
    EXPECT_EQ(link.UsbRead(65536), 70000u - 65536u);
    EXPECT_EQ(link.UsbInBuffer[0], 'y');
}

TEST_F(LinkTest, FailedReadAndWriteReturnNothing)
{
    open();
    pedal.queueReply(sim::Reply::whole("abc"));
    pedal.failCall(sim::Call::read, usb::status::ioError);
    EXPECT_EQ(link.UsbRead(65536), 0u);
    pedal.failCall(sim::Call::write, usb::status::failedToWrite);
    // The failure hits only that write; the next one sends all 4 bytes.
    EXPECT_EQ(link.UsbWrite(4), 0u);
    EXPECT_EQ(link.UsbWrite(4), 4u);
}

TEST_F(LinkTest, WriteNeverReachesPastTheTransmitBuffer)
{
    open();
    // A count beyond the 65536-byte transmit buffer is capped at its size, and -1 sends nothing;
    // the pedal sees 65536 bytes in all.
    EXPECT_EQ(link.UsbWrite(70000), 65536u);
    EXPECT_EQ(link.UsbWrite(-1), 0u);
    EXPECT_EQ(pedal.written().size(), 65536);
}

TEST_F(LinkTest, SerialSettingsReachTheDriver)
{
    open();
    link.UsbBaudRate = 115200;
    link.UsbWordLength = 8;
    link.UsbStopBits = 0;
    link.UsbParity = 0;
    link.UsbSetBaudRate();
    link.UsbSetDataCharacteristics();
    EXPECT_EQ(pedal.baudRate(), 115200u);
    // The word length, stop bits and parity reach the pedal exactly as they were set.
    EXPECT_EQ(pedal.dataCharacteristics(), (std::array<std::uint8_t, 3>{8, 0, 0}));
}

TEST_F(LinkTest, CallsOnAClosedHandleFailWithTheDriversStatus)
{
    open();
    link.UsbClose();
    boxes.clear();
    // After close the handle is invalid, and the box names the call that failed.
    EXPECT_EQ(link.UsbQueueStatus(), usb::status::invalidHandle);
    EXPECT_EQ(boxes, QStringList{"FT_GetQueueStatus - Invalid handle..."});
}

}  // namespace

#include "usb_link/libftdi_driver.h"

namespace {

// Without a device on this machine the real backend lists nothing and an open
// fails the way a user would see it.
TEST(LinkOverLibFtdi, UnknownSerialNumberIsNotFound)
{
    // The real backend with no pedal plugged in: listing succeeds, an unknown serial is not found,
    // the box says so and UsbHandle stays 0.
    usb::LibFtdiDriver driver;
    QStringList boxes;
    D2XXUnit link(driver, [&boxes](const QString &text) { boxes << text; });
    EXPECT_EQ(link.GetFTDeviceCount(), usb::status::ok);
    EXPECT_EQ(link.Open_USB_Device_By_Serial_Number(QStringLiteral("NO-SUCH-PEDAL")),
              usb::status::deviceNotFound);
    EXPECT_EQ(boxes, QStringList{"Open_USB_Device_By_Serial_Number - Device not found..."});
    EXPECT_EQ(link.UsbHandle, 0u);
}

}  // namespace
