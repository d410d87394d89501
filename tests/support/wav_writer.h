#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>
#include <vector>

// Builds WAV files byte by byte, chunk by chunk, so that a test can make the
// odd ones as easily as the canonical one.
namespace wav {

constexpr std::uint16_t kPcm = 1;
constexpr std::uint16_t kFloat = 3;
constexpr std::uint16_t kExtensible = 0xFFFE;

inline void put16(QByteArray &out, std::uint32_t value)
{
    out += char(value & 0xFF);
    out += char(value >> 8 & 0xFF);
}

inline void put32(QByteArray &out, std::uint32_t value)
{
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

inline QByteArray chunk(const char *id, const QByteArray &body)
{
    QByteArray out(id, 4);
    put32(out, std::uint32_t(body.size()));
    out += body;
    if (body.size() % 2)
        out += '\0';
    return out;
}

inline QByteArray riff(const QList<QByteArray> &chunks)
{
    QByteArray body("WAVE");
    for (const QByteArray &c : chunks)
        body += c;
    QByteArray out("RIFF");
    put32(out, std::uint32_t(body.size()));
    return out + body;
}

inline QByteArray fmt(std::uint16_t format, std::uint16_t channels, std::uint16_t bits, std::uint32_t rate = 48000)
{
    QByteArray body;
    put16(body, format);
    put16(body, channels);
    put32(body, rate);
    put32(body, rate * channels * (bits / 8));
    put16(body, channels * (bits / 8));
    put16(body, bits);
    return chunk("fmt ", body);
}

// The extensible layout; subFormat is the first two bytes of the sub-format GUID.
inline QByteArray extensibleFmt(std::uint16_t subFormat, std::uint16_t channels, std::uint16_t bits,
                                std::uint32_t rate = 48000)
{
    QByteArray body = fmt(kExtensible, channels, bits, rate).mid(8);
    put16(body, 22);    // extension size
    put16(body, bits);  // valid bits
    put32(body, channels == 1 ? 0x4 : 0x3);
    put16(body, subFormat);
    body += QByteArray("\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71", 14);
    return chunk("fmt ", body);
}

// Sample values that cover both signs and every byte position.
inline std::vector<std::int32_t> sampleValues(int count, int bits)
{
    std::vector<std::int32_t> values;
    std::uint32_t state = 0x2545F491u + std::uint32_t(bits);
    for (int i = 0; i < count; ++i) {
        state = state * 1664525u + 1013904223u;
        const std::int32_t value = std::int32_t(state);
        values.push_back(bits == 24 ? value >> 8 : value);
    }
    return values;
}

// Interleaved frames; channel c of frame i holds values[i] + c * 0x10101 (c = 0 the values themselves).
inline QByteArray samples(const std::vector<std::int32_t> &values, int bits, int channels = 1)
{
    QByteArray out;
    for (std::int32_t value : values) {
        for (int c = 0; c < channels; ++c) {
            const std::uint32_t v = std::uint32_t(value) + std::uint32_t(c) * 0x10101u;
            for (int b = 0; b < bits / 8; ++b)
                out += char(v >> (8 * b) & 0xFF);
        }
    }
    return out;
}

inline QByteArray canonical(int bits, int frames, int channels = 1)
{
    return riff({fmt(kPcm, channels, bits), chunk("data", samples(sampleValues(frames, bits), bits, channels))});
}

// The file with its first data chunk's size field set to `size`, whatever it holds.
inline QByteArray withDataSize(QByteArray file, std::uint32_t size)
{
    const qsizetype at = file.indexOf("data");
    QByteArray field;
    put32(field, size);
    return file.replace(at + 4, 4, field);
}

// The pedal's word for a sample value: its top 24 bits, sign-extended to 32.
inline QString word(std::int32_t value, int bits)
{
    const std::int32_t top = bits == 32 ? value >> 8 : value;
    return QString::asprintf("%08X", unsigned(top));
}

inline QString words(const std::vector<std::int32_t> &values, int bits, int count)
{
    QString out;
    for (int i = 0; i < count; ++i)
        out += word(values[i], bits);
    return out;
}

}  // namespace wav
