/*
 * Reads a WAV impulse response and splices its first channel's samples into an effect program as
 * the pedal's words. FindSpliceRow picks the effect's region from its catalogue line.
 * LoadImpulseResponseFile checks the WAV through ReadWavFile and takes the first row.sampleCount
 * samples of channel one. ConvertIRSamples turns those samples into sign-extended words, and
 * SpliceImpulseResponse puts the words between the program's head and tail. Every step writes to
 * the result's log; a refused file returns with the error set and no program.
 */
#include "protocol/impulse_response.h"

#include "protocol/hex_codec.h"
#include "protocol/log_lines.h"
#include "protocol/message_text.h"
#include "protocol/wav_file.h"

#include <QFileInfo>

#include <array>

namespace protocol {

namespace {

// 0x27 has no row of its own in the maker's table; its program holds the
// region of the fourth row exactly, so it takes that one.
constexpr std::array<IRSpliceRow, 4> kSpliceTable = {{
    {0x29, 703, 724, 6349},
    {0x2A, 703, 740, 6365},
    {0x2B, 912, 460, 7757},
    {0x27, 882, 460, 7517},
}};

// The label and the bytes' hex text as the log keeps it: a file's hex is built only as far as it is kept.
QString hexLine(const QString &label, const char *bytes, qsizetype count)
{
    return keptHexLogLine(label, reinterpret_cast<const std::uint8_t *>(bytes), count);
}

// The first channel's first `count` samples, in file order.
QString firstChannelSamples(const QByteArray &bytes, const WavFile &wav, int count)
{
    // Example: 24-bit stereo gives width 3 and frame 6, so sample i starts at dataOffset + 6 * i
    // and only its 3 bytes are copied.
    const qsizetype width = wav.bitsPerSample / 8;
    const qsizetype frame = width * wav.channels;
    QString text;
    text.reserve(count * width * 2);
    for (int i = 0; i < count; ++i)
        hex::appendBytes(text, reinterpret_cast<const std::uint8_t *>(bytes.constData()) + wav.dataOffset + i * frame,
                         width);
    return text;
}

}  // namespace

const IRSpliceRow *FindSpliceRow(const QString &effectName, const QStringList &catalogue)
{
    for (const QString &line : catalogue) {
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        // Only a line whose text after the colon matches exactly is considered. The part before
        // the colon is read as hex, so "27:" gives 0x27.
        if (colon < 0 || line.mid(colon + 1) != effectName)
            continue;
        bool number = false;
        const int entry = line.left(colon).toInt(&number, 16);
        if (!number)
            continue;
        // A matching line whose number has no row is passed over, and the search goes on through
        // the later lines.
        for (const IRSpliceRow &row : kSpliceTable) {
            if (row.catalogueNumber == entry)
                return &row;
        }
    }
    return nullptr;
}

QString ConvertIRSamples(QStringView sampleText, int bitsPerSample, int count, QStringList &log)
{
    if (bitsPerSample != 24 && bitsPerSample != 32)
        return {};
    const qsizetype digits = bitsPerSample / 4;
    // At 32 bits the least significant byte is dropped.
    const qsizetype skip = bitsPerSample == 32 ? 2 : 0;
    QString words;
    // The loop ends after count samples, or when fewer digits than a whole sample remain.
    for (qsizetype at = 0; count > 0 && at + digits <= sampleText.size(); at += digits, --count) {
        // The six digits are three bytes, least significant first. Digits 4 and 5 hold the top
        // byte, which decides the sign.
        const QStringView sample = sampleText.mid(at + skip, 6);
        const QStringView top = sample.mid(4, 2);
        const bool negative = top.toInt(nullptr, 16) >= 0x80;
        // Example: sample text 563412 has top byte 12, below 0x80, so the word is 00123456. Text
        // 0000F0 gives FFF00000.
        QString word = negative ? QStringLiteral("FF") : QStringLiteral("00");
        word += top;
        word += sample.mid(2, 2);
        word += sample.mid(0, 2);
        log << word;
        words += word;
    }
    return words;
}

QString SpliceImpulseResponse(const QString &program, const QString &words, const IRSpliceRow &row)
{
    // Head characters are kept, and the program resumes at 1-based position tail, which is 0-based
    // tail - 1. For row 0x29, 703 words of 8 digits are 5624 characters, and 724 + 5624 = 6348 =
    // 6349 - 1, so the program keeps its length.
    return program.left(row.head) + words + program.mid(row.tail - 1);
}

QStringList IRFileLines(const QString &path)
{
    return {path, QFileInfo(path).fileName()};
}

IRLoadResult LoadImpulseResponseFile(const QString &path, const QByteArray &bytes, const IRSpliceRow &row,
                                     const QString &program)
{
    IRLoadResult result;
    QStringList &log = result.log;
    log << IRFileLines(path);
    log << QString::number(bytes.size());
    // The file's hex goes into the log before any check, so it is there even when the file is
    // refused.
    log << hexLine(QString(), bytes.constData(), bytes.size());

    const WavFile wav = ReadWavFile(bytes);
    // A file ReadWavFile cannot parse returns with only its path, size and hex logged.
    if (!wav.ok()) {
        result.error = wav.error;
        return result;
    }
    log << QStringLiteral("ID: ") + QString::fromLatin1(bytes.left(4));
    log << QStringLiteral("chunk size: ") + QString::number(wav.riffSize);
    // Bytes 12 to 15 as they stand, whichever chunk begins there.
    log << QStringLiteral("Subchunk ID: ") + quotedHead(QString::fromLatin1(bytes.mid(12, 4)));
    log << QStringLiteral("Subchink size: ") + QString::number(wav.fmtSize);
    log << QStringLiteral("Audio format: ") + QString::number(wav.audioFormat);
    log << QStringLiteral("Num_of_channels: ") + QString::number(wav.channels);
    log << QStringLiteral("Sample_Rate: ") + QString::number(wav.sampleRate);
    log << QStringLiteral("Byte_Rate: ") + QString::number(wav.byteRate);
    log << QStringLiteral("Block align: ") + QString::number(wav.blockAlign);
    log << QStringLiteral("Bits_per_sample: ") + QString::number(wav.bitsPerSample);
    log << QStringLiteral("subchunk2size: ") + QString::number(wav.dataSize);

    if (!wav.integerPcm) {
        result.error = QStringLiteral("The WAV file does not hold integer PCM samples (%1). "
                                      "The pedal takes 24-bit or 32-bit integer PCM.")
                           .arg(sampleFormatText(wav));
        return result;
    }
    if (wav.bitsPerSample != 24 && wav.bitsPerSample != 32) {
        result.error = QStringLiteral("The WAV file has %1 per sample. "
                                      "The pedal takes 24-bit or 32-bit samples only.")
                           .arg(counted(wav.bitsPerSample, QStringLiteral("bit"), QStringLiteral("bits")));
        return result;
    }
    const qsizetype frame = qsizetype(wav.bitsPerSample / 8) * wav.channels;
    // A frame size of zero cannot be divided by. frames is then 0, and the count check refuses the
    // file.
    const qsizetype frames = frame ? wav.dataBytes / frame : 0;
    // Example: 24-bit stereo with 6000 data bytes holds 1000 frames, enough for row 0x29's 703
    // samples.
    if (frames < row.sampleCount) {
        result.error = QStringLiteral("The WAV file holds %1. This effect takes %2.")
                           .arg(counted(frames, QStringLiteral("sample"), QStringLiteral("samples")))
                           .arg(row.sampleCount);
        return result;
    }

    log << hexLine(QStringLiteral("Audio data: "), bytes.constData() + wav.dataOffset, wav.dataBytes);
    if (wav.channels > 1)
        log << QStringLiteral("%1 channels: the samples of the first channel are taken").arg(wav.channels);
    const QString samples = firstChannelSamples(bytes, wav, row.sampleCount);
    log << QStringLiteral("irdata: ") + samples;
    // ConvertIRSamples logs each word on its own line before the joined text is logged below.
    const QString words = ConvertIRSamples(samples, wav.bitsPerSample, row.sampleCount, log);
    log << QStringLiteral("irdata swapped endianess: ") + words;

    result.programHex = SpliceImpulseResponse(program, words, row);
    log << result.programHex;
    result.closingText = QStringLiteral("Selected file data:\nName: ") + QFileInfo(path).fileName() +
                         QStringLiteral("\nSize: ") + QString::number(bytes.size()) +
                         QStringLiteral("\nSample rate: ") + QString::number(wav.sampleRate) +
                         QStringLiteral("\nBits per sample: ") + QString::number(wav.bitsPerSample);
    return result;
}

}  // namespace protocol
