// Open FX: which effect the pedal runs; and Store Settings On Pedal.
#include "editor/main.h"

#include "fx_parameters/FXParameters.h"
#include "protocol/editor_error.h"
#include "protocol/effect_info.h"
#include "protocol/integer_text.h"
#include "protocol/read_request.h"
#include "window_context/main_window_context.h"
#include "window_context/resource_lines.h"
#include "ui_TformMain.h"

void TformMain::btnOpenEffectClick()
{
    protocol::EffectInfoReply reply;
    {
        auto session = ctx_.exchange.begin();
        if (!session)
            return;
        reply = protocol::RequestEffectInfo(*session, {[this] { ui->btnOpenEffect->setEnabled(false); },
                                                       [this] { ui->btnOpenEffect->setEnabled(true); }});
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
    window.setClientHeight((static_cast<int>(ctx_.fx.ControlCount) + 2) * 25 + 10);
    placeParameterWindow();  // the new height may reach past the screen
    window.EnableDisableControls(false);
    ui->btnRequest->setEnabled(true);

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
    main.PedalEffectNumber = static_cast<quint32>(StrToInt(reply.effectNumber));
    main.PedalEffectVersion = static_cast<quint32>(StrToInt(reply.effectVersion));
    main.PedalFirmwareVersion = static_cast<quint32>(StrToInt(reply.firmwareVersion));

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
    // Entry 0 is no effect, and a number past the catalogue names none: say so
    // before anything else changes.
    if (main.PedalEffectNumber == 0) {
        throw EditorError(QStringLiteral("The pedal reports effect number 0: it runs no effect. "
                                         "Upload an effect first."));
    }
    if (main.PedalEffectNumber >= static_cast<quint32>(main.ResourceLines.size())) {
        throw EditorError(QStringLiteral("The pedal reports effect number %1, which is not in the editor's "
                                         "catalogue (numbers 1 to %2).")
                              .arg(main.PedalEffectNumber)
                              .arg(main.ResourceLines.size() - 1));
    }
    const QString line = main.ResourceLines.at(static_cast<int>(main.PedalEffectNumber));
    ctx_.PrintLog(line);
    const qsizetype colon = line.indexOf(QLatin1Char(':'));
    main.PedalEffectName = colon < 0 ? line : line.mid(colon + 1);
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
