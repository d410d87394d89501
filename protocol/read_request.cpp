#include "protocol/read_request.h"

#include "protocol/hex_codec.h"

namespace protocol {

namespace {
constexpr int kPauseBetweenReadsMs = 10;
constexpr char kLineFeed = 0x0A;
constexpr char kCarriageReturn = 0x0D;

// The decimal line, or nothing when it lies outside the reply's encoding.
std::optional<std::uint8_t> lineByte(const QByteArray &line)
{
    if (line.isEmpty() || line.size() > 3)
        return std::nullopt;
    int value = 0;
    for (const char c : line) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return static_cast<std::uint8_t>(value & 0xFF);
}
}  // namespace

QString countMessageHex(std::uint8_t command, int controlCount)
{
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
    for (qsizetype i = 0; i < reply.size(); ++i) {
        if (reply[i] == kLineFeed) {
            fieldStart = i + 1;
        } else if (reply[i] == kCarriageReturn) {
            const std::optional<std::uint8_t> byte = lineByte(reply.mid(fieldStart, i - fieldStart));
            if (!byte)
                ++decoded.malformedLines;
            decoded.bytes.append(static_cast<char>(byte.value_or(0)));
            fieldStart = i + 1;
        }
    }
    return decoded;
}

std::optional<DecodedReply> ReadParameterReply(PedalExchange::Session &session)
{
    if (!session.WaitForReply())
        return std::nullopt;
    session.purgeTx();
    const bool firmwareMode = session.firmwareUpgradeMode();
    QByteArray reply;
    std::uint32_t n = 0;
    do {
        PedalExchange::processPendingEvents();
        n = session.read();
        reply.append(reinterpret_cast<const char *>(session.inBuffer().data()), static_cast<qsizetype>(n));
        if (!firmwareMode)
            PedalExchange::pause(kPauseBetweenReadsMs);
    } while (n > 0);
    DecodedReply decoded = DecodeParameterReply(reply);
    session.log(QStringLiteral("num of bytes received: ") + QString::number(decoded.bytes.size()));
    session.purgeRx();
    return decoded;
}

}  // namespace protocol
