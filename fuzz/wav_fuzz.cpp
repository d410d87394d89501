// libFuzzer target: Load IR over any bytes a user could pick as a WAV file.
#include "protocol/impulse_response.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // A small region, so that short inputs reach the splice.
    static const QString program(1024, QLatin1Char('0'));
    static const protocol::IRSpliceRow row{0x2B, 3, 100, 125};
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const protocol::IRLoadResult result = protocol::LoadImpulseResponseFile(QStringLiteral("/ir/in.wav"), bytes, row, program);
    if (result.ok() && result.programHex.size() != program.size())
        __builtin_trap();
    return 0;
}
