// Assignments of parameters to the pedal's own controls, and reverse flags.
#include "fx_parameters/FXParameters.h"

#include "protocol/assignments.h"
#include "protocol/read_request.h"
#include "window_context/fx_parameters_context.h"

#include <QCheckBox>
#include <QComboBox>

void TformFXParameters::boxAssignOnChange(QObject *sender)
{
    const int k = indexOf(AssignBoxes, sender, 0, static_cast<int>(ctx_.fx.ControlCount));
    if (k >= 0)
        SetAssignment(k);
}

void TformFXParameters::SetAssignment(int k)
{
    FXParametersUnit &fx = ctx_.fx;
    for (auto &row : fx.AssignTable)
        row[k] = 0;
    const int i = AssignBoxes[k] ? AssignBoxes[k]->currentIndex() : -1;
    if (i < 0)
        return;
    if (i == protocol::kNotAssigned) {
        fx.Assigned[k] = false;
        return;
    }
    fx.AssignTable[i][k] = 1;
    fx.Assigned[k] = true;
}

QByteArray TformFXParameters::BuildAssignmentMessage()
{
    FXParametersUnit &fx = ctx_.fx;
    QStringList lines;
    fx.AssignmentMessage =
        protocol::BuildAssignmentBlock(fx.AssignTable, fx.ReverseFlags, static_cast<int>(fx.ControlCount), &lines);
    for (const QString &line : lines)
        ctx_.PrintLog(line);
    return fx.AssignmentMessage;
}

void TformFXParameters::ApplyAssignments()
{
    FXParametersUnit &fx = ctx_.fx;
    const int count = static_cast<int>(fx.ControlCount);
    const protocol::ReadBack reply = protocol::DecodeReadReply(ctx_.main.PedalData, count);
    if (!reply.whole)
        return;

    for (auto &row : fx.AssignTable)
        row.fill(0);
    // The marks follow the pedal: a control it leaves unassigned is unassigned.
    fx.Assigned.fill(false);
    for (int r = 0; r < protocol::kPedalControls; ++r) {
        for (int c = 0; c < protocol::kMaxControls; ++c) {
            const std::uint32_t b = reply.assignments[r][c];
            fx.AssignTable[r][c] = b;
            if (b == 0 || c >= count)
                continue;
            if (AssignBoxes[c]) {
                // Its change event records the choice, as a user's would.
                AssignBoxes[c]->setCurrentIndex(r);
            } else {
                for (auto &row : fx.AssignTable)
                    row[c] = 0;
                fx.AssignTable[r][c] = 1;
            }
            fx.Assigned[c] = true;
        }
    }
    for (int c = 0; c < count; ++c) {
        if (AssignBoxes[c] && AssignBoxes[c]->currentIndex() == protocol::kNotAssigned)
            AssignBoxes[c]->setCurrentIndex(-1);
    }
}

void TformFXParameters::ApplyReverseFlags()
{
    FXParametersUnit &fx = ctx_.fx;
    const int count = static_cast<int>(fx.ControlCount);
    const protocol::ReadBack reply = protocol::DecodeReadReply(ctx_.main.PedalData, count);
    if (!reply.whole)
        return;
    for (int k = 0; k < count; ++k) {
        fx.ReverseFlags[k] = reply.reverse[k];
        if (ReverseCheckBoxes[k])
            ReverseCheckBoxes[k]->setChecked(fx.ReverseFlags[k]);
    }
}
