/*
 * Tests the main window's device commands against a simulated USB pedal. Scan lists the attached
 * devices, Connect opens the last one listed, sets its line settings and logs its EEPROM words,
 * and Disconnect closes it. In firmware upgrade mode, Connect greets the bootloader instead and
 * keeps the pedal commands idle. Each test starts an editor through the fixture, shapes the
 * simulated devices or their failures, triggers menu actions and checks dialogs, log lines, labels
 * and which commands are enabled.
 */
#include "support/editor_fixture.h"

#include "protocol/hex_codec.h"

#include <QRegularExpression>
#include <QTimer>

namespace {

using ConnectionTest = EditorTest;

// Snapshot of the enabled state of the five commands a connection switches, filled by commands()
// in field order.
struct Commands {
    bool scan, connect, disconnect, upload, openFx;
};

Commands commands(TformMain &main)
{
    return {main.menuScan->isEnabled(), main.menuConnect->isEnabled(), main.menuDisconnect->isEnabled(),
            main.ui->btnUpload->isEnabled(), main.ui->btnOpenEffect->isEnabled()};
}

// Compares field by field, so a failure names the one command that differs.
void expectCommands(TformMain &main, Commands expected)
{
    const Commands actual = commands(main);
    EXPECT_EQ(actual.scan, expected.scan);
    EXPECT_EQ(actual.connect, expected.connect);
    EXPECT_EQ(actual.disconnect, expected.disconnect);
    EXPECT_EQ(actual.upload, expected.upload);
    EXPECT_EQ(actual.openFx, expected.openFx);
}

// Before a connection only Scan and Connect are offered; after one, exactly the other three are.
constexpr Commands kNotConnected{true, true, false, false, false};
constexpr Commands kConnected{false, false, true, true, true};

TEST_F(ConnectionTest, ScanTellsWhatItFound)
{
    // With two devices, the serial label joins both serial numbers with nothing between them,
    // while the device label names only the last device.
    const struct {
        const char *name;
        std::vector<sim::DeviceInfo> devices;
        QStringList boxes;
        const char *serialLabel;
        const char *deviceLabel;
        QStringList logLines;
    } cases[] = {
        {"nothing", {}, {"No device found"}, "Serial Number: ", "No device found", {"FT device count: 0"}},
        {"the pedal",
         {sim::defaultPedalDevice()},
         {"Vireo found, click Connect"},
         "Serial Number: KV230X01",
         "Vireo",
         {"FT device count: 1", "FT_Device_String: KV230X01"}},
        {"pedal and another",
         {sim::defaultPedalDevice(), otherDevice()},
         {"Vireo found, click Connect", "USB <-> Serial Cable found, click Connect"},
         "Serial Number: KV230X01FT5XYZ",
         "USB <-> Serial Cable",
         {"FT device count: 2", "FT_Device_String: KV230X01", "FT_Device_String: FT5XYZ"}},
    };
    // Each case starts a fresh editor with only the pedal attached, then changes the devices, so
    // Scan alone has to discover the change.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        pedal.setDevices({sim::defaultPedalDevice()});
        start();
        pedal.setDevices(c.devices);
        main().menuScan->trigger();
        EXPECT_EQ(dialogs.texts(), c.boxes);
        EXPECT_EQ(ui().lblSerialNumber->text(), QString::fromLatin1(c.serialLabel));
        EXPECT_EQ(ui().lblDeviceName->text(), QString::fromLatin1(c.deviceLabel));
        EXPECT_EQ(log(), c.logLines);
        // Scan changes no command; after finding nothing the last serial number stays.
        expectCommands(main(), kNotConnected);
        // An empty scan keeps the serial number found at start; otherwise it is the last listed
        // device's.
        EXPECT_EQ(app->main.DeviceSerialNumber, c.devices.empty() ? QStringLiteral("KV230X01")
                                                                  : QString::fromLatin1(c.devices.back().serialNumber));
        // Ending this editor lets the next case start one of its own.
        app.reset();
        dialogs.clear();
    }
}

// With two devices listed, Connect opens the cable listed last, not the pedal listed first.
TEST_F(ConnectionTest, ConnectOpensTheLastDeviceListed)
{
    pedal.setDevices({sim::defaultPedalDevice(), otherDevice()});
    start();
    main().menuConnect->trigger();
    EXPECT_EQ(pedal.openedSerialNumber(), QByteArray("FT5XYZ"));
    EXPECT_EQ(ui().lblDeviceName->text(), QStringLiteral("USB <-> Serial Cable connected"));
}

// With nothing found, Connect logs an empty serial number, shows the open failure and leaves every
// command and the device label unchanged.
TEST_F(ConnectionTest, ConnectWhenNothingWasFoundChangesNothing)
{
    pedal.setDevices({});
    start();
    main().menuConnect->trigger();
    EXPECT_EQ(log(), QStringList{"serial number: "});
    EXPECT_EQ(dialogs.texts(), QStringList{"Open_USB_Device_By_Serial_Number - Device not found..."});
    expectCommands(main(), kNotConnected);
    EXPECT_EQ(ui().lblDeviceName->text(), QStringLiteral("Device Name: "));
}

// Connect sets 115200 baud and data characteristics 8, 0, 0, and logs the serial number, the
// handle as 16 hex digits and the baud rate, in that order.
TEST_F(ConnectionTest, ConnectDisconnectConnect)
{
    start();
    main().menuConnect->trigger();
    EXPECT_EQ(ui().lblDeviceName->text(), QStringLiteral("Vireo connected"));
    expectCommands(main(), kConnected);
    EXPECT_FALSE(ui().chkFirmwareUpgradeMode->isEnabled());
    EXPECT_EQ(pedal.baudRate(), 115200u);
    EXPECT_EQ(pedal.dataCharacteristics(), (std::array<std::uint8_t, 3>{8, 0, 0}));
    EXPECT_TRUE(pedal.written().isEmpty());  // no greeting outside upgrade mode

    const QStringList lines = log();
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines[0], QStringLiteral("serial number: KV230X01"));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^FT_HANDLE: 0x[0-9A-F]{16}$")).match(lines[1]).hasMatch()) << lines[1].toStdString();
    EXPECT_EQ(lines[2], QStringLiteral("baud rate = 115200"));

    // These buttons are enabled by hand so the test can see Disconnect disable them.
    ui().btnRequest->setEnabled(true);
    ui().btnAssign->setEnabled(true);
    ui().btnStoreSettingsOnPedal->setEnabled(true);
    main().menuDisconnect->trigger();
    EXPECT_EQ(ui().lblDeviceName->text(), QStringLiteral("Vireo"));
    expectCommands(main(), kNotConnected);
    EXPECT_FALSE(ui().btnRequest->isEnabled());
    EXPECT_FALSE(ui().btnAssign->isEnabled());
    EXPECT_FALSE(ui().btnStoreSettingsOnPedal->isEnabled());
    EXPECT_FALSE(ui().chkFirmwareUpgradeMode->isEnabled());
    EXPECT_FALSE(pedal.isOpen());

    main().menuConnect->trigger();
    EXPECT_EQ(ui().lblDeviceName->text(), QStringLiteral("Vireo connected"));
    expectCommands(main(), kConnected);
    EXPECT_TRUE(dialogs.boxes.empty());
}

// A failed close is reported and leaves the editor connected, so Disconnect stays offered.
TEST_F(ConnectionTest, FailedCloseLeavesTheEditorConnected)
{
    start();
    connectPedal();
    pedal.failCall(sim::Call::close, usb::status::ioError);
    main().menuDisconnect->trigger();
    EXPECT_EQ(dialogs.texts(), QStringList{"FT_Close - General IO error..."});
    expectCommands(main(), kConnected);
    EXPECT_EQ(ui().lblDeviceName->text(), QStringLiteral("Vireo connected"));
}

// After the pedal leaves the bus, Disconnect still returns the editor to the unconnected state,
// and a later Scan and Connect work again.
TEST_F(ConnectionTest, UnpluggedPedalCanBeDisconnectedAndConnectedAgain)
{
    start();
    connectPedal();
    pedal.dropOffBus();
    main().menuDisconnect->trigger();
    expectCommands(main(), kNotConnected);
    pedal.setDevices({sim::defaultPedalDevice()});
    main().menuScan->trigger();
    main().menuConnect->trigger();
    expectCommands(main(), kConnected);
}

TEST_F(ConnectionTest, BootloaderGreetingInUpgradeMode)
{
    const struct {
        const char *name;
        std::optional<std::uint8_t> answer;
        const char *before;  // what the bootloader got before Connect, as hex
        const char *memoLine;
        const char *box;
        bool upgradeEnabled;
        const char *sent;  // as hex; a resync that finds nobody goes on until its limit
        bool sentExactly;
        const char *stale = "";  // waiting in the receive queue before the sync byte
    } cases[] = {
        {"acknowledged", 0x79, "", "received Byte: 79", "Connection to bootloader succeeded", true, "7F", true},
        // Asleep, it answers nothing but the sync byte: the resync gets no refusal.
        {"refused", 0x1F, "", "received Byte: 1F", "Connection to bootloader failed", false, "7F 0AF5 0AF5", false},
        // Silence: ASilentBootloaderEndsTheGreetingByItsTimeLimit; the user's
        // Disconnect during the wait: the table of tests/editor/wait_changes_test.cpp.
        // Still in its bootloader from an earlier Connect: the resync's refusal proves it waits.
        {"greeted before", 0x79, "7F", "received Byte: 1F", "Connection to bootloader succeeded", true, "7F 0AF5",
         true},
        // Inside a write command: the sync byte is taken for an address byte.
        {"inside a command", 0x79, "7F 31CE", "received Byte: ", "Connection to bootloader succeeded", true,
         "7F 0AF5 0AF5", true},
        // A byte left from before is no answer to this sync.
        {"stale byte queued", 0x79, "", "received Byte: 79", "Connection to bootloader succeeded", true, "7F", true,
         "1F"},
    };
    // The before bytes go straight to the simulated bootloader so it starts in the state the case
    // names; stale bytes are queued as a reply nobody asked for.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        start();
        pedal.setBootloaderMode(true);
        pedal.setSyncAnswer(c.answer);
        for (const char byte : QByteArray::fromHex(c.before))
            pedal.bootloader().feed(std::uint8_t(byte));
        if (*c.stale)
            pedal.queueReply(sim::Reply::whole(QByteArray::fromHex(c.stale)));
        app->main.FirmwareUpgradeMode = true;
        main().menuConnect->trigger();

        const QByteArray sent = QByteArray::fromHex(c.sent);
        // For cases whose resync runs until its limit, only the opening bytes are compared.
        if (c.sentExactly)
            EXPECT_EQ(pedal.written(), sent);
        else
            EXPECT_TRUE(pedal.written().startsWith(sent)) << pedal.written().toHex(' ').toStdString();
        EXPECT_TRUE(log().contains(QString::fromLatin1(c.memoLine)));
        EXPECT_TRUE(dialogs.texts().contains(QString::fromLatin1(c.box)));
        EXPECT_EQ(main().menuStartFirmwareUpgrade->isEnabled(), c.upgradeEnabled);
        EXPECT_EQ(pedal.purgeCount(usb::purgeTx), 0);  // no purge before the sync byte
        // A greeted bootloader would take an effect's bytes for commands of its
        // own: Upload and Open FX rest, and a click on them sends nothing.
        EXPECT_EQ(ui().btnUpload->isEnabled(), !c.upgradeEnabled);
        EXPECT_EQ(ui().btnOpenEffect->isEnabled(), !c.upgradeEnabled);
        // Clicking Upload and Open FX by hand proves them idle: no box and no byte reaches the
        // bootloader.
        if (c.upgradeEnabled) {
            selectEffect(0, QStringLiteral("Clean Boost"));
            pedal.clearWritten();
            clickInMain(ui().btnUpload);
            clickInMain(ui().btnOpenEffect);
            EXPECT_TRUE(dialogs.boxes.empty());
            EXPECT_TRUE(pedal.written().isEmpty()) << pedal.written().toHex(' ').toStdString();
            // Until Disconnect: a Connect without the mode talks to the pedal again.
            main().menuDisconnect->trigger();
            app->main.FirmwareUpgradeMode = false;
            main().menuConnect->trigger();
            EXPECT_TRUE(ui().btnUpload->isEnabled());
            EXPECT_TRUE(ui().btnOpenEffect->isEnabled());
        }
        // A case that ends connected is disconnected before the reset, so the next case finds the
        // device closed.
        if (pedal.isOpen())
            main().menuDisconnect->trigger();
        app.reset();
        dialogs.clear();
        pedal.clearWritten();
    }
}

// With no answer to the sync byte, the greeting ends on its time limit: an empty received byte is
// logged, the bootloader is reported failed, and the editor stays connected with the upgrade
// command off.
TEST_F(ConnectionTest, ASilentBootloaderEndsTheGreetingByItsTimeLimit)
{
    start();
    pedal.setBootloaderMode(true);
    pedal.setSyncAnswer(std::nullopt);
    app->main.FirmwareUpgradeMode = true;
    main().menuConnect->trigger();
    EXPECT_TRUE(log().contains(QStringLiteral("received Byte: ")));
    EXPECT_EQ(dialogs.texts(), QStringList{"Connection to bootloader failed"});
    expectCommands(main(), kConnected);
    EXPECT_FALSE(main().menuStartFirmwareUpgrade->isEnabled());
}

// After an upgrade-mode Connect, Disconnect leaves the upgrade command enabled.
TEST_F(ConnectionTest, UpgradeMenuStaysEnabledAfterDisconnect)
{
    start();
    pedal.setBootloaderMode(true);
    app->main.FirmwareUpgradeMode = true;
    main().menuConnect->trigger();
    main().menuDisconnect->trigger();
    EXPECT_TRUE(main().menuStartFirmwareUpgrade->isEnabled());
}

// Keeps only the decoded manufacturer, description address, device name and serial number lines,
// dropping the per-word lines.
QStringList eepromDump(const QStringList &log)
{
    QStringList dump;
    for (const QString &line : log) {
        if (line.startsWith(QLatin1String("Manufacturer")) || line.startsWith(QLatin1String("Start address")) ||
            line.startsWith(QLatin1String("Device ")))
            dump << line;
    }
    return dump;
}

TEST_F(ConnectionTest, EepromDumpWithTheEndMark)
{
    // 19 characters of manufacturer and the mark fill words 81 to 90.
    sim::DeviceInfo device = sim::defaultPedalDevice();
    device.eeprom = sim::makeEepromImage("KALVEN Audio Pedals", "Vireo Pedal", "KV230X01");
    pedal.setDevices({device});
    start();
    main().menuConnect->trigger();

    const QStringList lines = log();
    // Every EEPROM word is logged as its number, a colon and its text, 128 in all.
    int words = 0;
    for (const QString &line : lines)
        words += QRegularExpression(QStringLiteral("^\\d+: ")).match(line).hasMatch() ? 1 : 0;
    EXPECT_EQ(words, 128);
    // Each word holds two characters, so word 82 shows "LV".
    EXPECT_TRUE(lines.contains(QStringLiteral("82: LV")));
    const QStringList dump = eepromDump(lines);
    ASSERT_EQ(dump.size(), 4);
    EXPECT_EQ(dump[0], QStringLiteral("Manufacturer Name: KALVEN Audio Pedals"));
    EXPECT_EQ(dump[1], QStringLiteral("Start address in EEPROM of description: 91"));
    // Words 91 to 103 and 105 to 112, two characters each, padding included.
    EXPECT_TRUE(dump[2].startsWith(QLatin1String("Device Name: Vireo Pedal")));
    // The 13-character "Device Name: " prefix plus two characters from each of 13 words: 13 + 26.
    EXPECT_EQ(dump[2].size(), 13 + 26);
    // Words 105 to 112 give 16 characters: the 8 of the serial number and 8 NUL characters of
    // padding.
    EXPECT_EQ(dump[3], QStringLiteral("Device Serial Number: KV230X01") + QString(8, QChar(0)));
}

// Filling words 81 to 126 with letters leaves no end mark, so the log holds only the three
// connection lines and the 128 word lines, with no decoded lines.
TEST_F(ConnectionTest, EepromDumpWithoutTheEndMarkLogsOnlyTheWords)
{
    sim::DeviceInfo device = sim::defaultPedalDevice();
    for (int word = 81; word <= 126; ++word)
        device.eeprom[word] = 0x4142;  // "AB"
    pedal.setDevices({device});
    start();
    main().menuConnect->trigger();
    const QStringList lines = log();
    EXPECT_EQ(lines.size(), 3 + 128);
    // The last line is word 127, shown as the text HexToText makes of its four hex digits.
    EXPECT_EQ(lines.last(), QStringLiteral("127: ") + QString::fromLatin1(protocol::HexToText(
                                                              QStringLiteral("%1").arg(device.eeprom[127], 4, 16, QLatin1Char('0')))));
    EXPECT_TRUE(eepromDump(lines).isEmpty());
}

// With EEPROM word reads made to fail, Connect shows no box, and the log still holds three
// connection lines and 128 word lines.
TEST_F(ConnectionTest, EepromReadFailuresAreNeitherReportedNorLookedAt)
{
    start();
    pedal.failCall(sim::Call::readEepromWord, usb::status::eepromReadFailed, 0, 200);
    main().menuConnect->trigger();
    EXPECT_TRUE(dialogs.boxes.empty());
    EXPECT_EQ(log().size(), 3 + 128);
}

}  // namespace
