// The parameter window's state as a configuration file holds it.
#include "fx_parameters/FXParameters.h"

#include "fx_parameters/parameter_switch.h"
#include "protocol/configuration_file.h"
#include "protocol/integer_text.h"
#include "window_context/fx_parameters_context.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QSlider>

// Converts between the window's state and a protocol::Configuration. CurrentConfiguration packs
// the unit's values, assignment table, reverse flags and limits. ApplyConfiguration drives the
// controls in a set order: values, assignment boxes, reverse boxes, then limits. The assignment
// boxes' change events fill the table and Assigned, so the limits, which read Assigned, must come
// last.
protocol::Configuration TformFXParameters::CurrentConfiguration() const
{
    const FXParametersUnit &fx = ctx_.fx;
    return protocol::configurationFrom(fx.PedalValues, fx.AssignTable, fx.ReverseFlags, fx.MinValues, fx.MaxValues,
                                       static_cast<int>(fx.ControlCount), static_cast<int>(fx.PotCount));
}

void TformFXParameters::ApplyConfiguration(const protocol::Configuration &configuration)
{
    FXParametersUnit &fx = ctx_.fx;
    const int count = static_cast<int>(fx.ControlCount);
    const int pots = static_cast<int>(fx.PotCount);
    const int switchesEnd = pots + static_cast<int>(fx.SwitchCount);
    // The vector is grown so every control has a slot; a longer vector keeps its tail.
    if (fx.PedalValues.size() < std::size_t(count))
        fx.PedalValues.resize(count);

    for (int k = 0; k < count; ++k) {
        const std::int32_t v = configuration.values[k];
        fx.PedalValues[k] = v;
        if (k < pots) {
            if (PotTrackBars[k])
                PotTrackBars[k]->setValue(v);  // sends when it moves, unless in live mode
        } else if (k < switchesEnd) {
            if (SwitchControls[k])
                SwitchControls[k]->setChecked(v >= 1);  // no event; the label keeps its text
        } else if (MultiSwitchBoxes[k] && fx.MultiOptionCount[k] > 0) {
            // Each option covers 1024 / options values. With 3 options that is 341 each, so 700
            // selects option 2, and 1023 gives 3, which is capped to 2.
            const auto options = static_cast<std::int32_t>(fx.MultiOptionCount[k]);
            // A value past the last option selects the last, as a read value does.
            MultiSwitchBoxes[k]->setCurrentIndex(std::min(v / (1024 / options), options - 1));
        }
    }
    for (int k = 0; k < count; ++k) {
        for (int r = 0; r < protocol::kPedalControls; ++r) {
            // Text that matches no pedal row leaves the box as it was. A match that moves the
            // index fires boxAssignOnChange, which sets the table column and Assigned.
            if (configuration.assignments[k] == protocol::AssignItems[r] && AssignBoxes[k])
                AssignBoxes[k]->setCurrentIndex(r);
        }
    }
    for (int k = 0; k < count; ++k) {
        const QString &flag = configuration.reverseFlags[k];
        // Other texts leave the box alone. A change of state mirrors the flag through the toggled
        // handler.
        if ((flag == QLatin1String("T") || flag == QLatin1String("F")) && ReverseCheckBoxes[k])
            ReverseCheckBoxes[k]->setChecked(flag == QLatin1String("T"));
    }
    struct Side {
        Table<QPushButton> &buttons;
        std::array<std::uint32_t, kMaxControls> &limits;
        const QStringList &lines;
    };
    for (const Side &side : {Side{MinButtons, fx.MinValues, configuration.minimums},
                             Side{MaxButtons, fx.MaxValues, configuration.maximums}}) {
        for (int k = 0; k < pots; ++k) {
            // An unassigned pot shows the placeholder, disabled, and keeps its stored limit.
            if (!fx.Assigned[k]) {
                showLimit(side.buttons[k], std::nullopt);
                continue;
            }
            // The caption takes the file's text as written, with a percent sign added.
            showLimit(side.buttons[k], side.lines[k] + QLatin1Char('%'));
            // Checked whole before anything was applied.
            side.limits[k] = protocol::percentRead(static_cast<std::uint32_t>(protocol::StrToInt(side.lines[k], QStringLiteral("Integer"))));
        }
    }
}
