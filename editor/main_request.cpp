// Request and Assign: the effect's parameters read back from the pedal, and
// the assignment block sent to it.
#include "editor/main.h"

#include "fx_parameters/FXParameters.h"
#include "protocol/assignments.h"
#include "protocol/read_request.h"
#include "window_context/main_window_context.h"
#include "ui_TformMain.h"

void TformMain::btnRequestClick()
{
    // Live mode repeats until it is switched off; a pass that got no whole
    // reply ends the repetition rather than spin on a dead link.
    if (!ctx_.main.LiveRequest) {
        RequestParameters();
        return;
    }
    while (RequestParameters().outcome == RequestOutcome::Applied && ctx_.main.LiveRequest) {
    }
}

TformMain::RequestResult TformMain::RequestParameters(FailureReport report)
{
    MainUnit &main = ctx_.main;
    TformFXParameters &window = *ctx_.formFXParameters;
    const int controls = static_cast<int>(ctx_.fx.ControlCount);
    const QString effect = main.SelectedEffectName;

    std::optional<protocol::DecodedReply> reply;
    {
        auto session = ctx_.exchange.begin();
        if (!session)
            return {RequestOutcome::NotStarted, QString()};
        reply = protocol::RequestReadBack(*session, controls, {[this] { ui->btnRequest->setEnabled(false); }, {}});
    }

    // Only a whole reply is the pedal's state: anything less is applied not at all.
    const bool live = main.LiveRequest;
    std::vector<std::uint8_t> bytes;
    if (reply)
        bytes.assign(reply->bytes.cbegin(), reply->bytes.cend());
    const protocol::ReadBack readBack = protocol::DecodeReadReply(bytes, controls);
    QString problem;
    // Another effect was chosen during the wait: the answer is not its state,
    // and its click has set the buttons and the window for it.
    const bool effectChanged =
        main.SelectedEffectName != effect || static_cast<int>(ctx_.fx.ControlCount) != controls;
    if (!reply) {
        problem = QStringLiteral("The pedal did not answer the read request; nothing was read.");
    } else if (effectChanged) {
        problem = QStringLiteral("Another effect was chosen while the pedal's settings were read; "
                                 "nothing of the answer was applied.");
    } else if (live ? !readBack.values : !readBack.whole) {
        problem = QStringLiteral("The pedal's answer to the read request was incomplete (%1 of %2 values); "
                                 "nothing of it was applied.")
                      .arg(bytes.size())
                      .arg(live ? 4 * controls : protocol::fullReplySize(controls));
    }
    if (reply && reply->malformedLines > 0) {
        ctx_.PrintLog(reply->malformedLines == 1
                          ? QStringLiteral("1 line of the pedal's answer was not a number; it was read as 0.")
                          : QStringLiteral("%1 lines of the pedal's answer were not numbers; each was read as 0.")
                                .arg(reply->malformedLines));
    }

    if (problem.isEmpty()) {
        main.PedalData = std::move(bytes);
        window.ApplyParameterValues();
        if (!live) {
            window.ApplyAssignments();
            window.ApplyReverseFlags();
            window.ApplyMinMaxValues();
        }
    } else {
        ctx_.PrintLog(problem);
        if (!live && report == FailureReport::Box)
            ctx_.dialogs.message(problem);
        if (effectChanged)
            return {RequestOutcome::NotApplied, problem};
        ui->btnRequest->setEnabled(true);
    }
    ui->btnAssign->setEnabled(true);
    ui->btnStoreSettingsOnPedal->setEnabled(true);
    window.EnableDisableControls(true);
    return {problem.isEmpty() ? RequestOutcome::Applied : RequestOutcome::NotApplied, problem};
}

void TformMain::btnAssignClick()
{
    auto session = ctx_.exchange.begin();
    if (!session)
        return;
    const QByteArray block = ctx_.formFXParameters->BuildAssignmentMessage();
    protocol::SendAssignments(*session, block,
                              {[this] { ui->btnAssign->setEnabled(false); }, [this] { ui->btnAssign->setEnabled(true); }});
}
