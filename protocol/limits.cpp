/*
 * Builds and sends the messages that set a pot's minimum or maximum. It also converts between
 * limit values, the bytes that hold them and the percentages shown.
 */
#include "protocol/limits.h"

#include "protocol/hex_codec.h"
#include "protocol/parameter_values.h"

#include <algorithm>

namespace protocol {

namespace {
constexpr std::uint8_t kSetLimit = 0x06;
constexpr auto kFullRange = static_cast<std::uint32_t>(params::kMaxValue);
}

QString limitValueText(std::uint32_t value)
{
    // The value is shifted by kValueShift and written as 8 upper-case hex digits, so the message
    // carries it as a 32-bit word.
    const auto word = static_cast<quint32>(value << params::kValueShift);
    return QStringLiteral("%1").arg(word, 8, 16, QLatin1Char('0')).toUpper();
}

QByteArray MinMaxMessage(LimitKind kind, int pot, std::uint32_t value)
{
    const std::uint8_t head[] = {kSetLimit, kind, static_cast<std::uint8_t>(pot & 0xFF)};
    // The command, kind and pot go as three bytes, then the four bytes of the shifted value; the
    // whole hex text becomes the raw message.
    return HexToText(hex::fromBytes(head, sizeof head) + limitValueText(value));
}

void SetLimit(PedalExchange &exchange, int pot, LimitKind kind, std::uint32_t value)
{
    const auto which = kind == MinKind ? PedalExchange::ShortKey::Minimum : PedalExchange::ShortKey::Maximum;
    exchange.sendShort({pot, which}, MinMaxMessage(kind, pot, value), true);
}

std::uint32_t acceptedPercent(std::uint32_t position)
{
    // Example: position 512 gives 512 * 100 / 1024 + 1 = 51.
    return position * 100 / 1024 + 1;
}

std::uint32_t minimumFromByte(std::uint8_t b)
{
    // Byte 0 gives 8 and byte 255 gives 2048.
    return (std::uint32_t(b) + 1) * 8;
}

std::uint32_t maximumFromByte(std::uint8_t b)
{
    // A byte of 0 maps to the full range instead of to 8.
    return b == 0 ? kFullRange : (std::uint32_t(b) + 1) * 8;
}

std::uint32_t readBackMinimumPercent(std::uint32_t minimum)
{
    // The + 1 reaches 101 at the full range, hence the cap at 100.
    return std::min<std::uint32_t>(minimum * 100 / kFullRange + 1, 100);
}

std::uint32_t readBackMaximumPercent(std::uint32_t maximum)
{
    return maximum * 100 / kFullRange;
}

}  // namespace protocol
