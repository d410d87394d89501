// Selecting an effect and uploading its program to the pedal.
#include "editor/main.h"

#include "editor/editor_app.h"
#include "editor/handler_guard.h"
#include "editor/hex_codec.h"
#include "editor/resource_lines.h"
#include "fx_parameters/FXParameters.h"
#include "ui_TformMain.h"

#include <QTimer>

namespace {
constexpr int kStatusBytes = 17;
}

void TformMain::placeParameterWindow()
{
    TformFXParameters &window = *app_.formFXParameters;
    window.move(frameGeometry().x() + frameGeometry().width(), frameGeometry().y());
}

void TformMain::effetto_cliccato()
{
    MainUnit &main = app_.main;
    const int row = selectedRow(ui->lstEffects);
    app_.PrintLog(QStringLiteral("efx index :") + QString::number(row));
    main.SelectedEffectName = row >= 0 ? ui->lstEffects->item(row)->text() : QString();
    app_.PrintLog(QStringLiteral("selected effect name: ") + main.SelectedEffectName);
    if (!main.SelectedEffectName.isEmpty())
        ui->btnGetFXInfo->setEnabled(true);

    main.EffectOnPedal = main.SelectedEffectName == main.PedalEffectName;
    if (!main.EffectOnPedal) {
        ui->btnRequest->setEnabled(false);
        ui->btnAssign->setEnabled(false);
        ui->btnStoreSettingsOnPedal->setEnabled(false);
    }

    TformFXParameters &window = *app_.formFXParameters;
    if (window.isVisible())
        window.close();
    placeParameterWindow();
    window.show();
    window.setWindowTitle(main.SelectedEffectName);
    window.setClientHeight((static_cast<int>(app_.fx.ControlCount) + 2) * 25 + 10);

    if (main.EffectOnPedal)
        ui->btnRequest->setEnabled(true);
    menuLoadIR->setEnabled(main.inImpulseResponseCategory());
}

void TformMain::btnUploadClick()
{
    // The pedal takes one exchange at a time; a click during another is ignored.
    ExchangeScope exchange(app_.exchange);
    if (!exchange.acquired())
        return;
    if (app_.dialogs.confirm(QStringLiteral("Upload the selected effect?")) == DialogService::Answer::No)
        return;

    D2XXUnit &link = app_.link;
    MainUnit &main = app_.main;
    link.ShowUsbErrors = true;
    Timer1->stop();

    QString image;
    if (main.inImpulseResponseCategory()) {
        image = main.IRProgramHex;
        app_.PrintLog(QStringLiteral("file content size: ") + QString::number(image.size() / 2));
    } else {
        const QString key = EffectResourceName(main.SelectedEffectName);
        app_.PrintLog(QStringLiteral("resource name: ") + key);
        app_.LoadResourceLines(key);
        image = lineAt(main.ResourceLines, 0);
    }

    const qsizetype n = image.size() / 2;
    if (n > D2XXUnit::kBufferSize)
        throw EditorError(QStringLiteral("The effect program does not fit the transmit buffer (%1 bytes)").arg(n));
    app_.PrintLog(QStringLiteral("size: ") + QString::number(n));
    const int converted = hex::toBytes(image, link.UsbOutBuffer.data(), static_cast<int>(n));
    app_.PrintLog(QStringLiteral("num of bytes: ") + QString::number(converted));
    link.UsbWrite(static_cast<std::int32_t>(n));
    app_.PrintLog(QStringLiteral("write to device"));
    ui->lblStatus->setText(QStringLiteral("Uploading..."));
    Timer1->start();

    if (!app_.exchange.WaitForReply())
        return;

    std::uint32_t received = 0;
    do {
        PedalExchange::processPendingEvents();
        received = link.UsbRead(kStatusBytes);
        if (received >= 1) {
            // The first 17 buffer bytes, whatever this read brought: older bytes show behind short replies.
            const QString text =
                eightBitText(HexToText(hex::fromBytes(link.UsbInBuffer.data(), kStatusBytes)));
            app_.PrintLog(QStringLiteral("received: ") + text);
            ui->lblStatus->setText(text);
        }
    } while (received > 0);

    reset_min_max_array();
}
