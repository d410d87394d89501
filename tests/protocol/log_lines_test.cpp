#include "protocol/hex_codec.h"
#include "protocol/log_lines.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The hex line of a file is made only as far as the log keeps it, and comes
// out as the line made whole and then cut would: around the cut, with labels
// of even and odd length (a head that ends inside a byte).
TEST(KeptHexLogLine, IsTheWholeLineAsTheLogKeepsIt)
{
    const qsizetype head = 131200;
    ASSERT_EQ(protocol::kLogLineHead, head);
    std::vector<std::uint8_t> bytes(200000);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 7 + i / 256);

    for (const QString &label : {QString(), QStringLiteral("Audio data: "), QStringLiteral("odd: ")}) {
        const qsizetype wholeBytes = (protocol::kLogLineLimit - label.size()) / 2;
        for (qsizetype count : {qsizetype(0), qsizetype(3), wholeBytes, wholeBytes + 1, qsizetype(200000)}) {
            SCOPED_TRACE(QStringLiteral("\"%1\" and %2 bytes").arg(label).arg(count).toStdString());
            const QString whole = label + protocol::hex::fromBytes(bytes.data(), static_cast<int>(count));
            const QString kept = protocol::keptHexLogLine(label, bytes.data(), count);
            EXPECT_EQ(kept, protocol::keptLogLine(whole));
            if (whole.size() > protocol::kLogLineLimit) {
                EXPECT_EQ(kept, whole.left(head) +
                                    QStringLiteral(" ... [%1 characters left out]").arg(whole.size() - head));
            } else {
                EXPECT_EQ(kept, whole);
            }
        }
    }
}

}  // namespace
