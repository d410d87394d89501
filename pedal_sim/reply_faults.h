#pragma once

#include "pedal_sim/simulated_pedal.h"

#include <vector>

// Shapers for SimulatedPedal::shapeAnswers: the faults a reply can have on
// the line.
namespace sim::faults {

// Readable only after the host polled the receive queue `polls` times.
ReplyShaper late(int polls);

// In parts that end before each of the ascending byte offsets.
ReplyShaper splitAt(std::vector<int> offsets);

// Only the first `length` bytes.
ReplyShaper cutTo(int length);

// Line `line` (from 0, each ended by CR LF) holds `text` instead.
ReplyShaper replaceLine(int line, QByteArray text);

// Nothing at all.
ReplyShaper noReply();

}  // namespace sim::faults
