#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace protocol {

// Lines end at CR LF, LF or CR; a line end at the very end adds no empty line.
QStringList splitLines(const QString &text);

// A file's text: a byte-order mark chooses UTF-8 or UTF-16, else UTF-8.
QString decodeText(const QByteArray &bytes);

}  // namespace protocol
