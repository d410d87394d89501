#pragma once

#include "protocol/assignments.h"
#include "protocol/control_layout.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <vector>

// Per-control state of the parameter editor that outlives its window.
struct FXParametersUnit {
    static constexpr int kMaxControls = protocol::layout::kMaxControls;

    // Set at every showing of the parameter window, kept after it closes.
    std::uint32_t PotCount = 0;
    std::uint32_t SwitchCount = 0;
    std::uint32_t MultiCount = 0;
    std::uint32_t ControlCount = 0;
    std::array<QString, kMaxControls> ControlLines;
    std::array<QString, kMaxControls> ParamAddresses;

    // [0]: the text while the switch is off, [1]: while it is on.
    std::array<std::array<QString, kMaxControls>, 2> SwitchOptionText;
    std::array<std::uint32_t, kMaxControls> MultiOptionCount{};

    // The values last read back from the pedal, as read.
    std::vector<std::int32_t> PedalValues;
    // Which pedal control each control is assigned to, and whether it is.
    protocol::AssignTableType AssignTable{};
    std::array<bool, kMaxControls> Assigned{};
    // What the Reverse check boxes show, kept while the window is closed.
    protocol::ReverseFlags ReverseFlags{};
    QByteArray AssignmentMessage;

    std::array<std::uint32_t, kMaxControls> MinValues{};
    std::array<std::uint32_t, kMaxControls> MaxValues{};
};
