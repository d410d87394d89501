#pragma once

#include "protocol/assignments.h"
#include "protocol/command_steps.h"
#include "protocol/pedal_exchange.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace protocol {

constexpr std::uint8_t kReadRequest = 0x02;    // 02 N: the effect's settings, 4N + 288 lines
constexpr std::uint8_t kStoreSettings = 0x03;  // 03 N: the pedal keeps its settings; no reply

// The bytes of the reply after the controls' values: assignment rows, reverse
// flags, an unused stretch and the pots' limits.
constexpr int kReplyBytesAfterValues = 288;
inline int fullReplySize(int controlCount) { return 4 * controlCount + kReplyBytesAfterValues; }

// "02" or "03" followed by N as two upper-case hex digits (the last two of
// N's eight), and the two bytes they make.
QString countMessageHex(std::uint8_t command, int controlCount);
QByteArray countMessage(std::uint8_t command, int controlCount);

struct DecodedReply {
    QByteArray bytes;        // one byte per line ended by CR
    int malformedLines = 0;  // empty, longer than three characters or not digits: 0 stands in
};

// One byte per line: an LF starts a field afresh, a CR ends it; a line is the
// decimal text of a number whose low 8 bits are the byte (300 gives 44).
DecodedReply DecodeParameterReply(const QByteArray &reply);

// The decoded reply's bytes as the parameter window applies them.
struct ReadBack {
    // One per control, as read (value x 8192 divided toward zero); none when
    // the reply is too short to hold every control's value.
    std::optional<std::vector<std::int32_t>> values;
    // Everything below is the pedal's state only when the reply is whole.
    bool whole = false;
    AssignTableType assignments{};  // the bytes as received, rows in AssignItems order
    ReverseFlags reverse{};
    // The pots' limits in track-bar units.
    std::array<std::uint32_t, kMaxControls> minimums{};
    std::array<std::uint32_t, kMaxControls> maximums{};
};
ReadBack DecodeReadReply(const std::vector<std::uint8_t> &bytes, int controlCount);

// After the read request went out: waits for the reply, reads until the line
// is quiet (10 ms between reads unless in firmware upgrade mode), decodes it
// and logs the count. Empty when the wait gave up.
std::optional<DecodedReply> ReadParameterReply(PedalExchange::Session &session);

// The read request for controlCount controls, the pause the pedal needs, and
// its reply; steps.sent runs right after the write.
std::optional<DecodedReply> RequestReadBack(PedalExchange::Session &session, int controlCount,
                                            const CommandSteps &steps = {});

// Logs and sends the store-settings message, then leaves the pedal its time.
void StoreSettings(PedalExchange::Session &session, int controlCount);

}  // namespace protocol
