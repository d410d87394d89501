#include "fx_parameters/parameter_window_fixture.h"

#include "support/wait_texts.h"

#include <QTest>

// Whom the link talks to is fixed when it is connected: the pedal, or its
// bootloader once a greeting found one, until Disconnect. Upgrade Mode
// switched meanwhile changes nothing before the next Connect.
namespace {

const QString kEffect = QStringLiteral("Arpeggiator");

class LinkPeerTest : public PedalRoundTripTest {
protected:
    // The pedal ran Arpeggiator on the last connection, and a configuration
    // of it is saved; now the link is greeted as the bootloader.
    void connectToTheBootloaderAfterThePedal()
    {
        runOnPedal(Synthesis, kEffect);
        main().menuSaveConfiguration->trigger();
        ASSERT_EQ(dialogs.texts(), QStringList{wait_texts::kSaved});
        main().menuDisconnect->trigger();
        pedal.setBootloaderMode(true);
        main().menuFirmwareUpgradeMode->trigger();
        dialogs.clear();
        main().menuConnect->trigger();
        ASSERT_EQ(dialogs.texts(), QStringList{"Connection to bootloader succeeded"});
        dialogs.clear();
        pedal.clearWritten();
    }

    bool anyPedalCommandLive()
    {
        bool live = false;
        for (QWidget *button : {static_cast<QWidget *>(ui().btnUpload), static_cast<QWidget *>(ui().btnOpenEffect),
                                static_cast<QWidget *>(ui().btnRequest), static_cast<QWidget *>(ui().btnAssign),
                                static_cast<QWidget *>(ui().btnStoreSettingsOnPedal)})
            live = live || button->isEnabled();
        for (QWidget *control : window().findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
            live = live || (control->isEnabled() && !qobject_cast<QFrame *>(control));  // labels and lines aside
        return live;
    }
};

// The effect the pedal reported on the earlier connection is clicked: with
// the bootloader on the link nothing of the pedal's goes out, whatever the
// user tries, until Disconnect.
TEST_F(LinkPeerTest, ABootloaderLinkTakesNoPedalCommandWhateverEffectIsClicked)
{
    connectToTheBootloaderAfterThePedal();
    selectEffect(Synthesis, kEffect);
    EXPECT_FALSE(anyPedalCommandLive());

    const int logged = log().size();
    QTest::keyClick(window().PotTrackBars[0], Qt::Key_End);
    main().menuLoadConfiguration->trigger();
    main().menuSaveConfiguration->trigger();
    EXPECT_EQ(pedal.written().toHex(' ').toStdString(), "");
    EXPECT_EQ(dialogs.texts(),
              (QStringList{"FX Configuration File Loaded",
                           "Nothing was saved: the connection is to the pedal's bootloader, which cannot tell the "
                           "effect's settings. Disconnect, switch Upgrade Mode off and Connect first."}));
    EXPECT_FALSE(log().mid(logged).filter(QStringLiteral("not sent: the link is to the pedal's bootloader")).isEmpty());

    // The pedal's again after Disconnect and a Connect without Upgrade Mode.
    main().menuDisconnect->trigger();
    pedal.setBootloaderMode(false);
    main().menuFirmwareUpgradeMode->trigger();
    main().menuConnect->trigger();
    selectEffect(Synthesis, kEffect);
    EXPECT_TRUE(ui().btnRequest->isEnabled());
    EXPECT_TRUE(ui().btnOpenEffect->isEnabled());
}

// Upgrade Mode switched on while the pedal is connected: the pedal's answers
// are still read as its text, with their pauses.
TEST_F(LinkPeerTest, UpgradeModeSwitchedOnWhileConnectedWaitsForTheNextConnect)
{
    runOnPedal(Synthesis, kEffect);
    main().menuFirmwareUpgradeMode->trigger();
    ASSERT_TRUE(app->main.FirmwareUpgradeMode);

    clickInMain(ui().btnOpenEffect);
    clickInMain(ui().btnRequest);
    EXPECT_EQ(dialogs.texts(), QStringList());
    EXPECT_EQ(window().windowTitle(), kEffect + QStringLiteral(" v1"));
    EXPECT_EQ(ui().lblFirmwareVersion->text(), QStringLiteral("Firmware Version: 10"));
    EXPECT_TRUE(window().PotTrackBars[0]->isEnabled());
    // Then the values the read changed, echoed.
    EXPECT_EQ(pedal.written().left(4).toHex(' ').toStdString(), "05 00 02 06");
}

}  // namespace
