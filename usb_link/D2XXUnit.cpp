/*
 * Adapts a usb::Driver to a unit whose calls work on its own fields: the handle, the in and out
 * buffers, the listing buffers and the line settings. Each call except the EEPROM read passes its
 * status to ReportFTError. ReportFTError shows the operation name plus a status text through the
 * message callback, unless the status is ok, is rejected by the failure filter, or ShowUsbErrors
 * is off. Counts given to the driver are clamped to the fixed buffer size. A serial is copied into
 * a bounded, terminated buffer before it is opened.
 */
#include "usb_link/D2XXUnit.h"

#include <algorithm>
#include <cstring>

namespace {

// Indexed by status code; index 0 is the ok status, which gets no text.
constexpr const char *kStatusTexts[] = {
    "",
    " - Invalid handle...",
    " - Device not found...",
    " - Device not opened...",
    " - General IO error...",
    " - Insufficient resources...",
    " - Invalid parameter...",
    " - Invalid baud rate...",
    " Device not opened for erase...",
    " Device not opened for write...",
    " - Failed to write...",
    " - EEPROM read failed...",
    " - EEPROM write failed...",
    " - EEPROM erase failed...",
    " - EEPROM not present...",
    " - EEPROM not programmed...",
    " - Invalid arguments...",
    " - Other error ...",
};
// 18 entries, so codes 0 to 17 have text and higher codes fall to the numbered message.
constexpr std::uint32_t kKnownStatuses = sizeof(kStatusTexts) / sizeof(kStatusTexts[0]);

// The buffers are fixed; no count may make the driver reach past them.
std::uint32_t boundedCount(std::int64_t count)
{
    // Negative counts become 0 and counts above kBufferSize become kBufferSize; for example, -5
    // gives 0.
    return static_cast<std::uint32_t>(std::clamp<std::int64_t>(count, 0, D2XXUnit::kBufferSize));
}

}  // namespace

D2XXUnit::D2XXUnit(usb::Driver &driver, MessageBox showMessage)
    : driver_(driver), showMessage_(std::move(showMessage))
{
}

QString D2XXUnit::statusText(usb::Status status)
{
    if (status < kKnownStatuses)
        return QString::fromLatin1(kStatusTexts[status]);
    // The driver knows further codes; name the number rather than show nothing.
    return QStringLiteral(" - Unknown driver status %1...").arg(status);
}

void D2XXUnit::ReportFTError(const QString &operation, usb::Status status)
{
    // A filter that returns false for a status keeps it from being shown; ok is never shown.
    if (status == usb::status::ok || (failureFilter_ && !failureFilter_(status)))
        return;
    if (!ShowUsbErrors)
        return;
    showMessage_(operation + statusText(status));
}

usb::Status D2XXUnit::GetFTDeviceCount()
{
    const usb::Status status = driver_.deviceCount(UsbDeviceCount);
    ReportFTError(QStringLiteral("GetFTDeviceCount"), status);
    return status;
}

usb::Status D2XXUnit::listed(usb::Status status, const char *buffer, const char *operation)
{
    // strnlen stops at the buffer size even without a terminator. On failure FT_Device_String
    // keeps its previous value.
    if (status == usb::status::ok)
        FT_Device_String = QByteArray(buffer, static_cast<int>(strnlen(buffer, usb::kListBufferSize)));
    ReportFTError(QString::fromLatin1(operation), status);
    return status;
}

usb::Status D2XXUnit::GetFTDeviceSerialNo(std::uint32_t index)
{
    // Clearing first leaves no bytes from an earlier, longer listing.
    std::memset(UsbSerialBuffer, 0, sizeof UsbSerialBuffer);
    return listed(driver_.serialNumberByIndex(index, UsbSerialBuffer), UsbSerialBuffer,
                  "GetFTDeviceSerialNo");
}

usb::Status D2XXUnit::GetFTDeviceDescription(std::uint32_t index)
{
    std::memset(UsbDescriptionBuffer, 0, sizeof UsbDescriptionBuffer);
    return listed(driver_.descriptionByIndex(index, UsbDescriptionBuffer), UsbDescriptionBuffer,
                  "GetFTDeviceDescription");
}

void D2XXUnit::StoreOpenSerial(const QByteArray &serial)
{
    UsbOpenSerial[0] = 0;
    // Longer serials are cut to kOpenSerialSize - 1 bytes, so the terminator always fits.
    const int length = std::min<int>(serial.size(), kOpenSerialSize - 1);
    std::memcpy(UsbOpenSerial, serial.constData(), static_cast<std::size_t>(length));
    UsbOpenSerial[length] = 0;
}

usb::Status D2XXUnit::Open_USB_Device_By_Serial_Number(const QString &serialNumber)
{
    StoreOpenSerial(serialNumber.toLatin1());
    // On success the driver writes the new handle into UsbHandle, which every later call uses.
    const usb::Status status = driver_.openBySerialNumber(UsbOpenSerial, UsbHandle);
    ReportFTError(QStringLiteral("Open_USB_Device_By_Serial_Number"), status);
    return status;
}

usb::Status D2XXUnit::UsbClose()
{
    const usb::Status status = driver_.close(UsbHandle);
    ReportFTError(QStringLiteral("FT_Close"), status);
    return status;
}

std::uint32_t D2XXUnit::UsbRead(std::int32_t /*requestedCount: every queued byte is taken*/)
{
    std::uint32_t queued = 0;
    // A failed status query leaves zero to read, but the read below still runs so that its own
    // failure is reported.
    if (driver_.queueStatus(UsbHandle, queued) != usb::status::ok)
        queued = 0;
    // Bytes beyond the buffer stay queued for the next read.
    const std::uint32_t toRead = std::min<std::uint32_t>(queued, kBufferSize);
    std::uint32_t received = 0;
    const usb::Status status = driver_.read(UsbHandle, UsbInBuffer.data(), toRead, received);
    ReportFTError(QStringLiteral("FT_Read"), status);
    if (status != usb::status::ok)
        return 0;
    // The result is capped at toRead even if the driver reports more.
    return std::min<std::uint32_t>(received, toRead);
}

std::uint32_t D2XXUnit::UsbWrite(std::int32_t count)
{
    std::uint32_t written = 0;
    const usb::Status status =
        driver_.write(UsbHandle, UsbOutBuffer.data(), boundedCount(count), written);
    ReportFTError(QStringLiteral("FT_Write"), status);
    return status == usb::status::ok ? written : 0;
}

usb::Status D2XXUnit::UsbSetBaudRate()
{
    const usb::Status status = driver_.setBaudRate(UsbHandle, UsbBaudRate);
    ReportFTError(QStringLiteral("FT_SetBaudRate"), status);
    return status;
}

usb::Status D2XXUnit::UsbSetDataCharacteristics()
{
    const usb::Status status =
        driver_.setDataCharacteristics(UsbHandle, UsbWordLength, UsbStopBits, UsbParity);
    ReportFTError(QStringLiteral("FT_SetDataCharacteristics"), status);
    return status;
}

usb::Status D2XXUnit::UsbPurgeRx()
{
    const usb::Status status = driver_.purge(UsbHandle, usb::purgeRx);
    ReportFTError(QStringLiteral("FT_Purge RX"), status);
    return status;
}

usb::Status D2XXUnit::UsbPurgeTx()
{
    const usb::Status status = driver_.purge(UsbHandle, usb::purgeTx);
    ReportFTError(QStringLiteral("FT_Purge TX"), status);
    return status;
}

usb::Status D2XXUnit::UsbQueueStatus()
{
    const usb::Status status = driver_.queueStatus(UsbHandle, UsbRxQueueBytes);
    ReportFTError(QStringLiteral("FT_GetQueueStatus"), status);
    return status;
}

usb::Status D2XXUnit::UsbReadEepromWord(std::uint32_t wordOffset)
{
    // The status goes straight back without ReportFTError, so a failed EEPROM read never shows a
    // message.
    return driver_.readEepromWord(UsbHandle, wordOffset, UsbEepromWord);
}
