/*
 * Builds the application object. The pedal exchange, the units and the window contexts are made in
 * the member initialiser list, then the five windows in a fixed order, each given only its own
 * context. Once all five exist, the main window's context gets pointers to the other windows, and
 * three signals from the parameter and firmware windows are wired to the main window. Destruction
 * clears each of those pointers before freeing the window it names. Log text reaches the console
 * window only once that window exists.
 */
#include "app/editor_app.h"

#include "app/steady_palette_style.h"
#include "editor/FXInfo.h"
#include "editor/PrintConsole.h"
#include "editor/main.h"
#include "firmware_upgrade/FirmwareUpgrade.h"
#include "fx_parameters/FXParameters.h"

#include <QApplication>
#include <QTimer>

// The exchange's hooks capture this. Its messages go to the dialog service and its log text to
// PrintLog, and one hook starts the main window's Timer1.
EditorApp::EditorApp(usb::Driver &driver, DialogService &dialogService, InstallationSettings installation)
    : dialogs(dialogService),
      settings(std::move(installation)),
      exchange(driver, [this](const QString &text) { dialogs.message(text); },
               protocol::PedalExchange::Hooks{[this](const QString &text) { PrintLog(text); },
                                              [this] { formMain->Timer1->start(); },
                                              {}}),
      mainContext_{{exchange, dialogs, *this}, {main.ResourceLines}, {settings.versionHost}, main, fx},
      firmwareUpgradeContext_{{exchange, dialogs, *this}, firmware},
      fxParametersContext_{{exchange, dialogs, *this},
                           {main.ResourceLines},
                           fx,
                           {main.SelectedEffectName, main.EffectOnPedal, main.LiveRequest, main.PedalData}}
{
    // Before any window: the main window's start applies the look over it.
    QApplication::setStyle(new SteadyPaletteStyle);
    formMain = std::make_unique<TformMain>(mainContext_);
    formFirmwareUpgrade = std::make_unique<TformFirmwareUpgrade>(firmwareUpgradeContext_);
    formPrint = std::make_unique<TformPrint>();
    formFXParameters = std::make_unique<TformFXParameters>(fxParametersContext_);
    formFXInfo = std::make_unique<tformFXInfo>();
    // Filled in only after every window exists, since the main window is made first and its
    // context cannot name the others at that point.
    mainContext_.formFirmwareUpgrade = formFirmwareUpgrade.get();
    mainContext_.formFXParameters = formFXParameters.get();
    mainContext_.formFXInfo = formFXInfo.get();
    QObject::connect(formFXParameters.get(), &TformFXParameters::closed, formMain.get(),
                     &TformMain::parameterWindowClosed);
    QObject::connect(formFXParameters.get(), &TformFXParameters::parameterValuesApplied, formMain.get(),
                     &TformMain::parameterValuesApplied);
    QObject::connect(formFirmwareUpgrade.get(), &TformFirmwareUpgrade::runningChanged, formMain.get(),
                     &TformMain::firmwareRunChanged);
    // The program starts all the same, with the defaults: the log says why.
    if (!settings.notRead.isEmpty())
        PrintLog(settings.notRead);
}

EditorApp::~EditorApp()
{
    // The main window sees each window gone before it goes.
    mainContext_.formFXInfo = nullptr;
    // Each pointer is cleared before its window is freed, so the main window never holds a pointer
    // to a freed window; the main window goes last.
    formFXInfo.reset();
    mainContext_.formFXParameters = nullptr;
    formFXParameters.reset();
    formPrint.reset();
    mainContext_.formFirmwareUpgrade = nullptr;
    formFirmwareUpgrade.reset();
    formMain.reset();
}

void EditorApp::PrintLog(const QString &text)
{
    // Nothing is logged while the main window starts: the console does not exist yet.
    if (formPrint)
        formPrint->PrintLog(text);
}

void EditorApp::addToMemo(const QString &text)
{
    if (formPrint)
        formPrint->addToMemo(text);
}
