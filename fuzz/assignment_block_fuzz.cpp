// The assignment block: 192 bytes laid out as the pedal reads them, 184 + S log lines.
#include "fuzz_check.h"
#include "protocol/assignments.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // Input must hold one count byte, 168 table bytes (7 rows of 24) and 3 bytes carrying 24
    // reverse bits.
    if (size < 1 + 7 * 24 + 3)
        return 0;
    // Control count from 0 to 24; a first byte of 30 gives 5.
    const int controls = data[0] % 25;
    protocol::AssignTableType table{};
    for (int r = 0; r < 7; ++r) {
        for (int c = 0; c < 24; ++c)
            table[r][c] = data[1 + 24 * r + c];
    }
    protocol::ReverseFlags reversed{};
    for (int k = 0; k < 24; ++k)
        reversed[k] = (data[1 + 168 + k / 8] >> (k % 8)) & 1;

    QStringList log;
    const QByteArray block = protocol::BuildAssignmentBlock(table, reversed, controls, &log);
    FUZZ_CHECK(block.size() == 192);
    FUZZ_CHECK(log.size() == 184 + controls);
    for (int r = 0; r < 7; ++r) {
        for (int c = 0; c < 16; ++c)
            FUZZ_CHECK(std::uint8_t(block[16 * r + c]) == table[r][c]);
        // Columns 16..23 of each row go to an 8-byte slice from 128; row 2, column 20 lands at
        // 148.
        for (int c = 16; c < 24; ++c)
            FUZZ_CHECK(std::uint8_t(block[128 + 8 * r + c - 16]) == table[r][c]);
    }
    // Bytes 112..127 cover only the first 16 controls and are set only below the control count.
    for (int k = 0; k < 16; ++k)
        FUZZ_CHECK(block[112 + k] == ((k < controls && reversed[k]) ? 1 : 0));
    // Row 6 ends at 183, so bytes 184..191 are padding.
    for (int at = 184; at < 192; ++at)
        FUZZ_CHECK(block[at] == 0);
    return 0;
}
