/*
 * Packs the assignment table and the per-parameter reverse flags into one block, optionally
 * logging each entry. SendAssignments then sends that block behind the 0x04 message byte, followed
 * by a pause.
 */
#include "protocol/assignments.h"

#include <algorithm>

namespace protocol {

const std::array<QString, 8> AssignItems = {
    QStringLiteral("I"),   QStringLiteral("EXP"), QStringLiteral("II"), QStringLiteral("III"),
    QStringLiteral("SWT"), QStringLiteral("SWR"), QStringLiteral("SW"), QStringLiteral("NA")};

namespace {
constexpr char kAssignment = 0x04;
constexpr int kAssignPauseMs = 100;
constexpr int kReverseFlagsAt = 112;
constexpr int kSecondBlockAt = 128;
constexpr int kFirstBlockControls = 16;
}  // namespace

QByteArray BuildAssignmentBlock(const AssignTableType &table, const ReverseFlags &reversed, int controlCount,
                                QStringList *logLines)
{
    QByteArray block(kAssignmentBlockSize, '\0');
    QStringList lines;
    auto entry = [&](int r, int c, int at) {
        // Only the low byte of each table entry goes into the block, while the log line keeps the
        // full value.
        block[at] = static_cast<char>(table[r][c] & 0xFF);
        lines << QStringLiteral("p%1: %2").arg(c).arg(table[r][c]);
    };

    lines << QStringLiteral("ASSIGNMENTS SENT from 0 to 15:");
    for (int r = 0; r < kPedalControls; ++r) {
        lines << QStringLiteral("CONTROL NUM ") + AssignItems[r] + QLatin1Char(':');
        // Controls 0 to 15 of row r fill bytes 16*r onward, so row 2, control 5 lands at byte 37.
        for (int c = 0; c < kFirstBlockControls; ++c)
            entry(r, c, kFirstBlockControls * r + c);
    }
    // Clamping keeps the flag writes within kMaxControls entries for a negative or oversized
    // count, and flags past the count stay 0.
    const int count = std::clamp(controlCount, 0, kMaxControls);
    for (int k = 0; k < count; ++k) {
        block[kReverseFlagsAt + k] = reversed[k] ? 1 : 0;
        lines << (reversed[k] ? QStringLiteral("param %1 REVERSED").arg(k) : QStringLiteral("param %1...").arg(k));
    }
    lines << QStringLiteral("ASSIGNMENTS SENT from 16 to 23:");
    for (int r = 0; r < kPedalControls; ++r) {
        lines << QStringLiteral("CONTROL NUM ") + AssignItems[r] + QLatin1Char(':');
        // Controls from 16 up go to byte 128 + 8*r + (c - 16), so row 1, control 18 lands at byte
        // 138.
        for (int c = kFirstBlockControls; c < kMaxControls; ++c)
            entry(r, c, kSecondBlockAt + 8 * r + (c - kFirstBlockControls));
    }
    if (logLines)
        *logLines = lines;
    return block;
}

void SendAssignments(PedalExchange::Session &session, const QByteArray &block, const CommandSteps &steps)
{
    sendThenPause(session, QByteArray(1, kAssignment) + block, kAssignPauseMs, steps);
}

}  // namespace protocol
