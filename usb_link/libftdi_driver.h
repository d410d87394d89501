#pragma once

#include "usb_link/ftdi_driver.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>

namespace usb {

// The driver for real devices: FT230X and the other FTDI chips libftdi1 knows,
// reached through libftdi1 and libusb. A reader thread per open device keeps
// collecting received bytes, so that queueStatus and read answer at once.
// Every call but the reader's comes from one thread.
class LibFtdiDriver : public Driver {
public:
    LibFtdiDriver();
    ~LibFtdiDriver() override;
    LibFtdiDriver(const LibFtdiDriver &) = delete;
    LibFtdiDriver &operator=(const LibFtdiDriver &) = delete;

    Status deviceCount(std::uint32_t &count) override;
    Status serialNumberByIndex(std::uint32_t index, char (&buffer)[kListBufferSize]) override;
    Status descriptionByIndex(std::uint32_t index, char (&buffer)[kListBufferSize]) override;
    Status openBySerialNumber(const char *serial, Handle &handle) override;
    Status close(Handle handle) override;
    Status read(Handle handle, std::uint8_t *buffer, std::uint32_t toRead,
                std::uint32_t &received) override;
    Status write(Handle handle, const std::uint8_t *buffer, std::uint32_t count,
                 std::uint32_t &written) override;
    Status setBaudRate(Handle handle, std::uint32_t baud) override;
    Status setDataCharacteristics(Handle handle, std::uint8_t wordLength, std::uint8_t stopBits,
                                  std::uint8_t parity) override;
    Status purge(Handle handle, std::uint32_t mask) override;
    Status queueStatus(Handle handle, std::uint32_t &rxBytes) override;
    Status readEepromWord(Handle handle, std::uint32_t wordOffset, std::uint16_t &word) override;
    // Called by the reader thread after each transfer that brought bytes, and
    // when the device is gone.
    void setReceiveNotifier(ReceiveNotifier notify) override;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// The chip starts every packet it sends with two modem-status bytes; this
// appends what follows them in each packetSize-long packet of data to queue.
void appendRxPayload(const std::uint8_t *data, std::size_t length, std::size_t packetSize,
                     std::deque<std::uint8_t> &queue);

}  // namespace usb
