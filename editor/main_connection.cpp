// Scan, Connect and Disconnect of the main window, and the EEPROM dump.
#include "editor/main.h"

#include "fx_parameters/FXParameters.h"
#include "protocol/hex_codec.h"
#include "protocol/pedal_connection.h"
#include "window_context/main_window_context.h"
#include "ui_TformMain.h"

#include <QAction>

// Resets both labels, asks the exchange for the device count, then reads each device's serial and
// description in turn. The serial is kept as DeviceSerialNumber, which Connect opens by. With
// several devices the serial label gathers every serial, one box appears per device, but
// DeviceSerialNumber and the name label keep only the last one.
void TformMain::menuScanClick()
{
    protocol::PedalExchange &pedal = ctx_.exchange;
    const D2XXUnit &link = pedal.link();
    ui->lblSerialNumber->setText(QStringLiteral("Serial Number: "));
    ui->lblDeviceName->setText(QStringLiteral("Device Name"));

    // The count is read back from link.UsbDeviceCount after the call, not taken as a return value.
    pedal.GetFTDeviceCount();
    ctx_.PrintLog(QStringLiteral("FT device count: ") + QString::number(link.UsbDeviceCount));
    if (link.UsbDeviceCount == 0) {
        ctx_.dialogs.message(QStringLiteral("No device found"));
        ui->lblDeviceName->setText(QStringLiteral("No device found"));
        return;
    }

    for (std::uint32_t i = 0; i < link.UsbDeviceCount; ++i) {
        pedal.GetFTDeviceSerialNo(i);
        // Both calls fill the same FT_Device_String, so the serial is turned into text before the
        // description call overwrites it.
        const QString serial = protocol::eightBitText(link.FT_Device_String);
        ctx_.PrintLog(QStringLiteral("FT_Device_String: ") + serial);
        ui->lblSerialNumber->setText(ui->lblSerialNumber->text() + serial);
        ctx_.main.DeviceSerialNumber = serial;

        pedal.GetFTDeviceDescription(i);
        const QString name = pedalDisplayName(link.FT_Device_String);
        ui->lblDeviceName->setText(name);
        ctx_.dialogs.message(name + QStringLiteral(" found, click Connect"));
    }
}

// Opens the device by the serial Scan stored; a failed open returns with nothing on the window
// changed. After that, Scan and Connect stay off until Disconnect.
void TformMain::menuConnectClick()
{
    protocol::PedalExchange &pedal = ctx_.exchange;
    const D2XXUnit &link = pedal.link();
    ctx_.PrintLog(QStringLiteral("serial number: ") + ctx_.main.DeviceSerialNumber);
    if (pedal.Open_USB_Device_By_Serial_Number(ctx_.main.DeviceSerialNumber) != usb::status::ok)
        return;

    ui->lblDeviceName->setText(ui->lblDeviceName->text() + QStringLiteral(" connected"));
    pedal.applySerialSettings();
    // The handle is shown as 16 upper-case hex digits, zero-padded: 0x1a prints as
    // 0x000000000000001A.
    ctx_.PrintLog(QStringLiteral("FT_HANDLE: 0x") +
                  QStringLiteral("%1").arg(static_cast<qulonglong>(link.UsbHandle), 16, 16, QLatin1Char('0')).toUpper());
    ctx_.addToMemo(QStringLiteral("baud rate = ") + QString::number(link.UsbBaudRate));

    ui->btnUpload->setEnabled(true);
    ui->btnOpenEffect->setEnabled(true);
    ui->chkFirmwareUpgradeMode->setEnabled(false);
    menuScan->setEnabled(false);
    menuConnect->setEnabled(false);
    menuDisconnect->setEnabled(true);

    // Only a link closed during the greeting skips the EEPROM read; a greeting that merely failed
    // still reads it.
    if (ctx_.main.FirmwareUpgradeMode && !greetBootloader())
        return;

    ReadEepromInfo();
}

// False when the user's own Disconnect ended the greeting: the link is gone.
bool TformMain::greetBootloader()
{
    // Taken before the session begins, so a Disconnect during the wait is seen as LinkClosed.
    const BeforeWait before = beforeWait();
    auto session = ctx_.exchange.begin(protocol::PedalExchange::Peer::Bootloader);
    if (!session) {
        ctx_.PrintLog(QStringLiteral("The bootloader was not greeted: another exchange holds the link."));
        ctx_.dialogs.message(QStringLiteral("Connection to bootloader failed"));
        // The link is still open here, so the caller goes on.
        return true;
    }
    const protocol::BootloaderGreeting greeting = protocol::GreetBootloader(*session);
    if (changedDuring(before) == WaitChange::LinkClosed) {
        ctx_.PrintLog(QStringLiteral("The connection was closed before the bootloader answered."));
        return false;
    }
    ctx_.addToMemo(QStringLiteral("received Byte: ") + greeting.received);
    if (greeting.ready) {
        // The bootloader would read the pedal's messages as commands of its own.
        restPedalCommands();
        ctx_.dialogs.message(QStringLiteral("Connection to bootloader succeeded"));
        menuStartFirmwareUpgrade->setEnabled(true);
    } else {
        ctx_.dialogs.message(QStringLiteral("Connection to bootloader failed"));
    }
    return true;
}

void TformMain::menuDisconnectClick()
{
    // A failed close leaves the labels and menus as they were.
    if (ctx_.exchange.UsbClose() != usb::status::ok)
        return;

    QString name = ui->lblDeviceName->text();
    // Takes off the suffix Connect appended, so the next Connect adds it only once.
    name.remove(QStringLiteral(" connected"));
    ui->lblDeviceName->setText(name);

    menuScan->setEnabled(true);
    menuConnect->setEnabled(true);
    menuDisconnect->setEnabled(false);
    restPedalCommands();
}

// Turns off every command button that talks to the pedal. The parameter window's controls are
// turned off only when the window exists and is shown. Connect, Open FX and Request turn them back
// on.
void TformMain::restPedalCommands()
{
    ui->btnUpload->setEnabled(false);
    ui->btnOpenEffect->setEnabled(false);
    ui->btnRequest->setEnabled(false);
    ui->btnAssign->setEnabled(false);
    ui->btnStoreSettingsOnPedal->setEnabled(false);

    if (ctx_.formFXParameters && ctx_.formFXParameters->isVisible())
        ctx_.formFXParameters->EnableDisableControls(false);
}

void TformMain::ReadEepromInfo()
{
    // The lines only go to the log; nothing on the window changes.
    for (const QString &line : protocol::ReadEepromInfo(ctx_.exchange))
        ctx_.PrintLog(line);
}
