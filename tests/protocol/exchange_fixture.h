#pragma once

#include "pedal_sim/simulated_pedal.h"
#include "protocol/pedal_exchange.h"
#include "support/qt_printers.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

// The exchange alone, on an open simulated pedal: no window. What the editor
// would show goes into lists the test reads.
class ExchangeTest : public ::testing::Test {
protected:
    ExchangeTest()
        : exchange(pedal,
                   [this](const QString &text) {
                       boxes << text;
                       if (whileBoxShows)
                           whileBoxShows();
                   },
                   protocol::PedalExchange::Hooks{[this](const QString &text) { log << text; },
                                                  [this] { ++queryFailures; },
                                                  [this](int milliseconds) {
                                                      pausedMs.push_back(milliseconds);
                                                      if (whilePausing)
                                                          whilePausing();
                                                  }})
    {
        openLink();
        exchange.applySerialSettings();
    }

    void openLink()
    {
        ASSERT_EQ(exchange.Open_USB_Device_By_Serial_Number(QString::fromLatin1(pedal.devices().front().serialNumber)),
                  usb::status::ok);
    }

    protocol::PedalExchange::Session session(protocol::PedalExchange::Peer peer = protocol::PedalExchange::Peer::Pedal)
    {
        auto taken = exchange.begin(peer);
        EXPECT_TRUE(taken);
        return std::move(*taken);
    }

    // One command in an exchange of its own, let go when it returns.
    template <typename Command>
    auto run(Command command)
    {
        protocol::PedalExchange::Session held = session();
        return command(held);
    }

    sim::SimulatedPedal pedal;
    QStringList boxes;
    QStringList log;
    int queryFailures = 0;
    std::vector<int> pausedMs;  // the pauses between reads, in order
    std::function<void()> whilePausing;
    std::function<void()> whileBoxShows;  // runs inside a failure box
    protocol::PedalExchange exchange;
};
