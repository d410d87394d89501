/*
 * Tests EffectImage::fromHex: bytes are decoded up to the first pair that is not hex, pairs counts
 * every full pair in the text, and whole() holds only when the two agree.
 */
#include "protocol/effect_upload.h"

#include <gtest/gtest.h>

namespace {

TEST(EffectImage, GoesOutOnlyWhenEveryPairConverted)
{
    const struct {
        const char *hex;
        QByteArray bytes;
        int pairs;
        bool whole;
    } cases[] = {
        {"0102A0ff", QByteArray("\x01\x02\xA0\xFF", 4), 4, true},
        {"0102A0f", QByteArray("\x01\x02\xA0", 3), 3, true},  // a final odd digit is no pair
        {"", QByteArray(), 0, true},
        {"0102ZZZZZZZZ", QByteArray("\x01\x02", 2), 6, false},
        {"01 2", QByteArray("\x01", 1), 2, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.hex);
        const protocol::EffectImage image = protocol::EffectImage::fromHex(QString::fromLatin1(c.hex));
        EXPECT_EQ(image.bytes, c.bytes);
        EXPECT_EQ(image.pairs, c.pairs);
        // For "01 2", two pairs are counted but only one byte comes out, so whole() is false.
        EXPECT_EQ(image.whole(), c.whole);
    }
}

}  // namespace
