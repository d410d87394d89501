#pragma once

#include "window_context/fx_parameters_unit.h"
#include "window_context/main_unit.h"
#include "window_context/window_context.h"

class TformFXParameters;
class TformFirmwareUpgrade;
class tformFXInfo;

// What the main window may use and change.
struct MainWindowContext : WindowContext, SharedResourceLines {
    // What the main window reads of the installation settings.
    struct Settings {
        QString versionHost;  // host of the version check, empty for no check
    };

    const Settings settings;
    MainUnit &main;
    FXParametersUnit &fx;

    // The windows it shows and sizes; the application sets them once it has
    // made them, after the main window.
    TformFXParameters *formFXParameters = nullptr;
    TformFirmwareUpgrade *formFirmwareUpgrade = nullptr;
    tformFXInfo *formFXInfo = nullptr;
};
