#pragma once

#include "pedal_sim/simulated_pedal.h"

#include <gtest/gtest.h>

#include <QByteArray>

// An effect image stating `stated` bytes and holding `held`; byte k >= 3 is k mod 256.
inline QByteArray effectImage(int stated, int held)
{
    QByteArray image(held, '\0');
    image[0] = char(stated >> 16);
    image[1] = char(stated >> 8);
    image[2] = char(stated);
    for (int k = 3; k < held; ++k)
        image[k] = char(k);
    return image;
}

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

    // As the editor reads a reply: poll until bytes are queued (at most
    // maxPolls times), then read until a read brings nothing.
    QByteArray reply(int maxPolls = 100)
    {
        int polls = 0;
        while (poll() == 0) {
            if (++polls == maxPolls)
                return QByteArray();
        }
        QByteArray bytes;
        for (QByteArray part = read(); !part.isEmpty(); part = read())
            bytes += part;
        return bytes;
    }
};
