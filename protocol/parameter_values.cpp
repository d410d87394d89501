/*
 * Converts track-bar positions and selector options to parameter values in 0 to 1023, and back. It
 * also builds set-parameter messages, whose value field is value x 8192 in four big-endian bytes.
 */
#include "protocol/parameter_values.h"

#include "protocol/hex_codec.h"

#include <cmath>

namespace protocol::params {

namespace {
constexpr int kMessageBytes = 7;
constexpr std::uint32_t kSteps = 1024;
}  // namespace

std::int32_t RoundHalfToEven(double position)
{
    const double below = std::floor(position);
    const double fraction = position - below;
    auto whole = static_cast<std::int32_t>(below);
    // 2.5 gives 2 and 3.5 gives 4. The floor keeps negatives right: -2.5 has floor -3 (odd) and
    // fraction 0.5, so it gives -2.
    if (fraction > 0.5 || (fraction == 0.5 && whole % 2 != 0))
        ++whole;
    return whole;
}

std::optional<std::int32_t> SelectorValue(std::uint32_t optionCount, int index)
{
    if (optionCount == 0 || index < 0)
        return std::nullopt;
    // The step is divided first: with 3 options it is 341, so index 2 gives 682.
    return static_cast<std::int32_t>(kSteps / optionCount * static_cast<std::uint32_t>(index));
}

ParameterMessage SetParameterMessage(const QString &address, std::int32_t value)
{
    // With 1023 this becomes 0x007FE000, written as eight digits.
    const std::uint32_t shifted = static_cast<std::uint32_t>(value) << kValueShift;
    ParameterMessage message;
    message.hex = hex::fromBytes(&kSetParameter, 1) + address
                  + QStringLiteral("%1").arg(shifted, 8, 16, QLatin1Char('0')).toUpper();
    message.bytes = QByteArray(kMessageBytes, '\0');
    hex::toBytes(message.hex, reinterpret_cast<std::uint8_t *>(message.bytes.data()), kMessageBytes);
    return message;
}

std::int32_t DecodeParameterValue(const std::uint8_t *bytes)
{
    const std::uint32_t raw = std::uint32_t(bytes[0]) << 24 | std::uint32_t(bytes[1]) << 16
                              | std::uint32_t(bytes[2]) << 8 | std::uint32_t(bytes[3]);
    // Division, not a shift, so a negative raw number rounds toward zero: 0xFFFFFFFF gives 0.
    return static_cast<std::int32_t>(raw) / (1 << kValueShift);
}

int SelectorIndexForValue(std::int32_t value, std::uint32_t optionCount)
{
    const std::uint32_t step = optionCount == 0 ? 0 : kSteps / optionCount;
    if (step == 0)
        return -1;
    std::int32_t index = value / static_cast<std::int32_t>(step);
    // The top values of 5, 6 or 12 options land one past the last option.
    if (static_cast<std::uint32_t>(index) >= optionCount)
        --index;
    if (index < 0 || static_cast<std::uint32_t>(index) >= optionCount)
        return -1;
    return index;
}

}  // namespace protocol::params

namespace protocol {

void SetParameter(PedalExchange &exchange, int control, const params::ParameterMessage &message)
{
    // Keyed by control and the Value kind, so a newer value replaces one still held. No transmit
    // purge comes first.
    exchange.sendShort({control, PedalExchange::ShortKey::Value}, message.bytes, false);
}

}  // namespace protocol
