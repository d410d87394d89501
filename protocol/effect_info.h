#pragma once

#include "protocol/command_steps.h"
#include "protocol/pedal_exchange.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>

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

// Line 2, 3 or 4 of the answer as the unsigned number the pedal sent, by the
// standard conversion; a line that is no decimal integer raises its message.
std::uint32_t EffectInfoNumber(const QString &line);

// Catalogue line `number`, and the display name after its first colon (the
// whole line when it holds none).
struct CatalogueEntry {
    QString line;
    QString name;
};

// The pedal's effect in the catalogue. Entry 0 is no effect, and a number past
// the catalogue names none: both raise a message that says so.
CatalogueEntry PedalCatalogueEntry(std::uint32_t number, const QStringList &catalogue);

}  // namespace protocol
