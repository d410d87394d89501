// The one libusb function the backend calls: bulk transfers from the chip.

#include "fake_chip.h"

#include <algorithm>
#include <string>

using fake_ftdi::BusState;
using fake_ftdi::Chip;
using fake_ftdi::kPacketSize;
using fake_ftdi::kStatusBytes;

namespace {

// Generous: a held transfer is only let go by the test, or by this.
constexpr std::chrono::seconds kHoldLimit{10};

void putStatus(unsigned char *at)
{
    at[0] = fake_ftdi::kModemStatus;
    at[1] = fake_ftdi::kLineStatus;
}

// Moves the chip's ready packets into data as the host controller would: a
// transfer ends at a short packet or when data is full. Returns the libusb result.
int takePackets(Chip &chip, unsigned char *data, int length, int &got)
{
    const auto room = [&] { return static_cast<std::size_t>(length - got); };
    bool lastWasFull = false;
    while (!chip.rxPackets.empty() && room() > 0) {
        const std::vector<std::uint8_t> &payload = chip.rxPackets.front();
        const std::size_t size = kStatusBytes + payload.size();
        // The chip sends whole packets; one that does not fit overflows the transfer.
        if (size > room()) {
            chip.rxPackets.pop_front();
            return LIBUSB_ERROR_OVERFLOW;
        }
        putStatus(data + got);
        std::copy(payload.begin(), payload.end(), data + got + kStatusBytes);
        got += static_cast<int>(size);
        chip.rxPackets.pop_front();
        if (chip.packetsUntilUnplug > 0 && --chip.packetsUntilUnplug == 0) {
            chip.present = false;
            return LIBUSB_ERROR_NO_DEVICE;
        }
        lastWasFull = size == kPacketSize;
        if (!lastWasFull)
            return LIBUSB_SUCCESS;
    }
    // After a full packet the transfer goes on until the chip's next one, a
    // status-only packet once the latency timer runs out.
    if (lastWasFull && room() >= kStatusBytes) {
        putStatus(data + got);
        got += static_cast<int>(kStatusBytes);
    }
    return LIBUSB_SUCCESS;
}

// One transfer on the chip's sending endpoint, with the bus locked.
int transfer(BusState &bus, std::unique_lock<std::mutex> &lock, Chip &chip, unsigned char *data,
             int length, int &actual, unsigned int timeout)
{
    const auto wait = std::min<std::chrono::milliseconds>(fake_ftdi::kLatency,
                                                         std::chrono::milliseconds(timeout));
    bus.changed.wait_for(lock, wait, [&] { return !chip.rxPackets.empty() || !chip.present; });
    if (!chip.present)
        return LIBUSB_ERROR_NO_DEVICE;

    int got = 0;
    if (chip.rxPackets.empty()) {
        if (length >= static_cast<int>(kStatusBytes)) {
            putStatus(data);
            actual = static_cast<int>(kStatusBytes);
        }
        return LIBUSB_SUCCESS;
    }
    const int result = takePackets(chip, data, length, got);
    chip.lastDeliveringTransfer = chip.transfersStarted;
    if (chip.holdNextDelivery) {
        chip.holdNextDelivery = false;
        chip.held = true;
        bus.changed.notify_all();
        bus.changed.wait_for(lock, kHoldLimit, [&] { return !chip.held || !chip.present; });
        chip.held = false;
    }
    actual = got;
    bus.changed.notify_all();
    if (result == LIBUSB_SUCCESS && !chip.present)
        return LIBUSB_ERROR_NO_DEVICE;
    return result;
}

}  // namespace

int LIBUSB_CALL libusb_bulk_transfer(libusb_device_handle *dev_handle, unsigned char endpoint,
                                     unsigned char *data, int length, int *actual_length,
                                     unsigned int timeout)
{
    *actual_length = 0;
    BusState *bus = fake_ftdi::installedBus();
    if (!bus)
        return LIBUSB_ERROR_NO_DEVICE;
    std::unique_lock<std::mutex> lock(bus->mutex);
    const bool known = std::any_of(bus->handles.begin(), bus->handles.end(),
                                   [&](const auto &handle) { return handle.get() == dev_handle; });
    if (!known || !dev_handle->open) {
        bus->misuses.push_back("bulk transfer on a handle that is not open");
        return LIBUSB_ERROR_NO_DEVICE;
    }
    if (endpoint != fake_ftdi::kInEndpoint) {
        bus->misuses.push_back("bulk read from endpoint " + std::to_string(endpoint));
        return LIBUSB_ERROR_PIPE;
    }
    Chip &chip = dev_handle->device->chip;
    ++chip.transfersStarted;
    ++dev_handle->transfersUnderWay;
    bus->changed.notify_all();
    const int result = transfer(*bus, lock, chip, data, length, *actual_length, timeout);
    --dev_handle->transfersUnderWay;
    return result;
}
