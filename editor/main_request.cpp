// Request and Assign: the effect's parameters read back from the pedal, and
// the assignment block sent to it.
#include "editor/main.h"

#include "fx_parameters/FXParameters.h"
#include "protocol/read_request.h"
#include "window_context/main_window_context.h"
#include "ui_TformMain.h"

namespace {
constexpr int kPauseBeforeReplyMs = 200;
constexpr int kAssignPauseMs = 100;
constexpr char kAssignment = 0x04;
}  // namespace

void TformMain::btnRequestClick()
{
    // Live mode repeats until it is switched off; a pass that got no whole
    // reply ends the repetition rather than spin on a dead link.
    if (!ctx_.main.LiveRequest) {
        RequestParameters();
        return;
    }
    while (RequestParameters() == RequestOutcome::Applied && ctx_.main.LiveRequest) {
    }
}

TformMain::RequestOutcome TformMain::RequestParameters(FailureReport report)
{
    MainUnit &main = ctx_.main;
    TformFXParameters &window = *ctx_.formFXParameters;
    const int controls = static_cast<int>(ctx_.fx.ControlCount);
    const QString effect = main.SelectedEffectName;

    std::optional<protocol::DecodedReply> reply;
    {
        auto session = ctx_.exchange.begin();
        if (!session)
            return RequestOutcome::NotStarted;
        session->write(protocol::countMessage(protocol::kReadRequest, controls),
                       PedalExchange::Session::Purge::TxFirst);
        ui->btnRequest->setEnabled(false);
        PedalExchange::pause(kPauseBeforeReplyMs);
        reply = protocol::ReadParameterReply(*session);
    }

    // Only a whole reply is the pedal's state: anything less is applied not at all.
    const bool live = main.LiveRequest;
    const int needed = live ? 4 * controls : protocol::fullReplySize(controls);
    QString problem;
    if (!reply) {
        problem = QStringLiteral("The pedal did not answer the read request; nothing was read.");
    } else if (main.SelectedEffectName != effect || static_cast<int>(ctx_.fx.ControlCount) != controls) {
        // Another effect was chosen during the wait: the answer is not its state.
        problem = QStringLiteral("Another effect was chosen while the pedal's settings were read; "
                                 "nothing of the answer was applied.");
    } else if (reply->bytes.size() < needed) {
        problem = QStringLiteral("The pedal's answer to the read request was incomplete (%1 of %2 values); "
                                 "nothing of it was applied.")
                      .arg(reply->bytes.size())
                      .arg(needed);
    }
    if (reply && reply->malformedLines > 0) {
        ctx_.PrintLog(QStringLiteral("%1 lines of the pedal's answer were not numbers; each was read as 0.")
                          .arg(reply->malformedLines));
    }

    if (problem.isEmpty()) {
        main.PedalData.assign(reply->bytes.cbegin(), reply->bytes.cend());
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
        ui->btnRequest->setEnabled(true);
    }
    ui->btnAssign->setEnabled(true);
    ui->btnStoreSettingsOnPedal->setEnabled(true);
    window.EnableDisableControls(true);
    lastRequestProblem_ = problem;
    return problem.isEmpty() ? RequestOutcome::Applied : RequestOutcome::NotApplied;
}

void TformMain::btnAssignClick()
{
    auto session = ctx_.exchange.begin();
    if (!session)
        return;
    const QByteArray block = ctx_.formFXParameters->BuildAssignmentMessage();
    session->write(QByteArray(1, kAssignment) + block, PedalExchange::Session::Purge::TxFirst);
    ui->btnAssign->setEnabled(false);
    PedalExchange::pause(kAssignPauseMs);
    ui->btnAssign->setEnabled(true);
}
