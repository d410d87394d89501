#pragma once

#include "usb_link/D2XXUnit.h"

#include <QString>

#include <cstdint>

namespace protocol {

// What the log keeps of one line. A line holds at most the hex text of a full
// transmit buffer (an effect program, a test file) or the receive buffer taken
// as text, behind a label: those are kept whole. Only a dump of something the
// link never carries whole, Load IR's whole file, is cut to its head, followed
// by the mark of how many characters were left out.
constexpr qsizetype kLogLineHead = 2 * qsizetype(D2XXUnit::kBufferSize) + 128;
// Room for the mark (at most 46 characters): a line cut once is kept as it is.
constexpr qsizetype kLogLineLimit = kLogLineHead + 64;

// " ... [N characters left out]"
QString leftOutMark(qsizetype leftOut);

QString keptLogLine(const QString &line);

// keptLogLine(label + the bytes' hex text), made without the whole text: a
// file's hex is twice its size and is never needed beyond its head.
QString keptHexLogLine(const QString &label, const std::uint8_t *bytes, qsizetype count);

}  // namespace protocol
