/*
 * Splits text into lines and decodes a file's bytes into text.
 */
#include "protocol/text_lines.h"

#include <QStringDecoder>

namespace protocol {

QStringList splitLines(const QString &text)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n'))
            continue;
        lines << text.mid(start, i - start);
        // A CR followed directly by an LF is one line end, so "a\r\n\nb" gives a, an empty line
        // and b.
        if (c == QLatin1Char('\r') && i + 1 < size && text.at(i + 1) == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
    // Text after the last line end becomes the last line; empty text gives no lines.
    if (start < size)
        lines << text.mid(start);
    return lines;
}

QString decodeText(const QByteArray &bytes)
{
    const std::optional<QStringConverter::Encoding> marked = QStringConverter::encodingForData(bytes);
    QStringDecoder decoder(marked.value_or(QStringConverter::Utf8));
    return decoder.decode(bytes);
}

}  // namespace protocol
