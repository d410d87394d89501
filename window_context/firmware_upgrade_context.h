#pragma once

#include "protocol/firmware_chunks.h"
#include "window_context/window_context.h"

// What the firmware upgrade window may use and change.
struct FirmwareUpgradeContext : WindowContext {
    protocol::FirmwareUpgradeUnit &firmware;
};
