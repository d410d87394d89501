#pragma once

#include <array>
#include <cstdint>

// Per-control state of the parameter editor that outlives its window.
struct FXParametersUnit {
    static constexpr int kMaxControls = 24;

    std::uint32_t ControlCount = 0;

    std::array<std::uint32_t, kMaxControls> MinValues{};
    std::array<std::uint32_t, kMaxControls> MaxValues{};
};
