// Scan, Connect and Disconnect of the main window, and the EEPROM dump.
#include "editor/main.h"

#include "editor/editor_app.h"
#include "editor/hex_codec.h"
#include "fx_parameters/FXParameters.h"
#include "ui_TformMain.h"

#include <QAction>

namespace {

constexpr std::uint8_t kBootloaderSync = 0x7F;
const QString BootloaderAck = QStringLiteral("79");
const QString EepromTextEndMark = QStringLiteral("$");

constexpr std::uint32_t kEepromWords = 128;
constexpr std::uint32_t kManufacturerStart = 81;
constexpr std::uint32_t kManufacturerGiveUp = 126;
constexpr std::uint32_t kDescriptionEnd = 103;
constexpr std::uint32_t kSerialStart = 105;
constexpr std::uint32_t kSerialEnd = 112;

}  // namespace

void TformMain::menuScanClick()
{
    D2XXUnit &link = app_.link;
    ui->lblSerialNumber->setText(QStringLiteral("Serial Number: "));
    ui->lblDeviceName->setText(QStringLiteral("Device Name"));

    link.GetFTDeviceCount();
    app_.PrintLog(QStringLiteral("FT device count: ") + QString::number(link.UsbDeviceCount));
    if (link.UsbDeviceCount == 0) {
        app_.dialogs.message(QStringLiteral("No device found"));
        ui->lblDeviceName->setText(QStringLiteral("No device found"));
        return;
    }

    for (std::uint32_t i = 0; i < link.UsbDeviceCount; ++i) {
        link.GetFTDeviceSerialNo(i);
        const QString serial = eightBitText(link.FT_Device_String);
        app_.PrintLog(QStringLiteral("FT_Device_String: ") + serial);
        ui->lblSerialNumber->setText(ui->lblSerialNumber->text() + serial);
        app_.main.DeviceSerialNumber = serial;

        link.GetFTDeviceDescription(i);
        const QString name = pedalDisplayName(link.FT_Device_String);
        ui->lblDeviceName->setText(name);
        app_.dialogs.message(name + QStringLiteral(" found, click Connect"));
    }
}

void TformMain::menuConnectClick()
{
    D2XXUnit &link = app_.link;
    app_.PrintLog(QStringLiteral("serial number: ") + app_.main.DeviceSerialNumber);
    if (link.Open_USB_Device_By_Serial_Number(app_.main.DeviceSerialNumber) != usb::status::ok)
        return;

    ui->lblDeviceName->setText(ui->lblDeviceName->text() + QStringLiteral(" connected"));
    link.UsbSetBaudRate();
    link.UsbSetDataCharacteristics();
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
        ExchangeScope exchange(app_.exchange);
        if (exchange.acquired()) {
            link.UsbOutBuffer[0] = kBootloaderSync;
            link.UsbWrite(1);
            const QString reply = app_.exchange.ReadReply();
            app_.addToMemo(QStringLiteral("received Byte: ") + reply);
            if (reply == BootloaderAck) {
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
    if (app_.link.UsbClose() != usb::status::ok)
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
    D2XXUnit &link = app_.link;
    // A word's two characters: its high byte, then its low byte.
    auto wordText = [&link](std::uint32_t offset) {
        link.UsbReadEepromWord(offset);
        const std::uint8_t bytes[2] = {static_cast<std::uint8_t>(link.UsbEepromWord >> 8),
                                       static_cast<std::uint8_t>(link.UsbEepromWord & 0xFF)};
        return eightBitText(HexToText(hex::fromBytes(bytes, 2)));
    };

    for (std::uint32_t offset = 0; offset < kEepromWords; ++offset)
        app_.PrintLog(QString::number(offset) + QStringLiteral(": ") + wordText(offset));

    QString EepromManufacturer;
    std::uint32_t offset = kManufacturerStart;
    for (;; ++offset) {
        const QString text = wordText(offset);
        EepromManufacturer += text;
        if (offset == kManufacturerGiveUp)
            return;
        if (text.contains(EepromTextEndMark))
            break;
    }
    EepromManufacturer.remove(EepromTextEndMark);
    app_.PrintLog(QStringLiteral("Manufacturer Name: ") + EepromManufacturer);

    const std::uint32_t descriptionStart = offset + 1;
    app_.PrintLog(QStringLiteral("Start address in EEPROM of description: ") +
                  QString::number(descriptionStart));
    QString EepromDescription;
    for (std::uint32_t word = descriptionStart; word <= kDescriptionEnd; ++word)
        EepromDescription += wordText(word);
    app_.PrintLog(QStringLiteral("Device Name: ") + EepromDescription);

    QString EepromSerialNumber;
    for (std::uint32_t word = kSerialStart; word <= kSerialEnd; ++word)
        EepromSerialNumber += wordText(word);
    app_.PrintLog(QStringLiteral("Device Serial Number: ") + EepromSerialNumber);
}
