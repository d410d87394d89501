#pragma once

#include "protocol/command_steps.h"
#include "protocol/pedal_exchange.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace protocol {

// The effect info request: 05 00.
QByteArray EffectInfoRequest();

// Lines 1 to 4 of the pedal's answer: each the text before the first CR of
// what remains (all of it when there is none); the line and the two
// characters after it are then taken off the front.
QStringList EffectInfoLines(const QString &reply);

// Lines 2 to 4 of the answer as they stand; empty when the wait gave up.
struct EffectInfoReply {
    QString effectNumber;
    QString effectVersion;
    QString firmwareVersion;
};

// Asks which effect the pedal runs. steps.sent runs after the write and
// steps.paused after the pause the pedal needs; then the answer is read.
EffectInfoReply RequestEffectInfo(PedalExchange::Session &session, const CommandSteps &steps = {});

}  // namespace protocol
