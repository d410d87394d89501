#pragma once

#include "window_context/fx_parameters_unit.h"
#include "window_context/window_context.h"

#include <cstdint>
#include <vector>

// What the parameter window may use and change.
struct FXParametersContext : WindowContext, SharedResourceLines {
    // What it reads of the main window's state, and nothing else of it.
    struct MainState {
        const QString &SelectedEffectName;
        const bool &EffectOnPedal;
        const bool &LiveRequest;
        // The decoded reply of the last read request.
        const std::vector<std::uint8_t> &PedalData;
    };

    FXParametersUnit &fx;
    const MainState main;
};
