// The pots' minimum and maximum limits.
#include "fx_parameters/FXParameters.h"

#include "protocol/limits.h"
#include "protocol/parameter_values.h"
#include "protocol/read_request.h"
#include "window_context/fx_parameters_context.h"

#include <QPushButton>
#include <QSlider>

namespace {
// The top of a pot's range: Clear stores it as the maximum, with 0 as the minimum.
constexpr auto kFullRange = static_cast<std::uint32_t>(protocol::params::kMaxValue);

// For example, 50 becomes "50%".
QString percentCaption(std::uint32_t percent)
{
    return QString::number(percent) + QLatin1Char('%');
}
}  // namespace

void TformFXParameters::showLimit(QPushButton *button, const std::optional<QString> &caption)
{
    // Non-pot rows and a closed window have null slots, which are skipped.
    if (!button)
        return;
    button->setText(caption.value_or(QStringLiteral("-")));
    button->setEnabled(caption.has_value());
}

void TformFXParameters::btnMinClick(QObject *sender)
{
    // Only pot rows are searched; a sender outside them does nothing.
    const int k = indexOf(MinButtons, sender, 0, static_cast<int>(ctx_.fx.PotCount));
    if (k >= 0)
        SetMinMax(k, protocol::MinKind);
}

void TformFXParameters::btnMaxClick(QObject *sender)
{
    const int k = indexOf(MaxButtons, sender, 0, static_cast<int>(ctx_.fx.PotCount));
    if (k >= 0)
        SetMinMax(k, protocol::MaxKind);
}

void TformFXParameters::ClearMinMaxClick(QObject *sender)
{
    const int k = indexOf(ClearButtons, sender, 0, static_cast<int>(ctx_.fx.PotCount));
    if (k >= 0)
        SetMinMax(k, protocol::ClearKind);
}

void TformFXParameters::SetMinMax(int k, protocol::LimitKind kind)
{
    FXParametersUnit &fx = ctx_.fx;
    // Clear resets both limits and sends both. It needs no min-above-max check, since 0 and the
    // full range cannot cross. The buttons then read "-" but stay enabled.
    if (kind == protocol::ClearKind) {
        userChanged(k, LimitsAspect);
        for (auto *table : {&MinButtons, &MaxButtons}) {
            if (QPushButton *button = (*table)[k])
                button->setText(QStringLiteral("-"));
        }
        fx.MinValues[k] = 0;
        fx.MaxValues[k] = kFullRange;
        SendMinMax(k, 0, protocol::MinKind);
        SendMinMax(k, kFullRange, protocol::MaxKind);
        return;
    }
    // A pot without its slider has no position to take a limit from.
    if (!PotTrackBars[k])
        return;
    const auto v = static_cast<std::uint32_t>(protocol::params::RoundHalfToEven(PotTrackBars[k]->value()));
    const bool minimum = kind == protocol::MinKind;
    // Equal limits are allowed. With a max of 600, a min of 700 is refused: only the message
    // shows, and nothing is stored or sent.
    if (minimum ? v > fx.MaxValues[k] : fx.MinValues[k] > v) {
        ctx_.dialogs.message(QStringLiteral("Cannot set a MIN value higher than a MAX value"));
        return;
    }
    // The change counts as an edit only once it is accepted, so a refused attempt does not shield
    // the limits from a later read reply.
    userChanged(k, LimitsAspect);
    (minimum ? fx.MinValues : fx.MaxValues)[k] = v;
    if (QPushButton *button = (minimum ? MinButtons : MaxButtons)[k])
        button->setText(percentCaption(protocol::acceptedPercent(v)));
    SendMinMax(k, v, kind);
}

void TformFXParameters::SendMinMax(int k, std::uint32_t value, protocol::LimitKind kind)
{
    // The log shows the value as limitValueText renders it, before SetLimit sends it for control
    // k.
    ctx_.PrintLog(QStringLiteral("valstr: ") + protocol::limitValueText(value));
    protocol::SetLimit(ctx_.exchange, k, kind, value);
}

void TformFXParameters::ApplyMinMaxValues(EditMark readAt)
{
    FXParametersUnit &fx = ctx_.fx;
    const protocol::ReadBack reply = protocol::DecodeReadReply(ctx_.main.PedalData, static_cast<int>(fx.ControlCount));
    // A reply too short for any control changes no limit.
    if (!reply.whole)
        return;
    struct Side {
        Table<QPushButton> &buttons;
        std::array<std::uint32_t, kMaxControls> &limits;
        const std::array<std::uint32_t, kMaxControls> &readBack;
        std::uint32_t (*percent)(std::uint32_t);
    };
    // Minimum and maximum captions come from separate percent conversions of the read-back values.
    const Side sides[] = {
        {MinButtons, fx.MinValues, reply.minimums, protocol::readBackMinimumPercent},
        {MaxButtons, fx.MaxValues, reply.maximums, protocol::readBackMaximumPercent},
    };
    for (const Side &side : sides) {
        for (std::uint32_t k = 0; k < fx.PotCount; ++k) {
            // Limits the user set after the read started are the pedal's now.
            if (changedAfter(static_cast<int>(k), LimitsAspect, readAt))
                continue;
            // Unassigned pots show the placeholder, disabled, and keep their stored limits.
            if (!fx.Assigned[k]) {
                showLimit(side.buttons[k], std::nullopt);
                continue;
            }
            side.limits[k] = side.readBack[k];
            showLimit(side.buttons[k], percentCaption(side.percent(side.limits[k])));
        }
    }
}
