#pragma once

#include "protocol/pedal_exchange.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>

// Parameter values as the pedal takes them: 0 to 1023, sent as value x 8192.
namespace protocol::params {

constexpr std::uint8_t kSetParameter = 0x01;  // set one parameter; no reply
constexpr std::int32_t kMaxValue = 1023;
constexpr int kValueShift = 13;  // a value travels as value x 8192

// A track bar's position as a parameter value: to the nearest whole number,
// an exact half to the even neighbour.
std::int32_t RoundHalfToEven(double position);

inline std::int32_t SwitchValue(bool on) { return on ? kMaxValue : 0; }

// (1024 div n) x index; none for a selector without options or with no
// option selected.
std::optional<std::int32_t> SelectorValue(std::uint32_t optionCount, int index);

struct ParameterMessage {
    QString hex;       // the 14 upper-case digits, as logged
    QByteArray bytes;  // the 7 bytes written
};
// 01, the address text as it stands, value x 8192 in 32 bits.
ParameterMessage SetParameterMessage(const QString &address, std::int32_t value);

// Four bytes, most significant first, as a signed number divided by 8192
// toward zero.
std::int32_t DecodeParameterValue(const std::uint8_t *bytes);

// The option a read value selects: value div (1024 div n), one step back when
// that is n or more; -1 (nothing selected) when it is still outside the options.
int SelectorIndexForValue(std::int32_t value, std::uint32_t optionCount);

}  // namespace protocol::params

namespace protocol {

// Sends the set-parameter message of a control at once, or holds it while
// another exchange runs: the latest of each control goes out when it ends.
// Nothing is read.
void SetParameter(PedalExchange &exchange, int control, const params::ParameterMessage &message);

}  // namespace protocol
