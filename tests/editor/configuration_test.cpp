/*
 * Tests the editor's Save and Load Configuration commands against a simulated pedal. Save asks the
 * pedal for its values and writes them into one text file per effect, one item per line: the
 * values, then the assignment names, the reverse flags, the minimum percents and the maximum
 * percents. Load reads that file back into the parameter window and sends the moved values to the
 * pedal. Each test runs an effect through the fixture, drives widgets and menu actions, and then
 * checks the dialog texts, the file and the bytes written to the pedal. The helpers below all use
 * the same per-effect path, so a test can seed, damage or inspect the file the commands use.
 */
#include "fx_parameters/parameter_window_fixture.h"

#include "pedal_sim/reply_faults.h"
#include "support/file_reads.h"

#include <QFile>
#include <QTimer>

#include <functional>

#include <sys/stat.h>

namespace {

class ConfigurationTest : public PedalRoundTripTest {
protected:
    // Builds the documents-relative path of an effect's file from its name, so "Fuzz" becomes
    // Fuzz.txt in the effect folder; every helper and check below goes through it.
    QString filePath(const QString &effect) const
    {
        return documentsPath(QStringLiteral("KALVEN/Vireo/") + effect + QStringLiteral(".txt"));
    }

    QByteArray fileText(const QString &effect) const
    {
        QFile file(filePath(effect));
        // A missing or unopenable file reads as an empty array, so an empty result cannot tell "no
        // file" from an empty file.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    void writeFile(const QString &effect, const QByteArray &text) const
    {
        QFile file(filePath(effect));
        // ASSERT_TRUE returns only from this helper, so after a failed open the calling test goes
        // on, already marked failed.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
};

// Save must record what it read back from the pedal, not just the widgets: the last lines show 1
// for every minimum even where the assigned pot reads something else back.
TEST_F(ConfigurationTest, SaveRecordsWhatThePedalHolds)
{
    runOnPedal(Gain, QStringLiteral("Fuzz"));  // S = 4, P = 3
    window().PotTrackBars[0]->setValue(1023);
    window().PotTrackBars[1]->setValue(512);
    // Clicking switch 3 turns it on, which the file records as 1023 on the fourth value line.
    QTest::mouseClick(window().SwitchControls[3], Qt::LeftButton);
    // Index 0 of assignment box 1 is written as "I" on the sixth line; slots with no assignment
    // are written as NA.
    window().AssignBoxes[1]->setCurrentIndex(0);
    window().ReverseCheckBoxes[2]->setChecked(true);
    ui().btnAssign->click();

    main().menuSaveConfiguration->trigger();
    EXPECT_EQ(dialogs.texts(), QStringList{"FX Configuration File Saved"});
    EXPECT_TRUE(pedal.written().contains(QByteArray("\x02\x04", 2)));  // read first
    EXPECT_EQ(fileText(QStringLiteral("Fuzz")), QByteArray("1023\n512\n0\n1023\n"
                                                          "NA\nI\nNA\nNA\n"
                                                          "F\nF\nT\nF\n"
                                                          "1\n1\n1\n"  // 0, and 8 read back for the assigned pot
                                                          "100\n100\n100\n"));
}

// A pedal answer cut to 40 bytes makes the read incomplete, so Save must leave the old file as it
// was and offer both configuration commands again afterwards.
TEST_F(ConfigurationTest, SaveWritesNothingForAReadThatFailed)
{
    runOnPedal(Gain, QStringLiteral("Fuzz"));
    writeFile(QStringLiteral("Fuzz"), "old\n");
    pedal.shapeAnswers(sim::faults::cutTo(40));
    main().menuSaveConfiguration->trigger();
    ASSERT_EQ(dialogs.texts().size(), 1);
    EXPECT_TRUE(dialogs.texts()[0].startsWith(QStringLiteral("Nothing was saved. The pedal's answer to the read "
                                                             "request was incomplete")));
    EXPECT_EQ(fileText(QStringLiteral("Fuzz")), QByteArray("old\n"));
    EXPECT_TRUE(main().menuSaveConfiguration->isEnabled());
    EXPECT_TRUE(main().menuLoadConfiguration->isEnabled());
}

// The late answer keeps Save waiting, and the 5 ms timer fires inside that wait; both commands
// must be disabled then, so no second configuration command can start mid-exchange.
TEST_F(ConfigurationTest, NoSecondConfigurationCommandWhileSaveWaits)
{
    runOnPedal(Gain, QStringLiteral("Fuzz"));
    pedal.shapeAnswers(sim::faults::late(30));
    bool saveOffered = true, loadOffered = true;
    // The flags start true, so a timer that never fires during the wait makes both checks fail.
    QTimer::singleShot(5, &main(), [&] {
        saveOffered = main().menuSaveConfiguration->isEnabled();
        loadOffered = main().menuLoadConfiguration->isEnabled();
    });
    main().menuSaveConfiguration->trigger();
    EXPECT_FALSE(saveOffered);
    EXPECT_FALSE(loadOffered);
    EXPECT_EQ(dialogs.texts(), QStringList{"FX Configuration File Saved"});
}

// With the parameter window closed, each command shows a single hint and neither talks to the
// pedal nor creates the file; clearing the dialogs per command counts each hint alone.
TEST_F(ConfigurationTest, SaveAndLoadNeedTheWindowOpen)
{
    runOnPedal(Gain, QStringLiteral("Fuzz"));
    window().close();
    for (QAction *command : {main().menuSaveConfiguration, main().menuLoadConfiguration}) {
        dialogs.clear();
        command->trigger();
        ASSERT_EQ(dialogs.texts().size(), 1);
        EXPECT_TRUE(dialogs.texts()[0].startsWith(QStringLiteral("Open the effect's parameter window first")));
    }
    EXPECT_TRUE(pedal.written().isEmpty());
    EXPECT_TRUE(fileText(QStringLiteral("Fuzz")).isEmpty());
}

// A directory at the file's path makes the write fail, and Save must report that with the error
// prefix instead of a success box.
TEST_F(ConfigurationTest, AFileThatCannotBeWrittenIsReported)
{
    runOnPedal(Gain, QStringLiteral("Fuzz"));
    QDir().mkpath(filePath(QStringLiteral("Fuzz")));  // a folder where the file should be
    main().menuSaveConfiguration->trigger();
    ASSERT_EQ(dialogs.texts().size(), 1);
    EXPECT_TRUE(dialogs.texts()[0].startsWith(QStringLiteral("Error saving file: "))) << dialogs.texts()[0].toStdString();

}

// Load tells nothing there from something there that is no configuration
// file, and opens nothing but a file: a pipe would hold the window for good.
TEST_F(ConfigurationTest, LoadSaysWhatStandsWhereTheFileBelongs)
{
    runOnPedal(Gain, QStringLiteral("Fuzz"));
    const QString path = filePath(QStringLiteral("Fuzz"));
    // A complete 18-line Fuzz configuration kept elsewhere; the last case links to it and expects
    // it to load.
    const QString saved = documentsPath(QStringLiteral("KALVEN/saved.txt"));
    {
        QFile file(saved);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("1\n2\n3\n0\nNA\nNA\nNA\nNA\nF\nF\nF\nF\n1\n1\n1\n100\n100\n100\n");
    }
    const QString folder = documentsPath(QStringLiteral("KALVEN/a folder"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const auto notAConfiguration = [](const char *what) {
        return QStringLiteral("Fuzz.txt is not a configuration file: it is %1. Nothing was loaded.")
            .arg(QLatin1String(what));
    };
    // Each case builds one thing at the file's place, then expects a plain message, an error box
    // or neither; an empty string means no box of that kind.
    const struct {
        const char *what;
        std::function<bool()> make;  // what stands at the file's place
        QString message;
        QString error;
    } cases[] = {
        {"nothing", [] { return true; }, "No configuration file has been saved for Fuzz", ""},
        {"a folder", [&] { return QDir().mkpath(path); }, "", notAConfiguration("a folder")},
        {"a link to a folder", [&] { return QFile::link(folder, path); }, "", notAConfiguration("a folder")},
        {"a pipe", [&] { return mkfifo(QFile::encodeName(path).constData(), 0600) == 0; }, "",
         notAConfiguration("a device or a pipe")},
        {"a link to an endless device", [&] { return QFile::link(QStringLiteral("/dev/zero"), path); }, "",
         notAConfiguration("a device or a pipe")},
        {"a link that leads nowhere", [&] { return QFile::link(documentsPath(QStringLiteral("gone.txt")), path); }, "",
         notAConfiguration("a link that leads nowhere")},
        {"a link to a saved file", [&] { return QFile::link(saved, path); }, "FX Configuration File Loaded", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Clears whatever the previous case left at the path, so each case starts from nothing
        // there.
        ASSERT_TRUE(removeWhatIsAt(path));
        ASSERT_TRUE(c.make());
        // The EndingPipe set at the path is checked after the load: Load must not have opened it
        // in any case.
        const EndingPipe pipe(path);
        dialogs.clear();

        main().menuLoadConfiguration->trigger();

        // Turns an empty expectation into an empty list, so a case with no text demands that no
        // box of that kind appears.
        const auto only = [](const QString &text) { return text.isEmpty() ? QStringList() : QStringList{text}; };
        EXPECT_EQ(dialogs.texts(ScriptedDialogs::Kind::Message), only(c.message));
        EXPECT_EQ(dialogs.texts(ScriptedDialogs::Kind::Error), only(c.error));
        EXPECT_FALSE(pipe.opened());
    }
}

// Saves pot 0 at 600, selector 3 at option 4 and pot 0 assigned to the second name, moves all
// three away, then Load must restore both the window and the pedal.
TEST_F(ConfigurationTest, LoadPutsTheWindowAndThePedalBack)
{
    runOnPedal(Synthesis, QStringLiteral("Harmonizer"));  // 3 pots, 2 selectors
    window().PotTrackBars[0]->setValue(600);
    window().MultiSwitchBoxes[3]->setCurrentIndex(4);
    window().AssignBoxes[0]->setCurrentIndex(1);
    ui().btnAssign->click();
    main().menuSaveConfiguration->trigger();

    window().PotTrackBars[0]->setValue(10);
    window().MultiSwitchBoxes[3]->setCurrentIndex(0);
    window().AssignBoxes[0]->setCurrentIndex(7);
    dialogs.clear();
    pedal.clearWritten();

    main().menuLoadConfiguration->trigger();
    EXPECT_EQ(dialogs.texts(), QStringList{"FX Configuration File Loaded"});
    EXPECT_EQ(window().PotTrackBars[0]->value(), 600);
    EXPECT_EQ(window().MultiSwitchBoxes[3]->currentIndex(), 4);
    EXPECT_EQ(window().AssignBoxes[0]->currentText(), QStringLiteral("EXP"));
    EXPECT_EQ(pedalValue(QStringLiteral("Harmonizer"), 0), 600u);  // the moved pot and selector sent
    // A selector option is sent as option × (1024 / 12) in integer arithmetic: 4 × 85 = 340.
    EXPECT_EQ(pedalValue(QStringLiteral("Harmonizer"), 3), 4u * (1024 / 12));
    EXPECT_EQ(window().MinButtons[0]->text(), QStringLiteral("1%"));  // assigned: the file's percent
    EXPECT_TRUE(window().MinButtons[0]->isEnabled());
    // The file's percents become pedal values as percent × 1024 / 100 in integer arithmetic: 1%
    // gives 10 and 100% gives 1024.
    EXPECT_EQ(app->fx.MinValues[0], 10u);
    EXPECT_EQ(app->fx.MaxValues[0], 1024u);
    // Only set-parameter messages: assignments and limits are not sent.
    const QByteArray sent = pedal.written();
    // Every message is seven bytes long, so the loop reads the type byte at each multiple of 7.
    ASSERT_EQ(sent.size() % 7, 0);
    for (int at = 0; at < sent.size(); at += 7)
        EXPECT_EQ(sent[at], 0x01) << at;
}

// Load reads loosely: CRLF endings are accepted, an unknown name empties the box, NA and
// unrecognised flag text leave the widget as it was, and a non-number limit passes when its slot
// is not assigned.
TEST_F(ConfigurationTest, LoadFollowsTheLinesAsWritten)
{
    runOnPedal(Gain, QStringLiteral("Fuzz"));
    window().AssignBoxes[1]->setCurrentIndex(2);
    window().ReverseCheckBoxes[1]->setChecked(true);
    const QString label = window().SwitchStateLabels[3]->text();
    writeFile(QStringLiteral("Fuzz"), "5\r\n6\r\n7\r\n1023\r\n"
                                      "exp\r\nNA\r\nSW\r\nNA\r\n"
                                      "t\r\nTrue\r\nF\r\nT\r\n"
                                      "x\r\n4\r\n3\r\nx\r\n200\r\n-1\r\n");
    // Zeros up to the size limit: a line after the last item, ignored.
    ASSERT_TRUE(QFile::resize(filePath(QStringLiteral("Fuzz")), 1024 * 1024));
    main().menuLoadConfiguration->trigger();
    EXPECT_EQ(dialogs.texts(), QStringList{"FX Configuration File Loaded"}) << dialogs.texts().join('|').toStdString();
    EXPECT_EQ(window().AssignBoxes[0]->currentIndex(), -1);  // "exp" is no name
    EXPECT_EQ(window().AssignBoxes[1]->currentText(), QStringLiteral("II"));  // "NA" leaves it
    EXPECT_EQ(window().AssignBoxes[2]->currentText(), QStringLiteral("SW"));
    EXPECT_TRUE(window().ReverseCheckBoxes[1]->isChecked());  // "True" leaves it
    EXPECT_TRUE(window().ReverseCheckBoxes[3]->isChecked());
    // The fourth value, 1023, turns switch 3 on.
    EXPECT_TRUE(window().SwitchControls[3]->isChecked());
    EXPECT_EQ(window().SwitchStateLabels[3]->text(), label);  // the label keeps its text
    EXPECT_EQ(window().MaxButtons[1]->text(), QStringLiteral("200%"));
    EXPECT_EQ(window().MinButtons[0]->text(), QStringLiteral("-"));  // not assigned: never converted
    // 200 × 1024 / 100 = 2048.
    EXPECT_EQ(app->fx.MaxValues[1], 2048u);
    EXPECT_EQ(window().MaxButtons[2]->text(), QStringLiteral("-1%"));
    EXPECT_EQ(app->fx.MaxValues[2], 42949662u);  // 0xFFFFFFFF x 1024 taken modulo 2^32, then divided by 100
}

// Each bad file is refused as a whole: the pot keeps 300, assignment box 0 stays empty and nothing
// is sent to the pedal.
TEST_F(ConfigurationTest, ABadFileIsRefusedWithNothingMoved)
{
    runOnPedal(Gain, QStringLiteral("Fuzz"));
    window().PotTrackBars[0]->setValue(300);
    pedal.clearWritten();
    // A line of a million characters is quoted by its head: a box around all of it freezes the editor.
    const QByteArray huge(1000 * 1000, '7');
    // A long line is quoted as its first 80 characters followed by an ellipsis character.
    const QString hugeHead = QString(80, QLatin1Char('7')) + QChar(0x2026);
    // The 18 lines Fuzz needs: four values, four assignments, four flags, then three minimums and
    // three maximums.
    const QByteArray valid = "1\n2\n3\n0\nNA\nNA\nNA\nNA\nF\nF\nF\nF\n1\n1\n1\n100\n100\n100\n";
    const struct {
        const char *name;
        QByteArray text;
        QString error;
        qint64 size = 0;  // the file made this long with zeros behind the text
    } cases[] = {
        {"short", "1\n2\n3\n",
         QStringLiteral("Fuzz.txt holds 3 lines, but this effect's configuration has 18. Nothing was loaded.")},
        {"one line", "1",
         QStringLiteral("Fuzz.txt holds 1 line, but this effect's configuration has 18. Nothing was loaded.")},
        {"value", "1\n2\n3\nx\nNA\nNA\nNA\nNA\nF\nF\nF\nF\n1\n1\n1\n100\n100\n100\n",
         QStringLiteral("'x' is not a valid integer value")},
        {"limit of a pot the file assigns", "1\n2\n3\n0\nI\nNA\nNA\nNA\nF\nF\nF\nF\n1%\n1\n1\n100\n100\n100\n",
         QStringLiteral("'1%' is not a valid integer value for Integer type")},
        {"value of a million characters", "1\n2\n3\n" + huge + "\nNA\nNA\nNA\nNA\nF\nF\nF\nF\n1\n1\n1\n100\n100\n100\n",
         QStringLiteral("'%1' is not a valid integer value").arg(hugeHead)},
        {"limit of a million characters", "1\n2\n3\n0\nI\nNA\nNA\nNA\nF\nF\nF\nF\n" + huge + "\n1\n1\n100\n100\n100\n",
         QStringLiteral("'%1' is not a valid integer value for Integer type").arg(hugeHead)},
        {"escape and bell in a value", "1\n2\n3\n\x1B[2J7\x07\nNA\nNA\nNA\nNA\nF\nF\nF\nF\n1\n1\n1\n100\n100\n100\n",
         QStringLiteral("'\u241B[2J7\u2407' is not a valid integer value")},
        // The size is told before a byte is read.
        {"a valid file with more than 1 MB behind it", valid,
         QStringLiteral("Fuzz.txt holds 1048577 bytes, more than any configuration file (at most 1 MB): it is not "
                        "one the editor saved. Nothing was loaded. Save Configuration writes a new one in its place."),
         1024 * 1024 + 1},
        {"a file of 5 GB", valid,
         QStringLiteral("Fuzz.txt holds 5368709120 bytes, more than any configuration file (at most 1 MB): it is not "
                        "one the editor saved. Nothing was loaded. Save Configuration writes a new one in its place."),
         qint64(5) * 1024 * 1024 * 1024},
    };
    // The cases share one window with no reset, so each one also proves that the refusal before it
    // moved nothing.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.clear();
        writeFile(QStringLiteral("Fuzz"), c.text);
        if (c.size > 0) {
            ASSERT_TRUE(QFile::resize(filePath(QStringLiteral("Fuzz")), c.size));
        }
        // Records whether Load reads the file, so the size check can be shown to come before any
        // read.
        const FileReads reads(filePath(QStringLiteral("Fuzz")));
        main().menuLoadConfiguration->trigger();
        // A file refused for its size is not read at all.
        EXPECT_EQ(reads.any(), c.size == 0);
        EXPECT_EQ(dialogs.texts(ScriptedDialogs::Kind::Error), QStringList{c.error});
        EXPECT_EQ(window().PotTrackBars[0]->value(), 300);
        EXPECT_EQ(window().AssignBoxes[0]->currentIndex(), -1);
        EXPECT_TRUE(pedal.written().isEmpty());
    }
}

// Load clamps a selector value past the last option to that option instead of refusing the file.
TEST_F(ConfigurationTest, ASelectorValuePastTheLastOptionLoadsTheLast)
{
    runOnPedal(Synthesis, QStringLiteral("Harmonizer"));  // Scale: 5 options
    // Five values, five assignments and five flags, then three minimums and three maximums: 21
    // lines for this effect.
    writeFile(QStringLiteral("Harmonizer"), "0\n0\n0\n0\n1023\nNA\nNA\nNA\nNA\nNA\nF\nF\nF\nF\nF\n1\n1\n1\n100\n100\n100\n");
    main().menuLoadConfiguration->trigger();
    EXPECT_EQ(window().MultiSwitchBoxes[4]->currentIndex(), 4);
}

}  // namespace
