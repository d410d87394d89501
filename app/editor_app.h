#pragma once

#include "app/installation_settings.h"
#include "protocol/firmware_chunks.h"
#include "protocol/pedal_exchange.h"
#include "window_context/dialog_service.h"
#include "window_context/firmware_upgrade_context.h"
#include "window_context/fx_parameters_context.h"
#include "window_context/fx_parameters_unit.h"
#include "window_context/main_unit.h"
#include "window_context/main_window_context.h"

#include <memory>

class TformMain;
class TformFirmwareUpgrade;
class TformPrint;
class TformFXParameters;
class tformFXInfo;

namespace usb {
class Driver;
}

// The application object: every unit's state and the five windows, created
// once per run (and afresh by each test). Each window gets only its own
// context; the log it writes to is the console, through here.
class EditorApp : public WindowLog {
public:
    EditorApp(usb::Driver &driver, DialogService &dialogs, InstallationSettings settings = {});
    ~EditorApp() override;
    EditorApp(const EditorApp &) = delete;
    EditorApp &operator=(const EditorApp &) = delete;

    void PrintLog(const QString &text) override;
    void addToMemo(const QString &text) override;

    DialogService &dialogs;
    const InstallationSettings settings;
    // The only way to the pedal: every window talks to it through here.
    protocol::PedalExchange exchange;
    MainUnit main;
    FXParametersUnit fx;
    protocol::FirmwareUpgradeUnit firmware;

    // In order of creation; the main window is made first, so its start-up
    // runs while the others do not exist yet.
    std::unique_ptr<TformMain> formMain;
    std::unique_ptr<TformFirmwareUpgrade> formFirmwareUpgrade;
    std::unique_ptr<TformPrint> formPrint;
    std::unique_ptr<TformFXParameters> formFXParameters;
    std::unique_ptr<tformFXInfo> formFXInfo;

private:
    // Made before the windows, which keep them; the main window's knows the
    // others once they exist.
    MainWindowContext mainContext_;
    const FirmwareUpgradeContext firmwareUpgradeContext_;
    const FXParametersContext fxParametersContext_;
};
