#include "protocol/message_text.h"

namespace protocol {

namespace {
constexpr qsizetype kQuotedHeadLength = 80;
}

QString quotedHead(QStringView text)
{
    if (text.size() <= kQuotedHeadLength)
        return text.toString();
    qsizetype end = kQuotedHeadLength;
    // Never half a character.
    if (text[end - 1].isHighSurrogate())
        --end;
    return text.left(end).toString() + QChar(0x2026);
}

QString counted(qsizetype count, const QString &one, const QString &many)
{
    return QString::number(count) + QLatin1Char(' ') + (count == 1 ? one : many);
}

}  // namespace protocol
