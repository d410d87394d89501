#pragma once

#include "protocol/command_steps.h"
#include "protocol/pedal_exchange.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>

namespace protocol {

constexpr int kMaxControls = 24;
constexpr int kPedalControls = 7;
constexpr int kNotAssigned = 7;  // index of "NA" in AssignItems

// The pedal's own controls a parameter can be assigned to, then "NA".
extern const std::array<QString, 8> AssignItems;

using AssignTableType = std::array<std::array<std::uint32_t, kMaxControls>, kPedalControls>;
using ReverseFlags = std::array<bool, kMaxControls>;

constexpr int kAssignmentBlockSize = 192;

// The 192-byte block sent after 0x04: the first block (controls 0-15, 16 bytes
// per pedal control), the reverse flags of controls 0-15 at 112, then the
// second block (controls 16-23, 8 bytes per pedal control) from byte 128. It
// carries no reverse flags for controls 16-23: that is the pedal's format.
// logLines gets the 184 + S lines of the block's log.
QByteArray BuildAssignmentBlock(const AssignTableType &table, const ReverseFlags &reversed, int controlCount,
                                QStringList *logLines);

// Sends 0x04 and the block; steps.sent runs after the write and steps.paused
// after the pause the pedal needs. Nothing is read.
void SendAssignments(PedalExchange::Session &session, const QByteArray &block, const CommandSteps &steps = {});

}  // namespace protocol
