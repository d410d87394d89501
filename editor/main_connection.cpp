// Scan, Connect and Disconnect of the main window, and the EEPROM dump.
#include "editor/main.h"

#include "editor/editor_app.h"
#include "fx_parameters/FXParameters.h"
#include "protocol/hex_codec.h"
#include "protocol/pedal_connection.h"
#include "ui_TformMain.h"

#include <QAction>

void TformMain::menuScanClick()
{
    PedalExchange &pedal = app_.exchange;
    const D2XXUnit &link = pedal.link();
    ui->lblSerialNumber->setText(QStringLiteral("Serial Number: "));
    ui->lblDeviceName->setText(QStringLiteral("Device Name"));

    pedal.GetFTDeviceCount();
    app_.PrintLog(QStringLiteral("FT device count: ") + QString::number(link.UsbDeviceCount));
    if (link.UsbDeviceCount == 0) {
        app_.dialogs.message(QStringLiteral("No device found"));
        ui->lblDeviceName->setText(QStringLiteral("No device found"));
        return;
    }

    for (std::uint32_t i = 0; i < link.UsbDeviceCount; ++i) {
        pedal.GetFTDeviceSerialNo(i);
        const QString serial = eightBitText(link.FT_Device_String);
        app_.PrintLog(QStringLiteral("FT_Device_String: ") + serial);
        ui->lblSerialNumber->setText(ui->lblSerialNumber->text() + serial);
        app_.main.DeviceSerialNumber = serial;

        pedal.GetFTDeviceDescription(i);
        const QString name = pedalDisplayName(link.FT_Device_String);
        ui->lblDeviceName->setText(name);
        app_.dialogs.message(name + QStringLiteral(" found, click Connect"));
    }
}

void TformMain::menuConnectClick()
{
    PedalExchange &pedal = app_.exchange;
    const D2XXUnit &link = pedal.link();
    app_.PrintLog(QStringLiteral("serial number: ") + app_.main.DeviceSerialNumber);
    if (pedal.Open_USB_Device_By_Serial_Number(app_.main.DeviceSerialNumber) != usb::status::ok)
        return;

    ui->lblDeviceName->setText(ui->lblDeviceName->text() + QStringLiteral(" connected"));
    pedal.applySerialSettings();
    app_.PrintLog(QStringLiteral("FT_HANDLE: 0x") +
                  QStringLiteral("%1").arg(static_cast<qulonglong>(link.UsbHandle), 16, 16, QLatin1Char('0')).toUpper());
    app_.addToMemo(QStringLiteral("baud rate = ") + QString::number(link.UsbBaudRate));

    ui->btnUpload->setEnabled(true);
    ui->btnOpenEffect->setEnabled(true);
    ui->chkFirmwareUpgradeMode->setEnabled(false);
    menuScan->setEnabled(false);
    menuConnect->setEnabled(false);
    menuDisconnect->setEnabled(true);

    if (app_.main.FirmwareUpgradeMode) {
        if (auto session = pedal.begin(PedalExchange::Peer::Bootloader)) {
            const protocol::BootloaderGreeting greeting = protocol::GreetBootloader(*session);
            app_.addToMemo(QStringLiteral("received Byte: ") + greeting.received);
            if (greeting.ready) {
                app_.dialogs.message(QStringLiteral("Connection to bootloader succeeded"));
                menuStartFirmwareUpgrade->setEnabled(true);
            } else {
                app_.dialogs.message(QStringLiteral("Connection to bootloader failed"));
            }
        }
    }

    ReadEepromInfo();
}

void TformMain::menuDisconnectClick()
{
    if (app_.exchange.UsbClose() != usb::status::ok)
        return;

    QString name = ui->lblDeviceName->text();
    name.remove(QStringLiteral(" connected"));
    ui->lblDeviceName->setText(name);

    menuScan->setEnabled(true);
    menuConnect->setEnabled(true);
    menuDisconnect->setEnabled(false);
    ui->btnUpload->setEnabled(false);
    ui->btnOpenEffect->setEnabled(false);
    ui->btnRequest->setEnabled(false);
    ui->btnAssign->setEnabled(false);
    ui->btnStoreSettingsOnPedal->setEnabled(false);

    if (app_.formFXParameters && app_.formFXParameters->isVisible())
        app_.formFXParameters->EnableDisableControls(false);
}

void TformMain::ReadEepromInfo()
{
    for (const QString &line : protocol::ReadEepromInfo(app_.exchange))
        app_.PrintLog(line);
}
