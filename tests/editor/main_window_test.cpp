/*
 * Checks the main window as start() leaves it, mostly from tables. It covers each widget's
 * geometry, text, visibility and enabled state, each menu item's text and state, and the other
 * windows, hidden at start, with their captions and sizes. It also covers how the devices listed
 * on the simulated bus fill the serial and name labels, and how start-up goes on after a failed
 * listing. The last tests cover the serial settings stored at start, the reset of the per-control
 * limit arrays, and that closing the window ends a pending wait for a reply.
 */
#include "support/editor_fixture.h"

#include <QCheckBox>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QTimer>

namespace {

using MainWindowTest = EditorTest;

TEST_F(MainWindowTest, ComponentsStandWhereTheLayoutPutsThem)
{
    start();
    // A null text skips the text check for that widget, as for the two lists.
    const struct {
        const char *name;
        QRect geometry;
        const char *text;
        bool visible;
        bool enabled;
    } components[] = {
        {"lblSerialNumber", {8, 47, 185, 17}, "Serial Number: KV230X01", true, true},
        {"lstCategory", {191, 28, 200, 137}, nullptr, true, true},
        {"btnUpload", {7, 90, 174, 36}, "Upload Selected Effect", true, false},
        {"lblStatus", {7, 134, 174, 17}, "Status: ", true, true},
        {"lstEffects", {191, 173, 200, 299}, nullptr, true, true},
        {"btnRequest", {8, 203, 80, 31}, "Request", true, false},
        {"btnUploadFile", {8, 356, 80, 22}, "Upload File", false, true},
        {"btnOpenEffect", {9, 164, 174, 31}, "Open FX", true, false},
        {"btnAssign", {97, 203, 86, 31}, "Assign", true, false},
        {"btnTest", {103, 356, 80, 22}, "TestCode", false, true},
        {"lblFirmwareVersion", {9, 64, 174, 20}, "Firmware Version: ", true, true},
        {"lblDeviceName", {8, 29, 174, 17}, "Vireo", true, true},
        {"chkFirmwareUpgradeMode", {9, 423, 174, 19}, "Firmware Upgrade Mode", false, true},
        {"btnStoreSettingsOnPedal", {8, 242, 175, 31}, "Store Settings On Pedal", true, false},
        {"chkLiveRequest", {8, 281, 120, 19}, "Live Request", false, false},
        {"btnGetFXInfo", {161, 450, 22, 22}, "?", true, false},
        {"lblShowNewVersion", {8, 450, 145, 22}, "", true, true},
    };
    for (const auto &c : components) {
        SCOPED_TRACE(c.name);
        auto *widget = main().findChild<QWidget *>(QString::fromLatin1(c.name));
        ASSERT_NE(widget, nullptr);
        EXPECT_EQ(widget->geometry(), c.geometry);
        EXPECT_EQ(widget->isVisible(), c.visible);
        EXPECT_EQ(widget->isEnabled(), c.enabled);
        if (!c.text)
            continue;
        QString text;
        // Only labels and buttons give a text; any other widget compares an empty string.
        if (auto *label = qobject_cast<QLabel *>(widget))
            text = label->text();
        else if (auto *button = qobject_cast<QAbstractButton *>(widget))
            text = button->text();
        EXPECT_EQ(text, QString::fromLatin1(c.text));
    }
    EXPECT_EQ(main().windowTitle(), QStringLiteral("KALVEN Editor"));
    EXPECT_EQ(main().size(), QSize(399, 480));
    // Equal minimum and maximum sizes mean the window cannot be resized.
    EXPECT_EQ(main().minimumSize(), main().maximumSize());
    EXPECT_EQ(main().MenuBar1->geometry(), QRect(0, 0, 399, 24));
    EXPECT_EQ(ui().btnGetFXInfo->cursor().shape(), Qt::WhatsThisCursor);
}

TEST_F(MainWindowTest, MenusAndTheirStartingStates)
{
    start();
    const struct {
        QAction *item;
        const char *text;
        bool visible;
        bool enabled;
    } items[] = {
        {main().menuLoadConfiguration, "Load Configuration", true, true},
        {main().menuSaveConfiguration, "Save Configuration", true, true},
        {main().menuLoadIR, "Load IR", true, false},
        {main().menuScan, "Scan", true, true},
        {main().menuConnect, "Connect", true, true},
        {main().menuDisconnect, "Disconnect", true, false},
        // Qt reports a hidden item as disabled.
        {main().menuLiveEnable, "Alive Parameters!", false, false},
        {main().menuLook->menuAction(), "Look", true, true},
        {main().menuFirmwareUpgradeMode, "Upgrade Mode", true, true},
        {main().menuStartFirmwareUpgrade, "Start Firmware Upgrade", true, false},
        {main().menuQuickStart, "Quick Start", false, false},
        {main().menuSupport, "Support", true, true},
        {main().menuAppVersion, "Version:  " KALVEN_VERSION, true, false},
        {main().menuNewAppVersion, "New version available:", true, false},
    };
    for (const auto &c : items) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.item->text(), QString::fromLatin1(c.text));
        EXPECT_EQ(c.item->isVisible(), c.visible);
        EXPECT_EQ(c.item->isEnabled(), c.enabled);
    }
    QStringList menus;
    for (QAction *action : main().MenuBar1->actions())
        menus << action->text();
    // The top-level menus are compared in menu-bar order.
    EXPECT_EQ(menus, (QStringList{"File", "Connection", "Settings", "Firmware Upgrade", "Help"}));
    EXPECT_FALSE(main().menuLiveEnable->isChecked());
    EXPECT_FALSE(main().menuFirmwareUpgradeMode->isChecked());
}

TEST_F(MainWindowTest, OnlyTheMainWindowShowsAtStart)
{
    start();
    EXPECT_TRUE(app->formMain->isVisible());
    EXPECT_FALSE(app->formFirmwareUpgrade->isVisible());
    EXPECT_FALSE(app->formPrint->isVisible());
    EXPECT_FALSE(app->formFXParameters->isVisible());
    EXPECT_FALSE(app->formFXInfo->isVisible());

    const struct {
        QWidget *window;
        const char *caption;
        QSize size;
    } windows[] = {
        {app->formFirmwareUpgrade.get(), "Firmware Upgrade", {158, 143}},
        {app->formPrint.get(), "Print Console", {490, 652}},
        {app->formFXParameters.get(), "FX Parameters", {499, 480}},
        {app->formFXInfo.get(), "Form1", {335, 480}},
    };
    for (const auto &w : windows) {
        EXPECT_EQ(w.window->windowTitle(), QString::fromLatin1(w.caption));
        EXPECT_EQ(w.window->size(), w.size);
    }
    // Nothing is logged while the main window starts.
    EXPECT_TRUE(log().isEmpty());
    EXPECT_TRUE(dialogs.boxes.empty());
}

TEST_F(MainWindowTest, StartUpListsTheDevicesOnTheBus)
{
    const struct {
        const char *name;
        std::vector<sim::DeviceInfo> devices;
        const char *serialLabel;
        const char *deviceLabel;
        const char *serialNumber;
    } cases[] = {
        {"none", {}, "Serial Number: ", "Device Name: ", ""},
        {"the pedal", {sim::defaultPedalDevice()}, "Serial Number: KV230X01", "Vireo", "KV230X01"},
        {"pedal and another", {sim::defaultPedalDevice(), otherDevice()},
         "Serial Number: KV230X01FT5XYZ", "USB <-> Serial Cable", "FT5XYZ"},
    };
    // Each case starts a fresh application, so start-up reads that case's device list.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        pedal.setDevices(c.devices);
        start();
        EXPECT_EQ(ui().lblSerialNumber->text(), QString::fromLatin1(c.serialLabel));
        EXPECT_EQ(ui().lblDeviceName->text(), QString::fromLatin1(c.deviceLabel));
        EXPECT_EQ(app->main.DeviceSerialNumber, QString::fromLatin1(c.serialNumber));
        EXPECT_TRUE(dialogs.boxes.empty());
        // Destroys the application so the next case's start() runs from scratch.
        app.reset();
    }
}

TEST_F(MainWindowTest, FailedListingShowsTheLinksBoxAndStartUpGoesOn)
{
    pedal.failCall(sim::Call::serialNumberByIndex, usb::status::ioError);
    start();
    // The box shows the name of the failing call followed by the USB status text, and start-up
    // still fills the device name and all 7 categories.
    EXPECT_EQ(dialogs.texts(), QStringList{"GetFTDeviceSerialNo - General IO error..."});
    EXPECT_EQ(ui().lblDeviceName->text(), QStringLiteral("Vireo"));
    EXPECT_EQ(ui().lstCategory->count(), 7);
}

TEST_F(MainWindowTest, StartUpStoresTheSerialSettingsAndResetsTheLimits)
{
    start();
    EXPECT_EQ(app->exchange.link().UsbBaudRate, 115200u);
    EXPECT_EQ(app->exchange.link().UsbWordLength, 8);
    EXPECT_EQ(app->exchange.link().UsbStopBits, 0);
    EXPECT_EQ(app->exchange.link().UsbParity, 0);
    EXPECT_TRUE(app->exchange.link().ShowUsbErrors);
    EXPECT_TRUE(main().Timer1->isActive());
    EXPECT_EQ(main().Timer1->interval(), 100);

    // All 24 entries start with a minimum of 0 and a maximum of 1023.
    for (int k = 0; k < 24; ++k) {
        EXPECT_EQ(app->fx.MinValues[k], 0u);
        EXPECT_EQ(app->fx.MaxValues[k], 1023u);
    }
    app->fx.MinValues.fill(77);
    app->fx.MaxValues[5] = 3;
    // Restores both arrays to their start values and writes nothing to the pedal.
    main().reset_min_max_array();
    EXPECT_EQ(app->fx.MinValues, (std::array<std::uint32_t, 24>{}));
    EXPECT_EQ(app->fx.MaxValues[5], 1023u);
    EXPECT_TRUE(pedal.written().isEmpty());
}

TEST_F(MainWindowTest, ClosingTheMainWindowEndsAWait)
{
    start();
    connectPedal();
    // A silent pedal never answers, so only the close, 20 ms in, can end the wait, and
    // WaitForReply then reports false.
    pedal.setSilent(true);
    QTimer::singleShot(20, &main(), [this] { main().close(); });
    auto session = app->exchange.begin();
    ASSERT_TRUE(session);
    EXPECT_FALSE(session->WaitForReply());
}

}  // namespace
