#pragma once

#include "editor/dialog_service.h"
#include "editor/installation_settings.h"
#include "editor/main_unit.h"
#include "fx_parameters/fx_parameters_unit.h"
#include "protocol/firmware_chunks.h"
#include "protocol/pedal_exchange.h"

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
// once per run (and afresh by each test).
class EditorApp {
public:
    EditorApp(usb::Driver &driver, DialogService &dialogs, InstallationSettings settings = {});
    ~EditorApp();
    EditorApp(const EditorApp &) = delete;
    EditorApp &operator=(const EditorApp &) = delete;

    // The one log routine: a line at the end of the console, scrolled to when
    // the console asks for it.
    void PrintLog(const QString &text);
    // Lines that go into the console's memo directly, never scrolled to.
    void addToMemo(const QString &text);

    // Makes ResourceLines the lines of a text resource.
    void LoadResourceLines(const QString &name);

    DialogService &dialogs;
    const InstallationSettings settings;
    // The only way to the pedal: every window talks to it through here.
    PedalExchange exchange;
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
};
