/*
 * Purges the transmit side and writes, runs steps.sent, blocks for the pause, then runs
 * steps.paused.
 */
#include "protocol/command_steps.h"

namespace protocol {

void sendThenPause(PedalExchange::Session &session, const QByteArray &message, int pauseMs, const CommandSteps &steps)
{
    session.write(message, PedalExchange::Session::Purge::TxFirst);
    steps.afterSend();
    PedalExchange::pause(pauseMs);
    steps.afterPause();
}

}  // namespace protocol
