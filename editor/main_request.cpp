// Request and Assign: the effect's parameters read back from the pedal, and
// the assignment block sent to it.
#include "editor/main.h"

#include "fx_parameters/FXParameters.h"
#include "protocol/assignments.h"
#include "protocol/read_request.h"
#include "window_context/main_window_context.h"
#include "ui_TformMain.h"

#include <QScopeGuard>

#include <functional>
#include <iterator>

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
    const BeforeWait before = beforeWait();

    std::optional<protocol::DecodedReply> reply;
    {
        auto session = ctx_.exchange.begin();
        if (!session)
            return {RequestOutcome::NotStarted, QString()};
        reply = protocol::RequestReadBack(*session, controls, {[this] { restingRequest_.rest(); }, {}});
    }

    // Only a whole reply is the pedal's state: anything less is applied not at all.
    const bool live = main.LiveRequest;
    std::vector<std::uint8_t> bytes;
    if (reply)
        bytes.assign(reply->bytes.cbegin(), reply->bytes.cend());
    const protocol::ReadBack readBack = protocol::DecodeReadReply(bytes, controls);
    // What changed during the wait was done by the user, who has been shown
    // it: the handler that changed it set the buttons, and the answer
    // belongs to none of what is there now.
    const WaitChange change = changedDuring(before);
    QString problem;
    switch (change) {
    case WaitChange::LinkClosed:
        problem = QStringLiteral("The connection was closed before the pedal's settings were read; nothing was read.");
        break;
    case WaitChange::EffectChanged:
    case WaitChange::WindowClosed:
    case WaitChange::WindowShownAgain:
        problem = changeText(change) +
                  QStringLiteral(" while the pedal's settings were read; nothing of the answer was applied.");
        break;
    case WaitChange::None:
        if (!reply) {
            problem = QStringLiteral("The pedal did not answer the read request; nothing was read.");
        } else if (live ? !readBack.values : !readBack.whole) {
            problem = QStringLiteral("The pedal's answer to the read request was incomplete (%1 of %2 bytes); "
                                     "nothing of it was applied.")
                          .arg(bytes.size())
                          .arg(live ? 4 * controls : protocol::fullReplySize(controls));
        }
        break;
    }
    if (reply && reply->malformedLines > 0) {
        ctx_.PrintLog(reply->malformedLines == 1
                          ? QStringLiteral("1 line of the pedal's answer was not a number; it was read as 0.")
                          : QStringLiteral("%1 lines of the pedal's answer were not numbers; each was read as 0.")
                                .arg(reply->malformedLines));
    }

    if (!problem.isEmpty()) {
        ctx_.PrintLog(problem);
        // The user's own Disconnect cut it off: nothing to tell but the log line.
        if (!live && report == FailureReport::Box && change != WaitChange::LinkClosed)
            ctx_.dialogs.message(problem);
        if (change == WaitChange::None)
            restingRequest_.wake();
        return {RequestOutcome::NotApplied, problem};
    }

    main.PedalData = std::move(bytes);
    readApplied_ = before;
    const auto applied = qScopeGuard([this] { readApplied_.reset(); });
    // Applying may send, and a failure box of that send may see the
    // connection or the window go: each part only while nothing changed.
    // Live mode applies the values alone.
    const std::function<void()> parts[] = {
        [&] { window.ApplyParameterValues(before.edits); },
        [&] { window.ApplyAssignments(before.edits); },
        [&] { window.ApplyReverseFlags(before.edits); },
        [&] { window.ApplyMinMaxValues(before.edits); },
    };
    for (std::size_t i = 0; i < (live ? 1 : std::size(parts)); ++i) {
        parts[i]();
        if (const WaitChange during = changedDuring(before); during != WaitChange::None) {
            problem = changeText(during) +
                      QStringLiteral(" while the pedal's settings were applied; the rest of the answer was not applied.");
            ctx_.PrintLog(problem);
            return {RequestOutcome::NotApplied, problem};
        }
    }
    ui->btnAssign->setEnabled(true);
    ui->btnStoreSettingsOnPedal->setEnabled(true);
    window.EnableDisableControls(true);
    return {RequestOutcome::Applied, problem};
}

void TformMain::btnAssignClick()
{
    auto session = ctx_.exchange.begin();
    if (!session)
        return;
    const BeforeWait before = beforeWait();
    const QByteArray block = ctx_.formFXParameters->BuildAssignmentMessage();
    // The pause runs no events, but the write's failure box does.
    protocol::SendAssignments(*session, block, {[this] { restingAssign_.rest(); }, [this, before] {
                                                    if (changedDuring(before) == WaitChange::None)
                                                        restingAssign_.wake();
                                                }});
}
