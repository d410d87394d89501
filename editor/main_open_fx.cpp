// Open FX: which effect the pedal runs; and Store Settings On Pedal.
#include "editor/main.h"

#include "editor/editor_app.h"
#include "editor/resource_lines.h"
#include "fx_parameters/FXParameters.h"
#include "protocol/effect_info.h"
#include "protocol/read_request.h"
#include "ui_TformMain.h"

namespace {
constexpr int kPauseAfterRequestMs = 100;
}

void TformMain::btnOpenEffectClick()
{
    QString reply;
    {
        auto session = app_.exchange.begin();
        if (!session)
            return;
        session->write(protocol::EffectInfoRequest(), PedalExchange::Session::Purge::TxFirst);
        ui->btnOpenEffect->setEnabled(false);
        PedalExchange::pause(kPauseAfterRequestMs);
        ui->btnOpenEffect->setEnabled(true);
        reply = session->ReadReply();
    }
    ParseEffectInfo(reply);
    LookUpPedalEffectName();

    MainUnit &main = app_.main;
    TformFXParameters &window = *app_.formFXParameters;
    if (window.isVisible())
        window.close();
    placeParameterWindow();
    window.setWindowTitle(main.PedalEffectName + QStringLiteral(" v") + QString::number(main.PedalEffectVersion));
    window.show();
    window.setClientHeight((static_cast<int>(app_.fx.ControlCount) + 2) * 25 + 10);
    window.EnableDisableControls(false);
    ui->btnRequest->setEnabled(true);

    for (int i = 0; i < MainUnit::kCategoryCount; ++i) {
        ui->lstEffects->clear();
        app_.LoadResourceLines(EffectResourceName(MainUnit::CategoryNames[i]));
        int row = -1;
        if (FindPedalEffectInCategory(i, &row)) {
            FillEffectList();
            ui->lstEffects->setCurrentRow(row);
            return;
        }
    }
}

void TformMain::ParseEffectInfo(const QString &reply)
{
    MainUnit &main = app_.main;
    const QStringList lines = protocol::EffectInfoLines(reply);
    // In order: a line that is no number ends Open FX, the numbers before it taken.
    main.PedalEffectNumber = protocol::EffectInfoNumber(lines[1]);
    main.PedalEffectVersion = protocol::EffectInfoNumber(lines[2]);
    main.PedalFirmwareVersion = protocol::EffectInfoNumber(lines[3]);

    app_.PrintLog(QStringLiteral("effect number DEC: ") + QString::number(main.PedalEffectNumber));
    app_.PrintLog(QStringLiteral("effect number HEX: ") +
                  QStringLiteral("%1").arg(main.PedalEffectNumber, 8, 16, QLatin1Char('0')).toUpper());
    app_.PrintLog(QStringLiteral("effect version: ") + QString::number(main.PedalEffectVersion));
    app_.PrintLog(QStringLiteral("firmware version: ") + QString::number(main.PedalFirmwareVersion));
    ui->lblFirmwareVersion->setText(QStringLiteral("Firmware Version: ") + QString::number(main.PedalFirmwareVersion));
}

void TformMain::LookUpPedalEffectName()
{
    MainUnit &main = app_.main;
    app_.LoadResourceLines(QStringLiteral("effect_list"));
    // Entry 0 and a number past the catalogue are refused before anything else changes.
    const protocol::CatalogueEntry entry = protocol::PedalCatalogueEntry(main.PedalEffectNumber, main.ResourceLines);
    app_.PrintLog(entry.line);
    main.PedalEffectName = entry.name;
    app_.PrintLog(QStringLiteral("effetto ottenuto dalla lista: ") + main.PedalEffectName);
    main.SelectedEffectName = main.PedalEffectName;
    main.EffectOnPedal = true;
    ui->btnRequest->setEnabled(true);
    ui->btnRequest->setFocus();
}

bool TformMain::FindPedalEffectInCategory(int category, int *row)
{
    const QStringList &lines = app_.main.ResourceLines;
    for (int j = 0; j < lines.size(); ++j) {
        if (lines[j] == app_.main.PedalEffectName) {
            ui->lstCategory->setCurrentRow(category);
            *row = j;
            return true;
        }
    }
    return false;
}

void TformMain::btnStoreSettingsOnPedalClick()
{
    auto session = app_.exchange.begin();
    if (!session)
        return;
    const int controls = static_cast<int>(app_.fx.ControlCount);
    app_.PrintLog(QStringLiteral("Store settings message (HEX): ") +
                  protocol::countMessageHex(protocol::kStoreSettings, controls));
    session->write(protocol::countMessage(protocol::kStoreSettings, controls),
                   PedalExchange::Session::Purge::TxFirst);
    PedalExchange::pause(kPauseAfterRequestMs);
}
