#pragma once

#include <QString>
#include <QStringView>

namespace protocol {

// Text from a file, the pedal or the web, as a box or a log line quotes it:
// at most its first 80 characters, then "…". A box laid out around a line of
// megabytes keeps the window frozen for minutes.
QString quotedHead(QStringView text);

// "1 line", "2 lines": a count with its noun.
QString counted(qsizetype count, const QString &one, const QString &many);

}  // namespace protocol
