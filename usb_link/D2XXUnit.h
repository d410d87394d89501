#pragma once

#include "usb_link/ftdi_driver.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>

// The USB serial link: the only user of the driver layer. It keeps one device
// open at a time and the shared transmit and receive buffers; it knows nothing
// of the pedal's messages. Failed driver calls show a box naming the operation.
class D2XXUnit {
public:
    static constexpr int kBufferSize = 65536;
    static constexpr int kOpenSerialSize = 50;

    using MessageBox = std::function<void(const QString &text)>;

    D2XXUnit(usb::Driver &driver, MessageBox showMessage);

    usb::Status GetFTDeviceCount();
    usb::Status GetFTDeviceSerialNo(std::uint32_t index);
    usb::Status GetFTDeviceDescription(std::uint32_t index);
    usb::Status Open_USB_Device_By_Serial_Number(const QString &serialNumber);
    usb::Status UsbClose();
    std::uint32_t UsbRead(std::int32_t requestedCount);
    std::uint32_t UsbWrite(std::int32_t count);
    usb::Status UsbSetBaudRate();
    usb::Status UsbSetDataCharacteristics();
    usb::Status UsbPurgeRx();
    usb::Status UsbPurgeTx();
    usb::Status UsbQueueStatus();
    usb::Status UsbReadEepromWord(std::uint32_t wordOffset);
    void ReportFTError(const QString &operation, usb::Status status);
    // Not a driver call of its own: how the driver tells a waiting reader that bytes came.
    void setReceiveNotifier(usb::ReceiveNotifier notify) { driver_.setReceiveNotifier(std::move(notify)); }
    // Told of every failure that ReportFTError sees, before its box; false
    // keeps the box unshown.
    using FailureFilter = std::function<bool(usb::Status status)>;
    void setFailureFilter(FailureFilter filter) { failureFilter_ = std::move(filter); }

    // The text a failure box shows for a status, behind the operation name.
    static QString statusText(usb::Status status);

    usb::Handle UsbHandle = 0;
    std::uint32_t UsbBaudRate = 0;
    std::uint8_t UsbWordLength = 0;
    std::uint8_t UsbStopBits = 0;
    std::uint8_t UsbParity = 0;
    std::uint32_t UsbRxQueueBytes = 0;
    bool ShowUsbErrors = true;
    char UsbSerialBuffer[usb::kListBufferSize] = {};
    char UsbDescriptionBuffer[usb::kListBufferSize] = {};
    char UsbOpenSerial[kOpenSerialSize] = {};
    QByteArray FT_Device_String;
    std::uint32_t UsbDeviceCount = 0;
    std::uint16_t UsbEepromWord = 0;
    std::array<std::uint8_t, kBufferSize> UsbInBuffer{};
    std::array<std::uint8_t, kBufferSize> UsbOutBuffer{};

private:
    usb::Status listed(usb::Status status, const char *buffer, const char *operation);
    void StoreOpenSerial(const QByteArray &serial);

    usb::Driver &driver_;
    MessageBox showMessage_;
    FailureFilter failureFilter_;
};
