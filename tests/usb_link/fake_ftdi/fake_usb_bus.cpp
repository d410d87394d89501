/*
 * Implements the test-side script of the fake bus. The constructor installs its BusState in a
 * process-wide atomic that the replaced libftdi1 and libusb functions read, so one bus can live at
 * a time, and it must outlive every context made on it, since those contexts point at its state.
 * Each scripting method locks the state mutex, changes a chip, and notifies the condition
 * variable, which wakes a transfer waiting in the fake libusb; the wait methods block on the same
 * variable with a ten-second limit. Devices are looked up by serial, newest first.
 */
#include "fake_usb_bus.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <stdexcept>

namespace fake_ftdi {

namespace {

// ftdi_new takes no argument, so the bus a test made has to be found here.
std::atomic<BusState *> installed{nullptr};

// Generous: it is only reached when the awaited thing never happens.
constexpr std::chrono::seconds kWaitLimit{10};

}  // namespace

BusState *installedBus()
{
    return installed.load();
}

FakeUsbBus::FakeUsbBus()
{
    BusState *none = nullptr;
    // Succeeds only when no bus is installed; a second bus throws and leaves the first in place.
    if (!installed.compare_exchange_strong(none, &state))
        throw std::logic_error("one fake USB bus at a time");
}

FakeUsbBus::~FakeUsbBus()
{
    installed.store(nullptr);
}

// Searches from the back, so after an unplug and replug under one serial the newest device is
// found. The caller must hold the mutex; an unknown serial throws.
Chip &FakeUsbBus::find(const std::string &serial)
{
    const auto it = std::find_if(state.devices.rbegin(), state.devices.rend(),
                                 [&](const auto &device) { return device->chip.serial == serial; });
    if (it == state.devices.rend())
        throw std::logic_error("no fake device " + serial);
    return (*it)->chip;
}

void FakeUsbBus::plug(const std::string &serial, const std::string &description)
{
    std::lock_guard<std::mutex> lock(state.mutex);
    auto device = std::make_unique<libusb_device>();
    device->chip.serial = serial;
    device->chip.description = description;
    // Devices are only ever appended, so the pointers held by open handles stay valid.
    state.devices.push_back(std::move(device));
}

void FakeUsbBus::unplug(const std::string &serial)
{
    std::lock_guard<std::mutex> lock(state.mutex);
    // Only marks the chip absent; its entry and any handle on it remain.
    find(serial).present = false;
    state.changed.notify_all();
}

void FakeUsbBus::unplugAfterPackets(const std::string &serial, int packets)
{
    std::lock_guard<std::mutex> lock(state.mutex);
    // takePackets counts this down only while it is above zero, so 0 or a negative number never
    // unplugs.
    find(serial).packetsUntilUnplug = packets;
}

void FakeUsbBus::receive(const std::string &serial, const std::vector<std::uint8_t> &bytes)
{
    std::vector<std::vector<std::uint8_t>> payloads;
    // Splits into 62-byte payloads: 130 bytes give 62, 62 and 6; no bytes give no packets.
    for (std::size_t start = 0; start < bytes.size(); start += kPacketPayload) {
        const auto end = bytes.begin()
            + static_cast<std::ptrdiff_t>(std::min(bytes.size(), start + kPacketPayload));
        payloads.emplace_back(bytes.begin() + static_cast<std::ptrdiff_t>(start), end);
    }
    receivePackets(serial, payloads);
}

void FakeUsbBus::receivePackets(const std::string &serial,
                                const std::vector<std::vector<std::uint8_t>> &payloads)
{
    std::lock_guard<std::mutex> lock(state.mutex);
    Chip &chip = find(serial);
    for (const auto &payload : payloads) {
        // Packets queued earlier in the same call stay queued when a later one throws.
        if (payload.size() > kPacketPayload)
            throw std::logic_error("a packet carries at most 62 bytes");
        chip.rxPackets.push_back(payload);
    }
    state.changed.notify_all();
}

void FakeUsbBus::holdNextDelivery(const std::string &serial)
{
    std::lock_guard<std::mutex> lock(state.mutex);
    find(serial).holdNextDelivery = true;
}

void FakeUsbBus::release(const std::string &serial)
{
    std::lock_guard<std::mutex> lock(state.mutex);
    Chip &chip = find(serial);
    // Clears both flags, so a held transfer resumes and a pending hold is dropped.
    chip.holdNextDelivery = false;
    chip.held = false;
    state.changed.notify_all();
}

std::vector<std::uint8_t> FakeUsbBus::takeTransmitBuffer(const std::string &serial)
{
    std::lock_guard<std::mutex> lock(state.mutex);
    std::vector<std::uint8_t> taken;
    // Swapping leaves the chip's buffer empty, so each byte is returned once.
    taken.swap(find(serial).txBuffer);
    return taken;
}

void FakeUsbBus::setEeprom(const std::string &serial, const std::vector<std::uint16_t> &words)
{
    std::lock_guard<std::mutex> lock(state.mutex);
    find(serial).eeprom = words;
}

Chip FakeUsbBus::chip(const std::string &serial)
{
    std::lock_guard<std::mutex> lock(state.mutex);
    // Returned by value, so the caller reads it without holding the lock.
    return find(serial);
}

bool FakeUsbBus::waitUntil(const std::string &serial, const std::function<bool(const Chip &)> &done)
{
    std::unique_lock<std::mutex> lock(state.mutex);
    Chip &chip = find(serial);
    // done is evaluated under the lock on each wake; the result is false if ten seconds pass
    // without it holding.
    return state.changed.wait_for(lock, kWaitLimit, [&] { return done(chip); });
}

bool FakeUsbBus::waitUntilDelivered(const std::string &serial)
{
    // The reader appends before it starts its next transfer.
    return waitUntil(serial, [](const Chip &chip) {
        // Example: if transfer 3 delivered the last packets, this holds once transfer 4 has
        // started.
        return chip.rxPackets.empty() && !chip.held
            && chip.transfersStarted > chip.lastDeliveringTransfer;
    });
}

bool FakeUsbBus::waitUntilTransfersStarted(const std::string &serial, int count)
{
    return waitUntil(serial, [count](const Chip &chip) { return chip.transfersStarted >= count; });
}

bool FakeUsbBus::waitUntilHeld(const std::string &serial)
{
    return waitUntil(serial, [](const Chip &chip) { return chip.held; });
}

int FakeUsbBus::liveContexts()
{
    std::lock_guard<std::mutex> lock(state.mutex);
    return state.contexts;
}

int FakeUsbBus::liveHandles()
{
    std::lock_guard<std::mutex> lock(state.mutex);
    // Closed handles stay in the list, so only those still marked open are counted.
    return static_cast<int>(std::count_if(state.handles.begin(), state.handles.end(),
                                          [](const auto &handle) { return handle->open; }));
}

std::vector<std::string> FakeUsbBus::misuses()
{
    std::lock_guard<std::mutex> lock(state.mutex);
    return state.misuses;
}

}  // namespace fake_ftdi
