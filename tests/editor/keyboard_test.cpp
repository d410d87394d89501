#include "fx_parameters/parameter_window_fixture.h"

#include "protocol/parameter_values.h"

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

}  // namespace
