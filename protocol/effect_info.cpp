#include "protocol/effect_info.h"

namespace protocol {

QByteArray EffectInfoRequest()
{
    return QByteArray("\x05\x00", 2);
}

QStringList EffectInfoLines(const QString &reply)
{
    QStringList lines;
    QString rest = reply;
    for (int i = 0; i < 4; ++i) {
        const qsizetype cr = rest.indexOf(QLatin1Char('\r'));
        const QString line = cr < 0 ? rest : rest.left(cr);
        lines << line;
        rest.remove(0, line.size() + 2);
    }
    return lines;
}

}  // namespace protocol
