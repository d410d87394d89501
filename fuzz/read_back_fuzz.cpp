// The decoded read reply as the parameter window applies it: every part read
// from its place behind the values, nothing past the reply's end.
#include "fuzz_check.h"
#include "protocol/parameter_values.h"
#include "protocol/read_request.h"

#include <algorithm>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 1)
        return 0;
    // Past the 24 controls an effect can have too: the decoder keeps to 24.
    const int controls = data[0] % 32;
    const std::vector<std::uint8_t> bytes(data + 1, data + size);
    const protocol::ReadBack decoded = protocol::DecodeReadReply(bytes, controls);

    const int S = std::min(controls, protocol::kMaxControls);
    const std::size_t valuesEnd = 4 * std::size_t(S);
    FUZZ_CHECK(decoded.values.has_value() == (bytes.size() >= valuesEnd));
    FUZZ_CHECK(decoded.whole == (bytes.size() >= valuesEnd + protocol::kReplyBytesAfterValues));
    if (decoded.values) {
        FUZZ_CHECK(decoded.values->size() == std::size_t(S));
        for (int k = 0; k < S; ++k) {
            const std::int32_t value = (*decoded.values)[std::size_t(k)];
            FUZZ_CHECK(value == protocol::params::DecodeParameterValue(&bytes[4 * std::size_t(k)]));
            FUZZ_CHECK(value >= -262144 && value <= 262143);  // a 32-bit word divided by 8192
        }
    }
    if (!decoded.whole)
        return 0;
    const std::uint8_t *rest = bytes.data() + valuesEnd;
    for (int r = 0; r < protocol::kPedalControls; ++r) {
        for (int c = 0; c < protocol::kMaxControls; ++c)
            FUZZ_CHECK(decoded.assignments[r][c] == rest[24 * r + c]);
    }
    for (int k = 0; k < protocol::kMaxControls; ++k) {
        FUZZ_CHECK(decoded.reverse[k] == (rest[168 + k] != 0));
        FUZZ_CHECK(decoded.minimums[k] == (rest[240 + k] + 1u) * 8);
        FUZZ_CHECK(decoded.maximums[k] == (rest[264 + k] == 0 ? 1023u : (rest[264 + k] + 1u) * 8));
        FUZZ_CHECK(decoded.minimums[k] >= 8 && decoded.minimums[k] <= 2048);
    }
    return 0;
}
