/*
 * Cuts an overlong log line to a fixed head and adds a mark counting the characters left out. The
 * hex variant converts only enough bytes to fill that head.
 */
#include "protocol/log_lines.h"

#include "protocol/hex_codec.h"

#include <algorithm>

namespace protocol {

QString leftOutMark(qsizetype leftOut)
{
    return QStringLiteral(" ... [%1 characters left out]").arg(leftOut);
}

QString keptLogLine(const QString &line)
{
    if (line.size() <= kLogLineLimit)
        return line;
    return line.left(kLogLineHead) + leftOutMark(line.size() - kLogLineHead);
}

QString keptHexLogLine(const QString &label, const std::uint8_t *bytes, qsizetype count)
{
    const qsizetype whole = label.size() + 2 * count;
    const bool cut = whole > kLogLineLimit;
    QString line;
    line.reserve(cut ? kLogLineLimit : whole);
    line += label;
    if (!cut) {
        hex::appendBytes(line, bytes, count);
        return line;
    }
    // A head ending inside a byte takes that byte's first digit.
    hex::appendBytes(line, bytes, std::max<qsizetype>(0, (kLogLineHead - label.size() + 1) / 2));
    line.truncate(kLogLineHead);
    return line + leftOutMark(whole - kLogLineHead);
}

}  // namespace protocol
