#pragma once

#include "protocol/pedal_exchange.h"

#include <QString>
#include <QStringList>

namespace protocol {

// The bootloader's answer to the sync byte, as ReadReply gives it.
QString GreetBootloader(PedalExchange::Session &session);

// The dump of the USB chip's EEPROM that follows every Connect: the 128 word
// lines, then the manufacturer, description and serial number read from the
// string area, unless no end mark is found there.
QStringList ReadEepromInfo(PedalExchange &exchange);

}  // namespace protocol
