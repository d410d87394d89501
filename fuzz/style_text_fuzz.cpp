// style.txt and every other number the editor reads as text: the run time's
// conversion accepts blanks, a sign and digits within 32 bits, nothing else.
#include "fuzz_check.h"
#include "protocol/integer_text.h"
#include "protocol/text_lines.h"

#include <QRegularExpression>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString text = protocol::decodeText(QByteArray(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size)));
    const std::optional<std::int32_t> value = protocol::parseInteger(text);

    static const QRegularExpression shape(QStringLiteral("^ *([+-]?)([0-9]+)\\z"));
    const QRegularExpressionMatch match = shape.match(text);
    bool fits = false;
    qlonglong expected = 0;
    if (match.hasMatch() && match.captured(2).size() <= 12) {
        expected = match.captured(2).toLongLong();
        if (match.captured(1) == QLatin1String("-"))
            expected = -expected;
        fits = expected >= INT32_MIN && expected <= INT32_MAX;
    } else if (match.hasMatch()) {
        // Many digits: only leading zeros can keep it in range.
        const QString digits = match.captured(2);
        const qsizetype firstNonZero = digits.indexOf(QRegularExpression(QStringLiteral("[1-9]")));
        const QString significant = firstNonZero < 0 ? QStringLiteral("0") : digits.mid(firstNonZero);
        if (significant.size() <= 12) {
            expected = significant.toLongLong() * (match.captured(1) == QLatin1String("-") ? -1 : 1);
            fits = expected >= INT32_MIN && expected <= INT32_MAX;
        }
    }
    FUZZ_CHECK(value.has_value() == fits);
    if (value)
        FUZZ_CHECK(*value == expected);

    const QStringList lines = protocol::splitLines(text);
    for (const QString &line : lines)
        FUZZ_CHECK(!line.contains(QLatin1Char('\r')) && !line.contains(QLatin1Char('\n')));
    return 0;
}
