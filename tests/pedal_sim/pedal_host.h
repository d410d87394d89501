/*
 * Wraps one open handle on a simulated pedal so that a test can poll, read or send in one call,
 * with each call expecting usb::status::ok.
 */
#pragma once

#include "pedal_sim/simulated_pedal.h"

#include <gtest/gtest.h>

namespace sim_test {

// The host's side of the calls, for one open handle.
struct Host {
    sim::SimulatedPedal &pedal;
    usb::Handle handle = 0;

    std::uint32_t poll()
    {
        std::uint32_t queued = 99;
        EXPECT_EQ(pedal.queueStatus(handle, queued), usb::status::ok);
        return queued;
    }

    QByteArray read(std::uint32_t count = 65536)
    {
        // Reads into a buffer of count bytes and trims it to what was received, so the result is
        // never longer than count.
        QByteArray bytes(int(count), '\0');
        std::uint32_t received = 0;
        EXPECT_EQ(pedal.read(handle, reinterpret_cast<std::uint8_t *>(bytes.data()), count, received),
                  usb::status::ok);
        return bytes.left(int(received));
    }

    void send(const QByteArray &bytes)
    {
        std::uint32_t written = 0;
        EXPECT_EQ(pedal.write(handle, reinterpret_cast<const std::uint8_t *>(bytes.constData()),
                              std::uint32_t(bytes.size()), written),
                  usb::status::ok);
    }
};

}  // namespace sim_test
