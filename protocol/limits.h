#pragma once

#include "protocol/pedal_exchange.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace protocol {

// The pots' minimum and maximum limits: the set-minimum/maximum message and
// the percentages the MIN and MAX captions show. The kind byte of the
// message; ClearKind is never sent.
enum LimitKind : std::uint8_t { MinKind = 0x00, MaxKind = 0x01, ClearKind = 0x02 };

// value x 8192 as eight upper-case hex digits ("valstr").
QString limitValueText(std::uint32_t value);
// 06, kind, pot index, value x 8192: seven bytes.
QByteArray MinMaxMessage(LimitKind kind, int pot, std::uint32_t value);
// Sends it after a transmit purge, or holds it while another exchange runs.
// Nothing is read.
void SetLimit(PedalExchange &exchange, int pot, LimitKind kind, std::uint32_t value);

// A limit taken from the track bar: 0 gives 1, 512 gives 51, 1023 gives 100.
std::uint32_t acceptedPercent(std::uint32_t position);
// Limits read back from the pedal: the byte b stands for (b + 1) x 8, and a
// maximum byte 0 for 1023. The two read-back percentages differ on purpose:
// the minimum's is capped at 100 and adds one, the maximum's neither.
std::uint32_t minimumFromByte(std::uint8_t b);
std::uint32_t maximumFromByte(std::uint8_t b);
std::uint32_t readBackMinimumPercent(std::uint32_t minimum);
std::uint32_t readBackMaximumPercent(std::uint32_t maximum);

}  // namespace protocol
