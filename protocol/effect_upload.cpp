/*
 * Sends effect program images and test files to the pedal and passes its answer on as 8-bit text
 * while it arrives. EffectImage::fromHex converts the hex text once. UploadEffect checks size and
 * completeness before a single write. Both uploads end in readShowingBuffer, which waits for a
 * reply and then reads until the line is quiet.
 */
#include "protocol/effect_upload.h"

#include "protocol/editor_error.h"
#include "protocol/hex_codec.h"

namespace protocol {

namespace {
constexpr int kStatusBytes = 17;

// Waits, then reads without pause until the line is quiet, showing the first
// `shown` bytes of the receive buffer after each read that brought bytes:
// the buffer is never cleared, so older bytes show behind a short reply.
bool readShowingBuffer(PedalExchange::Session &session, int shown, const TextReceived &onText)
{
    if (!session.WaitForReply())
        return false;
    // The result comes from readUntilQuiet's count of bytes read. The callback copies `shown`
    // bytes from the start of inBuffer, whatever length the last read had.
    return session.readUntilQuiet(0, [&](std::uint32_t) {
        onText(eightBitText(QByteArray(reinterpret_cast<const char *>(session.inBuffer().data()), shown)));
    }) > 0;
}
}  // namespace

EffectImage EffectImage::fromHex(QStringView hexText)
{
    EffectImage image;
    // A text of 7 characters claims 3 pairs; its odd last digit is never converted.
    image.pairs = static_cast<int>(hexText.size() / 2);
    image.bytes.resize(image.pairs);
    const int converted =
        hex::toBytes(hexText, reinterpret_cast<std::uint8_t *>(image.bytes.data()), image.pairs);
    // Cutting bytes to the pairs actually converted is what lets whole() tell a damaged image from
    // a complete one.
    image.bytes.truncate(converted);
    return image;
}

bool UploadEffect(PedalExchange::Session &session, const EffectImage &image, const QString &name,
                  const CommandSteps &steps, const TextReceived &onStatus)
{
    // The size is checked before completeness, so an oversized image is refused by its size even
    // when it is also damaged.
    if (image.pairs > D2XXUnit::kBufferSize)
        throw EditorError(QStringLiteral("The effect program does not fit the transmit buffer (%1 bytes)").arg(image.pairs));
    session.log(QStringLiteral("size: ") + QString::number(image.pairs));
    session.log(QStringLiteral("num of bytes: ") + QString::number(image.bytes.size()));
    if (!image.whole()) {
        // bytes.size() + 1 is the 1-based position of the first pair that failed. With 4 of 10
        // pairs converted, byte 5 is named.
        throw EditorError(QStringLiteral("The effect program %1 is damaged: byte %2 of %3 is not hexadecimal. "
                                         "Nothing was sent to the pedal.")
                              .arg(name)
                              .arg(image.bytes.size() + 1)
                              .arg(image.pairs));
    }
    session.write(image.bytes);
    session.log(QStringLiteral("write to device"));
    steps.afterSend();
    return readShowingBuffer(session, kStatusBytes, onStatus);
}

bool UploadTestFile(PedalExchange::Session &session, const std::optional<QString> &text,
                    const std::function<void(int converted)> &written, const TextReceived &onReceived)
{
    if (text) {
        const qsizetype n = text->size() / 2;
        if (n > D2XXUnit::kBufferSize) {
            throw EditorError(QStringLiteral("The file holds %1 byte pairs; at most %2 fit the transmit buffer. "
                                             "Nothing was sent to the pedal.")
                                  .arg(n)
                                  .arg(D2XXUnit::kBufferSize));
        }
        // writeHex is given the full pair count n, not the number that converted. Its return value
        // is what written() receives.
        written(session.writeHex(*text, static_cast<int>(n)));
    }
    // Without a text nothing is written, but the reply is still awaited and the whole buffer
    // shown.
    return readShowingBuffer(session, D2XXUnit::kBufferSize, onReceived);
}

}  // namespace protocol
