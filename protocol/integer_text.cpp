/*
 * Parses decimal text into a 32-bit signed integer in the run time's manner and builds the message
 * shown when that fails. StrToInt joins the two and raises EditorError.
 */
#include "protocol/integer_text.h"

#include "protocol/editor_error.h"
#include "protocol/message_text.h"

#include <limits>

namespace protocol {

std::optional<std::int32_t> parseInteger(QStringView text)
{
    qsizetype at = 0;
    // Only spaces are skipped. A tab, or a blank after the digits, makes the text fail in the
    // digit loop.
    while (at < text.size() && text[at] == QLatin1Char(' '))
        ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == QLatin1Char('+') || text[at] == QLatin1Char('-'))) {
        negative = text[at] == QLatin1Char('-');
        ++at;
    }
    // An empty text, one of blanks only, or a lone sign has no digits and fails.
    if (at == text.size())
        return std::nullopt;
    std::int64_t value = 0;
    for (; at < text.size(); ++at) {
        const char16_t c = text[at].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c - u'0');
        // Checking after each digit keeps the value small while allowing one past INT32_MAX, the
        // size of the most negative value. So "-2147483648" passes, and "2147483648" fails at the
        // check below.
        if (value > std::int64_t(std::numeric_limits<std::int32_t>::max()) + 1)
            return std::nullopt;
    }
    if (negative)
        value = -value;
    if (value > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return static_cast<std::int32_t>(value);
}

QString notAnIntegerMessage(QStringView text, const QString &typeName)
{
    const QString quoted = QLatin1Char('\'') + quotedHead(text) + QStringLiteral("' is not a valid integer value");
    return typeName.isEmpty() ? quoted : quoted + QStringLiteral(" for ") + typeName + QStringLiteral(" type");
}

std::int32_t StrToInt(const QString &text, const QString &typeName)
{
    if (const auto value = parseInteger(text))
        return *value;
    throw EditorError(notAnIntegerMessage(text, typeName));
}

}  // namespace protocol
