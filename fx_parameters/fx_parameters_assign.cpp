// Assignments of parameters to the pedal's own controls, and reverse flags.
#include "fx_parameters/FXParameters.h"

#include "protocol/assignments.h"
#include "protocol/read_request.h"
#include "window_context/fx_parameters_context.h"

#include <QCheckBox>
#include <QComboBox>

// Keeps the assignment table (pedal-control rows by parameter columns) and the reverse flags in
// step with the window's boxes. A user's choice in a box reaches SetAssignment, which rewrites
// that parameter's column. BuildAssignmentMessage encodes the table and the flags. The Apply
// methods load a decoded read reply and skip controls the user changed after readAt. They set
// boxes under an Applying guard, so the boxes' change events update the table without counting as
// edits.
void TformFXParameters::boxAssignOnChange(QObject *sender)
{
    const int k = indexOf(AssignBoxes, sender, 0, static_cast<int>(ctx_.fx.ControlCount));
    if (k < 0)
        return;
    userChanged(k, AssignmentAspect);
    SetAssignment(k);
}

// Emptying the column first keeps a parameter on at most one pedal row. With no selection the
// column stays empty and Assigned is left as it was.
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
    // The block is also kept in fx.AssignmentMessage.
    fx.AssignmentMessage =
        protocol::BuildAssignmentBlock(fx.AssignTable, fx.ReverseFlags, static_cast<int>(fx.ControlCount), &lines);
    for (const QString &line : lines)
        ctx_.PrintLog(line);
    return fx.AssignmentMessage;
}

void TformFXParameters::ApplyAssignments(EditMark readAt)
{
    FXParametersUnit &fx = ctx_.fx;
    const int count = static_cast<int>(fx.ControlCount);
    // A reply too short for any control changes nothing.
    const protocol::ReadBack reply = protocol::DecodeReadReply(ctx_.main.PedalData, count);
    if (!reply.whole)
        return;

    // A choice the user made after the read started stays, with its column.
    const auto kept = [&](int c) { return c < count && changedAfter(c, AssignmentAspect, readAt); };
    for (int c = 0; c < protocol::kMaxControls; ++c) {
        if (kept(c))
            continue;
        for (auto &row : fx.AssignTable)
            row[c] = 0;
        // The marks follow the pedal: a control it leaves unassigned is unassigned.
        fx.Assigned[c] = false;
    }
    for (int r = 0; r < protocol::kPedalControls; ++r) {
        for (int c = 0; c < protocol::kMaxControls; ++c) {
            if (kept(c))
                continue;
            const std::uint32_t b = reply.assignments[r][c];
            fx.AssignTable[r][c] = b;
            if (b == 0 || c >= count)
                continue;
            // Setting the box runs SetAssignment, which empties the column and sets row r alone,
            // so the last nonzero row of a column wins. The else branch does the same by hand when
            // the window is closed.
            if (AssignBoxes[c]) {
                // Its change event records the choice, as a user's would.
                const Applying applying(*this, c, AssignmentAspect);
                AssignBoxes[c]->setCurrentIndex(r);
            } else {
                for (auto &row : fx.AssignTable)
                    row[c] = 0;
                fx.AssignTable[r][c] = 1;
            }
            fx.Assigned[c] = true;
        }
    }
    // Boxes left on the not-assigned item are blanked, as the build leaves them.
    for (int c = 0; c < count; ++c) {
        if (AssignBoxes[c] && !kept(c) && AssignBoxes[c]->currentIndex() == protocol::kNotAssigned) {
            const Applying applying(*this, c, AssignmentAspect);
            AssignBoxes[c]->setCurrentIndex(-1);
        }
    }
}

void TformFXParameters::ApplyReverseFlags(EditMark readAt)
{
    FXParametersUnit &fx = ctx_.fx;
    const int count = static_cast<int>(fx.ControlCount);
    const protocol::ReadBack reply = protocol::DecodeReadReply(ctx_.main.PedalData, count);
    if (!reply.whole)
        return;
    for (int k = 0; k < count; ++k) {
        if (changedAfter(k, ReverseAspect, readAt))
            continue;
        fx.ReverseFlags[k] = reply.reverse[k];
        if (ReverseCheckBoxes[k]) {
            // setChecked raises toggled only when the state changes, and its handler writes the
            // same flag back.
            const Applying applying(*this, k, ReverseAspect);
            ReverseCheckBoxes[k]->setChecked(fx.ReverseFlags[k]);
        }
    }
}
