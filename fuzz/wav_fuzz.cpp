// Load IR over any bytes a user could pick as a WAV file: a file is taken
// exactly when its data chunk holds N samples within the file (however far its
// size field reaches), and a taken one keeps the program's length with only the
// sample region changed, to the first N samples of the first channel.
#include "fuzz_check.h"
#include "protocol/impulse_response.h"
#include "protocol/wav_file.h"

namespace {

const QString kPath = QStringLiteral("/ir/in.wav");
// A small region, so that short inputs reach the splice.
const protocol::IRSpliceRow kRow{0x2B, 3, 100, 125};

QString program()
{
    return QString(1024, QLatin1Char('0'));
}

// The word for the sample at `at`, by plain integer arithmetic.
QString word(const QByteArray &bytes, qsizetype at, int bits)
{
    std::uint32_t value = 0;
    for (int b = bits / 8 - 1; b >= 0; --b)
        value = value << 8 | std::uint8_t(bytes[at + b]);
    const std::int32_t top = bits == 32 ? std::int32_t(value) >> 8 : std::int32_t(value << 8) >> 8;
    return QString::asprintf("%08X", unsigned(top));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static const QString original = program();
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const protocol::IRLoadResult result = protocol::LoadImpulseResponseFile(kPath, bytes, kRow, original);
    FUZZ_CHECK(result.ok() != result.programHex.isEmpty());

    const protocol::WavFile wav = protocol::ReadWavFile(bytes);
    if (!wav.ok()) {
        FUZZ_CHECK(!result.ok());
        return 0;
    }
    // The samples are bounded by the data chunk's size and by the end of the file.
    FUZZ_CHECK(wav.dataBytes == std::min<qsizetype>(wav.dataSize, bytes.size() - wav.dataOffset));

    const int bits = wav.bitsPerSample;
    const qsizetype frame = qsizetype(bits / 8) * wav.channels;
    const bool depth = wav.integerPcm && (bits == 24 || bits == 32);
    const qsizetype frames = frame ? wav.dataBytes / frame : 0;
    FUZZ_CHECK(result.ok() == (depth && frames >= kRow.sampleCount));
    if (depth && !result.ok())
        FUZZ_CHECK(result.error.contains(frames == 1 ? QStringLiteral("holds 1 sample")
                                                     : QStringLiteral("holds %1 samples").arg(frames)));
    if (!result.ok())
        return 0;

    FUZZ_CHECK(result.programHex.size() == original.size());
    FUZZ_CHECK(result.programHex.left(kRow.head) == original.left(kRow.head));
    FUZZ_CHECK(result.programHex.mid(kRow.tail - 1) == original.mid(kRow.tail - 1));
    QString words;
    for (int i = 0; i < kRow.sampleCount; ++i)
        words += word(bytes, wav.dataOffset + i * frame, bits);
    FUZZ_CHECK(result.programHex.mid(kRow.head, 8 * kRow.sampleCount) == words);
    FUZZ_CHECK(!result.closingText.isEmpty());

    // The same file as a recorder streams it: the size field never written,
    // the file ending behind the last sample taken, or one byte before it.
    QByteArray streamed = bytes;
    streamed.replace(wav.dataOffset - 4, 4, QByteArray(4, '\xFF'));
    const qsizetype end = wav.dataOffset + kRow.sampleCount * frame;
    const protocol::IRLoadResult whole =
        protocol::LoadImpulseResponseFile(kPath, streamed.left(end), kRow, original);
    // Unless the fmt chunk came after the samples and is cut off with the rest.
    FUZZ_CHECK(whole.ok() ? whole.programHex == result.programHex
                          : whole.error.contains(QStringLiteral("no fmt chunk")));
    const protocol::IRLoadResult cut =
        protocol::LoadImpulseResponseFile(kPath, streamed.left(end - 1), kRow, original);
    FUZZ_CHECK(!cut.ok());
    return 0;
}
