// The effect-info reply: always four lines, none holding a CR, taken from the
// front; each number line converts exactly when it is a decimal integer within
// 32 bits, to that integer; and an effect number outside the catalogue (the
// input's own lines serve as one) never names an effect.
#include "fuzz_check.h"
#include "protocol/editor_error.h"
#include "protocol/effect_info.h"

#include <optional>

namespace {

// The line as the shortest decimal text of its number, when it is one: blanks
// before it, a sign, digits and nothing else. Range by comparing digit texts.
std::optional<QString> canonicalInteger(const QString &line)
{
    qsizetype at = 0;
    while (at < line.size() && line[at] == QLatin1Char(' '))
        ++at;
    QString sign;
    if (at < line.size() && (line[at] == QLatin1Char('-') || line[at] == QLatin1Char('+')))
        sign = line[at++] == QLatin1Char('-') ? QStringLiteral("-") : QString();
    QString digits = line.mid(at);
    if (digits.isEmpty())
        return std::nullopt;
    for (const QChar c : digits) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    }
    while (digits.size() > 1 && digits.startsWith(QLatin1Char('0')))
        digits.remove(0, 1);
    if (digits == QStringLiteral("0"))
        sign.clear();
    const QString limit = sign.isEmpty() ? QStringLiteral("2147483647") : QStringLiteral("2147483648");
    if (digits.size() > limit.size() || (digits.size() == limit.size() && digits > limit))
        return std::nullopt;
    return sign + digits;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString reply = QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const QStringList lines = protocol::EffectInfoLines(reply);
    FUZZ_CHECK(lines.size() == 4);
    QString rest = reply;
    for (const QString &line : lines) {
        FUZZ_CHECK(!line.contains(QLatin1Char('\r')));
        FUZZ_CHECK(rest.startsWith(line));
        rest.remove(0, line.size() + 2);
    }

    std::optional<std::uint32_t> effectNumber;
    for (int i = 1; i < 4; ++i) {
        const std::optional<QString> expected = canonicalInteger(lines[i]);
        try {
            const std::uint32_t number = protocol::EffectInfoNumber(lines[i]);
            FUZZ_CHECK(expected && QString::number(std::int32_t(number)) == *expected);
            if (i == 1)
                effectNumber = number;
        } catch (const protocol::EditorError &error) {
            FUZZ_CHECK(!expected);
            // A long line is quoted by its first 80 characters, never half of one,
            // and every control character in them shows as a visible mark.
            const qsizetype head = lines[i].size() > 80 && lines[i][79].isHighSurrogate() ? 79 : 80;
            QString quoted = lines[i].size() <= 80 ? lines[i] : lines[i].left(head) + QChar(0x2026);
            for (QChar &c : quoted) {
                if (c.category() == QChar::Other_Control)
                    c = c.unicode() < 0x20 ? QChar(0x2400 + c.unicode()) : c.unicode() == 0x7F ? QChar(0x2421)
                                                                                                : QChar(0xFFFD);
            }
            FUZZ_CHECK(error.message() == QStringLiteral("'%1' is not a valid integer value").arg(quoted));
        }
    }
    if (!effectNumber)
        return 0;

    const QStringList catalogue = reply.split(QLatin1Char('\n'));
    const std::uint32_t number = *effectNumber;
    const bool inCatalogue = number >= 1 && number < std::uint64_t(catalogue.size());
    try {
        const protocol::CatalogueEntry entry = protocol::PedalCatalogueEntry(number, catalogue);
        FUZZ_CHECK(inCatalogue);
        FUZZ_CHECK(entry.line == catalogue[qsizetype(number)]);
        FUZZ_CHECK(entry.name == (entry.line.contains(QLatin1Char(':')) ? entry.line.section(QLatin1Char(':'), 1)
                                                                         : entry.line));
    } catch (const protocol::EditorError &) {
        FUZZ_CHECK(!inCatalogue);
    }
    return 0;
}
