#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace protocol {

// Where an impulse-response effect's program holds its samples: N words
// replace the characters between the head (H characters kept) and the tail
// (taken over from character position T, counted from 1).
struct IRSpliceRow {
    int catalogueNumber;
    int sampleCount;  // N
    int head;         // H
    int tail;         // T
};

// The row of the effect whose display name in the catalogue lines
// ("27:IR Loader + 2 Band EQ") is exactly `effectName`; null when none.
const IRSpliceRow *FindSpliceRow(const QString &effectName, const QStringList &catalogue);

// The pedal's words for the samples of `sampleText` (6 hex digits a sample at
// 24 bits, 8 at 32), at most `count` of them: a sign byte, then the sample's
// top 24 bits, most significant first. Each word is also added to `log`.
// Any other depth converts nothing.
QString ConvertIRSamples(QStringView sampleText, int bitsPerSample, int count, QStringList &log);

// The program with the words in its sample region; it keeps the program's length.
QString SpliceImpulseResponse(const QString &program, const QString &words, const IRSpliceRow &row);

// Far above any impulse response's file (60 s of 24-bit stereo at 48 kHz is
// about 17 MB, and only the first few hundred samples are taken): a larger
// file is not read.
constexpr qint64 kImpulseResponseFileLimit = 64 * 1024 * 1024;

struct IRLoadResult {
    QStringList log;        // every line written, in order, also when refused; a file's hex as the log keeps it
    QString error;          // why the file was refused; empty when it was taken
    QString programHex;     // the spliced program
    QString closingText;    // the box shown at the end

    bool ok() const { return error.isEmpty(); }
};

// The lines logged before the file is read: its path, then its name alone.
QStringList IRFileLines(const QString &path);

// Load IR from the file's bytes into the effect's program.
IRLoadResult LoadImpulseResponseFile(const QString &path, const QByteArray &bytes, const IRSpliceRow &row,
                                     const QString &program);

}  // namespace protocol
