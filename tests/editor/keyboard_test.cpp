#include "fx_parameters/parameter_window_fixture.h"

#include "protocol/parameter_values.h"

#include <string>
#include <vector>

// The editor by keys alone, as a user without a mouse drives it: Tab to a
// control, arrows, Home and Space. What the pedal receives is checked
// byte for byte.
namespace {

class KeyboardTest : public ParameterWindowTest {
protected:
    void SetUp() override
    {
        start();
        connectPedal();
        activate(&main());
    }

    static void activate(QWidget *window)
    {
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    }

    // Tab, in the control's window, until the control has the keyboard.
    static void tabTo(QWidget *control)
    {
        QWidget *window = control->window();
        const int stops = int(window->findChildren<QWidget *>().size()) + 1;
        for (int i = 0; i < stops && !control->hasFocus(); ++i)
            press(Qt::Key_Tab);
        ASSERT_TRUE(control->hasFocus()) << "Tab never reached " << control->objectName().toStdString();
    }

    // A key where the keyboard is.
    static void press(Qt::Key key)
    {
        QWidget *focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr) << "nothing has the keyboard";
        QTest::keyClick(focused, key);
    }

    // Home, then Down until the list's current row reads `text`.
    static void arrowTo(QListWidget *list, const QString &text)
    {
        ASSERT_TRUE(list->hasFocus());
        press(Qt::Key_Home);
        for (int i = 0; i < list->count() && (!list->currentItem() || list->currentItem()->text() != text); ++i)
            press(Qt::Key_Down);
        ASSERT_TRUE(list->currentItem() && list->currentItem()->text() == text) << text.toStdString();
    }

    QByteArray takeWritten()
    {
        const QByteArray written = pedal.written();
        pedal.clearWritten();
        return written;
    }
};

TEST_F(KeyboardTest, FromStartToAStoredValueByKeysAlone)
{
    const QString effect = QStringLiteral("Arpeggiator");
    tabTo(ui().lstCategory);
    arrowTo(ui().lstCategory, QStringLiteral("Synthesis"));
    EXPECT_EQ(app->main.CurrentCategory, QStringLiteral("Synthesis"));
    tabTo(ui().lstEffects);
    arrowTo(ui().lstEffects, effect);
    EXPECT_EQ(app->main.SelectedEffectName, effect);
    ASSERT_TRUE(window().isVisible());
    EXPECT_TRUE(main().isActiveWindow()) << "the keyboard stays with the list";
    takeWritten();

    tabTo(ui().btnUpload);
    press(Qt::Key_Space);  // and Yes, the confirmation's default
    EXPECT_EQ(dialogs.texts(ScriptedDialogs::Kind::Confirm), QStringList{"Upload the selected effect?"});
    const QByteArray image = protocol::HexToText(LoadResourceText(EffectResourceName(effect)).at(0));
    EXPECT_EQ(takeWritten(), image);

    tabTo(ui().btnOpenEffect);
    press(Qt::Key_Space);
    EXPECT_EQ(takeWritten(), QByteArray("\x05\x00", 2));
    // Open FX hands the keyboard to Request, and Request keeps it through its own wait.
    EXPECT_TRUE(ui().btnRequest->hasFocus())
        << "the keyboard is on " << QApplication::focusWidget()->metaObject()->className() << " "
        << QApplication::focusWidget()->objectName().toStdString();
    const QByteArray request = QByteArray("\x02", 1) + char(app->fx.ControlCount);
    for (int i = 0; i < 2; ++i) {
        press(Qt::Key_Space);
        // The window's first fill sends what changed in it, after the request.
        EXPECT_TRUE(takeWritten().startsWith(request)) << "Space " << i + 1;
        EXPECT_TRUE(ui().btnRequest->hasFocus()) << "after Space " << i + 1;
    }
    ASSERT_TRUE(window().PotTrackBars[0]->isEnabled());

    // The parameter window is a window of its own: the user switches to it.
    activate(&window());
    tabTo(window().PotTrackBars[0]);
    const int before = window().PotTrackBars[0]->value();
    press(Qt::Key_Right);
    EXPECT_EQ(takeWritten(), setParameter(address(effect, 0), before + 1));

    activate(&main());
    tabTo(ui().btnStoreSettingsOnPedal);
    press(Qt::Key_Space);
    EXPECT_EQ(takeWritten(), QByteArray("\x03", 1) + char(app->fx.ControlCount));
    EXPECT_EQ(pedal.effect().storeCount(), 1);
    EXPECT_EQ(pedalValue(effect, 0), std::uint32_t(before + 1));
}

// A button that rests during its own command gets the keyboard back after it,
// unless the user moved the keyboard elsewhere meanwhile.
TEST_F(KeyboardTest, AButtonKeepsTheKeyboardThroughItsOwnRest)
{
    selectEffect(Synthesis, QStringLiteral("Arpeggiator"));
    ui().btnUpload->click();
    ui().btnOpenEffect->click();
    ui().btnRequest->click();
    activate(&main());

    tabTo(ui().btnAssign);
    press(Qt::Key_Space);
    EXPECT_TRUE(ui().btnAssign->hasFocus());

    // Moved away during Request's wait: the user's move stands.
    tabTo(ui().btnRequest);
    pedal.shapeAnswers([this](const QByteArray &answer) {
        QTimer::singleShot(0, &main(), [] { press(Qt::Key_Tab); });
        return sim::Reply::whole(answer, 20);
    });
    press(Qt::Key_Space);
    EXPECT_TRUE(ui().btnRequest->isEnabled());
    EXPECT_FALSE(ui().btnRequest->hasFocus());
}

struct TabStop {
    std::string name;
    QWidget *control;
};

// Tab from each control reaches the next one of the order, the last the
// first again, and Shift+Tab goes back the same way.
void expectTabOrder(const std::vector<TabStop> &order)
{
    const auto name = [&order](const QWidget *control) -> std::string {
        for (const TabStop &stop : order) {
            if (stop.control == control)
                return stop.name;
        }
        return control ? control->metaObject()->className() : "nothing";
    };
    for (std::size_t i = 0; i < order.size(); ++i) {
        const TabStop &from = order[i];
        const TabStop &to = order[(i + 1) % order.size()];
        ASSERT_TRUE(from.control && from.control->isEnabled()) << from.name;
        from.control->setFocus(Qt::OtherFocusReason);
        ASSERT_TRUE(from.control->hasFocus()) << from.name;
        QTest::keyClick(from.control, Qt::Key_Tab);
        EXPECT_EQ(name(QApplication::focusWidget()), to.name) << "Tab from " << from.name;
        to.control->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(to.control, Qt::Key_Backtab);
        EXPECT_EQ(name(QApplication::focusWidget()), from.name) << "Shift+Tab from " << to.name;
    }
}

// The keyboard goes the way the eye reads: the lists on the right, where an
// effect is chosen, then the buttons on the left from top to bottom.
TEST_F(KeyboardTest, TabInTheMainWindowFollowsTheScreen)
{
    selectEffect(Synthesis, QStringLiteral("Arpeggiator"));
    ui().btnUpload->click();
    ui().btnOpenEffect->click();
    ui().btnRequest->click();  // every button enabled
    activate(&main());
    expectTabOrder({
        {"category list", ui().lstCategory},
        {"effect list", ui().lstEffects},
        {"Upload Selected Effect", ui().btnUpload},
        {"Open FX", ui().btnOpenEffect},
        {"Request", ui().btnRequest},
        {"Assign", ui().btnAssign},
        {"Store Settings On Pedal", ui().btnStoreSettingsOnPedal},
        {"?", ui().btnGetFXInfo},
    });
}

// Row by row as drawn: the row's knob, switch or selector, its assignment,
// its Reverse box, then a knob's MIN, MAX and C.
TEST_F(KeyboardTest, TabInTheParameterWindowFollowsTheRows)
{
    showEffect(Synthesis, QStringLiteral("Arpeggiator"));  // four knobs, a switch, a selector
    TformFXParameters &w = window();
    ASSERT_EQ(app->fx.ControlCount, 6u);
    for (std::uint32_t k = 0; k < app->fx.PotCount; ++k) {
        for (QPushButton *button : {w.MinButtons[k].data(), w.MaxButtons[k].data(), w.ClearButtons[k].data()})
            button->setEnabled(true);  // as when the knob is assigned
    }
    activate(&w);
    std::vector<TabStop> order;
    const auto row = [&](int k, const std::string &control, QWidget *widget) {
        const std::string n = std::to_string(k);
        order.insert(order.end(), {{control + " " + n, widget},
                                   {"assignment " + n, w.AssignBoxes[k]},
                                   {"Reverse " + n, w.ReverseCheckBoxes[k]}});
    };
    for (int k = 0; k < 4; ++k) {
        row(k, "knob", w.PotTrackBars[k]);
        const std::string n = std::to_string(k);
        order.insert(order.end(),
                     {{"MIN " + n, w.MinButtons[k]}, {"MAX " + n, w.MaxButtons[k]}, {"C " + n, w.ClearButtons[k]}});
    }
    row(4, "switch", w.SwitchControls[4]);
    row(5, "selector", w.MultiSwitchBoxes[5]);
    expectTabOrder(order);

    // A knob not assigned has no limits: Tab passes its buttons by.
    w.MinButtons[0]->setEnabled(false);
    w.MaxButtons[0]->setEnabled(false);
    w.ClearButtons[0]->setEnabled(false);
    w.ReverseCheckBoxes[0]->setFocus(Qt::OtherFocusReason);
    press(Qt::Key_Tab);
    EXPECT_TRUE(w.PotTrackBars[1]->hasFocus());
}

}  // namespace
