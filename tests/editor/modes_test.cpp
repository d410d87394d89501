#include "support/editor_fixture.h"
#include "ui_TformFirmwareUpgrade.h"
#include "window_context/resource_lines.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTimer>

#include <memory>
#include <optional>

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

// Closing the main window while a firmware run writes the pedal: the run
// goes on unless the user says Yes to quitting, and while it runs, the
// controls that would talk to the pedal rest.
struct CloseDuringRun {
    const char *name;
    std::optional<DialogService::Answer> answer;  // none: the box's default
    bool quits;
    const char *lastBox;  // how the run ends, for the user; empty: no box
};

void PrintTo(const CloseDuringRun &c, std::ostream *os)
{
    *os << c.name;
}

constexpr const char *kUpgradeComplete = "Firmware Upgrade Complete, device will now restart";

class CloseDuringRunTest : public EditorTest, public testing::WithParamInterface<CloseDuringRun> {
};

TEST_P(CloseDuringRunTest, AsksFirstAndKeepsTheRunUnlessTheUserIsSure)
{
    const CloseDuringRun &c = GetParam();
    start();
    pedal.setBootloaderMode(true);
    main().menuFirmwareUpgradeMode->trigger();
    main().menuConnect->trigger();
    // While the link is greeted as a bootloader the effect commands rest
    // anyway; connected without a greeting, only the run keeps them resting.
    ASSERT_FALSE(ui().btnUpload->isEnabled());
    main().menuDisconnect->trigger();
    main().menuFirmwareUpgradeMode->trigger();
    main().menuConnect->trigger();
    main().menuStartFirmwareUpgrade->trigger();
    Ui::TformFirmwareUpgrade &upgrade = *app->formFirmwareUpgrade->ui;
    upgrade.cmbFirmwareChoose->setCurrentIndex(upgrade.cmbFirmwareChoose->findText(QStringLiteral("Firmware_4")));
    ASSERT_TRUE(ui().btnUpload->isEnabled());
    ASSERT_TRUE(ui().btnOpenEffect->isEnabled());
    dialogs.clear();
    if (c.answer)
        dialogs.answers.push_back(*c.answer);

    // The run of Firmware_4 takes 293 answers of the bootloader: the resync's,
    // two for the erase, three for each of the 95 chunks, then the
    // hardware-revision record and the go. The user's clicks come at the 100th
    // (the write command of chunk 33) and the close at the 150th (the data of
    // chunk 49): both while the chunks are written, the bulk of the run,
    // erased but far from the go, so a close with Yes stops the run before
    // the go, and the run is seen to go on writing after the clicks. Each of
    // those two answers comes 20 ms late, so that the zero timer fires inside
    // the run's wait for it, as a user's click would.
    bool buttonsEnabled = true;
    QByteArray sentByClicks;
    QByteArray sentAtTheClose;
    // Yes comes after a while, as people take it: past the time limit of the
    // answer the run waits for.
    dialogs.shownForMs = [&c](const QString &text) {
        return c.quits && text.startsWith(QLatin1String("A firmware upgrade is running.")) ? 1500 : 0;
    };
    auto seen = std::make_shared<int>(0);
    pedal.shapeAnswers(
        [&, seen](const QByteArray &answer) {
            ++*seen;
            if (*seen == 100) {
                QTimer::singleShot(0, &main(), [&] {
                    buttonsEnabled = ui().btnUpload->isEnabled() || ui().btnOpenEffect->isEnabled();
                    const qsizetype before = pedal.written().size();
                    clickInMain(ui().btnUpload);
                    clickInMain(ui().btnOpenEffect);
                    // Upload and Open FX meet the exchange's guard as well;
                    // Disconnect and Upgrade Mode are kept from the run by
                    // their rest alone.
                    for (QAction *item : {main().menuScan, main().menuConnect, main().menuDisconnect,
                                          main().menuFirmwareUpgradeMode, main().menuStartFirmwareUpgrade})
                        item->trigger();
                    sentByClicks = pedal.written().mid(before);
                });
            }
            if (*seen == 150) {
                QTimer::singleShot(0, &main(), [&] {
                    main().close();
                    sentAtTheClose = pedal.written();
                });
            }
            return sim::Reply::whole(answer, *seen == 100 || *seen == 150 ? 20 : 0);
        },
        sim::SimulatedPedal::Shaping::everyAnswer);
    upgrade.btnUpgradeFirmware->click();

    // The clicks asked nothing, sent nothing and stopped nothing: the user saw
    // the question, then how the run ended.
    QStringList boxes{"A firmware upgrade is running. Quitting now stops it in the middle of a command: the pedal "
                      "stays in its bootloader until an upgrade is run to the end. Quit anyway?"};
    if (*c.lastBox)
        boxes << QString::fromLatin1(c.lastBox);
    EXPECT_EQ(dialogs.texts(), boxes);
    EXPECT_EQ(sentByClicks.toHex(' ').toStdString(), "");
    EXPECT_FALSE(buttonsEnabled);
    EXPECT_FALSE(app->exchange.busy());
    // After the run, each as it was before.
    EXPECT_TRUE(ui().btnUpload->isEnabled());
    EXPECT_TRUE(ui().btnOpenEffect->isEnabled());
    EXPECT_TRUE(main().menuDisconnect->isEnabled());

    EXPECT_EQ(main().isVisible(), !c.quits);
    EXPECT_EQ(pedal.bootloader().goAddress().has_value(), !c.quits);
    // Quitting sends nothing more: no resync, no byte of the next step.
    if (c.quits) {
        ASSERT_TRUE(pedal.written().startsWith(sentAtTheClose));
        EXPECT_EQ(pedal.written().mid(sentAtTheClose.size()).toHex(' ').toStdString(), "");
    }
    if (!c.quits) {
        const QByteArray image = LoadResourceBytes(QStringLiteral("Firmware_4"));
        EXPECT_EQ(pedal.bootloader().flash(0x08000000, std::uint32_t(image.size())), image);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Answers, CloseDuringRunTest,
    testing::Values(CloseDuringRun{"KeepRunningByDefault", std::nullopt, false, kUpgradeComplete},
                    CloseDuringRun{"BoxClosedWithoutAnswer", DialogService::Answer::Closed, false, kUpgradeComplete},
                    // The question said what quitting leaves: no box follows it.
                    CloseDuringRun{"QuitAnyway", DialogService::Answer::Yes, true, ""}),
    [](const testing::TestParamInfo<CloseDuringRun> &info) { return std::string(info.param.name); });

}  // namespace
