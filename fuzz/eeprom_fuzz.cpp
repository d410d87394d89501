// The EEPROM dump at Connect, over any EEPROM contents: 128 word lines, then
// either nothing or the three texts and the description's start.
#include "fuzz_check.h"
#include "pedal_sim/simulated_pedal.h"
#include "protocol/pedal_connection.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    sim::DeviceInfo device = sim::defaultPedalDevice();
    // Bytes pair up big-endian into words from word 0. An odd last byte and pairs past the EEPROM
    // are dropped, and the remaining words keep the default device's values.
    for (std::size_t i = 0; i + 1 < size && i / 2 < device.eeprom.size(); i += 2)
        device.eeprom[i / 2] = static_cast<std::uint16_t>(data[i] << 8 | data[i + 1]);
    sim::SimulatedPedal pedal;
    pedal.setDevices({device});
    protocol::PedalExchange exchange(pedal, [](const QString &) {}, {});
    // The pedal must open by its own serial number, returning 0, before the dump is read.
    FUZZ_CHECK(exchange.Open_USB_Device_By_Serial_Number(QString::fromLatin1(device.serialNumber)) == 0);

    const QStringList lines = protocol::ReadEepromInfo(exchange);
    // There are 128 word lines when the texts are not dumped, and 132 when they are.
    FUZZ_CHECK(lines.size() == 128 || lines.size() == 132);
    for (int i = 0; i < 128; ++i)
        FUZZ_CHECK(lines[i].startsWith(QString::number(i) + QStringLiteral(": ")) && lines[i].size() == lines[i].indexOf(QLatin1Char(':')) + 4);
    if (lines.size() == 132) {
        // After its 19-character label the manufacturer text holds no '$'.
        FUZZ_CHECK(lines[128].startsWith(QStringLiteral("Manufacturer Name: ")) && !lines[128].mid(19).contains(QLatin1Char('$')));
        FUZZ_CHECK(lines[129].startsWith(QStringLiteral("Start address in EEPROM of description: ")));
        // The serial line is its label plus exactly 16 characters.
        FUZZ_CHECK(lines[131].size() == QStringLiteral("Device Serial Number: ").size() + 16);
    }
    return 0;
}
