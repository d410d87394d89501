// Load IR over any bytes a user could pick as a WAV file: a file is taken or
// refused with a reason, and a taken one keeps the program's length with only
// the sample region changed.
#include "fuzz_check.h"
#include "protocol/impulse_response.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // A small region, so that short inputs reach the splice.
    static const QString program(1024, QLatin1Char('0'));
    static const protocol::IRSpliceRow row{0x2B, 3, 100, 125};
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const protocol::IRLoadResult result =
        protocol::LoadImpulseResponseFile(QStringLiteral("/ir/in.wav"), bytes, row, program);
    FUZZ_CHECK(result.ok() != result.programHex.isEmpty());
    if (result.ok()) {
        FUZZ_CHECK(result.programHex.size() == program.size());
        FUZZ_CHECK(result.programHex.left(row.head) == program.left(row.head));
        FUZZ_CHECK(result.programHex.mid(row.tail - 1) == program.mid(row.tail - 1));
        FUZZ_CHECK(!result.closingText.isEmpty());
    }
    return 0;
}
