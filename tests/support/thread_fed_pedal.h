#pragma once

#include "pedal_sim/simulated_pedal.h"

#include <algorithm>
#include <atomic>
#include <chrono>

// The simulated pedal with reply bytes that another thread brings, as the
// libftdi1 backend's reader does: it queues them, then tells the link.
// Counts the queue queries.
class ThreadFedPedal : public sim::SimulatedPedal {
public:
    usb::Status queueStatus(usb::Handle handle, std::uint32_t &rxBytes) override
    {
        ++queries;
        const usb::Status status = SimulatedPedal::queueStatus(handle, rxBytes);
        if (status == usb::status::ok)
            rxBytes += fed;
        return status;
    }
    usb::Status read(usb::Handle handle, std::uint8_t *buffer, std::uint32_t toRead,
                     std::uint32_t &received) override
    {
        const usb::Status status = SimulatedPedal::read(handle, buffer, toRead, received);
        if (status != usb::status::ok || received > 0)
            return status;
        received = std::min<std::uint32_t>(toRead, fed.exchange(0));
        std::fill_n(buffer, received, std::uint8_t('x'));
        return status;
    }
    void setReceiveNotifier(usb::ReceiveNotifier notify) override
    {
        notifier = notify;
        SimulatedPedal::setReceiveNotifier(std::move(notify));
    }

    // From another thread: one byte in, then the link told. Returns when it was in.
    std::chrono::steady_clock::time_point feedOneByte()
    {
        fed = 1;
        const auto in = std::chrono::steady_clock::now();
        notifier();
        return in;
    }

    std::atomic<std::uint32_t> fed{0};
    std::atomic<int> queries{0};
    usb::ReceiveNotifier notifier;
};
