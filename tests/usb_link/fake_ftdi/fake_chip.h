#pragma once

#include <libusb.h>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// State of the fake FT230X devices, shared by the test's script and the
// replaced libftdi1/libusb functions. The backend's reader thread calls in
// concurrently with the test, so everything here is guarded by BusState::mutex.

namespace fake_ftdi {

constexpr std::size_t kPacketSize = 64;
constexpr std::size_t kStatusBytes = 2;
constexpr std::size_t kPacketPayload = kPacketSize - kStatusBytes;
// Modem and line status as an idle FT230X reports them.
constexpr std::uint8_t kModemStatus = 0x01;
constexpr std::uint8_t kLineStatus = 0x60;
// The endpoint the chip sends on (libftdi calls it out_ep).
constexpr unsigned char kInEndpoint = 0x81;
// The chip's default latency timer: with nothing to send it answers a
// transfer with a status-only packet after this long.
constexpr std::chrono::milliseconds kLatency{16};

struct Chip {
    std::string serial;
    std::string description;
    bool present = true;
    bool claimed = false;
    // Payloads of the packets the chip has ready for the host, in order.
    std::deque<std::vector<std::uint8_t>> rxPackets;
    // Bytes written by the host that the chip has not put on the line yet.
    std::vector<std::uint8_t> txBuffer;
    std::vector<std::uint16_t> eeprom;
    int baudRate = 0;
    int bits = -1;
    int stopBits = -1;
    int parity = -1;

    // Script: the next transfer that takes packets waits until released.
    bool holdNextDelivery = false;
    bool held = false;
    // Script: drop off the bus after this many more packets (-1: never).
    int packetsUntilUnplug = -1;

    // What the tests wait on and check.
    int transfersStarted = 0;
    int lastDeliveringTransfer = 0;
    int rxFlushes = 0;
    int txFlushes = 0;
    int eepromReads = 0;
};

struct BusState {
    std::mutex mutex;
    std::condition_variable changed;
    // In plug order; unplugged ones stay, as open handles still point at them.
    std::vector<std::unique_ptr<libusb_device>> devices;
    // Every handle opened; closed ones are kept so that a late call on one is caught.
    std::vector<std::unique_ptr<libusb_device_handle>> handles;
    int contexts = 0;
    // Calls a real library would not survive (a transfer on a closed handle, ...).
    std::vector<std::string> misuses;
};

// The bus of the FakeUsbBus alive now, or null: what ftdi_new finds.
BusState *installedBus();

}  // namespace fake_ftdi

struct libusb_context {
    fake_ftdi::BusState *bus;
};

struct libusb_device {
    fake_ftdi::Chip chip;
};

struct libusb_device_handle {
    libusb_device *device;
    bool open = true;
    int transfersUnderWay = 0;
};
