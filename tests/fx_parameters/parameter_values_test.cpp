/*
 * Checks how the effect-parameter window turns a user's moves on pots, switches, selectors and
 * limit buttons into set-parameter messages to a simulated pedal, and how ApplyParameterValues
 * moves the controls from values the pedal reported. Each test shows an effect, clears what the
 * pedal was sent, acts on the window, then compares the bytes written with messages built from the
 * effect's parameter addresses. It also checks the pedal's stored value, the log lines and the
 * dialog boxes. Further tests cover live mode, an upload in progress, a missing device and a
 * failure raised inside a control's handler.
 */
#include "fx_parameters/parameter_window_fixture.h"

#include "protocol/editor_error.h"

#include <QAbstractItemView>
#include <QTimer>

#include <functional>

namespace {

// Every test starts from a running editor with the pedal connected; the failure test later
// replaces that editor with one that has no pedal.
class ParameterValuesTest : public ParameterWindowTest {
protected:
    void SetUp() override
    {
        start();
        connectPedal();
    }

    // One expected message: k is the control's index within the effect and value is the number it
    // carries.
    struct Sent {
        int k;
        std::int32_t value;
    };
    // Builds the expected wire bytes by concatenating one setParameter message per entry in the
    // given order, so a test also checks the order of sending; an empty list gives an empty array.
    QByteArray messages(const QString &effect, const std::vector<Sent> &sent) const
    {
        QByteArray bytes;
        for (const Sent &s : sent)
            bytes += setParameter(address(effect, s.k), s.value);
        return bytes;
    }
};

TEST_F(ParameterValuesTest, EachUserMoveSendsOneSetParameterMessage)
{
    using Action = std::function<void(TformFXParameters &)>;
    // Each case gives the effect's category and name, the action on the window, the messages
    // expected in order and the log lines expected from the action; End and Home take a pot or
    // selector to its last or first value, which is 1023 for a pot and the option's own value for
    // a selector, such as 850 for the Phaser's sixth option.
    const struct {
        const char *what;
        Category category;
        const char *effect;
        Action action;
        std::vector<Sent> sent;
        QStringList logged;
    } cases[] = {
        {"pot to the top", Gain, "Clean Boost",
         [](TformFXParameters &w) { QTest::keyClick(w.PotTrackBars[2], Qt::Key_End); },
         {{2, 1023}}, {"data sent pot 2: 0101CC007FE000"}},
        {"pot up and back to 0", Gain, "Clean Boost",
         [](TformFXParameters &w) {
             QTest::keyClick(w.PotTrackBars[0], Qt::Key_Right);
             QTest::keyClick(w.PotTrackBars[0], Qt::Key_Home);
         },
         {{0, 1}, {0, 0}}, {"data sent pot 0: 01017400002000", "data sent pot 0: 01017400000000"}},
        {"switch on", Modulation, "Vibrato",
         [](TformFXParameters &w) { QTest::mouseClick(w.SwitchControls[3], Qt::LeftButton); },
         {{3, 1023}}, {"data sent switch 3: 0102A8007FE000"}},
        // The state label lies over most of the switch; clicks there are the switch's.
        {"switch clicked at its left edge", Modulation, "Vibrato",
         [this](TformFXParameters &w) {
             const QRect at = w.SwitchControls[3]->geometry();
             clickThroughWindow(w.SwitchControls[3], QPoint(at.left(), at.center().y()));
         },
         {{3, 1023}}, {"data sent switch 3: 0102A8007FE000"}},
        {"switch clicked in its middle", Modulation, "Vibrato",
         [this](TformFXParameters &w) { clickThroughWindow(w.SwitchControls[3]); },
         {{3, 1023}}, {"data sent switch 3: 0102A8007FE000"}},
        {"switch clicked at its right edge", Modulation, "Vibrato",
         [this](TformFXParameters &w) {
             const QRect at = w.SwitchControls[3]->geometry();
             clickThroughWindow(w.SwitchControls[3], QPoint(at.right(), at.center().y()));
         },
         {{3, 1023}}, {"data sent switch 3: 0102A8007FE000"}},
        {"switch on and off", Modulation, "Vibrato",
         [](TformFXParameters &w) {
             QTest::mouseClick(w.SwitchControls[3], Qt::LeftButton);
             QTest::keyClick(w.SwitchControls[3], Qt::Key_Space);
         },
         {{3, 1023}, {3, 0}}, {"data sent switch 3: 0102A8007FE000", "data sent switch 3: 0102A800000000"}},
        {"6-option selector to its last option", Modulation, "Phaser",
         [](TformFXParameters &w) { QTest::keyClick(w.MultiSwitchBoxes[4], Qt::Key_End); },
         {{4, 850}}, {"data sent multiswitch 4: 01087C006A4000"}},
        {"selector to its first option", Modulation, "Phaser",
         [](TformFXParameters &w) { QTest::keyClick(w.MultiSwitchBoxes[4], Qt::Key_Home); },
         {{4, 0}}, {"data sent multiswitch 4: 01087C00000000"}},
    };
    // Each case shows its effect afresh and clears the written bytes, so only this action's bytes
    // count; the log length taken before the action lets mid(before) pick out just its lines.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QString effect = QString::fromLatin1(c.effect);
        showEffect(c.category, effect);
        pedal.clearWritten();
        const int before = log().size();
        c.action(window());
        EXPECT_EQ(pedal.written(), messages(effect, c.sent));
        // The pedal must hold the last value sent, so "pot up and back to 0" ends with 0 stored,
        // not 1.
        EXPECT_EQ(pedalValue(effect, c.sent.back().k), std::uint32_t(c.sent.back().value));
        EXPECT_EQ(log().mid(before), c.logged);
        // No case may raise a box; a failed write would show one.
        EXPECT_TRUE(dialogs.boxes.empty());
    }
}

TEST_F(ParameterValuesTest, TheSwitchsStateLabelFollowsItsClicks)
{
    showEffect(Modulation, QStringLiteral("Vibrato"));
    QTest::mouseClick(window().SwitchControls[3], Qt::LeftButton);
    EXPECT_TRUE(window().SwitchControls[3]->isChecked());
    EXPECT_EQ(window().SwitchStateLabels[3]->text(), QStringLiteral("ON"));
    QTest::mouseClick(window().SwitchControls[3], Qt::LeftButton);
    EXPECT_EQ(window().SwitchStateLabels[3]->text(), QStringLiteral("OFF"));
}

// Clicks land on the left edge, the centre, the right edge and near the top-left corner in turn;
// each toggles the switch, so the expected states alternate ON, OFF, ON, OFF with values 1023 and
// 0.
TEST_F(ParameterValuesTest, TheStateLabelKeepsItsPlaceAndFollowsClicksAnywhereOnTheSwitch)
{
    showEffect(Modulation, QStringLiteral("Vibrato"));
    const QRect at = window().SwitchControls[3]->geometry();
    const struct {
        QPoint point;
        const char *state;
        std::int32_t sent;
    } clicks[] = {
        {QPoint(at.left(), at.center().y()), "ON", 1023},
        {at.center(), "OFF", 0},
        {QPoint(at.right(), at.center().y()), "ON", 1023},
        {QPoint(at.left() + 5, at.top()), "OFF", 0},
    };
    for (const auto &click : clicks) {
        SCOPED_TRACE(click.state);
        pedal.clearWritten();
        clickThroughWindow(window().SwitchControls[3], click.point);
        EXPECT_EQ(pedal.written(), messages(QStringLiteral("Vibrato"), {{3, click.sent}}));
        EXPECT_EQ(window().SwitchStateLabels[3]->text(), QString::fromLatin1(click.state));
        // The label must stay at this fixed rectangle after every click, whatever state it shows.
        EXPECT_EQ(window().SwitchStateLabels[3]->geometry(), QRect(120, 85, 100, 20));
    }
}

TEST_F(ParameterValuesTest, EachKindOfControlTakesTheClickThatLandsOnIt)
{
    // Guitar Synth: pots 0-9, switches 10-21, selectors 22 and 23.
    const QString effect = QStringLiteral("Guitar Synth");
    showEffect(Synthesis, effect);
    // Pot 1 is set to 512 and its assignment box to its first entry so that EnableDisableControls
    // enables its MIN, MAX and C buttons, which the last three cases click.
    window().PotTrackBars[1]->setValue(512);
    window().AssignBoxes[1]->setCurrentIndex(0);
    window().EnableDisableControls(true);  // pot 1, assigned, offers its limits
    auto popupShown = [](QComboBox *box) {
        EXPECT_TRUE(box->view()->isVisible());
        EXPECT_EQ(QApplication::activePopupWidget(), box->view()->window());
        // The popup is closed before the next case, because an open popup would take that case's
        // click instead of its control.
        box->hidePopup();
    };
    const struct {
        const char *kind;
        std::function<QWidget *()> control;
        std::function<void()> check;
    } cases[] = {
        {"pot", [this] { return window().PotTrackBars[4]; },
         [&] {
             // One step towards the click, whichever step the style takes.
             const int moved = window().PotTrackBars[4]->value();
             // The step size depends on the style, so the test reads the value the pot moved to
             // and requires only that it is above 0 and was sent once.
             EXPECT_GT(moved, 0);
             EXPECT_EQ(pedal.written(), messages(effect, {{4, moved}}));
         }},
        {"switch", [this] { return window().SwitchControls[12]; },
         [&] { EXPECT_EQ(pedal.written(), messages(effect, {{12, 1023}})); }},
        {"selector", [this] { return window().MultiSwitchBoxes[22]; },
         [&] { popupShown(window().MultiSwitchBoxes[22]); }},
        {"assignment box", [this] { return window().AssignBoxes[5]; },
         [&] { popupShown(window().AssignBoxes[5]); }},
        {"Reverse box", [this] { return window().ReverseCheckBoxes[5]; },
         [&] {
             EXPECT_TRUE(window().ReverseCheckBoxes[5]->isChecked());
             EXPECT_TRUE(app->fx.ReverseFlags[5]);
         }},
        {"MIN", [this] { return window().MinButtons[1]; },
         [&] { EXPECT_EQ(pedal.written(), QByteArray("\x06\x00\x01\x00\x40\x00\x00", 7)); }},
        {"MAX", [this] { return window().MaxButtons[1]; },
         [&] { EXPECT_EQ(pedal.written(), QByteArray("\x06\x01\x01\x00\x40\x00\x00", 7)); }},
        {"C", [this] { return window().ClearButtons[1]; },
         [&] {
             // Clearing sends both limit messages, MIN before MAX, 7 bytes each; the second one's
             // value bytes match those the first test logs for a pot at 1023.
             EXPECT_EQ(pedal.written(), QByteArray("\x06\x00\x01\x00\x00\x00\x00"
                                                   "\x06\x01\x01\x00\x7F\xE0\x00",
                                                   14));
         }},
    };
    // The written bytes are cleared per case, so each check sees only the messages of its own
    // control.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.kind);
        pedal.clearWritten();
        clickThroughWindow(c.control());
        c.check();
    }
    // The box texts are printed on failure to show which case raised an unexpected box.
    EXPECT_TRUE(dialogs.boxes.empty()) << dialogs.texts().join('|').toStdString();
}

TEST_F(ParameterValuesTest, LiveModeSilencesPotsAndSwitchesButNotSelectors)
{
    showEffect(Synthesis, QStringLiteral("Guitar Synth"));
    // With LiveRequest set, pot and switch moves are not sent, and the switch's label is not
    // updated, while the selector still sends.
    app->main.LiveRequest = true;
    pedal.clearWritten();
    const int before = log().size();

    // Pot 0 reaches its top here without a message, leaving it at 1023 in the window while the
    // pedal still holds 0.
    QTest::keyClick(window().PotTrackBars[0], Qt::Key_End);
    QTest::mouseClick(window().SwitchControls[10], Qt::LeftButton);
    EXPECT_TRUE(pedal.written().isEmpty());
    EXPECT_EQ(window().SwitchStateLabels[10]->text(), QStringLiteral("OFF"));  // not updated either

    QTest::keyClick(window().MultiSwitchBoxes[22], Qt::Key_End);
    EXPECT_EQ(pedal.written(), messages(QStringLiteral("Guitar Synth"), {{22, 816}}));
    EXPECT_EQ(pedalValue(QStringLiteral("Guitar Synth"), 0), 0u);
    EXPECT_EQ(pedalValue(QStringLiteral("Guitar Synth"), 22), 816u);
    EXPECT_EQ(log().mid(before), QStringList{"data sent multiswitch 22: 01016400660000"});

    // Leaving live mode takes effect with the next event.
    app->main.LiveRequest = false;
    pedal.clearWritten();
    // Pot 0 still sits at 1023 from the silenced move, so Home is a real change and sends 0 as
    // soon as LiveRequest is cleared.
    QTest::keyClick(window().PotTrackBars[0], Qt::Key_Home);
    EXPECT_EQ(pedal.written(), messages(QStringLiteral("Guitar Synth"), {{0, 0}}));
}

TEST_F(ParameterValuesTest, ApplyingValuesMovesTheControlsAndEchoesWhatMoved)
{
    // Guitar Synth: pots 0-9, switches 10-21, a 5-option selector 22, a 4-option selector 23.
    const struct {
        bool live;
        std::vector<Sent> sent;
    } cases[] = {
        {false, {{0, 1023}, {3, 512}, {22, 816}, {23, 768}}},
        {true, {{22, 816}, {23, 768}}},  // selectors echo in live mode too
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.live);
        showEffect(Synthesis, QStringLiteral("Guitar Synth"));
        // Switch 12 is turned on first so that its value -1 can show it is left as it is; the
        // stale text then checks that applying rewrites its label anyway.
        QTest::mouseClick(window().SwitchControls[12], Qt::LeftButton);
        window().SwitchStateLabels[12]->setText(QStringLiteral("stale"));
        // The request button is disabled here to check that applying a reply enables it again.
        ui().btnRequest->setEnabled(false);
        app->main.LiveRequest = c.live;
        pedal.clearWritten();

        // Twenty-four values, one per Guitar Synth control, indexed like the controls.
        std::vector<std::int32_t> values(24, 0);
        values[0] = 2000;  // above the track bar's range
        values[2] = -5;    // below it: stays at 0, unchanged
        values[3] = 512;
        values[10] = 512;  // on
        values[11] = 0;    // off
        values[12] = -1;   // unchanged
        values[22] = 1023;
        values[23] = 1023;
        setPedalData(values);
        window().ApplyParameterValues();

        // Only pots and selectors that moved echo: pot 0 clamped to 1023, pot 3 at 512, and the
        // selectors at their options' values, 816 for index 4 of selector 22 and 768 for index 3
        // of selector 23; switches send nothing, and in live mode only the selectors echo.
        EXPECT_EQ(pedal.written(), messages(QStringLiteral("Guitar Synth"), c.sent));
        for (const Sent &s : c.sent)
            EXPECT_EQ(pedalValue(QStringLiteral("Guitar Synth"), s.k), std::uint32_t(s.value));
        // PedalValues keeps the raw numbers, such as 2000 and -5, not the clamped ones.
        EXPECT_EQ(app->fx.PedalValues, values);
        EXPECT_EQ(window().PotTrackBars[0]->value(), 1023);
        EXPECT_EQ(window().PotTrackBars[2]->value(), 0);
        EXPECT_EQ(window().PotTrackBars[3]->value(), 512);
        EXPECT_TRUE(window().SwitchControls[10]->isChecked());
        EXPECT_EQ(window().SwitchStateLabels[10]->text(), QStringLiteral("ON"));
        EXPECT_FALSE(window().SwitchControls[11]->isChecked());
        EXPECT_EQ(window().SwitchStateLabels[11]->text(), QStringLiteral("OFF"));
        EXPECT_TRUE(window().SwitchControls[12]->isChecked());
        EXPECT_EQ(window().SwitchStateLabels[12]->text(), QStringLiteral("ON"));
        EXPECT_EQ(window().MultiSwitchBoxes[22]->currentIndex(), 4);
        EXPECT_EQ(window().MultiSwitchBoxes[23]->currentIndex(), 3);
        EXPECT_TRUE(ui().btnRequest->isEnabled());

        // The same values again: nothing moves, nothing is sent.
        pedal.clearWritten();
        // A second apply with equal values moves no control, so nothing is sent; the echo follows
        // a change of a control, not the apply itself.
        window().ApplyParameterValues();
        EXPECT_TRUE(pedal.written().isEmpty());
    }
}

TEST_F(ParameterValuesTest, ASelectorValueOutsideItsOptionsSelectsNothingAndSendsNothing)
{
    showEffect(Modulation, QStringLiteral("Phaser"));
    // The selector first sits on its last option, so an out-of-range value has to clear the
    // selection rather than keep it.
    QTest::keyClick(window().MultiSwitchBoxes[4], Qt::Key_End);
    pedal.clearWritten();
    for (const std::int32_t value : {5000, -400}) {
        SCOPED_TRACE(value);
        setPedalData({0, 0, 0, 0, value});
        window().ApplyParameterValues();
        // Index -1 means no option is selected, so there is no option value to echo.
        EXPECT_EQ(window().MultiSwitchBoxes[4]->currentIndex(), -1);
        EXPECT_TRUE(pedal.written().isEmpty());
    }
}

TEST_F(ParameterValuesTest, AShortReplyOrAClosedWindowTouchesNoControl)
{
    showEffect(Modulation, QStringLiteral("Vibrato"));
    app->fx.PedalValues = {7};
    ui().btnRequest->setEnabled(false);
    pedal.clearWritten();

    // Three controls' values for four controls: not applied.
    setPedalData({100, 100, 100});
    // Cutting PedalData to 12 bytes makes the reply short; the apply must then leave PedalValues,
    // the pots and the pedal as they were.
    app->main.PedalData.resize(12);
    window().ApplyParameterValues();
    EXPECT_EQ(app->fx.PedalValues, std::vector<std::int32_t>{7});
    EXPECT_EQ(window().PotTrackBars[0]->value(), 0);
    EXPECT_TRUE(pedal.written().isEmpty());
    // The request button is enabled even though the reply was rejected, so the user can ask again.
    EXPECT_TRUE(ui().btnRequest->isEnabled());

    // With the window closed, the values are still stored in PedalValues, but no control moves and
    // nothing is echoed.
    window().close();
    ui().btnRequest->setEnabled(false);
    setPedalData({100, 200, 300, 1});
    window().ApplyParameterValues();
    EXPECT_EQ(app->fx.PedalValues, (std::vector<std::int32_t>{100, 200, 300, 1}));
    EXPECT_TRUE(pedal.written().isEmpty());
    EXPECT_TRUE(ui().btnRequest->isEnabled());
}

TEST_F(ParameterValuesTest, MovesDuringAnUploadAreHeldAndTheLatestOfEachSentAfterIt)
{
    showEffect(Gain, QStringLiteral("Clean Boost"));
    pedal.setUploadReply(sim::Reply::whole("Upload OK\r\n", 20));
    pedal.clearWritten();
    QByteArray writtenWhileWaiting;
    // Runs from the event loop while the upload waits for its reply; pot 1 moves twice, so only
    // its latest value, 200, may go out afterwards.
    QTimer::singleShot(0, &window(), [&] {
        window().PotTrackBars[1]->setValue(100);
        window().PotTrackBars[0]->setValue(300);
        window().PotTrackBars[1]->setValue(200);
        writtenWhileWaiting = pedal.written();
    });
    ui().btnUpload->click();

    // The upload's bytes are the first line of the effect's resource converted from hex text; they
    // alone go out while waiting, followed by one message per held pot, pot 0 before pot 1, with
    // pot 1's earlier 100 dropped.
    const QByteArray image = protocol::HexToText(LoadResourceText(QStringLiteral("Clean_Boost")).at(0));
    EXPECT_EQ(writtenWhileWaiting, image);
    EXPECT_EQ(pedal.written(), image + messages(QStringLiteral("Clean Boost"), {{0, 300}, {1, 200}}));
    // The upload started the effect afresh; the held values then reached it.
    EXPECT_EQ(pedalValue(QStringLiteral("Clean Boost"), 0), 300u);
    EXPECT_EQ(pedalValue(QStringLiteral("Clean Boost"), 1), 200u);
    EXPECT_EQ(pedal.uploadCount(), 1);
}

TEST_F(ParameterValuesTest, WithoutADeviceEachSendFailsWithTheWriteBoxAndTheWindowStaysUsable)
{
    // Disconnecting first makes every write fail, so each of the two key presses must raise its
    // own FT_Write message box.
    main().menuDisconnect->trigger();
    showEffect(Gain, QStringLiteral("Clean Boost"));
    dialogs.clear();
    QTest::keyClick(window().PotTrackBars[0], Qt::Key_End);
    QTest::keyClick(window().PotTrackBars[0], Qt::Key_Home);
    const QStringList boxes = dialogs.texts(ScriptedDialogs::Kind::Message);
    ASSERT_EQ(boxes.size(), 2);
    for (const QString &box : boxes)
        EXPECT_TRUE(box.startsWith(QStringLiteral("FT_Write"))) << box.toStdString();
    EXPECT_TRUE(window().isVisible());
    // The window keeps the user's last move, Home, although neither write reached the pedal.
    EXPECT_EQ(window().PotTrackBars[0]->value(), 0);
    EXPECT_TRUE(pedal.written().isEmpty());
}

TEST_F(ParameterValuesTest, AFailureInsideAControlsHandlerEndsItInTheErrorBox)
{
    // Whatever a handler meets may fail: here the write's failure box does.
    dialogs.shownForMs = [](const QString &) { return 1; };
    // The box for a failed write throws an EditorError from inside the control's handler; the
    // window must show its text in an error box and stay open.
    dialogs.whileShown = [](const QString &text) {
        if (text.startsWith(QStringLiteral("FT_Write")))
            throw protocol::EditorError(QStringLiteral("broken"));
    };
    // Each shows its effect, then works one control.
    const std::pair<const char *, std::function<void()>> cases[] = {
        {"pot",
         [this] {
             showEffect(Gain, QStringLiteral("Clean Boost"));
             QTest::keyClick(window().PotTrackBars[0], Qt::Key_End);
         }},
        {"switch",
         [this] {
             showEffect(Modulation, QStringLiteral("Vibrato"));
             QTest::mouseClick(window().SwitchControls[3], Qt::LeftButton);
         }},
        {"selector",
         [this] {
             showEffect(Modulation, QStringLiteral("Phaser"));
             QTest::keyClick(window().MultiSwitchBoxes[4], Qt::Key_End);
         }},
        {"limits cleared",
         [this] {
             showEffect(Gain, QStringLiteral("Clean Boost"));
             window().AssignBoxes[0]->setCurrentIndex(0);
             window().EnableDisableControls(true);
             window().ClearButtons[0]->click();
         }},
    };
    for (const auto &[what, action] : cases) {
        SCOPED_TRACE(what);
        // Each on an editor of its own, with no pedal open, so that one
        // failure cannot hide the next.
        app.reset();
        // start() without connectPedal leaves the fresh editor with no open pedal, so the case's
        // first send fails and its box throws.
        start();
        action();
        EXPECT_EQ(dialogs.texts(ScriptedDialogs::Kind::Error), QStringList{QStringLiteral("broken")});
        EXPECT_TRUE(window().isVisible());
    }
}

}  // namespace
