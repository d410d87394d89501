#pragma once

#include <cstdint>
#include <functional>

// The driver layer under the link: the ten calls the link needs from a USB
// serial driver, with the status numbering the link reports (0 = success).
// Backends: the libftdi1 one for real devices and the simulated pedal.

namespace usb {

using Status = std::uint32_t;
using Handle = std::uintptr_t;  // opaque; 0 is no device

namespace status {
constexpr Status ok = 0;
constexpr Status invalidHandle = 1;
constexpr Status deviceNotFound = 2;
constexpr Status deviceNotOpened = 3;
constexpr Status ioError = 4;
constexpr Status insufficientResources = 5;
constexpr Status invalidParameter = 6;
constexpr Status invalidBaudRate = 7;
constexpr Status notOpenedForErase = 8;
constexpr Status notOpenedForWrite = 9;
constexpr Status failedToWrite = 10;
constexpr Status eepromReadFailed = 11;
constexpr Status eepromWriteFailed = 12;
constexpr Status eepromEraseFailed = 13;
constexpr Status eepromNotPresent = 14;
constexpr Status eepromNotProgrammed = 15;
constexpr Status invalidArgs = 16;
constexpr Status otherError = 17;
}  // namespace status

// Text buffers handed to the listing calls: 64 bytes, NUL-terminated.
constexpr int kListBufferSize = 64;

enum PurgeMask : std::uint32_t { purgeRx = 1, purgeTx = 2 };

// Called, from any thread, when received bytes may be waiting or the device
// changed (closed, gone): a reader sleeps until then rather than poll.
using ReceiveNotifier = std::function<void()>;

class Driver {
public:
    virtual ~Driver() = default;

    virtual Status deviceCount(std::uint32_t &count) = 0;
    virtual Status serialNumberByIndex(std::uint32_t index, char (&buffer)[kListBufferSize]) = 0;
    virtual Status descriptionByIndex(std::uint32_t index, char (&buffer)[kListBufferSize]) = 0;
    // serial is NUL-terminated 8-bit text.
    virtual Status openBySerialNumber(const char *serial, Handle &handle) = 0;
    virtual Status close(Handle handle) = 0;
    virtual Status read(Handle handle, std::uint8_t *buffer, std::uint32_t toRead,
                        std::uint32_t &received) = 0;
    virtual Status write(Handle handle, const std::uint8_t *buffer, std::uint32_t count,
                         std::uint32_t &written) = 0;
    virtual Status setBaudRate(Handle handle, std::uint32_t baud) = 0;
    // wordLength 7 or 8; stopBits 0 = one, 2 = two; parity 0 none, 1 odd, 2 even, 3 mark, 4 space.
    virtual Status setDataCharacteristics(Handle handle, std::uint8_t wordLength,
                                          std::uint8_t stopBits, std::uint8_t parity) = 0;
    virtual Status purge(Handle handle, std::uint32_t mask) = 0;
    virtual Status queueStatus(Handle handle, std::uint32_t &rxBytes) = 0;
    virtual Status readEepromWord(Handle handle, std::uint32_t wordOffset, std::uint16_t &word) = 0;

    // Replaces the notifier; empty: none. A backend without notifications
    // leaves its readers to their fallback poll.
    virtual void setReceiveNotifier(ReceiveNotifier notify) { (void)notify; }
};

}  // namespace usb
