#include "support/editor_fixture.h"

#include <QCheckBox>

namespace {

class ModesTest : public EditorTest {
protected:
    void SetUp() override { start(); }
};

TEST_F(ModesTest, UpgradeModeFromTheMenuAndFromTheBox)
{
    QAction *item = main().menuFirmwareUpgradeMode;
    EXPECT_FALSE(item->isChecked());
    EXPECT_FALSE(app->main.FirmwareUpgradeMode);
    item->trigger();
    EXPECT_TRUE(item->isChecked());
    EXPECT_TRUE(app->main.FirmwareUpgradeMode);
    item->trigger();
    EXPECT_FALSE(item->isChecked());
    EXPECT_FALSE(app->main.FirmwareUpgradeMode);

    // The hidden box sets the flag from its own state; the mark stays as it was.
    EXPECT_FALSE(ui().chkFirmwareUpgradeMode->isVisible());
    ui().chkFirmwareUpgradeMode->setChecked(true);
    EXPECT_TRUE(app->main.FirmwareUpgradeMode);
    EXPECT_FALSE(item->isChecked());
    item->trigger();
    ui().chkFirmwareUpgradeMode->setChecked(false);
    EXPECT_FALSE(app->main.FirmwareUpgradeMode);
    EXPECT_TRUE(item->isChecked());
}

TEST_F(ModesTest, StartFirmwareUpgradeStaysOpenToTheWindowOnceGreeted)
{
    pedal.setBootloaderMode(true);
    EXPECT_FALSE(main().menuStartFirmwareUpgrade->isEnabled());
    main().menuFirmwareUpgradeMode->trigger();
    main().menuConnect->trigger();
    main().menuDisconnect->trigger();
    main().menuFirmwareUpgradeMode->trigger();
    ASSERT_FALSE(app->main.FirmwareUpgradeMode);

    // A later greeting that fails leaves the item enabled.
    main().menuFirmwareUpgradeMode->trigger();
    pedal.setSyncAnswer(0x1F);
    pedal.setBootloaderMode(true);
    main().menuConnect->trigger();
    main().menuDisconnect->trigger();
    EXPECT_TRUE(dialogs.texts().contains(QStringLiteral("Connection to bootloader failed")));

    ASSERT_TRUE(main().menuStartFirmwareUpgrade->isEnabled());
    main().menuStartFirmwareUpgrade->trigger();
    EXPECT_TRUE(app->formFirmwareUpgrade->isVisible());
    EXPECT_FALSE(app->formFirmwareUpgrade->isModal());
}

TEST_F(ModesTest, LiveModeFromTheMenuItemAndTheBox)
{
    QAction *item = main().menuLiveEnable;
    QCheckBox *box = ui().chkLiveRequest;
    EXPECT_FALSE(item->isVisible());
    EXPECT_FALSE(box->isVisible());
    EXPECT_FALSE(box->isEnabled());

    item->trigger();
    EXPECT_TRUE(item->isChecked());
    EXPECT_TRUE(box->isEnabled());
    EXPECT_TRUE(app->main.LiveRequest);

    box->setChecked(true);
    box->setChecked(false);
    EXPECT_FALSE(app->main.LiveRequest);
    box->setChecked(true);
    EXPECT_TRUE(app->main.LiveRequest);

    // Unchecking the item clears the mode even with the box checked, and checking it sets it again.
    item->trigger();
    EXPECT_FALSE(box->isEnabled());
    EXPECT_TRUE(box->isChecked());
    EXPECT_FALSE(app->main.LiveRequest);
    box->setChecked(false);
    item->trigger();
    EXPECT_TRUE(app->main.LiveRequest);
    EXPECT_FALSE(box->isChecked());
}

}  // namespace
