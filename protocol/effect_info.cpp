#include "protocol/effect_info.h"

#include "protocol/editor_error.h"
#include "protocol/integer_text.h"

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
        // Taking off the line plus two characters skips the CR and the character after it. When no
        // CR is left the whole rest goes, so later lines come out empty. Example: "a\r\nb" gives
        // "a", "b", "", "".
        rest.remove(0, line.size() + 2);
    }
    return lines;
}

EffectInfoReply RequestEffectInfo(PedalExchange::Session &session, const CommandSteps &steps)
{
    sendThenPause(session, EffectInfoRequest(), kPauseAfterRequestMs, steps);
    const QStringList lines = EffectInfoLines(session.ReadReply());
    // EffectInfoLines always yields four entries, so indexes 1 to 3 exist even for an empty reply.
    return EffectInfoReply{lines[1], lines[2], lines[3]};
}

std::uint32_t EffectInfoNumber(const QString &line)
{
    return static_cast<std::uint32_t>(StrToInt(line));
}

CatalogueEntry PedalCatalogueEntry(std::uint32_t number, const QStringList &catalogue)
{
    if (number == 0)
        throw EditorError(QStringLiteral("The pedal reports effect number 0: it runs no effect. Upload an effect first."));
    // With a catalogue of 10 lines, numbers 1 to 9 are taken and 10 is refused. An empty catalogue
    // refuses every number.
    if (number >= std::uint64_t(catalogue.size())) {
        throw EditorError(QStringLiteral("The pedal reports effect number %1, which is not in the editor's "
                                         "catalogue (numbers 1 to %2).")
                              .arg(number)
                              .arg(catalogue.size() - 1));
    }
    const QString &line = catalogue.at(qsizetype(number));
    const qsizetype colon = line.indexOf(QLatin1Char(':'));
    return {line, colon < 0 ? line : line.mid(colon + 1)};
}

}  // namespace protocol
