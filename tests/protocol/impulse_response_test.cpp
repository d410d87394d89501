/*
 * Tests the impulse-response path: ConvertIRSamples turns little-endian WAV samples into 8-digit
 * words, FindSpliceRow finds an effect's row in the effect_list catalogue, and
 * LoadImpulseResponseFile parses a WAV file, logs each header field and sample, and splices the
 * first sampleCount words into the effect's program hex. The tests build files with the wav
 * helpers, take rows and programs from the resources, and check the log, the spliced image, the
 * closing text and the messages for refused files.
 */
#include "protocol/impulse_response.h"
#include "support/wav_writer.h"
#include "window_context/resource_lines.h"

#include <gtest/gtest.h>

namespace {

using protocol::IRLoadResult;
using protocol::IRSpliceRow;

// The path is the log's first line, and its last component, cab.wav, is the second line and the
// name in the closing text.
const QString kPath = QStringLiteral("/home/player/irs/cab.wav");

// Looks up the splice row of an effect by its exact name and throws when there is none, so a test
// on an unknown effect stops at once instead of reading through a null row.
const IRSpliceRow &rowOf(const QString &effect)
{
    // Loaded on the first call and kept for every later lookup.
    static const QStringList catalogue = LoadResourceText(QStringLiteral("effect_list"));
    const IRSpliceRow *row = protocol::FindSpliceRow(effect, catalogue);
    if (!row)
        throw std::runtime_error("no row for " + effect.toStdString());
    return *row;
}

// The program hex of an effect is the first line of its resource; value(0) gives an empty string
// when the resource has no lines.
QString programOf(const QString &effect)
{
    return LoadResourceText(EffectResourceName(effect)).value(0);
}

// Returns what follows the label on the first log line that starts with it, or <missing>, which no
// expected value here equals, so an absent line fails the comparison instead of passing as empty.
QString lineAfter(const QStringList &log, const QString &label)
{
    for (const QString &line : log) {
        if (line.startsWith(label))
            return line.mid(label.size());
    }
    return QStringLiteral("<missing>");
}

// Each sample is read little-endian and written as a sign byte followed by its three most
// significant bytes: 24-bit 56 34 12 is 0x123456, giving 00123456, and 00 00 80 has the top bit
// set, giving FF800000. A 32-bit sample drops its lowest byte, so 9A 78 56 34 gives 00345678.
// Depths other than 24 and 32 give no words.
TEST(ConvertIRSamples, SignByteThenTheTopThreeBytes)
{
    const struct {
        int bits;
        const char *samples;
        int count;
        const char *words;
    } cases[] = {
        {24, "563412", 1, "00123456"},
        {24, "FFFF7F", 1, "007FFFFF"},
        {24, "000080", 1, "FF800000"},
        {24, "FFFFFF", 1, "FFFFFFFF"},
        {32, "9A785634", 1, "00345678"},
        {32, "00000080", 1, "FF800000"},
        {24, "563412000080FFFFFF", 2, "00123456FF800000"},  // no more than asked for
        {32, "9A78563400000080", 5, "00345678FF800000"},    // no more than there are
        {24, "5634120000", 2, "00123456"},                  // an incomplete sample is not one
        {16, "3412", 1, ""},
        {8, "80", 1, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.samples);
        QStringList log;
        // count caps the words, and so does the text: only whole samples are converted, so five
        // bytes at 24 bits give one word.
        const QString words = protocol::ConvertIRSamples(QString::fromLatin1(c.samples), c.bits, c.count, log);
        EXPECT_EQ(words, QString::fromLatin1(c.words));
        // One logged line per word, in order.
        EXPECT_EQ(log.join(QString()), words);
        for (const QString &line : log)
            EXPECT_EQ(line.size(), 8);
    }
}

TEST(FindSpliceRow, EveryEffectOfTheCategoryAndNoOther)
{
    const struct {
        const char *effect;
        int entry;  // 0: no row
        int samples;
    } cases[] = {
        {"IR Loader + 2 Band EQ", 0x27, 882},
        {"Overdrive + IR", 0x29, 703},
        {"Distortion + IR", 0x2A, 703},
        {"IR Loader with Tone", 0x2B, 912},
        {"ir loader with tone", 0, 0},
        {"Overdrive", 0, 0},
        {"", 0, 0},
    };
    const QStringList catalogue = LoadResourceText(QStringLiteral("effect_list"));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.effect);
        // The name must match exactly: the lower-case spelling and the plain Overdrive find no
        // row.
        const IRSpliceRow *row = protocol::FindSpliceRow(QString::fromLatin1(c.effect), catalogue);
        if (c.entry == 0) {
            EXPECT_EQ(row, nullptr);
            continue;
        }
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->catalogueNumber, c.entry);
        EXPECT_EQ(row->sampleCount, c.samples);
        // The region from head up to one short of tail holds 8 digits per sample: for 882 samples
        // tail - head - 1 is 7056.
        EXPECT_EQ(row->tail - row->head - 1, 8 * row->sampleCount);
    }
}

// For every effect that takes an impulse response and both depths: the image
// keeps the program's length, and only the region changes, to the words.
TEST(LoadImpulseResponse, SplicesIntoEachEffectsOwnRegion)
{
    for (const char *name : {"IR Loader + 2 Band EQ", "Overdrive + IR", "Distortion + IR", "IR Loader with Tone"}) {
        const QString effect = QString::fromLatin1(name);
        const IRSpliceRow &row = rowOf(effect);
        const QString program = programOf(effect);
        // The region is where the program holds its placeholder samples.
        ASSERT_EQ(program.mid(row.head, 8), QStringLiteral("FF800000")) << name;
        // The program must reach at least to tail - 1, where its unchanged rest starts, or the
        // comparisons below would read past its end.
        ASSERT_GE(program.size(), row.tail - 1) << name;
        for (int bits : {24, 32}) {
            SCOPED_TRACE(QStringLiteral("%1 at %2 bits").arg(effect).arg(bits).toStdString());
            // Forty samples more than the effect takes, so the loader must stop at sampleCount
            // rather than take the whole data chunk.
            const std::vector<std::int32_t> values = wav::sampleValues(row.sampleCount + 40, bits);
            const QByteArray file =
                wav::riff({wav::fmt(wav::kPcm, 1, bits), wav::chunk("data", wav::samples(values, bits))});

            const IRLoadResult result = protocol::LoadImpulseResponseFile(kPath, file, row, program);

            ASSERT_TRUE(result.ok()) << result.error.toStdString();
            const QString words = wav::words(values, bits, row.sampleCount);
            // The raw sample hex is bits / 4 digits per sample: 882 samples at 24 bits give 5292
            // digits, at 32 bits 7056.
            EXPECT_EQ(lineAfter(result.log, QStringLiteral("irdata: ")).size(), row.sampleCount * bits / 4);
            EXPECT_EQ(lineAfter(result.log, QStringLiteral("irdata swapped endianess: ")), words);
            const QString &image = result.programHex;
            // The splice replaces the region in place, so the image keeps the program's length and
            // its text before head and from tail - 1 on.
            EXPECT_EQ(image.size(), program.size());
            EXPECT_EQ(image.left(row.head), program.left(row.head));
            EXPECT_EQ(image.mid(row.head, 8 * row.sampleCount), words);
            EXPECT_EQ(image.mid(row.tail - 1), program.mid(row.tail - 1));
            // The final log line is the spliced image itself.
            EXPECT_EQ(result.log.last(), image);
        }
    }
}

// A file's hex goes into the log as far as the log keeps a line; the
// samples taken, the splice and the closing box are those of the whole file.
TEST(LoadImpulseResponse, AFileLongerThanALogLineIsLoggedByItsHead)
{
    const IRSpliceRow &row = rowOf(QStringLiteral("IR Loader with Tone"));
    const std::vector<std::int32_t> values = wav::sampleValues(40000, 24);
    const QByteArray data = wav::samples(values, 24);
    const QByteArray file = wav::riff({wav::fmt(wav::kPcm, 1, 24, 48000), wav::chunk("data", data)});
    // 40000 samples of 3 bytes plus the 44-byte canonical header make 120044 bytes, or 240088 hex
    // digits.
    ASSERT_EQ(file.size(), 120044);

    const IRLoadResult result = protocol::LoadImpulseResponseFile(kPath, file, row, programOf("IR Loader with Tone"));

    ASSERT_TRUE(result.ok()) << result.error.toStdString();
    const QString fileHex = QString::fromLatin1(file.toHex().toUpper());
    const QString dataHex = QString::fromLatin1(data.toHex().toUpper());
    ASSERT_GE(result.log.size(), 4);
    // The file's hex line keeps its first 131200 characters and counts the rest: 240088 - 131200 =
    // 108888.
    EXPECT_EQ(result.log[3], fileHex.left(131200) + QStringLiteral(" ... [108888 characters left out]"));
    // The 12-character label counts toward the 131200, so 131188 of the 240000 digits are kept and
    // 240012 - 131200 = 108812 are left out.
    EXPECT_EQ(result.log.filter(QStringLiteral("Audio data: ")),
              QStringList{QStringLiteral("Audio data: ") + dataHex.left(131188) +
                          QStringLiteral(" ... [108812 characters left out]")});
    const QString words = wav::words(values, 24, row.sampleCount);
    // Only the samples the effect takes are converted, 6 digits each at 24 bits, a line short
    // enough to stay whole.
    EXPECT_EQ(lineAfter(result.log, QStringLiteral("irdata: ")), dataHex.left(6 * row.sampleCount));
    EXPECT_EQ(lineAfter(result.log, QStringLiteral("irdata swapped endianess: ")), words);
    EXPECT_EQ(result.programHex.mid(row.head, 8 * row.sampleCount), words);
    EXPECT_EQ(result.log.last(), result.programHex);
    // The closing box gives the whole file's size, not the logged part.
    EXPECT_TRUE(result.closingText.contains(QStringLiteral("\nSize: 120044\n")));
}

TEST(LoadImpulseResponse, CanonicalFileLogsEveryStepInOrder)
{
    const IRSpliceRow &row = rowOf(QStringLiteral("IR Loader with Tone"));
    const std::vector<std::int32_t> values = wav::sampleValues(row.sampleCount, 24);
    const QByteArray data = wav::samples(values, 24);
    const QByteArray file = wav::riff({wav::fmt(wav::kPcm, 1, 24, 44100), wav::chunk("data", data)});
    // 912 samples of 3 bytes after the 44-byte header make 2780 bytes.
    ASSERT_EQ(file.size(), 44 + 3 * 912);

    const IRLoadResult result = protocol::LoadImpulseResponseFile(kPath, file, row, programOf("IR Loader with Tone"));

    ASSERT_TRUE(result.ok()) << result.error.toStdString();
    const QString samples = QString::fromLatin1(data.toHex().toUpper());
    // 2736 data bytes at two hex digits each.
    ASSERT_EQ(samples.size(), 5472);
    // The header lines follow the fields in file order: chunk size is the file size less 8, byte
    // rate 44100 × 3 = 132300, block align 3 bytes per frame, and subchunk2size 3 × 912 = 2736.
    QStringList expected = {kPath,
                            "cab.wav",
                            QString::number(file.size()),
                            QString::fromLatin1(file.toHex().toUpper()),
                            "ID: RIFF",
                            QStringLiteral("chunk size: ") + QString::number(file.size() - 8),
                            "Subchunk ID: fmt ",
                            "Subchink size: 16",
                            "Audio format: 1",
                            "Num_of_channels: 1",
                            "Sample_Rate: 44100",
                            "Byte_Rate: 132300",
                            "Block align: 3",
                            "Bits_per_sample: 24",
                            "subchunk2size: 2736",
                            QStringLiteral("Audio data: ") + samples,
                            QStringLiteral("irdata: ") + samples};
    const QString words = wav::words(values, 24, row.sampleCount);
    // After the sample hex, each converted word gets a line of its own, then come the joined words
    // and the image.
    for (int i = 0; i < row.sampleCount; ++i)
        expected << words.mid(8 * i, 8);
    expected << QStringLiteral("irdata swapped endianess: ") + words << result.programHex;
    EXPECT_EQ(result.log, expected);
    EXPECT_EQ(result.closingText,
              QStringLiteral("Selected file data:\nName: cab.wav\nSize: 2780\nSample rate: 44100\nBits per sample: 24"));
}

// Files laid out otherwise than the canonical one give the same samples.
TEST(LoadImpulseResponse, ReadsTheChunksWhereverTheyStand)
{
    const IRSpliceRow &row = rowOf(QStringLiteral("Overdrive + IR"));
    // Overdrive + IR takes 703 samples, so a mono 24-bit data chunk holds 2109 bytes.
    const int n = row.sampleCount;
    const std::vector<std::int32_t> v24 = wav::sampleValues(n, 24);
    const QByteArray list = wav::chunk("LIST", QByteArray("INFOISFT\x05\0\0\0kalv", 17));
    const QByteArray unprintable = wav::chunk("\x01\0\x1B\x07", QByteArray(6, 'x'));
    const QByteArray data24 = wav::chunk("data", wav::samples(v24, 24));
    // The words compared below come from v24 for every case, so the first n of these values must
    // be those of v24.
    const QByteArray longer = wav::samples(wav::sampleValues(n + 5000, 24), 24);
    const auto hex = [](const QByteArray &bytes) { return QString::fromLatin1(bytes.toHex().toUpper()); };
    // Subchunk ID is that of the first chunk after the RIFF header, while the logged size,
    // channels and bits come from the fmt chunk wherever it stands.
    const struct {
        const char *what;
        QByteArray file;
        const char *subchunkId;
        const char *subchunkSize;
        const char *channels;
        QString dataHex;
        const char *dataSize;
    } cases[] = {
        {"LIST before fmt", wav::riff({list, wav::fmt(wav::kPcm, 1, 24), data24}), "LIST", "16", "1",
         hex(wav::samples(v24, 24)), "2109"},
        // Its ID quoted in the log with visible marks for the control bytes.
        {"unprintable chunk before fmt", wav::riff({unprintable, wav::fmt(wav::kPcm, 1, 24), data24}),
         "\u2401\u2400\u241B\u2407", "16", "1", hex(wav::samples(v24, 24)), "2109"},
        {"LIST between fmt and data", wav::riff({wav::fmt(wav::kPcm, 1, 24), list, data24}), "fmt ", "16", "1",
         hex(wav::samples(v24, 24)), "2109"},
        // The data chunk's size bounds its samples: the LIST's bytes are no samples.
        {"LIST after data", wav::riff({wav::fmt(wav::kPcm, 1, 24), data24, list}), "fmt ", "16", "1",
         hex(wav::samples(v24, 24)), "2109"},
        {"extensible PCM", wav::riff({wav::extensibleFmt(wav::kPcm, 1, 24), data24}), "fmt ", "40", "1",
         hex(wav::samples(v24, 24)), "2109"},
        {"stereo", wav::canonical(24, n, 2), "fmt ", "16", "2", hex(wav::samples(v24, 24, 2)), "4218"},
        {"more samples than taken", wav::canonical(24, n + 5000), "fmt ", "16", "1", hex(longer), "17109"},
        // A recorder that never came back to write the size (nor the pad byte): the samples run to the end.
        {"data size left at FFFFFFFF", wav::withDataSize(wav::canonical(24, n + 5000), 0xFFFFFFFF).chopped(1), "fmt ",
         "16", "1", hex(longer), "4294967295"},
        // Cut by its pad byte and 7 sample bytes.
        {"cut short after enough samples", wav::canonical(24, n + 5000).chopped(8), "fmt ", "16", "1",
         hex(longer.chopped(7)), "17109"},
    };
    const QString program = programOf(QStringLiteral("Overdrive + IR"));
    const QString words = wav::words(v24, 24, n);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const IRLoadResult result = protocol::LoadImpulseResponseFile(kPath, c.file, row, program);
        ASSERT_TRUE(result.ok()) << result.error.toStdString();
        EXPECT_EQ(lineAfter(result.log, QStringLiteral("Subchunk ID: ")), QString::fromUtf8(c.subchunkId));
        EXPECT_EQ(lineAfter(result.log, QStringLiteral("Subchink size: ")), QString::fromLatin1(c.subchunkSize));
        EXPECT_EQ(lineAfter(result.log, QStringLiteral("Num_of_channels: ")), QString::fromLatin1(c.channels));
        EXPECT_EQ(lineAfter(result.log, QStringLiteral("Bits_per_sample: ")), QStringLiteral("24"));
        // Stereo doubles the data size to 4218 and 5703 mono samples make 17109; a size field of
        // FFFFFFFF is logged as its unsigned value, 4294967295.
        EXPECT_EQ(lineAfter(result.log, QStringLiteral("subchunk2size: ")), QString::fromLatin1(c.dataSize));
        EXPECT_EQ(lineAfter(result.log, QStringLiteral("Audio data: ")), c.dataHex);
        EXPECT_EQ(lineAfter(result.log, QStringLiteral("irdata swapped endianess: ")), words);
        // The note on taking the first channel appears exactly when the file is stereo.
        EXPECT_EQ(result.log.contains(QStringLiteral("2 channels: the samples of the first channel are taken")),
                  QString::fromLatin1(c.channels) == QStringLiteral("2"));
        // Whatever the layout, the same first n words land in the region.
        EXPECT_EQ(result.programHex.mid(row.head, 8 * n), words);
    }
}

TEST(LoadImpulseResponse, RefusesWhatThePedalCannotTake)
{
    const IRSpliceRow &row = rowOf(QStringLiteral("IR Loader + 2 Band EQ"));
    // IR Loader + 2 Band EQ takes 882 samples, so every file one sample short reports 881.
    const int n = row.sampleCount;
    const QByteArray canonical = wav::canonical(24, n);
    QByteArray notWave = canonical;
    // Bytes 8 to 11 are the RIFF form type; overwriting them leaves a RIFF file that is not WAVE.
    notWave.replace(8, 4, "AVI ");
    // Fourteen bytes of the fmt body under a fmt chunk header, fewer than the 16 a plain fmt chunk
    // holds.
    const QByteArray shortFmt = wav::chunk("fmt ", wav::fmt(wav::kPcm, 1, 24).mid(8, 14));
    const QByteArray data24 = wav::chunk("data", wav::samples(wav::sampleValues(n, 24), 24));
    // The PCM code, but the GUID's last byte is not the standard one's.
    QByteArray foreignPcm = wav::extensibleFmt(wav::kPcm, 1, 24);
    foreignPcm[foreignPcm.size() - 1] = '\x72';
    // In these files the RIFF header takes bytes 0 to 11, the fmt header 12 to 19, its body up to
    // 35 and the next chunk header 36 to 43, so left(30) ends in the fmt body, left(40) inside a
    // chunk header, and the replace at 40 sets the size of the chunk after fmt. A data size of
    // FFFFFFFF is refused only for too few samples, while the same size on the LIST is refused as
    // a short file. Samples are counted per channel, so 881 stereo frames report 881.
    const struct {
        const char *what;
        QByteArray file;
        const char *message;
        bool headerLogged;
    } cases[] = {
        {"not a WAV at all", QByteArray("just some text, long enough to pass for a header\n"), "not a WAV file", false},
        {"empty", QByteArray(), "not a WAV file", false},
        {"RIFF but not WAVE", notWave, "not a WAV file", false},
        {"cut inside the RIFF header", canonical.left(10), "not a WAV file", false},
        {"cut inside the fmt chunk", canonical.left(30), "shorter than its headers say", false},
        {"cut inside a chunk header", canonical.left(40), "shorter than its headers say", false},
        {"cut inside the last sample", canonical.chopped(1), "holds 881 samples. This effect takes 882.", true},
        {"data size left at FFFFFFFF, too few samples", wav::withDataSize(wav::canonical(24, n - 1), 0xFFFFFFFF),
         "holds 881 samples. This effect takes 882.", true},
        {"data chunk too short, another chunk behind it",
         wav::riff({wav::fmt(wav::kPcm, 1, 24), wav::chunk("data", wav::samples(wav::sampleValues(n - 1, 24), 24)),
                    wav::chunk("LIST", QByteArray(3 * n, 'x'))}),
         "holds 881 samples. This effect takes 882.", true},
        {"a chunk before the data running past the end",
         wav::riff({wav::fmt(wav::kPcm, 1, 24), wav::chunk("LIST", QByteArray(4, 'x')),
                    wav::chunk("data", QByteArray(3 * n, 'x'))})
             .replace(40, 4, "\xFF\xFF\xFF\xFF"),
         "shorter than its headers say", false},
        {"no fmt chunk", wav::riff({wav::chunk("data", QByteArray(3 * n, 'x'))}), "no fmt chunk", false},
        {"no data chunk", wav::riff({wav::fmt(wav::kPcm, 1, 24)}), "no data chunk", false},
        {"fmt chunk too short", wav::riff({shortFmt, wav::chunk("data", QByteArray(3 * n, 'x'))}), "fmt chunk is too short",
         false},
        {"16-bit", wav::canonical(16, n), "24-bit or 32-bit samples only", true},
        {"8-bit", wav::canonical(8, n), "24-bit or 32-bit samples only", true},
        {"32-bit float",
         wav::riff({wav::fmt(wav::kFloat, 1, 32), wav::chunk("data", wav::samples(wav::sampleValues(n, 32), 32))}),
         "does not hold integer PCM samples (audio format 3, floating point).", true},
        {"extensible float",
         wav::riff({wav::extensibleFmt(wav::kFloat, 1, 32),
                    wav::chunk("data", wav::samples(wav::sampleValues(n, 32), 32))}),
         "does not hold integer PCM samples (extensible format, sub-format 3, floating point).", true},
        {"extensible A-law", wav::riff({wav::extensibleFmt(6, 1, 24), data24}),
         "does not hold integer PCM samples (extensible format, sub-format 6).", true},
        {"extensible, its fmt chunk too short for a sub-format",
         wav::riff({wav::fmt(wav::kExtensible, 1, 24), data24}),
         "does not hold integer PCM samples (extensible format without a known sub-format).", true},
        {"extensible PCM code in a foreign sub-format", wav::riff({foreignPcm, data24}),
         "does not hold integer PCM samples (extensible format without a known sub-format).", true},
        {"one sample short", wav::canonical(24, n - 1), "holds 881 samples. This effect takes 882.", true},
        {"one sample short in stereo", wav::canonical(32, n - 1, 2), "holds 881 samples", true},
        {"a single sample", wav::canonical(24, 1), "holds 1 sample. This effect takes 882.", true},
        {"1-bit", wav::canonical(1, n), "has 1 bit per sample.", true},
        {"no channels", wav::riff({wav::fmt(wav::kPcm, 0, 24), wav::chunk("data", QByteArray(3 * n, 'x'))}),
         "holds 0 samples", true},
    };
    const QString program = programOf(QStringLiteral("IR Loader + 2 Band EQ"));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const IRLoadResult result = protocol::LoadImpulseResponseFile(kPath, c.file, row, program);
        EXPECT_FALSE(result.ok());
        EXPECT_TRUE(result.error.contains(QString::fromLatin1(c.message))) << result.error.toStdString();
        EXPECT_TRUE(result.programHex.isEmpty());
        EXPECT_TRUE(result.closingText.isEmpty());
        // The file is logged; a header only when it was read; no sample ever.
        EXPECT_EQ(result.log.mid(0, 4),
                  (QStringList{kPath, "cab.wav", QString::number(c.file.size()),
                               QString::fromLatin1(c.file.toHex().toUpper())}));
        // 15 is the four file lines plus eleven header lines, from ID: RIFF to subchunk2size; the
        // cases refused before those are read log only the four.
        EXPECT_EQ(result.log.size(), c.headerLogged ? 15 : 4);
    }
}

}  // namespace
