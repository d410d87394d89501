/*
 * Tests the Load IR menu item. Each test writes a WAV file built with the wav helpers, scripts the
 * open-file dialog to return its path, and triggers the menu. It then checks the hex image left in
 * IRProgramHex, the dialogs shown, the lines logged and, after Upload, the bytes the pedal
 * received. expectedImage rebuilds the image on its own, from the effect's resource program with
 * the sample words spliced in at a given offset, so that the editor's result is compared against
 * an independent build. The refusal test first loads one good file, then checks that no refused
 * load changes that image or the effect it belongs to.
 */
#include "support/editor_fixture.h"
#include "support/file_reads.h"
#include "support/wav_writer.h"

#include "protocol/hex_codec.h"
#include "window_context/resource_lines.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>

namespace {

class LoadIRTest : public EditorTest {
protected:
    // Only the application is started here: the upload tests connect the pedal themselves, and the
    // refusal test runs with no pedal at all.
    void SetUp() override { start(); }

    void selectIREffect(const QString &name) { selectEffect(MainUnit::kImpulseResponseCategory, name); }

    // The dialog hands back `path` for the next open-file request; an empty path acts as a
    // cancelled dialog.
    void loadIR(const QString &path)
    {
        dialogs.files = {path};
        main().menuLoadIR->trigger();
    }

    // The effect's own program with the words in its sample region.
    static QString expectedImage(const QString &effect, int head, const QString &words)
    {
        const QString program = LoadResourceText(EffectResourceName(effect)).at(0);
        // The words overwrite characters without changing the program's length: with head 460,
        // characters 0 to 459 stay, the next words.size() characters are replaced, and the rest
        // follow unchanged.
        return program.left(head) + words + program.mid(head + words.size());
    }
};

TEST_F(LoadIRTest, LoadedResponseIsWhatThePedalReceives)
{
    connectPedal();
    selectIREffect(QStringLiteral("IR Loader with Tone"));
    ASSERT_TRUE(main().menuLoadIR->isEnabled());
    const std::vector<std::int32_t> values = wav::sampleValues(1000, 32);
    const QByteArray file = wav::riff({wav::fmt(wav::kPcm, 1, 32, 96000), wav::chunk("data", wav::samples(values, 32))});
    const QString path = writeFile(QStringLiteral("room.wav"), file);
    // Only lines logged by this load are checked, so anything logged while connecting and
    // selecting is left out.
    const int before = log().size();

    loadIR(path);

    const QString image = expectedImage(QStringLiteral("IR Loader with Tone"), 460, wav::words(values, 32, 912));
    EXPECT_EQ(app->main.IRProgramHex, image);
    EXPECT_EQ(dialogs.texts(ScriptedDialogs::Kind::OpenFile), QStringList{"Wave Files (*.wav)|*.wav"});
    EXPECT_EQ(dialogs.lastFilterIndex, 1);
    EXPECT_EQ(dialogs.texts(ScriptedDialogs::Kind::Message),
              QStringList{QStringLiteral("Selected file data:\nName: room.wav\nSize: %1\nSample rate: 96000\n"
                                         "Bits per sample: 32")
                              .arg(file.size())});
    const QStringList logged = log().mid(before);
    ASSERT_GE(logged.size(), 4);
    // The load logs the full path, the file name, the size and the whole file as uppercase hex
    // before anything else, and logs the finished image last.
    EXPECT_EQ(logged.mid(0, 4), (QStringList{path, "room.wav", QString::number(file.size()),
                                             QString::fromLatin1(file.toHex().toUpper())}));
    EXPECT_EQ(logged.last(), image);
    // The effect's stored resource line is left untouched: the loaded image is kept apart in
    // IRProgramHex.
    EXPECT_EQ(app->main.ResourceLines.value(0), LoadResourceText(QStringLiteral("ir_loader_with_tone")).at(0));

    dialogs.clear();
    ui().btnUpload->click();
    EXPECT_EQ(dialogs.texts(), QStringList{"Upload the selected effect?"});
    // Upload sends the image decoded from hex to bytes, and as exactly one upload.
    EXPECT_EQ(pedal.written(), protocol::HexToText(image));
    EXPECT_EQ(pedal.uploadCount(), 1);
}

TEST_F(LoadIRTest, EachLoadStartsFromTheSelectedEffectsOwnProgram)
{
    connectPedal();
    const std::vector<std::int32_t> first = wav::sampleValues(703, 24);
    const std::vector<std::int32_t> second = wav::sampleValues(703, 32);
    const QString firstPath = writeFile(QStringLiteral("a.wav"), wav::canonical(24, 703));
    const QString secondPath = writeFile(QStringLiteral("b.wav"), wav::canonical(32, 703));

    selectIREffect(QStringLiteral("Overdrive + IR"));
    loadIR(firstPath);
    EXPECT_EQ(app->main.IRProgramHex, expectedImage(QStringLiteral("Overdrive + IR"), 724, wav::words(first, 24, 703)));

    // Loaded for another effect: its upload is refused until one is loaded for it.
    selectIREffect(QStringLiteral("Distortion + IR"));
    // The image still belongs to Overdrive + IR, so Upload for Distortion + IR writes nothing and
    // shows one message.
    ui().btnUpload->click();
    EXPECT_TRUE(pedal.written().isEmpty());
    EXPECT_EQ(dialogs.texts(ScriptedDialogs::Kind::Message).size(), 1);

    loadIR(secondPath);
    const QString image = expectedImage(QStringLiteral("Distortion + IR"), 740, wav::words(second, 32, 703));
    EXPECT_EQ(app->main.IRProgramHex, image);
    ui().btnUpload->click();
    EXPECT_EQ(pedal.written(), protocol::HexToText(image));
}

// One good load, then a table of bad ones; each must leave the image and its owning effect as the
// good load left them.
TEST_F(LoadIRTest, RefusalsLeaveTheLoadedResponseAsItWas)
{
    selectIREffect(QStringLiteral("IR Loader + 2 Band EQ"));
    loadIR(writeFile(QStringLiteral("good.wav"), wav::canonical(24, 882)));
    const QString loaded = app->main.IRProgramHex;
    ASSERT_FALSE(loaded.isEmpty());

    const QString sixteen = writeFile(QStringLiteral("cd.wav"), wav::canonical(16, 2000));
    const QString shortFile = writeFile(QStringLiteral("short.wav"), wav::canonical(24, 881));
    const QString missing = filePath(QStringLiteral("gone.wav"));
    // A good file with zeros behind it, one byte more than any impulse response takes.
    const QString huge = writeFile(QStringLiteral("huge.wav"), wav::canonical(24, 882));
    // 64 × 1024 × 1024 + 1 = 67108865 bytes, the count that the expected message quotes.
    ASSERT_TRUE(QFile::resize(huge, 64 * 1024 * 1024 + 1));
    const QString zero = filePath(QStringLiteral("zero.wav"));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), zero));
    const QString pipe = filePath(QStringLiteral("pipe.wav"));
    ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString folder = filePath(QStringLiteral("folder.wav"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString shortRead = filePath(QStringLiteral("short read.wav"));
    ASSERT_TRUE(QFile::link(shortReadingFile(), shortRead));
    // Records every read of the huge file; the final check requires that none happened, so the
    // refusal must come from the size alone.
    const FileReads hugeReads(huge);
    const QString notAFile =
        QStringLiteral("\"%1\" cannot be loaded. It is a folder, a device or a pipe, not a file. Choose a WAV file.");
    const struct {
        const char *what;
        QString selected;  // SelectedEffectName, as Open FX may leave it
        QString path;      // empty: the dialog is cancelled
        QString error;     // empty: no box at all
        int linesLogged;
        bool fileAsked;
    } cases[] = {
        {"cancelled", "IR Loader + 2 Band EQ", QString(), "", 0, true},
        {"16-bit", "IR Loader + 2 Band EQ", sixteen, "The pedal takes 24-bit or 32-bit samples only.", 15, true},
        {"too few samples", "IR Loader + 2 Band EQ", shortFile, "holds 881 samples. This effect takes 882.", 15, true},
        {"missing file", "IR Loader + 2 Band EQ", missing, "Cannot open file", 2, true},
        {"larger than any impulse response", "IR Loader + 2 Band EQ", huge,
         QStringLiteral("\"%1\" holds 67108865 bytes, more than any impulse response (at most 64 MB). Nothing was "
                        "loaded: choose the WAV file of an impulse response.")
             .arg(huge),
         2, true},
        {"a link to an endless device", "IR Loader + 2 Band EQ", zero, notAFile.arg(zero), 2, true},
        {"a pipe", "IR Loader + 2 Band EQ", pipe, notAFile.arg(pipe), 2, true},
        {"a folder", "IR Loader + 2 Band EQ", folder, notAFile.arg(folder), 2, true},
        {"fewer bytes than its size says", "IR Loader + 2 Band EQ", shortRead,
         QStringLiteral("Cannot read file \"%1\". Only ").arg(shortRead), 2, true},
        {"effect without a row", "Overdrive", sixteen, "The selected effect takes no impulse response", 0, false},
        {"no effect", "", sixteen, "The selected effect takes no impulse response", 0, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Set directly rather than through the lists, so that an effect with no impulse-response
        // row, or none at all, can be tried.
        app->main.SelectedEffectName = c.selected;
        dialogs.clear();
        const int before = log().size();
        loadIR(c.path);
        EXPECT_EQ(app->main.IRProgramHex, loaded);
        EXPECT_EQ(app->main.IRProgramEffect, QStringLiteral("IR Loader + 2 Band EQ"));
        EXPECT_EQ(log().size() - before, c.linesLogged);
        EXPECT_EQ(dialogs.texts(ScriptedDialogs::Kind::OpenFile).size(), c.fileAsked ? 1 : 0);
        // No refused case shows the file summary that a successful load shows.
        EXPECT_TRUE(dialogs.texts(ScriptedDialogs::Kind::Message).isEmpty());
        const QStringList errors = dialogs.texts(ScriptedDialogs::Kind::Error);
        if (c.error.isEmpty()) {
            EXPECT_TRUE(errors.isEmpty());
        } else {
            ASSERT_EQ(errors.size(), 1);
            EXPECT_TRUE(errors[0].contains(c.error)) << errors[0].toStdString();
        }
    }
    // Its size alone refused it.
    EXPECT_FALSE(hugeReads.any());
}

}  // namespace
