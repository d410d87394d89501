#pragma once

#include "pedal_sim/pedal_host.h"

#include <array>

namespace sim_test {

// An effect image of `size` bytes (stated in bytes 0-2) that holds the given
// parameter addresses and nothing else.
inline QByteArray imageWithAddresses(const std::array<std::uint16_t, 24> &addresses, int size = 2048)
{
    QByteArray image(size, '\0');
    image[0] = char(size >> 16);
    image[1] = char(size >> 8);
    image[2] = char(size);
    for (int k = 0; k < 24; ++k) {
        const int at = k < 16 ? 3 + 2 * k : 49 + 2 * (k - 16);
        image[at] = char(addresses[size_t(k)] >> 8);
        image[at + 1] = char(addresses[size_t(k)]);
    }
    return image;
}

// As the editor reads a reply: poll until bytes are queued (at most maxPolls
// times), then read until a read brings nothing.
inline QByteArray awaitReply(Host &host, int maxPolls = 100)
{
    for (int polls = 0; host.poll() == 0;) {
        if (++polls == maxPolls)
            return QByteArray();
    }
    QByteArray bytes;
    for (QByteArray part = host.read(); !part.isEmpty(); part = host.read())
        bytes += part;
    return bytes;
}

}  // namespace sim_test
