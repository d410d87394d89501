/*
 * The pedal's side of the effect messages. handle dispatches on the first byte: some messages
 * change settings_, while the read and info requests return text replies in which every number is
 * a decimal line ending in CRLF. startEffect takes the 24 parameter addresses from the image, and
 * values are stored by address, so a control's value is looked up through its address. Store
 * messages copy settings_ into stored_.
 */
#include "pedal_sim/effect_state.h"

#include "pedal_sim/effect_catalogue.h"

#include <algorithm>

namespace sim {

namespace {

constexpr std::uint8_t kSetParameter = 0x01;  // 01 address(2) value(4)
constexpr std::uint8_t kReadRequest = 0x02;   // 02 N
constexpr std::uint8_t kStoreSettings = 0x03; // 03 N
constexpr std::uint8_t kAssignments = 0x04;   // 04 block(192)
constexpr std::uint8_t kEffectInfo = 0x05;    // 05 00
constexpr std::uint8_t kSetLimit = 0x06;      // 06 kind pot value(4)

constexpr std::uint8_t kMinimumKind = 0x00;
constexpr std::uint8_t kMaximumKind = 0x01;

// The assignment block: rows of 16 for controls 0-15, then their reverse
// flags, then rows of 8 for controls 16-23 (which have no flags in it).
constexpr int kFirstRows = 0;
constexpr int kReverseFlags = 112;
constexpr int kSecondRows = 128;
constexpr int kFlaggedControls = 16;

constexpr int kUnusedReplyBytes = 48;
constexpr std::uint32_t kFullRange = 1023;

// Reading past the end gives 0, so short messages and images act as if padded with zeros.
std::uint8_t byteAt(const QByteArray &bytes, int index)
{
    return index < bytes.size() ? std::uint8_t(bytes[index]) : 0;
}

std::uint32_t wordAt(const QByteArray &bytes, int index)
{
    return std::uint32_t(byteAt(bytes, index)) << 24 | std::uint32_t(byteAt(bytes, index + 1)) << 16
        | std::uint32_t(byteAt(bytes, index + 2)) << 8 | byteAt(bytes, index + 3);
}

// The byte is limit / 8, clamped to lowest + 1 to 256, minus 1. A minimum of 100 gives 12, then
// byte 11, which means 96. A maximum of 5 gives byte 1, which means 16. A limit of 3000 gives byte
// 255.
std::uint8_t limitByte(std::uint32_t limit, std::uint32_t lowest)
{
    return std::uint8_t(std::clamp<std::uint32_t>(limit / 8, lowest + 1, 256) - 1);
}

void appendLine(QByteArray &reply, std::uint32_t number)
{
    reply += QByteArray::number(number) + "\r\n";
}

}  // namespace

bool EffectSettings::operator==(const EffectSettings &other) const
{
    return values == other.values && assignments == other.assignments && reverse == other.reverse
        && minimumBytes == other.minimumBytes && maximumBytes == other.maximumBytes;
}

std::uint8_t minimumByte(std::uint32_t limit)
{
    return limitByte(limit, 0);
}

std::uint8_t maximumByte(std::uint32_t limit)
{
    // Only exactly 1023 maps to byte 0, the full range.
    return limit == kFullRange ? 0 : limitByte(limit, 1);
}

void EffectState::startEffect(const QByteArray &image)
{
    // Controls 0-15 at bytes 3-34, controls 16-23 at bytes 49-64.
    for (int i = 0; i < kControls; ++i) {
        // Control 0 is read from bytes 3 and 4, control 16 from bytes 49 and 50, high byte first.
        const int at = i < 16 ? 3 + 2 * i : 49 + 2 * (i - 16);
        addresses_[size_t(i)] = std::uint16_t(byteAt(image, at) << 8 | byteAt(image, at + 1));
    }
    // The settings are reset, but stored_ and storeCount_ are kept.
    settings_ = EffectSettings();
    effectNumber_ = EffectCatalogue::carried().numberOf(image);
}

std::optional<QByteArray> EffectState::handle(const QByteArray &message)
{
    // An empty or unknown message reads as type 0 and is ignored.
    switch (byteAt(message, 0)) {
    case kSetParameter:
        setParameter(message);
        break;
    case kReadRequest:
        // The count may exceed 24; those controls read as 0.
        return readReply(byteAt(message, 1));
    case kStoreSettings:
        ++storeCount_;
        stored_ = settings_;
        break;
    case kAssignments:
        takeAssignments(message);
        break;
    case kEffectInfo:
        return effectInfo();
    case kSetLimit:
        setLimit(message);
        break;
    default:
        break;
    }
    return std::nullopt;
}

std::uint32_t EffectState::value(std::uint16_t address) const
{
    const auto found = settings_.values.find(address);
    return found == settings_.values.end() ? 0 : found->second;
}

std::uint32_t EffectState::controlValue(int control) const
{
    return control >= 0 && control < kControls ? value(addresses_[size_t(control)]) : 0;
}

void EffectState::setParameter(const QByteArray &message)
{
    const auto address = std::uint16_t(byteAt(message, 1) << 8 | byteAt(message, 2));
    // The raw word is stored, whatever its sign.
    settings_.values[address] = wordAt(message, 3);
}

void EffectState::takeAssignments(const QByteArray &message)
{
    const QByteArray block = message.mid(1);
    for (int r = 0; r < kPedalControls; ++r) {
        auto &row = settings_.assignments[size_t(r)];
        for (int c = 0; c < kControls; ++c) {
            // For example, pedal control 2 and effect control 5 come from byte 37, and pedal
            // control 2 and effect control 18 from byte 146.
            row[size_t(c)] = c < kFlaggedControls
                ? byteAt(block, kFirstRows + 16 * r + c)
                : byteAt(block, kSecondRows + 8 * r + (c - kFlaggedControls));
        }
    }
    // Controls 16-23 are never reversed: the block cannot say otherwise.
    settings_.reverse.fill(0);
    for (int k = 0; k < kFlaggedControls; ++k)
        settings_.reverse[size_t(k)] = byteAt(block, kReverseFlags + k);
}

void EffectState::setLimit(const QByteArray &message)
{
    const std::uint8_t pot = byteAt(message, 2);
    // A pot beyond the 24 controls is ignored, as is an unknown kind.
    if (pot >= kControls)
        return;
    // The word is limit x 8192, as signed as the set-parameter word.
    const auto word = std::int32_t(wordAt(message, 3));
    // A negative word counts as 0. 0x00100000 gives 1048576 / 8192 = 128.
    const std::uint32_t limit = word < 0 ? 0 : std::uint32_t(word) / 8192;
    switch (byteAt(message, 1)) {
    case kMinimumKind:
        settings_.minimumBytes[pot] = minimumByte(limit);
        break;
    case kMaximumKind:
        settings_.maximumBytes[pot] = maximumByte(limit);
        break;
    default:
        break;
    }
}

// Line 1 is for people reading the line; the editor skips it.
QByteArray EffectState::effectInfo() const
{
    // The reply is a header line followed by the number, the effect version and the firmware
    // version.
    QByteArray reply = "Vireo effect info\r\n";
    appendLine(reply, effectNumber_);
    appendLine(reply, effectVersion_);
    appendLine(reply, firmwareVersion_);
    return reply;
}

QByteArray EffectState::readReply(int controls) const
{
    QByteArray reply;
    // Each control gives four lines, high byte first: 8192 gives 0, 0, 32, 0. The rest follows in
    // this order: 168 assignment lines, 24 reverse flags, 48 zeros, then 24 minimum and 24 maximum
    // bytes.
    for (int k = 0; k < controls; ++k) {
        const std::uint32_t word = controlValue(k);
        for (int shift = 24; shift >= 0; shift -= 8)
            appendLine(reply, (word >> shift) & 0xFF);
    }
    for (const auto &row : settings_.assignments) {
        for (const std::uint8_t b : row)
            appendLine(reply, b);
    }
    for (const std::uint8_t b : settings_.reverse)
        appendLine(reply, b);
    for (int i = 0; i < kUnusedReplyBytes; ++i)
        appendLine(reply, 0);
    for (const std::uint8_t b : settings_.minimumBytes)
        appendLine(reply, b);
    for (const std::uint8_t b : settings_.maximumBytes)
        appendLine(reply, b);
    return reply;
}

}  // namespace sim
