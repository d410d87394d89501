/*
 * Tests the parameter window through the fixture's editor: each test shows an effect from the
 * catalogue and then checks what the window built and how it behaves. Row geometry, control kinds
 * and counts come from the effect's layout. Other tests cover the log written while showing, which
 * controls start enabled, teardown on close, placement beside the main window, and the error when
 * a layout resource is missing.
 */
#include "fx_parameters/parameter_window_fixture.h"

#include <QApplication>

namespace {

// Rectangle of control row k starting at x: rows are 25 pixels apart from y 10 and 20 high, so row
// 3 spans y 85 to 104.
QRect row(int x, int k, int width)
{
    return QRect(x, 25 * k + 10, width, 20);
}

// Each case checks that the built rows match the layout's pot, switch and selector counts, and
// that the window's height and divider follow from their sum.
TEST_F(ParameterWindowTest, RowsFollowTheLayoutsCounts)
{
    const struct {
        Category category;
        const char *effect;
        std::uint32_t pots, switches, multis;
        // The expected divider heights are 24.5 pixels per row, rounded up: 3 rows give 73.5, so
        // 74; 9 rows give 220.5, so 221.
        int dividerHeight;
    } cases[] = {
        {Gain, "Clean Boost", 3, 0, 0, 74},      // 73.5
        {Synthesis, "Guitar Synth", 10, 12, 2, 588},
        {Gain, "High Gain Lead", 7, 2, 0, 221},  // 220.5; one line short
        {Modulation, "Phaser", 4, 0, 1, 123},    // selector right after the pots
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.effect);
        showEffect(c.category, QString::fromLatin1(c.effect));
        const FXParametersUnit &fx = app->fx;
        ASSERT_EQ(fx.PotCount, c.pots);
        ASSERT_EQ(fx.SwitchCount, c.switches);
        ASSERT_EQ(fx.MultiCount, c.multis);
        // Pots, switches and selectors add up to the row count that sizes the window; Clean Boost
        // has 3.
        const int count = static_cast<int>(c.pots + c.switches + c.multis);
        ASSERT_EQ(fx.ControlCount, std::uint32_t(count));
        // Two spare rows plus the 10-pixel top margin: 3 rows give (3 + 2) * 25 + 10 = 135.
        EXPECT_EQ(window().height(), (count + 2) * 25 + 10);
        EXPECT_FALSE(window().isMaximized());
        EXPECT_EQ(window().minimumSize(), window().maximumSize());  // not resizable by the user
        ASSERT_TRUE(window().DividerLine);
        EXPECT_EQ(window().DividerLine->geometry(), QRect(280, 10, 1, c.dividerHeight));

        const int pots = static_cast<int>(c.pots);
        const int switchesEnd = pots + static_cast<int>(c.switches);
        // Every slot up to kMaxControls is checked, so slots past the row count must hold null
        // pointers. Rows come in a fixed order: pots first, then switches, then selectors.
        for (int k = 0; k < TformFXParameters::kMaxControls; ++k) {
            SCOPED_TRACE(k);
            const bool isPot = k < pots;
            const bool isSwitch = k >= pots && k < switchesEnd;
            const bool isSelector = k >= switchesEnd && k < count;
            EXPECT_EQ(window().PotTrackBars[k] != nullptr, isPot);
            EXPECT_EQ(window().MinButtons[k] != nullptr, isPot);
            EXPECT_EQ(window().SwitchControls[k] != nullptr, isSwitch);
            EXPECT_EQ(window().SwitchStateLabels[k] != nullptr, isSwitch);
            EXPECT_EQ(window().MultiSwitchBoxes[k] != nullptr, isSelector);
            EXPECT_EQ(window().AssignBoxes[k] != nullptr, k < count);
            if (k >= count)
                continue;

            // Every row, whatever its kind, has an assignment list with 8 entries and no entry
            // chosen yet.
            EXPECT_EQ(window().AssignBoxes[k]->geometry(), row(300, k, 50));
            EXPECT_EQ(window().AssignBoxes[k]->count(), 8);
            EXPECT_EQ(window().AssignBoxes[k]->currentIndex(), -1);
            EXPECT_EQ(window().ReverseCheckBoxes[k]->geometry(), row(360, k, 20));
            EXPECT_FALSE(window().ReverseCheckBoxes[k]->isChecked());
            EXPECT_EQ(window().ReverseCheckBoxes[k]->text(), QString());
            EXPECT_EQ(window().ReverseCheckBoxes[k]->toolTip(),
                      QStringLiteral("toggle the Reverse function for the current parameter"));
            // A pot row has a name label carrying the layout line as text and tooltip, a 0..1023
            // slider starting at 0, and MIN, MAX and clear buttons to its right.
            if (isPot) {
                QSlider *bar = window().PotTrackBars[k];
                EXPECT_EQ(bar->geometry(), row(160, k, 100));
                EXPECT_EQ(bar->minimum(), 0);
                EXPECT_EQ(bar->maximum(), 1023);
                EXPECT_EQ(bar->value(), 0);
                EXPECT_EQ(window().NameLabels[k]->geometry(), row(10, k, 150));
                EXPECT_EQ(window().NameLabels[k]->text(), fx.ControlLines[k]);
                EXPECT_EQ(window().NameLabels[k]->toolTip(), fx.ControlLines[k]);
                EXPECT_EQ(window().MinButtons[k]->geometry(), row(385, k, 40));
                EXPECT_EQ(window().MaxButtons[k]->geometry(), row(430, k, 40));
                EXPECT_EQ(window().ClearButtons[k]->geometry(), row(475, k, 20));
                EXPECT_EQ(window().MinButtons[k]->text(), QStringLiteral("-"));
                EXPECT_EQ(window().MaxButtons[k]->text(), QStringLiteral("-"));
                EXPECT_EQ(window().ClearButtons[k]->text(), QStringLiteral("C"));
                EXPECT_EQ(window().MinButtons[k]->toolTip(), QStringLiteral("set min value for this parameter"));
                EXPECT_EQ(window().MaxButtons[k]->toolTip(), QStringLiteral("set max value for this parameter"));
                EXPECT_EQ(window().ClearButtons[k]->toolTip(), QStringLiteral("clear min and max"));
            } else if (isSwitch) {
                // A switch row shows the text of option 0 in its state label, since the switch
                // starts unchecked.
                EXPECT_EQ(window().SwitchControls[k]->geometry(), row(190, k, 40));
                EXPECT_FALSE(window().SwitchControls[k]->isChecked());
                EXPECT_EQ(window().SwitchControls[k]->objectName(), QStringLiteral("switchstyle"));
                EXPECT_EQ(window().NameLabels[k]->geometry(), row(10, k, 150));
                EXPECT_EQ(window().NameLabels[k]->toolTip(), QString());
                EXPECT_EQ(window().SwitchStateLabels[k]->geometry(), row(120, k, 100));
                EXPECT_EQ(window().SwitchStateLabels[k]->text(), fx.SwitchOptionText[0][k]);
                // Made after the name label and the switch, so it lies above them.
                const QObjectList children = window().children();
                EXPECT_GT(children.indexOf(window().SwitchStateLabels[k]), children.indexOf(window().NameLabels[k]));
                EXPECT_GT(children.indexOf(window().SwitchStateLabels[k]), children.indexOf(window().SwitchControls[k]));
            } else {
                // A selector's name label is only 100 wide and wraps its words, because the
                // drop-down starts at x 160. The drop-down holds one entry per option and starts
                // with none chosen.
                EXPECT_EQ(window().MultiSwitchBoxes[k]->geometry(), row(160, k, 100));
                EXPECT_EQ(window().MultiSwitchBoxes[k]->currentIndex(), -1);
                EXPECT_EQ(window().MultiSwitchBoxes[k]->count(), int(fx.MultiOptionCount[k]));
                EXPECT_EQ(window().NameLabels[k]->pos(), QPoint(10, 25 * k + 10));
                EXPECT_EQ(window().NameLabels[k]->width(), 100);
                EXPECT_TRUE(window().NameLabels[k]->wordWrap());
            }
        }
    }
}

// Guitar Synth has all 24 rows. The last row sits at 25 * 23 + 10 = 585, the divider ends at 10 +
// 588 = 598, and the height is (24 + 2) * 25 + 10 = 660.
TEST_F(ParameterWindowTest, TheLargestLayoutsLastRowAndDivider)
{
    showEffect(Synthesis, QStringLiteral("Guitar Synth"));
    EXPECT_EQ(window().AssignBoxes[23]->y(), 585);
    EXPECT_EQ(window().DividerLine->geometry().bottom() + 1, 598);
    EXPECT_EQ(window().height(), 660);
    EXPECT_EQ(window().MultiSwitchBoxes[22]->count(), 5);
    EXPECT_EQ(window().NameLabels[23]->text(), QStringLiteral("Osc 2 Wave"));
    EXPECT_EQ(window().MultiSwitchBoxes[23]->itemText(3), QStringLiteral("Square"));
}

TEST_F(ParameterWindowTest, ALayoutOneLineShortBuildsEveryDeclaredRow)
{
    // The layout declares 9 rows, so the height is (9 + 2) * 25 + 10 = 285, even though its text
    // has a line too few.
    showEffect(Gain, QStringLiteral("High Gain Lead"));
    // The seventh pot takes the first switch line whole; the last switch has no line.
    EXPECT_EQ(window().NameLabels[6]->text(), QStringLiteral("Boost:OFF:ON"));
    EXPECT_EQ(window().NameLabels[7]->text(), QStringLiteral("Tight"));
    EXPECT_EQ(window().SwitchStateLabels[7]->text(), QStringLiteral("OFF"));
    EXPECT_EQ(window().NameLabels[8]->text(), QString());
    EXPECT_EQ(window().SwitchStateLabels[8]->text(), QString());
    // The switch without a layout line still gets a row, and its address reads "0000".
    EXPECT_EQ(app->fx.ParamAddresses[8], QStringLiteral("0000"));
    EXPECT_EQ(window().height(), 285);
}

// Showing writes a fixed run of log lines: the counts, the layout lines, the resource name and its
// hex content, then the content's size in bytes. Next come all 24 addresses and the selector's
// options, first joined and then one per line.
TEST_F(ParameterWindowTest, TheShowingLogsLayoutAddressesAndOptions)
{
    showEffect(Modulation, QStringLiteral("Phaser"));
    const QStringList lines = log();
    const int start = lines.indexOf(QStringLiteral("num of pots: 4"));
    ASSERT_GE(start, 0);
    const QString image = LoadResourceText(QStringLiteral("Phaser")).at(0);
    QStringList expected = {"num of pots: 4", "num of switches: 0", "num of multi switch: 1",
                            "Rate", "Depth", "Feedback", "Mix", "Stages;2;4;6;8;10;12",
                            "resource name: Phaser", "content: " + image,
                            "file content size: " + QString::number(image.size() / 2)};
    // All 24 address slots are logged, even though Phaser uses only 5 rows.
    for (int k = 0; k < 24; ++k)
        expected << QStringLiteral("parameter address: ") + app->fx.ParamAddresses[k];
    expected << QStringList{"2;4;6;8;10;12", "2", "4", "6", "8", "10", "12"};
    EXPECT_EQ(lines.mid(start, expected.size()), expected);
    EXPECT_EQ(app->fx.ParamAddresses[3], QStringLiteral("0850"));
    EXPECT_EQ(app->fx.ParamAddresses[4], QStringLiteral("087C"));

    // The log still holds the Phaser lines, so the search runs from the end. After Vibrato's last
    // address come its switch option texts.
    showEffect(Modulation, QStringLiteral("Vibrato"));
    const QStringList again = log();
    const int rise = again.lastIndexOf(QStringLiteral("parameter address: ") + app->fx.ParamAddresses[23]);
    EXPECT_EQ(again.mid(rise + 1, 2), (QStringList{"OFF", "ON"}));
}

// Labels and the divider always start enabled, and the MIN, MAX and clear buttons always start
// disabled. Every other control is enabled only when the shown effect is the one the pedal
// reported.
TEST_F(ParameterWindowTest, ControlsStartEnabledOnlyForThePedalsEffect)
{
    for (const bool onPedal : {false, true}) {
        SCOPED_TRACE(onPedal);
        showEffect(Modulation, QStringLiteral("Vibrato"), onPedal);
        const QList<QWidget *> children = window().findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
        ASSERT_FALSE(children.isEmpty());
        for (QWidget *child : children) {
            SCOPED_TRACE(child->metaObject()->className());
            if (qobject_cast<QLabel *>(child) || child == window().DividerLine)
                EXPECT_TRUE(child->isEnabled());
            else if (qobject_cast<QPushButton *>(child))
                EXPECT_FALSE(child->isEnabled());  // MIN, MAX, clear
            else
                EXPECT_EQ(child->isEnabled(), onPedal);
        }
    }
}

// The window is shown in the opposite state to the one EnableDisableControls then sets, so each
// call has to change something. Either way, the limit buttons follow only whether their pot is
// assigned: pot 1's stay enabled even when everything else is disabled.
TEST_F(ParameterWindowTest, EnableDisableLeavesLimitButtonsToAssignedPots)
{
    for (const bool enable : {false, true}) {
        SCOPED_TRACE(enable);
        showEffect(Gain, QStringLiteral("Clean Boost"), !enable);
        app->fx.Assigned = {};
        app->fx.Assigned[1] = !enable;
        window().EnableDisableControls(enable);
        for (QWidget *child : window().findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
            const bool limitOfPot1 = child == window().MinButtons[1] || child == window().MaxButtons[1]
                                     || child == window().ClearButtons[1];
            const bool assigned = limitOfPot1 && app->fx.Assigned[1];
            const bool limit = qobject_cast<QPushButton *>(child) != nullptr;
            if (limit)
                EXPECT_EQ(child->isEnabled(), assigned);
            else
                EXPECT_EQ(child->isEnabled(), enable);
        }
    }
    app->fx.Assigned = {};
}

TEST_F(ParameterWindowTest, ClosingDestroysTheControlsAndShowingAgainBuildsFreshOnes)
{
    // The slider is moved to its end and a switch toggled, so that the fresh controls after
    // reopening must show defaults rather than these values.
    showEffect(Modulation, QStringLiteral("Vibrato"));
    ui().btnRequest->setEnabled(true);
    ui().btnAssign->setEnabled(true);
    QTest::keyClick(window().PotTrackBars[0], Qt::Key_End);
    window().SwitchControls[3]->click();
    // A QPointer becomes null once its slider is deleted, so it shows whether the old control was
    // destroyed.
    const QPointer<QSlider> oldBar = window().PotTrackBars[0];

    window().close();
    EXPECT_FALSE(window().isVisible());
    // Closing also disables the main window's request and assign buttons.
    EXPECT_FALSE(ui().btnRequest->isEnabled());
    EXPECT_FALSE(ui().btnAssign->isEnabled());
    EXPECT_TRUE(window().findChildren<QWidget *>().isEmpty());
    for (int k = 0; k < TformFXParameters::kMaxControls; ++k) {
        EXPECT_FALSE(window().PotTrackBars[k]);
        EXPECT_FALSE(window().SwitchControls[k]);
        EXPECT_FALSE(window().NameLabels[k]);
        EXPECT_FALSE(window().AssignBoxes[k]);
    }
    EXPECT_FALSE(window().DividerLine);
    EXPECT_FALSE(oldBar);
    // Closed, the window ignores the pedal state.
    window().EnableDisableControls(true);
    // With every control pointer null, this call for row 3 has nothing to update.
    window().UpdateSwitchStateLabel(3);

    showEffect(Modulation, QStringLiteral("Vibrato"));
    EXPECT_EQ(window().PotTrackBars[0]->value(), 0);
    EXPECT_FALSE(window().SwitchControls[3]->isChecked());
    EXPECT_EQ(window().SwitchStateLabels[3]->text(), QStringLiteral("OFF"));
}

// The window opens with its top-left corner at the main window's top-right corner. Keyboard focus
// stays in the effect list, so the arrow keys keep moving through effects.
TEST_F(ParameterWindowTest, ShownBesideTheMainWindowWithoutTakingTheKeyboard)
{
    QApplication::setActiveWindow(&main());
    ui().lstEffects->setFocus();
    showEffect(Modulation, QStringLiteral("Vibrato"));
    QCoreApplication::processEvents();  // activation arrives as a window-system event
    EXPECT_EQ(window().frameGeometry().topLeft(),
              QPoint(main().frameGeometry().x() + main().frameGeometry().width(), main().frameGeometry().y()));
    EXPECT_EQ(QApplication::activeWindow(), &main());
    EXPECT_EQ(QApplication::focusWidget(), ui().lstEffects);

    const int before = ui().lstEffects->currentRow();
    // Down moves the list's current row by one, which shows the key went to the list and not to
    // the parameter window.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    EXPECT_EQ(ui().lstEffects->currentRow(), before + 1);
}

// On a small screen area, the window is pushed back to the area's right or bottom edge when it
// would cross it. The main window then moves left so that both still meet edge to edge.
TEST_F(ParameterWindowTest, BesideTheMainWindowAsFarAsItsScreenAllows)
{
    const QRect area = laptopArea();
    // Without such an area, the edge cases cannot be set up.
    if (area.isEmpty())
        GTEST_SKIP() << "no small screen on this platform";
    const struct {
        const char *what;
        QPoint mainAt;  // from the screen's corner
        Category category;
        const char *effect;
        bool pastRight, pastBottom;
    } cases[] = {
        {"room beside it", {0, 0}, Gain, "Clean Boost", false, false},
        {"too far right", {500, 40}, Gain, "Clean Boost", true, false},
        {"24 controls too low", {10, 200}, Synthesis, "Guitar Synth", false, true},
        {"24 controls too far right and too low", {500, 200}, Synthesis, "Guitar Synth", true, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case places the main window relative to the area's corner before showing. Guitar
        // Synth's 660-pixel height is what pushes the bottom.
        main().move(area.topLeft() + c.mainAt);
        const QRect before = main().frameGeometry();
        showEffect(c.category, QString::fromLatin1(c.effect));
        const QRect beside = main().frameGeometry();
        const QRect frame = window().frameGeometry();
        EXPECT_EQ(window().height(), (int(app->fx.ControlCount) + 2) * 25 + 10);
        EXPECT_TRUE(area.contains(frame)) << frame.x() << "," << frame.y() << " " << frame.width() << "x"
                                          << frame.height();
        // Moved only as far as the screen needs: up to its edge, no further;
        // the main window makes room, so that they sit edge to edge.
        EXPECT_EQ(frame.x(), c.pastRight ? area.right() + 1 - frame.width() : before.x() + before.width());
        EXPECT_EQ(frame.y(), c.pastBottom ? area.bottom() + 1 - frame.height() : before.y());
        // The main window's right edge meets the parameter window's left edge, and only its x may
        // change.
        EXPECT_EQ(beside.x() + beside.width(), frame.x());
        EXPECT_EQ(beside.y(), before.y());
        EXPECT_FALSE(beside.intersects(frame));
    }
}

TEST_F(ParameterWindowTest, AMissingLayoutShowsTheResourceErrorAndBuildsNothing)
{
    // No layout resource exists for this name. The error names the resource with spaces turned
    // into underscores and "_ctrls" appended, and the window is left with no controls.
    app->main.SelectedEffectName = QStringLiteral("No Such Effect");
    window().show();
    EXPECT_EQ(dialogs.texts(ScriptedDialogs::Kind::Error), QStringList{"Resource No_Such_Effect_ctrls not found"});
    EXPECT_TRUE(window().findChildren<QWidget *>().isEmpty());
}

}  // namespace
