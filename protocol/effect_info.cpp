#include "protocol/effect_info.h"

namespace protocol {

namespace {
constexpr char kEffectInfo = 0x05;
constexpr int kPauseAfterRequestMs = 100;
}  // namespace

QByteArray EffectInfoRequest()
{
    const char request[] = {kEffectInfo, 0x00};
    return QByteArray(request, sizeof request);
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

EffectInfoReply RequestEffectInfo(PedalExchange::Session &session, const CommandSteps &steps)
{
    sendThenPause(session, EffectInfoRequest(), kPauseAfterRequestMs, steps);
    const QStringList lines = EffectInfoLines(session.ReadReply());
    return EffectInfoReply{lines[1], lines[2], lines[3]};
}

}  // namespace protocol
