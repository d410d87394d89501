// The effect-info reply: always four lines, none holding a CR, taken from the front.
#include "fuzz_check.h"
#include "protocol/effect_info.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString reply = QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const QStringList lines = protocol::EffectInfoLines(reply);
    FUZZ_CHECK(lines.size() == 4);
    QString rest = reply;
    for (const QString &line : lines) {
        FUZZ_CHECK(!line.contains(QLatin1Char('\r')));
        FUZZ_CHECK(rest.startsWith(line));
        rest.remove(0, line.size() + 2);
    }
    return 0;
}
