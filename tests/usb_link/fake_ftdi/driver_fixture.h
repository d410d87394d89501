#pragma once

#include "fake_usb_bus.h"
#include "usb_link/libftdi_driver.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace fake_ftdi {

// The real libftdi1 backend over a fake bus. Ending a test closes whatever is
// open and checks that the backend gave every context and handle back and
// never called the library in a way a real one would not survive.
class DriverFixture : public testing::Test {
protected:
    void TearDown() override
    {
        driver.reset();
        EXPECT_EQ(0, bus.liveContexts());
        EXPECT_EQ(0, bus.liveHandles());
        EXPECT_EQ(std::vector<std::string>{}, bus.misuses());
    }

    usb::Handle open(const std::string &serial)
    {
        usb::Handle handle = 0;
        EXPECT_EQ(usb::status::ok, driver->openBySerialNumber(serial.c_str(), handle));
        return handle;
    }

    // Everything queued, in one read as the link does.
    std::vector<std::uint8_t> readAll(usb::Handle handle)
    {
        std::vector<std::uint8_t> buffer(1 << 20);
        std::uint32_t received = 0;
        EXPECT_EQ(usb::status::ok,
                  driver->read(handle, buffer.data(), static_cast<std::uint32_t>(buffer.size()),
                               received));
        buffer.resize(received);
        return buffer;
    }

    std::uint32_t queued(usb::Handle handle)
    {
        std::uint32_t rxBytes = 0;
        EXPECT_EQ(usb::status::ok, driver->queueStatus(handle, rxBytes));
        return rxBytes;
    }

    FakeUsbBus bus;
    std::unique_ptr<usb::LibFtdiDriver> driver = std::make_unique<usb::LibFtdiDriver>();
};

// Polls the queue as the link's wait for a reply does, until the query
// fails; returns that status, or ok when it never failed.
inline usb::Status pollUntilQueryFails(usb::Driver &driver, usb::Handle handle)
{
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < giveUp) {
        std::uint32_t rxBytes = 0;
        const usb::Status result = driver.queueStatus(handle, rxBytes);
        if (result != usb::status::ok)
            return result;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return usb::status::ok;
}

// Payload bytes that cover every value, the status bytes' own among them.
inline std::vector<std::uint8_t> pattern(std::size_t length, std::uint8_t seed = 0)
{
    std::vector<std::uint8_t> bytes(length);
    for (std::size_t i = 0; i < length; ++i)
        bytes[i] = static_cast<std::uint8_t>(seed + i * 7);
    return bytes;
}

}  // namespace fake_ftdi
