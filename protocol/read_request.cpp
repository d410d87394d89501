/*
 * Builds the count messages, sends the read request or the store message through a Session, and
 * turns the pedal's text reply into bytes and then into a ReadBack. RequestReadBack sends the
 * request, pauses, and hands over to ReadParameterReply. ReadParameterReply waits, gathers the raw
 * text until the line is quiet, and decodes it with DecodeParameterReply, which makes one byte of
 * each CR-ended line. DecodeReadReply then splits those bytes into 4-byte values, one per control,
 * followed by the 288-byte block of assignments, reverse flags and limits. StoreSettings sends its
 * message and reads nothing back.
 */
#include "protocol/read_request.h"

#include "protocol/hex_codec.h"
#include "protocol/limits.h"
#include "protocol/parameter_values.h"

#include <algorithm>

namespace protocol {

namespace {
// Pauses in milliseconds: after the read request before the reply is awaited, between reads while
// gathering the reply, and after the store message.
constexpr int kPauseBeforeReplyMs = 200;
constexpr int kPauseBetweenReadsMs = 10;
constexpr int kStorePauseMs = 100;

// Where the layout's parts start behind the controls' values.
constexpr int kAssignmentsAt = 0;
// Offsets into the block after the values: the assignment rows fill its first kPedalControls x
// kMaxControls bytes, so the reverse flags start right behind them.
constexpr int kReverseAt = kPedalControls * kMaxControls;  // 168
constexpr int kMinimumsAt = 240;
constexpr int kMaximumsAt = 264;
constexpr char kLineFeed = 0x0A;
constexpr char kCarriageReturn = 0x0D;

// The decimal line, or nothing when it lies outside the reply's encoding.
std::optional<std::uint8_t> lineByte(const QByteArray &line)
{
    // Three digits are the most that a byte's decimal text needs, and an empty line is malformed
    // too.
    if (line.isEmpty() || line.size() > 3)
        return std::nullopt;
    int value = 0;
    for (const char c : line) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    // Three digits can reach 999, so only the low 8 bits are kept: 999 gives 231.
    return static_cast<std::uint8_t>(value & 0xFF);
}
}  // namespace

QString countMessageHex(std::uint8_t command, int controlCount)
{
    // N is written as eight hex digits and only the last two are kept: 12 gives 0000000C and so
    // 0C, 300 gives 0000012C and so 2C, and -1 wraps to FFFFFFFF and so FF.
    return hex::fromBytes(&command, 1)
           + QStringLiteral("%1").arg(static_cast<quint32>(controlCount), 8, 16, QLatin1Char('0')).toUpper().right(2);
}

QByteArray countMessage(std::uint8_t command, int controlCount)
{
    return HexToText(countMessageHex(command, controlCount));
}

DecodedReply DecodeParameterReply(const QByteArray &reply)
{
    DecodedReply decoded;
    qsizetype fieldStart = 0;
    // An LF only moves the field's start, and only a CR emits a byte, so text after the last CR is
    // dropped.
    for (qsizetype i = 0; i < reply.size(); ++i) {
        if (reply[i] == kLineFeed) {
            fieldStart = i + 1;
        } else if (reply[i] == kCarriageReturn) {
            // Two CRs in a row give an empty field, which lineByte refuses, so each CR still adds
            // exactly one byte.
            const std::optional<std::uint8_t> byte = lineByte(reply.mid(fieldStart, i - fieldStart));
            if (!byte)
                ++decoded.malformedLines;
            // A malformed line still adds a byte (0), so that the later bytes keep their
            // positions.
            decoded.bytes.append(static_cast<char>(byte.value_or(0)));
            fieldStart = i + 1;
        }
    }
    return decoded;
}

ReadBack DecodeReadReply(const std::vector<std::uint8_t> &bytes, int controlCount)
{
    ReadBack decoded;
    // A count outside 0..kMaxControls is clamped, so the arrays filled below never overrun; with 3
    // controls the values take bytes 0 to 11.
    const std::size_t controls = static_cast<std::size_t>(std::clamp(controlCount, 0, kMaxControls));
    const std::size_t valuesEnd = 4 * controls;
    if (bytes.size() < valuesEnd)
        return decoded;
    std::vector<std::int32_t> values(controls);
    for (std::size_t k = 0; k < controls; ++k)
        values[k] = params::DecodeParameterValue(&bytes[4 * k]);
    decoded.values = std::move(values);

    // With 3 controls the reply is whole from 12 + 288 = 300 bytes on; a shorter reply keeps its
    // values and leaves every later field at its zero default.
    decoded.whole = bytes.size() >= valuesEnd + kReplyBytesAfterValues;
    if (!decoded.whole)
        return decoded;
    const std::uint8_t *rest = bytes.data() + valuesEnd;
    for (int r = 0; r < kPedalControls; ++r) {
        for (int c = 0; c < kMaxControls; ++c)
            decoded.assignments[r][c] = rest[kAssignmentsAt + kMaxControls * r + c];
    }
    for (int k = 0; k < kMaxControls; ++k) {
        // Any nonzero byte counts as reversed.
        decoded.reverse[k] = rest[kReverseAt + k] != 0;
        decoded.minimums[k] = minimumFromByte(rest[kMinimumsAt + k]);
        decoded.maximums[k] = maximumFromByte(rest[kMaximumsAt + k]);
    }
    return decoded;
}

std::optional<DecodedReply> ReadParameterReply(PedalExchange::Session &session)
{
    // When the wait fails, nothing is purged, read or logged.
    if (!session.WaitForReply())
        return std::nullopt;
    session.purgeTx();
    QByteArray reply;
    // Each read reports its count n, and the first n bytes of the session's input buffer are
    // appended to the reply.
    session.readUntilQuiet(kPauseBetweenReadsMs, [&](std::uint32_t n) {
        reply.append(reinterpret_cast<const char *>(session.inBuffer().data()), static_cast<qsizetype>(n));
    });
    DecodedReply decoded = DecodeParameterReply(reply);
    session.log(QStringLiteral("num of bytes received: ") + QString::number(decoded.bytes.size()));
    session.purgeRx();
    return decoded;
}

std::optional<DecodedReply> RequestReadBack(PedalExchange::Session &session, int controlCount,
                                            const CommandSteps &steps)
{
    // The count message goes out, steps run, and the 200 ms pause passes before the reply is
    // awaited.
    sendThenPause(session, countMessage(kReadRequest, controlCount), kPauseBeforeReplyMs, steps);
    return ReadParameterReply(session);
}

void StoreSettings(PedalExchange::Session &session, int controlCount)
{
    session.log(QStringLiteral("Store settings message (HEX): ") + countMessageHex(kStoreSettings, controlCount));
    // With no steps and no reply, the 100 ms pause is the only wait after the store message.
    sendThenPause(session, countMessage(kStoreSettings, controlCount), kStorePauseMs);
}

}  // namespace protocol
