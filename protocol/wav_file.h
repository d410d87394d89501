#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>

namespace protocol {

// A WAV file read as RIFF chunks: the format from the fmt chunk wherever it
// stands, the samples from the data chunk, bounded by its size or by the end
// of the file, whichever comes first.
struct WavFile {
    QString error;  // why the file was refused; empty when it was read

    std::uint32_t riffSize = 0;
    std::int32_t fmtSize = 0;
    std::uint16_t audioFormat = 0;
    std::uint16_t channels = 0;
    std::uint32_t sampleRate = 0;
    std::uint32_t byteRate = 0;
    std::uint16_t blockAlign = 0;
    std::uint16_t bitsPerSample = 0;
    // The extensible format's sub-format code (the first two bytes of its standard GUID), if it names one.
    std::optional<std::uint16_t> subFormat;
    bool integerPcm = false;  // format 1, or the extensible format with the PCM sub-format

    std::uint32_t dataSize = 0;  // as the header says
    qsizetype dataOffset = 0;    // of the first sample byte in the file
    qsizetype dataBytes = 0;     // of the data chunk that the file holds

    bool ok() const { return error.isEmpty(); }
};

WavFile ReadWavFile(const QByteArray &bytes);

// The samples' format as a refusal names it: "audio format 3, floating point",
// or for the extensible format its sub-format, "extensible format, sub-format 3, floating point".
QString sampleFormatText(const WavFile &wav);

// The little-endian number at `offset`; the caller has checked that it is there.
std::uint32_t littleEndian32(const QByteArray &bytes, qsizetype offset);
std::uint16_t littleEndian16(const QByteArray &bytes, qsizetype offset);

}  // namespace protocol
