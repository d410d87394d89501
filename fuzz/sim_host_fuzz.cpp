// The simulated pedal's reading of what the host sends: any bytes, in any
// pieces, with polls and reads between them; everything written is recorded
// and no read reaches past what was asked for.
#include "fuzz_check.h"
#include "pedal_sim/simulated_pedal.h"

#include <array>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 1)
        return 0;
    sim::SimulatedPedal pedal;
    pedal.setBootloaderMode(data[0] & 1);
    usb::Handle handle = 0;
    FUZZ_CHECK(pedal.openBySerialNumber("KV230X01", handle) == usb::status::ok);

    QByteArray sent;
    std::array<std::uint8_t, 4096> buffer{};
    std::size_t at = 1;
    while (at < size) {
        const std::size_t piece = std::min<std::size_t>(size - at, 1 + data[at] % 200);
        std::uint32_t written = 0;
        FUZZ_CHECK(pedal.write(handle, data + at, static_cast<std::uint32_t>(piece), written) == usb::status::ok);
        FUZZ_CHECK(written == piece);
        sent.append(reinterpret_cast<const char *>(data + at), static_cast<qsizetype>(piece));
        at += piece;

        std::uint32_t queued = 0;
        FUZZ_CHECK(pedal.queueStatus(handle, queued) == usb::status::ok);
        const std::uint32_t ask = std::min<std::uint32_t>(queued, 17);
        buffer.fill(0xEE);
        std::uint32_t received = 0;
        FUZZ_CHECK(pedal.read(handle, buffer.data(), ask, received) == usb::status::ok);
        FUZZ_CHECK(received <= ask);
        for (std::size_t i = received; i < buffer.size(); ++i)
            FUZZ_CHECK(buffer[i] == 0xEE);
    }
    FUZZ_CHECK(pedal.written() == sent);
    FUZZ_CHECK(pedal.close(handle) == usb::status::ok);
    return 0;
}
