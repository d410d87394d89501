#pragma once

#include "protocol/bootloader_protocol.h"
#include "protocol/pedal_exchange.h"

#include <QString>
#include <QStringList>

#include <cstdint>

namespace protocol {

// The pedal's line: 115200 baud, 8 data bits, one stop bit (the driver's 0), no parity.
struct SerialLine {
    std::uint32_t baudRate;
    std::uint8_t wordLength;
    std::uint8_t stopBits;
    std::uint8_t parity;
};
inline constexpr SerialLine kPedalLine{115200, 8, 0, 0};

struct BootloaderGreeting {
    QString received;  // the answer to the sync byte, as ReadReply gave it
    BootloaderAnswer answer = BootloaderAnswer::Silence;
    // It waits for a command: it acknowledged the sync byte, or, greeted
    // before or busy with a command, it refused the resync that followed.
    bool ready = false;
};

BootloaderGreeting GreetBootloader(PedalExchange::Session &session);

// The dump of the USB chip's EEPROM that follows every Connect: the 128 word
// lines, then the manufacturer, description and serial number read from the
// string area, unless no end mark is found there.
QStringList ReadEepromInfo(PedalExchange &exchange);

}  // namespace protocol
