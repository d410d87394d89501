/*
 * Reads a WAV file's bytes as a RIFF header followed by chunks, taking the format fields from the
 * first fmt chunk and the sample range from the first data chunk, and names the sample format for
 * refusals. ReadWavFile walks the chunks from byte 12 until it has both, checking each chunk's
 * size against the bytes present. It then reads the fmt fields with littleEndian16 and
 * littleEndian32 and, for the extensible format, the sub-format code through subFormatOf.
 * sampleFormatText only reads the finished WavFile.
 */
#include "protocol/wav_file.h"

#include <algorithm>

namespace protocol {

namespace {

constexpr qsizetype kRiffHeaderSize = 12;
constexpr qsizetype kChunkHeaderSize = 8;
constexpr qsizetype kFmtSize = 16;
constexpr qsizetype kExtensibleFmtSize = 40;
constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kFormatFloat = 3;
constexpr std::uint16_t kFormatExtensible = 0xFFFE;
// The standard sub-format GUIDs behind their first two bytes (the format code).
constexpr char kSubFormatTail[] = "\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71";
constexpr qsizetype kSubFormatOffset = 24;  // in the fmt chunk's body

std::optional<std::uint16_t> subFormatOf(const QByteArray &bytes, qsizetype fmtBody, qsizetype fmtSize,
                                         std::uint16_t format)
{
    // The sub-format GUID lies at body offset 24 and needs the 40-byte extensible fmt chunk; a
    // shorter chunk has no sub-format.
    if (format != kFormatExtensible || fmtSize < kExtensibleFmtSize)
        return std::nullopt;
    const qsizetype guid = fmtBody + kSubFormatOffset;
    // Only the GUID's last 14 bytes are compared; the first two are the code returned, so any code
    // with the standard tail is accepted.
    if (bytes.mid(guid + 2, 14) != QByteArray(kSubFormatTail, 14))
        return std::nullopt;
    return littleEndian16(bytes, guid);
}

QString withFormatName(const QString &text, std::uint16_t code)
{
    return code == kFormatFloat ? text + QStringLiteral(", floating point") : text;
}

}  // namespace

std::uint32_t littleEndian32(const QByteArray &bytes, qsizetype offset)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.constData()) + offset;
    // Bytes 10 27 00 00 give 0x2710, that is 10000.
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

std::uint16_t littleEndian16(const QByteArray &bytes, qsizetype offset)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.constData()) + offset;
    return std::uint16_t(p[0] | p[1] << 8);
}

WavFile ReadWavFile(const QByteArray &bytes)
{
    WavFile wav;
    // Bytes 0 to 3 must read RIFF and bytes 8 to 11 WAVE; the RIFF size in bytes 4 to 7 is kept
    // but not checked against the file.
    if (bytes.size() < kRiffHeaderSize || !bytes.startsWith("RIFF") || bytes.mid(8, 4) != "WAVE") {
        wav.error = QStringLiteral("The file is not a WAV file: it does not begin with a RIFF/WAVE header.");
        return wav;
    }
    wav.riffSize = littleEndian32(bytes, 4);

    qsizetype fmtBody = -1;
    qsizetype offset = kRiffHeaderSize;
    bool dataFound = false;
    // The walk stops as soon as both chunks are found, so chunks after them are never checked; it
    // also stops when a chunk ends exactly at the file's end.
    while (fmtBody < 0 || !dataFound) {
        const qsizetype left = bytes.size() - offset;
        if (left == 0)
            break;
        if (left < kChunkHeaderSize) {
            wav.error = QStringLiteral("The WAV file is shorter than its headers say.");
            return wav;
        }
        const QByteArray id = bytes.mid(offset, 4);
        const std::uint32_t size = littleEndian32(bytes, offset + 4);
        // A chunk of size 17 at offset 12 has its body at 20, and the next chunk starts at 20 + 17
        // + 1 = 38.
        const qsizetype body = offset + kChunkHeaderSize;
        const qsizetype present = bytes.size() - body;
        // Only the first data chunk may run past the file's end; any other chunk that does,
        // including a later data chunk, refuses the file.
        const bool isData = id == "data" && !dataFound;
        // A recorder that streams writes the data size last, or never (0xFFFFFFFF):
        // the samples run to the end of the file.
        if (size > std::uint64_t(present) && !isData) {
            wav.error = QStringLiteral("The WAV file is shorter than its headers say.");
            return wav;
        }
        // Only the first fmt chunk counts; since its size is at least 16 and no larger than the
        // bytes present, the six fields read after the walk lie inside the file.
        if (id == "fmt " && fmtBody < 0) {
            if (size < kFmtSize) {
                wav.error = QStringLiteral("The WAV file's fmt chunk is too short to describe the samples.");
                return wav;
            }
            fmtBody = body;
            wav.fmtSize = std::int32_t(size);
        } else if (isData) {
            dataFound = true;
            wav.dataOffset = body;
            wav.dataSize = size;
            // A data chunk whose size runs past the end keeps that size in dataSize but only the
            // bytes present in dataBytes, and the clamped offset then ends the walk.
            wav.dataBytes = std::min<qsizetype>(size, present);
        }
        // Chunks are padded to an even length; a pad byte missing at the end does not matter.
        offset = std::min<qsizetype>(body + size + (size & 1), bytes.size());
    }
    if (fmtBody < 0) {
        wav.error = QStringLiteral("The WAV file has no fmt chunk.");
        return wav;
    }
    if (!dataFound) {
        wav.error = QStringLiteral("The WAV file has no data chunk.");
        return wav;
    }

    wav.audioFormat = littleEndian16(bytes, fmtBody);
    wav.channels = littleEndian16(bytes, fmtBody + 2);
    wav.sampleRate = littleEndian32(bytes, fmtBody + 4);
    wav.byteRate = littleEndian32(bytes, fmtBody + 8);
    wav.blockAlign = littleEndian16(bytes, fmtBody + 12);
    wav.bitsPerSample = littleEndian16(bytes, fmtBody + 14);
    wav.subFormat = subFormatOf(bytes, fmtBody, wav.fmtSize, wav.audioFormat);
    // A float file (format 3), or an extensible file without a recognised sub-format, is not
    // integer PCM.
    wav.integerPcm = wav.audioFormat == kFormatPcm || wav.subFormat == kFormatPcm;
    return wav;
}

QString sampleFormatText(const WavFile &wav)
{
    // A plain format is named by its code, and code 3 adds the floating-point note.
    if (wav.audioFormat != kFormatExtensible)
        return withFormatName(QStringLiteral("audio format %1").arg(wav.audioFormat), wav.audioFormat);
    // The extensible format names its sub-format code instead, or says that it has none.
    if (!wav.subFormat)
        return QStringLiteral("extensible format without a known sub-format");
    return withFormatName(QStringLiteral("extensible format, sub-format %1").arg(*wav.subFormat), *wav.subFormat);
}

}  // namespace protocol
