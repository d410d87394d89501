// The hex conversions: nothing written past the count, the first pair that is
// not hex stops the conversion, and made text converts back to its bytes.
#include "fuzz_check.h"
#include "protocol/effect_upload.h"
#include "protocol/hex_codec.h"

#include <vector>

namespace {
bool isHex(char c)
{
    // An ASCII hex digit, in either case.
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 1)
        return 0;
    // The first byte is a count from 0 to 255; the rest is the hex text.
    const int count = data[0];
    const QByteArray latin(reinterpret_cast<const char *>(data + 1), static_cast<qsizetype>(size - 1));
    const QString text = QString::fromLatin1(latin);

    // Eight guard bytes past the count, all 0xAA, expose any write beyond what toBytes reports.
    std::vector<std::uint8_t> out(static_cast<std::size_t>(count) + 8, 0xAA);
    const int written = protocol::hex::toBytes(text, out.data(), count);
    FUZZ_CHECK(written >= 0 && written <= count && written <= text.size() / 2);
    for (std::size_t i = static_cast<std::size_t>(written); i < out.size(); ++i)
        FUZZ_CHECK(out[i] == 0xAA);
    for (int i = 0; i < written; ++i)
        FUZZ_CHECK(isHex(latin[2 * i]) && isHex(latin[2 * i + 1]));
    // If conversion stopped before the count while a full pair remained, that pair holds a non-hex
    // character.
    if (written < count && 2 * written + 1 < latin.size())
        FUZZ_CHECK(!isHex(latin[2 * written]) || !isHex(latin[2 * written + 1]));

    // HexToText yields one character per pair, so an odd trailing character is dropped.
    FUZZ_CHECK(protocol::HexToText(text).size() == text.size() / 2);

    const protocol::EffectImage image = protocol::EffectImage::fromHex(text);
    // Every pair is counted even where bytes stop short; a whole image converts back to those
    // pairs in upper case.
    FUZZ_CHECK(image.pairs == text.size() / 2 && image.bytes.size() <= image.pairs);
    if (image.whole())
        FUZZ_CHECK(protocol::hex::fromBytes(image.bytes) == text.left(2 * image.pairs).toUpper());

    const QByteArray raw(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    // Any raw bytes, the count byte included, survive a trip to hex and back.
    FUZZ_CHECK(protocol::HexToText(protocol::hex::fromBytes(raw)) == raw);
    return 0;
}
