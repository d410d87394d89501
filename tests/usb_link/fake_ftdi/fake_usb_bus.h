#pragma once

#include "fake_chip.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace fake_ftdi {

// One USB bus of fake FT230X devices, reached by the replaced libftdi1 and
// libusb functions while it lives; one at a time. Devices are named by serial
// number; a name means the device plugged last under it.
class FakeUsbBus {
public:
    FakeUsbBus();
    ~FakeUsbBus();
    FakeUsbBus(const FakeUsbBus &) = delete;
    FakeUsbBus &operator=(const FakeUsbBus &) = delete;

    void plug(const std::string &serial, const std::string &description = "FT230X Basic UART");
    void unplug(const std::string &serial);
    // The device drops off the bus once it has sent this many more packets,
    // in the middle of the transfer that carries them.
    void unplugAfterPackets(const std::string &serial, int packets);

    // Bytes arriving on the line, packed as the chip does: 62 per packet.
    void receive(const std::string &serial, const std::vector<std::uint8_t> &bytes);
    // Packets with exactly these payloads (0 to 62 bytes each).
    void receivePackets(const std::string &serial,
                        const std::vector<std::vector<std::uint8_t>> &payloads);

    // The next transfer that takes packets holds them until release().
    void holdNextDelivery(const std::string &serial);
    void release(const std::string &serial);

    // What the chip got from the host and has not sent on yet; taking it empties it.
    std::vector<std::uint8_t> takeTransmitBuffer(const std::string &serial);
    void setEeprom(const std::string &serial, const std::vector<std::uint16_t> &words);

    // A copy of the device's state.
    Chip chip(const std::string &serial);
    // Waits, bounded, until done holds for the device; false when it never did.
    bool waitUntil(const std::string &serial, const std::function<bool(const Chip &)> &done);
    // Until every packet the device had ready sits in the host's queue.
    bool waitUntilDelivered(const std::string &serial);
    bool waitUntilTransfersStarted(const std::string &serial, int count);
    bool waitUntilHeld(const std::string &serial);

    int liveContexts();
    int liveHandles();
    std::vector<std::string> misuses();

private:
    Chip &find(const std::string &serial);

    BusState state;
};

}  // namespace fake_ftdi
