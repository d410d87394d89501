#pragma once

#include "protocol/pedal_exchange.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace protocol {

// The bytes of the reply after the controls' values: assignment rows, reverse
// flags, an unused stretch and the pots' limits.
constexpr int kReplyBytesAfterValues = 288;
inline int fullReplySize(int controlCount) { return 4 * controlCount + kReplyBytesAfterValues; }

// "02" or "03" followed by N as two upper-case hex digits (the last two of
// N's eight), and the two bytes they make.
QString countMessageHex(std::uint8_t command, int controlCount);
QByteArray countMessage(std::uint8_t command, int controlCount);
constexpr std::uint8_t kReadRequest = 0x02;
constexpr std::uint8_t kStoreSettings = 0x03;

struct DecodedReply {
    QByteArray bytes;        // one byte per line ended by CR
    int malformedLines = 0;  // empty, longer than three characters or not digits: 0 stands in
};

// One byte per line: an LF starts a field afresh, a CR ends it; a line is the
// decimal text of a number whose low 8 bits are the byte (300 gives 44).
DecodedReply DecodeParameterReply(const QByteArray &reply);

// After the read request went out: waits for the reply, reads until the line
// is quiet (10 ms between reads unless in firmware upgrade mode), decodes it
// and logs the count. Empty when the wait gave up.
std::optional<DecodedReply> ReadParameterReply(PedalExchange::Session &session);

}  // namespace protocol
