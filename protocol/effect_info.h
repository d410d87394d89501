#pragma once

#include "protocol/pedal_exchange.h"

#include <QString>
#include <QStringList>

namespace protocol {

// The effect info request: 05 00.
QByteArray EffectInfoRequest();

// Lines 1 to 4 of the pedal's answer: each the text before the first CR of
// what remains (all of it when there is none); the line and the two
// characters after it are then taken off the front.
QStringList EffectInfoLines(const QString &reply);

}  // namespace protocol
