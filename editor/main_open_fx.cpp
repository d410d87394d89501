// Open FX: which effect the pedal runs; and Store Settings On Pedal.
#include "editor/main.h"

#include "fx_parameters/FXParameters.h"
#include "protocol/effect_info.h"
#include "protocol/read_request.h"
#include "window_context/main_window_context.h"
#include "window_context/resource_lines.h"
#include "ui_TformMain.h"

void TformMain::btnOpenEffectClick()
{
    const BeforeWait before = beforeWait();
    protocol::EffectInfoReply reply;
    {
        auto session = ctx_.exchange.begin();
        if (!session)
            return;
        reply = protocol::RequestEffectInfo(*session, {[this] { restingOpenEffect_.rest(); },
                                                       [this] { restingOpenEffect_.wake(); }});
    }
    // The user's own Disconnect cut the answer off: there is nothing to read.
    if (changedDuring(before) == WaitChange::LinkClosed) {
        ctx_.PrintLog(QStringLiteral("The connection was closed before the pedal said which effect it runs."));
        return;
    }
    ParseEffectInfo(reply);
    LookUpPedalEffectName();

    MainUnit &main = ctx_.main;
    TformFXParameters &window = *ctx_.formFXParameters;
    if (window.isVisible())
        window.close();
    placeParameterWindow();
    window.setWindowTitle(main.PedalEffectName + QStringLiteral(" v") + QString::number(main.PedalEffectVersion));
    window.show();
    // The keyboard stays here, also where the platform activates every window it shows.
    activateWindow();
    sizeParameterWindow();
    window.EnableDisableControls(false);
    ui->btnRequest->setEnabled(true);
    // Closing the window above rested Request, and Qt handed its focus on.
    ui->btnRequest->setFocus();

    for (int i = 0; i < MainUnit::kCategoryCount; ++i) {
        ui->lstEffects->clear();
        ctx_.LoadResourceLines(EffectResourceName(MainUnit::CategoryNames[i]));
        int row = -1;
        if (FindPedalEffectInCategory(i, &row)) {
            FillEffectList();
            ui->lstEffects->setCurrentRow(row);
            return;
        }
    }
}

void TformMain::ParseEffectInfo(const protocol::EffectInfoReply &reply)
{
    MainUnit &main = ctx_.main;
    // In order: a line that is no number ends Open FX, the numbers before it taken.
    main.PedalEffectNumber = protocol::EffectInfoNumber(reply.effectNumber);
    main.PedalEffectVersion = protocol::EffectInfoNumber(reply.effectVersion);
    main.PedalFirmwareVersion = protocol::EffectInfoNumber(reply.firmwareVersion);

    ctx_.PrintLog(QStringLiteral("effect number DEC: ") + QString::number(main.PedalEffectNumber));
    ctx_.PrintLog(QStringLiteral("effect number HEX: ") +
                  QStringLiteral("%1").arg(main.PedalEffectNumber, 8, 16, QLatin1Char('0')).toUpper());
    ctx_.PrintLog(QStringLiteral("effect version: ") + QString::number(main.PedalEffectVersion));
    ctx_.PrintLog(QStringLiteral("firmware version: ") + QString::number(main.PedalFirmwareVersion));
    ui->lblFirmwareVersion->setText(QStringLiteral("Firmware Version: ") + QString::number(main.PedalFirmwareVersion));
}

void TformMain::LookUpPedalEffectName()
{
    MainUnit &main = ctx_.main;
    ctx_.LoadResourceLines(QStringLiteral("effect_list"));
    // Entry 0 and a number past the catalogue are refused before anything else changes.
    const protocol::CatalogueEntry entry = protocol::PedalCatalogueEntry(main.PedalEffectNumber, main.ResourceLines);
    ctx_.PrintLog(entry.line);
    main.PedalEffectName = entry.name;
    ctx_.PrintLog(QStringLiteral("effetto ottenuto dalla lista: ") + main.PedalEffectName);
    main.SelectedEffectName = main.PedalEffectName;
    main.EffectOnPedal = true;
    ui->btnRequest->setEnabled(true);
    ui->btnRequest->setFocus();
}

bool TformMain::FindPedalEffectInCategory(int category, int *row)
{
    const QStringList &lines = ctx_.main.ResourceLines;
    for (int j = 0; j < lines.size(); ++j) {
        if (lines[j] == ctx_.main.PedalEffectName) {
            ui->lstCategory->setCurrentRow(category);
            *row = j;
            return true;
        }
    }
    return false;
}

void TformMain::btnStoreSettingsOnPedalClick()
{
    if (auto session = ctx_.exchange.begin())
        protocol::StoreSettings(*session, static_cast<int>(ctx_.fx.ControlCount));
}
