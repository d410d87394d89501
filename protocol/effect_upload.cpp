#include "protocol/effect_upload.h"

#include "protocol/hex_codec.h"

namespace protocol {

namespace {
constexpr int kStatusBytes = 17;
}

EffectImage EffectImage::fromHex(QStringView hexText)
{
    EffectImage image;
    image.pairs = static_cast<int>(hexText.size() / 2);
    image.bytes.resize(image.pairs);
    const int converted =
        hex::toBytes(hexText, reinterpret_cast<std::uint8_t *>(image.bytes.data()), image.pairs);
    image.bytes.truncate(converted);
    return image;
}

bool ReadUploadReply(PedalExchange::Session &session, const std::function<void(const QString &)> &onStatus)
{
    if (!session.WaitForReply())
        return false;
    std::uint32_t received = 0;
    do {
        PedalExchange::processPendingEvents();
        received = session.read(kStatusBytes);
        if (received >= 1) {
            // Older bytes show behind a short reply: the buffer is never cleared.
            onStatus(eightBitText(HexToText(hex::fromBytes(session.inBuffer().data(), kStatusBytes))));
        }
    } while (received > 0);
    return true;
}

}  // namespace protocol
