// The configuration file reader: a refused file yields nothing to apply; an
// accepted one holds exactly the sections the layout asks for, and what Save
// writes from it reads back the same.
#include "fuzz_check.h"
#include "protocol/configuration_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 3)
        return 0;
    const int controls = data[0] % 25;
    const int pots = controls == 0 ? 0 : data[1] % (std::min(controls, 15) + 1);
    std::array<bool, protocol::kMaxControls> assigned{};
    for (int k = 0; k < protocol::kMaxControls; ++k)
        assigned[k] = (data[2] >> (k % 8)) & 1;
    const QByteArray file(reinterpret_cast<const char *>(data + 3), static_cast<qsizetype>(size - 3));

    const protocol::ConfigurationReading reading =
        protocol::readConfiguration(file, QStringLiteral("fuzz.txt"), controls, pots, assigned);
    FUZZ_CHECK(reading.configuration.has_value() == reading.error.isEmpty());
    if (!reading.configuration)
        return 0;
    const protocol::Configuration &c = *reading.configuration;
    FUZZ_CHECK(static_cast<int>(c.values.size()) == controls && c.assignments.size() == controls &&
               c.reverseFlags.size() == controls && c.minimums.size() == pots && c.maximums.size() == pots);

    // Lines holding no line end of their own come back unchanged.
    bool plain = true;
    for (const QStringList *section : {&c.assignments, &c.reverseFlags, &c.minimums, &c.maximums}) {
        for (const QString &line : *section)
            plain = plain && !line.contains(QLatin1Char('\r')) && !line.contains(QLatin1Char('\n'));
    }
    if (plain) {
        const protocol::ConfigurationReading again = protocol::readConfiguration(
            protocol::configurationText(c), QStringLiteral("fuzz.txt"), controls, pots, assigned);
        FUZZ_CHECK(again.configuration && again.configuration->values == c.values &&
                   again.configuration->assignments == c.assignments &&
                   again.configuration->minimums == c.minimums);
    }
    return 0;
}
