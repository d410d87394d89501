// The parameter window placed beside this one, and the upload of the selected
// effect's program to the pedal.
#include "editor/main.h"

#include "editor/screen_fit.h"
#include "fx_parameters/FXParameters.h"
#include "protocol/effect_upload.h"
#include "protocol/parameter_values.h"
#include "window_context/handler_guard.h"
#include "window_context/main_window_context.h"
#include "window_context/resource_lines.h"
#include "ui_TformMain.h"

#include <QScreen>
#include <QTimer>

std::vector<QPoint> TformMain::keptOnScreen(const std::vector<QRect> &row) const
{
    const QScreen *on = screen();
    return keptInsideBeside(row, on ? on->availableGeometry() : QRect());
}

void TformMain::moveFrame(QWidget &window, QPoint to)
{
    if (window.frameGeometry().topLeft() != to)
        window.move(to);
}

QSize TformMain::framed(const QSize &client) const
{
    return client + frameGeometry().size() - geometry().size();
}

void TformMain::placeParameterWindow()
{
    TformFXParameters &window = *ctx_.formFXParameters;
    // Placed by its client area, with this window's frame margins: before its
    // first showing it has no frame of its own to place by.
    const QRect frame = frameGeometry();
    const QPoint margins = geometry().topLeft() - frame.topLeft();
    const std::vector<QPoint> at =
        keptOnScreen({frame, QRect(QPoint(frame.x() + frame.width(), frame.y()), framed(window.size()))});
    moveFrame(*this, at[0]);
    window.setGeometry(QRect(at[1] + margins, window.size()));
}

void TformMain::sizeParameterWindow()
{
    ctx_.formFXParameters->setClientHeight((static_cast<int>(ctx_.fx.ControlCount) + 2) * 25 + 10);
    placeParameterWindow();  // the new height may reach past the screen
}

void TformMain::btnUploadClick()
{
    // The pedal takes one exchange at a time; a click during another is ignored.
    auto session = ctx_.exchange.begin();
    if (!session)
        return;
    MainUnit &main = ctx_.main;
    // A spliced image fits only the program it was made from.
    if (main.inImpulseResponseCategory() &&
        (main.IRProgramHex.isEmpty() || main.IRProgramEffect != main.SelectedEffectName)) {
        ctx_.dialogs.message(
            QStringLiteral("Load an impulse response for the selected effect first (File, Load IR), then upload."));
        return;
    }
    const BeforeWait asked = beforeWait();
    if (ctx_.dialogs.confirm(QStringLiteral("Upload the selected effect?"), DialogService::Answer::Yes) ==
        DialogService::Answer::No)
        return;
    // Disconnected while the question was open: nothing was sent.
    if (changedDuring(asked) == WaitChange::LinkClosed)
        return;

    ctx_.exchange.showUsbErrors();
    Timer1->stop();
    const BeforeWait before = beforeWait();

    QString key;
    QString imageHex;
    if (main.inImpulseResponseCategory()) {
        imageHex = main.IRProgramHex;
        ctx_.PrintLog(QStringLiteral("file content size: ") + QString::number(imageHex.size() / 2));
    } else {
        key = EffectResourceName(main.SelectedEffectName);
        ctx_.PrintLog(QStringLiteral("resource name: ") + key);
        ctx_.LoadResourceLines(key);
        imageHex = lineAt(main.ResourceLines, 0);
    }

    const protocol::EffectImage image = protocol::EffectImage::fromHex(imageHex);
    const bool answered = protocol::UploadEffect(
        *session, image, key.isEmpty() ? main.SelectedEffectName : key,
        {[this] {
             ui->lblStatus->setText(QStringLiteral("Uploading..."));
             Timer1->start();
         },
         {}},
        [this](const QString &text) {
            ctx_.PrintLog(QStringLiteral("received: ") + text);
            ui->lblStatus->setText(text);
        });
    // An answer read is the outcome, whatever came after it.
    if (!answered && changedDuring(before) == WaitChange::LinkClosed) {
        // The image went out; whether the pedal took it, only its answer would have said.
        const QString unknown = QStringLiteral("Upload outcome unknown");
        ui->lblStatus->setText(unknown);
        ctx_.PrintLog(unknown);
        ctx_.dialogs.message(QStringLiteral("The connection was closed before the pedal answered the upload, so "
                                            "whether it runs the effect is not known. Connect again and upload "
                                            "it once more, or ask with Open FX which effect it runs."));
        return;
    }
    if (answered)
        reset_min_max_array(before.edits);
}

void TformMain::reset_min_max_array(quint64 keepChangesAfter)
{
    const TformFXParameters *window = ctx_.formFXParameters;
    for (int k = 0; k < FXParametersUnit::kMaxControls; ++k) {
        if (window && window->limitsChangedAfter(k, keepChangesAfter))
            continue;
        ctx_.fx.MinValues[k] = 0;
        ctx_.fx.MaxValues[k] = static_cast<std::uint32_t>(protocol::params::kMaxValue);
    }
}
