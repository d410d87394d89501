#pragma once

#include <QByteArray>

#include <cstdint>
#include <vector>

namespace sim {

// Which catalogue effect an uploaded image is: the pedal reports the effect's
// line number in the catalogue.
class EffectCatalogue {
public:
    struct Program {
        std::uint32_t number;  // catalogue line
        QByteArray image;
    };

    explicit EffectCatalogue(std::vector<Program> programs);

    // The programs carried in the executable's resources (read once).
    static const EffectCatalogue &carried();

    // The first program with the image's length and its first kHeadBytes
    // bytes; 0 ("empty") when none matches.
    std::uint32_t numberOf(const QByteArray &image) const;

    // An impulse response is spliced into a sample region that starts at
    // byte 230 at the earliest; everything before it and the length stay.
    static constexpr int kHeadBytes = 230;

private:
    std::vector<Program> programs_;
};

}  // namespace sim
