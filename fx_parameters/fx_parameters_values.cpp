// The live link between the window's controls and the pedal's parameters.
#include "fx_parameters/FXParameters.h"

#include "fx_parameters/parameter_switch.h"
#include "protocol/parameter_values.h"
#include "protocol/read_request.h"
#include "window_context/fx_parameters_context.h"

#include <QComboBox>
#include <QLabel>
#include <QSlider>

#include <functional>

void TformFXParameters::PotParameterChange(QObject *sender)
{
    if (ctx_.main.LiveRequest)
        return;
    const int k = indexOf(PotTrackBars, sender, 0, static_cast<int>(ctx_.fx.PotCount));
    if (k < 0)
        return;
    userChanged(k, ValueAspect);
    SendPotValue(k);
}

void TformFXParameters::SwitchParameterClick(QObject *sender)
{
    if (ctx_.main.LiveRequest)
        return;
    const FXParametersUnit &fx = ctx_.fx;
    const int k = indexOf(SwitchControls, sender, static_cast<int>(fx.PotCount),
                          static_cast<int>(fx.PotCount + fx.SwitchCount));
    if (k < 0)
        return;
    userChanged(k, ValueAspect);
    SendSwitchValue(k);
    UpdateSwitchStateLabel(k);
}

void TformFXParameters::MultiSwitchOnChange(QObject *sender)
{
    // Selectors send in live mode too.
    const FXParametersUnit &fx = ctx_.fx;
    const int k = indexOf(MultiSwitchBoxes, sender, static_cast<int>(fx.PotCount + fx.SwitchCount),
                          static_cast<int>(fx.ControlCount));
    if (k < 0)
        return;
    userChanged(k, ValueAspect);
    SendMultiSwitchValue(k);
}

std::optional<std::int32_t> TformFXParameters::controlValue(int k) const
{
    if (k < 0 || k >= kMaxControls)
        return std::nullopt;
    if (PotTrackBars[k])
        return protocol::params::RoundHalfToEven(PotTrackBars[k]->value());
    if (SwitchControls[k])
        return protocol::params::SwitchValue(SwitchControls[k]->isChecked());
    // Without options, or with none selected, there is no value to send.
    if (MultiSwitchBoxes[k])
        return protocol::params::SelectorValue(ctx_.fx.MultiOptionCount[k], MultiSwitchBoxes[k]->currentIndex());
    return std::nullopt;
}

void TformFXParameters::SendPotValue(int k)
{
    if (const std::optional<std::int32_t> value = PotTrackBars[k] ? controlValue(k) : std::nullopt)
        sendValue(k, *value, QStringLiteral("data sent pot "), false);
}

void TformFXParameters::SendSwitchValue(int k)
{
    if (const std::optional<std::int32_t> value = SwitchControls[k] ? controlValue(k) : std::nullopt)
        sendValue(k, *value, QStringLiteral("data sent switch "), true);
}

void TformFXParameters::SendMultiSwitchValue(int k)
{
    if (const std::optional<std::int32_t> value = MultiSwitchBoxes[k] ? controlValue(k) : std::nullopt)
        sendValue(k, *value, QStringLiteral("data sent multiswitch "), false);
}

void TformFXParameters::sendValue(int k, std::int32_t value, const QString &logPrefix, bool toMemo)
{
    const protocol::params::ParameterMessage message =
        protocol::params::SetParameterMessage(ctx_.fx.ParamAddresses[k], value);
    const QString line = logPrefix + QString::number(k) + QStringLiteral(": ") + message.hex;
    if (toMemo)
        ctx_.addToMemo(line);
    else
        ctx_.PrintLog(line);
    protocol::SetParameter(ctx_.exchange, k, message);
}

void TformFXParameters::ApplyParameterValues(EditMark readAt)
{
    FXParametersUnit &fx = ctx_.fx;
    const std::uint32_t count = fx.ControlCount;
    const protocol::ReadBack reply = protocol::DecodeReadReply(ctx_.main.PedalData, static_cast<int>(count));
    // A reply too short for every control is not applied at all.
    if (reply.values) {
        // What the user set after the read started is newer than the answer:
        // it stays on screen, what was sent for it stands, and the table holds it.
        const auto kept = [&](std::uint32_t k) { return changedAfter(static_cast<int>(k), ValueAspect, readAt); };
        std::vector<std::int32_t> values = *reply.values;
        for (std::uint32_t k = 0; k < count; ++k) {
            if (kept(k))
                values[k] = controlValue(static_cast<int>(k)).value_or(values[k]);
        }
        fx.PedalValues = values;
        // Setting a control may send and so run a failure box's event loop:
        // the window can close meanwhile, and its tables then hold nothing,
        // or be shown again, with controls the answer is not for.
        const quint64 shown = showing_;
        const auto set = [&](std::uint32_t k, const std::function<void()> &apply) {
            if (showing_ == shown && !kept(k)) {
                const Applying applying(*this, static_cast<int>(k), ValueAspect);
                apply();
            }
        };
        const std::uint32_t potsEnd = fx.PotCount;
        const std::uint32_t switchesEnd = fx.PotCount + fx.SwitchCount;
        for (std::uint32_t k = 0; k < potsEnd; ++k) {
            if (PotTrackBars[k])
                set(k, [&] { PotTrackBars[k]->setValue(values[k]); });  // kept within 0 to 1023
        }
        for (std::uint32_t k = potsEnd; k < switchesEnd; ++k) {
            if (SwitchControls[k] && values[k] >= 0)
                set(k, [&] { SwitchControls[k]->setChecked(values[k] > 0); });
            if (showing_ == shown)
                UpdateSwitchStateLabel(static_cast<int>(k));
        }
        for (std::uint32_t k = switchesEnd; k < count; ++k) {
            if (MultiSwitchBoxes[k]) {
                set(k, [&] {
                    MultiSwitchBoxes[k]->setCurrentIndex(
                        protocol::params::SelectorIndexForValue(values[k], fx.MultiOptionCount[k]));
                });
            }
        }
    }
    emit parameterValuesApplied();
}
