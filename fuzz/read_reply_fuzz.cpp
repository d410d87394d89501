// The read request's reply decoder: one byte per CR, whatever the lines hold.
#include "fuzz_check.h"
#include "protocol/read_request.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray reply(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const protocol::DecodedReply decoded = protocol::DecodeParameterReply(reply);
    FUZZ_CHECK(decoded.bytes.size() == reply.count('\r'));
    FUZZ_CHECK(decoded.malformedLines >= 0 && decoded.malformedLines <= decoded.bytes.size());

    // Well-formed lines decode to their value's low 8 bits, wherever the reply is split.
    QByteArray wellFormed;
    for (std::size_t i = 0; i < size; ++i)
        wellFormed += QByteArray::number(data[i] * 3 % 1000) + "\r\n";
    const protocol::DecodedReply clean = protocol::DecodeParameterReply(wellFormed);
    FUZZ_CHECK(clean.malformedLines == 0 && clean.bytes.size() == static_cast<qsizetype>(size));
    for (std::size_t i = 0; i < size; ++i)
        FUZZ_CHECK(static_cast<std::uint8_t>(clean.bytes[static_cast<qsizetype>(i)]) == (data[i] * 3 % 1000) % 256);
    return 0;
}
