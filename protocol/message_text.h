#pragma once

#include <QString>
#include <QStringView>

namespace protocol {

// Text from a file, the pedal or the web, as a box, a log line or a menu
// quotes it: at most its first 80 characters, then "…". A box laid out around
// a line of megabytes keeps the window frozen for minutes. Control characters
// show as visible marks (a NUL as "␀", an escape as "␛", those of the second
// block and the bidirectional controls as "�"): as they are they vanish, ring,
// break the line, or turn the text around them.
QString quotedHead(QStringView text);

// "1 line", "2 lines": a count with its noun.
QString counted(qsizetype count, const QString &one, const QString &many);

}  // namespace protocol
