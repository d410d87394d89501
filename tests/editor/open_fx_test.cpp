#include "support/editor_fixture.h"

#include "fx_parameters/parameter_switch.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QSlider>
#include <QTimer>

#include <array>

namespace {

class OpenFxTest : public EditorTest {
protected:
    // Every test begins with the editor running and the pedal connected, so Open FX has a device
    // to write to and read from.
    void SetUp() override
    {
        start();
        connectPedal();
    }

    // The pedal answers with this instead of its own reply.
    void openFx(const QByteArray &reply)
    {
        // Silencing the pedal stops it from sending its own reply, so only the queued reply
        // reaches the editor.
        pedal.setSilent(true);
        pedal.queueReply(sim::Reply::whole(reply, 2));
        // Cleared so that written() afterwards holds only what this click sends.
        pedal.clearWritten();
        ui().btnOpenEffect->click();
    }

    // Collects the item texts in list order, so a test can compare a whole list at once.
    QStringList rows(QListWidget *list) const
    {
        QStringList texts;
        for (int i = 0; i < list->count(); ++i)
            texts << list->item(i)->text();
        return texts;
    }
};

TEST_F(OpenFxTest, ThePedalsEffectBecomesTheSelectedOne)
{
    // The user has been browsing Gain, so the test can show that the pedal's effect, not the
    // browsed category, decides what ends up selected.
    clickRow(ui().lstCategory, 0);  // the user browses Gain
    clickRow(ui().lstEffects, 1);
    // Enabled here so the test can show that opening the effect disables it again.
    ui().btnAssign->setEnabled(true);
    dialogs.clear();
    // Only log lines written after this point are checked below.
    const int before = log().size();

    // Effect 43 is 0x2B, which the log prints as "0000002B" and which the catalogue line "2B:IR
    // Loader with Tone" begins with.
    pedal.effect().setEffectNumber(43);
    pedal.effect().setEffectVersion(2);
    pedal.effect().setFirmwareVersion(17);
    pedal.clearWritten();
    ui().btnOpenEffect->click();

    // Open FX sends the two bytes 05 00, after exactly one purge of the transmit buffer.
    EXPECT_EQ(pedal.written(), QByteArray("\x05\x00", 2));
    EXPECT_EQ(pedal.purgeCount(usb::purgeTx), 1);
    // Then the parameter window's showing logs the effect's layout.
    EXPECT_EQ(log().mid(before, 8),
              (QStringList{"num of bytes received: 30", "effect number DEC: 43", "effect number HEX: 0000002B",
                           "effect version: 2", "firmware version: 17", "2B:IR Loader with Tone",
                           "effetto ottenuto dalla lista: IR Loader with Tone", "num of pots: 3"}));
    EXPECT_EQ(ui().lblFirmwareVersion->text(), QStringLiteral("Firmware Version: 17"));
    EXPECT_EQ(app->main.SelectedEffectName, QStringLiteral("IR Loader with Tone"));
    EXPECT_EQ(app->main.PedalEffectName, QStringLiteral("IR Loader with Tone"));
    EXPECT_TRUE(app->main.EffectOnPedal);

    TformFXParameters &window = *app->formFXParameters;
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.windowTitle(), QStringLiteral("IR Loader with Tone v2"));
    // The parameter window sits directly to the right of the main window: its x is the main
    // window's x plus its width.
    EXPECT_EQ(window.frameGeometry().x(), main().frameGeometry().x() + main().frameGeometry().width());
    EXPECT_TRUE(ui().btnRequest->isEnabled());
    EXPECT_FALSE(ui().btnAssign->isEnabled());  // the window's closing disabled it

    // The category and row are selected from code: the click handlers did not run.
    EXPECT_EQ(selectedRow(ui().lstCategory), MainUnit::kImpulseResponseCategory);
    // The effect list now shows the four effects of the impulse response category, and the pedal's
    // effect is its last row.
    EXPECT_EQ(rows(ui().lstEffects),
              (QStringList{"IR Loader + 2 Band EQ", "Overdrive + IR", "Distortion + IR", "IR Loader with Tone"}));
    EXPECT_EQ(selectedRow(ui().lstEffects), 3);
    // CurrentCategory still reads "Gain" because the rows were selected from code, so the click
    // handlers that would set it did not run.
    EXPECT_EQ(app->main.CurrentCategory, QStringLiteral("Gain"));
    EXPECT_TRUE(dialogs.boxes.empty());
    EXPECT_TRUE(ui().btnOpenEffect->isEnabled());
}

TEST_F(OpenFxTest, TheWindowWaitsDisabledAtItsHeightForRequest)
{
    // An empty area means there is no small screen to test on, and the first case is skipped.
    const QRect laptop = laptopArea();
    const struct {
        const char *where;
        QPoint mainAt;
        bool pastBottom;  // the 24 rows reach past the screen's bottom
    } cases[] = {
        // First, while the window still has the height it was designed with.
        {"low on a small screen", laptop.topLeft() + QPoint(10, 200), true},
        {"on the desktop", QPoint(0, 0), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.where);
        if (c.pastBottom && laptop.isEmpty())
            continue;  // no small screen on this platform
        // Where the main window stands decides whether the parameter window would run past the
        // bottom of the screen.
        main().move(c.mainAt);
        pedal.effect().setEffectNumber(0x13);  // Guitar Synth, 24 controls
        ui().btnOpenEffect->click();
        ASSERT_EQ(app->main.SelectedEffectName, QStringLiteral("Guitar Synth"));

        TformFXParameters &window = *app->formFXParameters;
        // The window is (controls + 2) rows of 25 pixels plus 10: for 24 controls, 26 × 25 + 10 =
        // 660.
        EXPECT_EQ(window.height(), (24 + 2) * 25 + 10);
        const QRect frame = window.frameGeometry();
        const QRect area = main().screen()->availableGeometry();
        // The whole frame must lie inside the available area. When it would run past the bottom,
        // it is lifted until its last row is the area's last row; otherwise its top lines up with
        // the main window's top.
        EXPECT_TRUE(area.contains(frame));
        EXPECT_EQ(frame.y(), c.pastBottom ? area.bottom() + 1 - frame.height() : main().frameGeometry().y());
        // Only the window's direct children are checked, and every one of them must stay disabled
        // until Request answers.
        const QList<QWidget *> controls = window.findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
        ASSERT_FALSE(controls.isEmpty());
        for (const QWidget *control : controls)
            EXPECT_FALSE(control->isEnabled()) << control->metaObject()->className();

        // Request enables the controls. The samples cover the first and last entries of the
        // 24-entry tables.
        ui().btnRequest->click();
        EXPECT_TRUE(window.PotTrackBars[0]->isEnabled());
        EXPECT_TRUE(window.SwitchControls[10]->isEnabled());
        EXPECT_TRUE(window.MultiSwitchBoxes[23]->isEnabled());
        EXPECT_TRUE(window.AssignBoxes[23]->isEnabled());
        EXPECT_TRUE(window.NameLabels[0]->isEnabled());
    }
}

TEST_F(OpenFxTest, LineFourNeedsNoLineEnd)
{
    // The firmware version is the last line and has no CRLF after it, yet 9 is still read.
    openFx("x\r\n5\r\n1\r\n9");
    EXPECT_EQ(ui().lblFirmwareVersion->text(), QStringLiteral("Firmware Version: 9"));
    EXPECT_EQ(app->main.PedalEffectNumber, 5u);
}

TEST_F(OpenFxTest, RepliesThatNameNoEffectChangeNothingBeyondTheNumbers)
{
    // In every case all three numbers convert, so the label shows firmware 4. It is only the
    // catalogue lookup that fails, with exactly one error. For the 60 000-byte line, the error
    // quotes only its first 80 characters followed by an ellipsis.
    const struct {
        const char *name;
        QByteArray reply;
        QString error;
        const char *label;
    } cases[] = {
        {"effect 0", "x\r\n0\r\n1\r\n4\r\n",
         QStringLiteral("The pedal reports effect number 0: it runs no effect. Upload an effect first."),
         "Firmware Version: 4"},
        {"past the catalogue", "x\r\n59\r\n1\r\n4\r\n",
         QStringLiteral("The pedal reports effect number 59, which is not in the editor's catalogue (numbers 1 to 58)."),
         "Firmware Version: 4"},
        {"not a number", "x\r\n12a\r\n1\r\n4\r\n", QStringLiteral("'12a' is not a valid integer value"),
         "Firmware Version: 4"},
        {"a line of 60 000 bytes", "x\r\n" + QByteArray(60000, '9') + "x\r\n1\r\n4\r\n",
         QStringLiteral("'%1\u2026' is not a valid integer value").arg(QString(80, QLatin1Char('9'))),
         "Firmware Version: 4"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.clear();
        // The same fixture runs each case one after the other, so each case must leave no
        // selection or window behind it.
        openFx(c.reply);
        EXPECT_EQ(dialogs.texts(ScriptedDialogs::Kind::Error), QStringList{c.error});
        EXPECT_EQ(ui().lblFirmwareVersion->text(), QString::fromLatin1(c.label));
        // A reply that names no catalogued effect selects nothing, marks no effect as running on
        // the pedal, and leaves the parameter window hidden.
        EXPECT_TRUE(app->main.SelectedEffectName.isEmpty());
        EXPECT_TRUE(app->main.PedalEffectName.isEmpty());
        EXPECT_FALSE(app->main.EffectOnPedal);
        EXPECT_FALSE(app->formFXParameters->isVisible());
    }
}

// The numbers convert in order and a line that is no number ends Open FX
// there: those before it are taken, the label and the log wait for all three.
TEST_F(OpenFxTest, NumbersConvertInOrderUntilALineIsNoNumber)
{
    // The cases show the parsing rules. A leading blank and a "+" are accepted ("␠99", "+1"), and
    // "-1" is stored as 4294967295. A trailing blank, "4.0" and 2147483648 are rejected. A missing
    // line is read as an empty number.
    const struct {
        const char *name;
        QByteArray reply;
        const char *error;
        std::array<quint32, 3> numbers;  // effect, effect version, firmware version; from 7, 8, 9
        const char *label;               // null: unchanged
    } cases[] = {
        {"line 2", "x\r\n12a\r\n1\r\n4\r\n", "'12a' is not a valid integer value", {7, 8, 9}, nullptr},
        {"line 3", "x\r\n5\r\nv1\r\n4\r\n", "'v1' is not a valid integer value", {5, 8, 9}, nullptr},
        {"line 3, a blank after it", "x\r\n5\r\n1 \r\n4\r\n", "'1 ' is not a valid integer value", {5, 8, 9},
         nullptr},
        {"line 4", "x\r\n5\r\n1\r\n4.0\r\n", "'4.0' is not a valid integer value", {5, 1, 9}, nullptr},
        {"line 4 missing", "x\r\n5\r\n1\r\n", "'' is not a valid integer value", {5, 1, 9}, nullptr},
        {"line 4 past 32 bits", "x\r\n5\r\n1\r\n2147483648", "'2147483648' is not a valid integer value",
         {5, 1, 9}, nullptr},
        // All three convert: the label changes although the catalogue then names no effect.
        {"all three, effect past the catalogue", "x\r\n 99\r\n+1\r\n-1\r\n",
         "The pedal reports effect number 99, which is not in the editor's catalogue (numbers 1 to 58).",
         {99, 1, 4294967295u}, "Firmware Version: 4294967295"},
        {"all three, a negative effect number", "x\r\n-1\r\n2\r\n3",
         "The pedal reports effect number 4294967295, which is not in the editor's catalogue (numbers 1 to 58).",
         {4294967295u, 2, 3}, "Firmware Version: 3"},
    };
    const QString fresh = QStringLiteral("Firmware Version: 9");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        app->main.PedalEffectNumber = 7;
        app->main.PedalEffectVersion = 8;
        app->main.PedalFirmwareVersion = 9;
        // The label is reset because a previous case may have changed it.
        ui().lblFirmwareVersion->setText(fresh);
        dialogs.clear();
        const int before = log().size();

        openFx(c.reply);

        // Exactly one dialog of any kind: the conversion error or the catalogue error.
        EXPECT_EQ(dialogs.texts(), QStringList{QString::fromLatin1(c.error)});
        EXPECT_EQ(app->main.PedalEffectNumber, c.numbers[0]);
        EXPECT_EQ(app->main.PedalEffectVersion, c.numbers[1]);
        EXPECT_EQ(app->main.PedalFirmwareVersion, c.numbers[2]);
        EXPECT_EQ(ui().lblFirmwareVersion->text(), c.label ? QString::fromLatin1(c.label) : fresh);
        // After the count of bytes read: the four lines of the numbers, only once all three converted.
        const QStringList logged = log().mid(before + 1);
        // The four number lines appear only when all three numbers converted. Otherwise nothing
        // follows the byte count.
        if (c.label) {
            EXPECT_EQ(logged, (QStringList{QStringLiteral("effect number DEC: %1").arg(c.numbers[0]),
                                           QString::asprintf("effect number HEX: %08X", c.numbers[0]),
                                           QStringLiteral("effect version: %1").arg(c.numbers[1]),
                                           QStringLiteral("firmware version: %1").arg(c.numbers[2])}));
        } else {
            EXPECT_EQ(logged, QStringList{});
        }
        EXPECT_TRUE(app->main.PedalEffectName.isEmpty());
        EXPECT_TRUE(app->main.SelectedEffectName.isEmpty());
        EXPECT_FALSE(app->formFXParameters->isVisible());
    }
}

TEST_F(OpenFxTest, AWaitThatGivesUpIsAnEmptyNumber)
{
    // The silent pedal leaves the bus after 30 ms. The wait then fails with the queue-status
    // error, and its empty text fails as a number, giving two dialogs in that order.
    pedal.setSilent(true);
    QTimer::singleShot(30, &main(), [this] { pedal.dropOffBus(); });
    ui().btnOpenEffect->click();
    EXPECT_EQ(dialogs.texts(), (QStringList{"FT_GetQueueStatus - General IO error...", "'' is not a valid integer value"}));
}

TEST_F(OpenFxTest, StoreSettingsSendsTheControlCount)
{
    // A control count of 12 becomes the second byte 0x0C. The message 03 0C goes out after one
    // transmit purge and is logged in hex as "030C".
    app->fx.ControlCount = 12;
    ui().btnStoreSettingsOnPedal->setEnabled(true);
    pedal.clearWritten();
    ui().btnStoreSettingsOnPedal->click();
    EXPECT_EQ(pedal.written(), QByteArray("\x03\x0C", 2));
    EXPECT_EQ(pedal.purgeCount(usb::purgeTx), 1);
    EXPECT_EQ(log().last(), QStringLiteral("Store settings message (HEX): 030C"));
}

}  // namespace
