#include "protocol/message_text.h"

namespace protocol {

namespace {

constexpr qsizetype kQuotedHeadLength = 80;
constexpr char16_t kControlPictures = 0x2400;  // "␀" for 0, "␁" for 1, ...
constexpr char16_t kDeletePicture = 0x2421;

// The marks and embeddings that reorder the text around them: a right-to-left
// override turns the rest of a menu item around.
bool isBidiControl(char16_t code)
{
    return code == 0x061C || code == 0x200E || code == 0x200F || (code >= 0x202A && code <= 0x202E) ||
           (code >= 0x2066 && code <= 0x2069);
}

QChar visible(QChar c)
{
    const char16_t code = c.unicode();
    if (code < 0x20)
        return QChar(char16_t(kControlPictures + code));
    if (code == 0x7F)
        return QChar(kDeletePicture);
    if ((code >= 0x80 && code < 0xA0) || isBidiControl(code))
        return QChar(QChar::ReplacementCharacter);
    return c;
}

}  // namespace

QString quotedHead(QStringView text)
{
    qsizetype end = text.size();
    if (end > kQuotedHeadLength) {
        end = kQuotedHeadLength;
        // Never half a character.
        if (text[end - 1].isHighSurrogate())
            --end;
    }
    QString quoted;
    quoted.reserve(end + 1);
    for (const QChar c : text.left(end))
        quoted += visible(c);
    if (end < text.size())
        quoted += QChar(0x2026);
    return quoted;
}

QString counted(qsizetype count, const QString &one, const QString &many)
{
    return QString::number(count) + QLatin1Char(' ') + (count == 1 ? one : many);
}

}  // namespace protocol
