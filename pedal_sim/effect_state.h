#pragma once

#include <QByteArray>

#include <array>
#include <cstdint>
#include <map>
#include <optional>

namespace sim {

constexpr int kControls = 24;      // controls an effect can have
constexpr int kPedalControls = 7;  // I, EXP, II, III, SWT, SWR, SW

// What the pedal holds for the effect it runs.
struct EffectSettings {
    // Set-parameter words (value x 8192) by parameter address; 0 until set.
    std::map<std::uint16_t, std::uint32_t> values;
    // assignments[r][k]: the byte the host sent for control k and pedal control r.
    std::array<std::array<std::uint8_t, kControls>, kPedalControls> assignments{};
    std::array<std::uint8_t, kControls> reverse{};
    // Limits of the pots as the read reply carries them: byte b means (b + 1) x 8,
    // and a maximum byte 0 means 1023. A fresh effect has 0 and 0: the full range.
    std::array<std::uint8_t, kControls> minimumBytes{};
    std::array<std::uint8_t, kControls> maximumBytes{};

    bool operator==(const EffectSettings &other) const;
    bool operator!=(const EffectSettings &other) const { return !(*this == other); }
};

// A limit in track-bar units as the pedal keeps it. A minimum rounds down to a
// multiple of 8, never below 8 (byte 0); a maximum of 1023 is byte 0, any other
// rounds down too but never below 16 (byte 1), so it cannot turn into 1023.
// Both stop at 2048 (byte 255). Rounding both down keeps minimum <= maximum.
std::uint8_t minimumByte(std::uint32_t limit);
std::uint8_t maximumByte(std::uint32_t limit);

// The pedal's side of the effect messages, fed one complete message at a time.
class EffectState {
public:
    // A new effect image arrived: fresh settings, its parameter addresses and
    // its catalogue number.
    void startEffect(const QByteArray &image);

    // Applies a message (first byte 0x01 to 0x06); returns the reply, if any.
    std::optional<QByteArray> handle(const QByteArray &message);

    // The 24 parameter addresses of the image (bytes 3-34 and 49-64); bytes
    // the image lacks count as 0.
    const std::array<std::uint16_t, kControls> &parameterAddresses() const { return addresses_; }

    const EffectSettings &settings() const { return settings_; }
    std::uint32_t value(std::uint16_t address) const;
    std::uint32_t controlValue(int control) const;  // 0 beyond the 24 controls

    // Reported by the effect info request. The number is that of the last
    // upload: 0 ("empty") before one, and for an image the catalogue lacks.
    // Versions: 1 and 10 unless set.
    std::uint32_t effectNumber() const { return effectNumber_; }
    void setEffectNumber(std::uint32_t number) { effectNumber_ = number; }
    void setEffectVersion(std::uint32_t version) { effectVersion_ = version; }
    void setFirmwareVersion(std::uint32_t version) { firmwareVersion_ = version; }

    // Store-settings messages received, and the settings the last one stored.
    int storeCount() const { return storeCount_; }
    const std::optional<EffectSettings> &stored() const { return stored_; }

private:
    void setParameter(const QByteArray &message);
    void takeAssignments(const QByteArray &message);
    void setLimit(const QByteArray &message);
    QByteArray effectInfo() const;
    QByteArray readReply(int controls) const;

    std::array<std::uint16_t, kControls> addresses_{};
    EffectSettings settings_;
    std::uint32_t effectNumber_ = 0;
    std::uint32_t effectVersion_ = 1;
    std::uint32_t firmwareVersion_ = 10;
    int storeCount_ = 0;
    std::optional<EffectSettings> stored_;
};

}  // namespace sim
