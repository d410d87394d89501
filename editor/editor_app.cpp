/*
 * Builds the application object and its five windows. The pedal exchange gets the dialog service
 * for its messages and three hooks: one logs, one reports upgrade mode from `main`, and one
 * restarts the main window's Timer1. The windows are created in a fixed order, then the parameter
 * and firmware windows' signals are wired to the main window. Log calls go to the console only
 * once it exists.
 */
#include "editor/editor_app.h"

#include "editor/FXInfo.h"
#include "editor/PrintConsole.h"
#include "editor/dialog_service.h"
#include "editor/main.h"
#include "editor/resource_lines.h"
#include "firmware_upgrade/FirmwareUpgrade.h"
#include "fx_parameters/FXParameters.h"

#include <QTimer>

// The hook lambdas capture `this`; the third dereferences formMain, so it needs the main window to
// exist whenever the exchange calls it.
EditorApp::EditorApp(usb::Driver &driver, DialogService &dialogService, InstallationSettings installation)
    : dialogs(dialogService),
      settings(std::move(installation)),
      exchange(driver, [this](const QString &text) { dialogs.message(text); },
               PedalExchange::Hooks{[this](const QString &text) { PrintLog(text); },
                                    [this] { return main.FirmwareUpgradeMode; },
                                    [this] { formMain->Timer1->start(); }})
{
    formMain = std::make_unique<TformMain>(*this);
    formFirmwareUpgrade = std::make_unique<TformFirmwareUpgrade>(*this);
    formPrint = std::make_unique<TformPrint>();
    formFXParameters = std::make_unique<TformFXParameters>(*this);
    formFXInfo = std::make_unique<tformFXInfo>();
    QObject::connect(formFXParameters.get(), &TformFXParameters::closed, formMain.get(),
                     &TformMain::parameterWindowClosed);
    QObject::connect(formFXParameters.get(), &TformFXParameters::parameterValuesApplied, formMain.get(),
                     &TformMain::parameterValuesApplied);
    QObject::connect(formFirmwareUpgrade.get(), &TformFirmwareUpgrade::runningChanged, formMain.get(),
                     &TformMain::firmwareRunChanged);
}

// Resets run in reverse order of creation, so the main window goes last and the exchange and units
// still exist while each window is destroyed.
EditorApp::~EditorApp()
{
    formFXInfo.reset();
    formFXParameters.reset();
    formPrint.reset();
    formFirmwareUpgrade.reset();
    formMain.reset();
}

void EditorApp::PrintLog(const QString &text)
{
    // Nothing is logged while the main window starts: the console does not exist yet.
    if (formPrint)
        formPrint->PrintLog(text);
}

// Same null check as PrintLog, for the same start-up window.
void EditorApp::addToMemo(const QString &text)
{
    if (formPrint)
        formPrint->addToMemo(text);
}

// The whole list is replaced, not appended to.
void EditorApp::LoadResourceLines(const QString &name)
{
    main.ResourceLines = LoadResourceText(name);
}
