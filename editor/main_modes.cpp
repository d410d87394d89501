// Firmware upgrade mode, live mode and the way to the firmware window.
#include "editor/main.h"

#include "firmware_upgrade/FirmwareUpgrade.h"
#include "window_context/main_window_context.h"
#include "ui_TformMain.h"

#include <QAction>

// The item is checkable, so the toolkit has moved its mark already: the mark
// now is the mode the click asked for.
void TformMain::menuFirmwareUpgradeModeClick()
{
    ctx_.main.FirmwareUpgradeMode = menuFirmwareUpgradeMode->isChecked();
}

// The box and the menu item's mark are not kept in step: each sets the flag.
void TformMain::chkFirmwareUpgradeModeChange()
{
    ctx_.main.FirmwareUpgradeMode = ui->chkFirmwareUpgradeMode->isChecked();
}

void TformMain::menuStartFirmwareUpgradeClick()
{
    ctx_.formFirmwareUpgrade->show();
}

// A run cannot be stopped from outside: each of its steps has a time limit.
std::array<QAction *, TformMain::kRunLockedItems> TformMain::firmwareRunLockedItems() const
{
    return {menuScan, menuConnect, menuDisconnect, menuFirmwareUpgradeMode, menuStartFirmwareUpgrade};
}

// While a run holds the pedal they could do nothing: they rest, not look live.
std::array<QWidget *, TformMain::kRunLockedButtons> TformMain::firmwareRunLockedButtons() const
{
    return {ui->btnUpload, ui->btnOpenEffect};
}

void TformMain::firmwareRunChanged(bool running)
{
    firmwareRunning_ = running;
    // Each comes back as it was before the run.
    std::size_t i = 0;
    const auto hold = [&](auto *control) {
        if (running) {
            enabledBeforeFirmwareRun_[i] = control->isEnabled();
            control->setEnabled(false);
        } else {
            control->setEnabled(enabledBeforeFirmwareRun_[i]);
        }
        ++i;
    };
    for (QAction *item : firmwareRunLockedItems())
        hold(item);
    for (QWidget *button : firmwareRunLockedButtons())
        hold(button);
}

void TformMain::menuLiveEnableClick()
{
    const bool marked = menuLiveEnable->isChecked();
    ui->chkLiveRequest->setEnabled(marked);
    ctx_.main.LiveRequest = marked;
}

void TformMain::chkLiveRequestChange()
{
    ctx_.main.LiveRequest = ui->chkLiveRequest->isChecked();
}
