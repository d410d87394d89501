#pragma once

#include "protocol/pedal_exchange.h"

#include <QByteArray>

#include <functional>

namespace protocol {

// What a window does at fixed points of a command: right after the message
// went out, and after the pause that follows it. Either may be empty.
struct CommandSteps {
    std::function<void()> sent;
    std::function<void()> paused;

    void afterSend() const
    {
        if (sent)
            sent();
    }
    void afterPause() const
    {
        if (paused)
            paused();
    }
};

// A message that the pedal needs time after: purge, write, steps.sent, the
// pause (no events run in it), steps.paused.
void sendThenPause(PedalExchange::Session &session, const QByteArray &message, int pauseMs,
                   const CommandSteps &steps = {});

}  // namespace protocol
