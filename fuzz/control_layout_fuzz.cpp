// The control-layout reader and the switch and selector line splitters: never
// more than 24 controls, one line for each, and the splits give back their line.
#include "fuzz_check.h"
#include "protocol/control_layout.h"
#include "protocol/text_lines.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // Latin-1 turns each byte into one character, so any input is text and character positions
    // equal byte offsets.
    const QString text = QString::fromLatin1(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const QStringList lines = protocol::splitLines(text);
    int logged = 0;
    // Each logged message bumps the counter, and at least three are expected for any input.
    const protocol::layout::ControlLayout read = protocol::layout::ReadControlLayout(lines, [&](const QString &) { ++logged; });
    FUZZ_CHECK(read.ControlCount() <= protocol::layout::kMaxControls);
    FUZZ_CHECK(read.PotCount <= 15 && read.SwitchCount <= 15 && read.MultiCount <= 15);
    FUZZ_CHECK(read.ControlLines.size() == static_cast<qsizetype>(read.ControlCount()));
    for (int k = 0; k < read.ControlLines.size(); ++k)
        FUZZ_CHECK(k + 1 < lines.size() ? read.ControlLines[k] == lines[k + 1] : read.ControlLines[k].isEmpty());
    FUZZ_CHECK(logged >= 3);

    const std::array<QString, protocol::layout::kMaxControls> addresses = protocol::layout::ReadParameterAddresses(text);
    for (int i = 0; i < protocol::layout::kMaxControls; ++i) {
        FUZZ_CHECK(addresses[i].size() <= 4);
        // Each address is a 4-character field: the first 16 start at offset 6 with stride 4, and
        // the other 8 start at 98, so i=17 reads 102..105. mid clips at the text's end, so short
        // text gives short or empty fields.
        const int at = i < 16 ? 6 + 4 * i : 98 + 4 * (i - 16);
        FUZZ_CHECK(addresses[i] == text.mid(at, 4));
    }

    const protocol::layout::SwitchLine switchLine = protocol::layout::SplitSwitchLine(text);
    // With two or more colons, the name, off text and on text joined by colons give back the whole
    // text.
    if (text.count(QLatin1Char(':')) >= 2)
        FUZZ_CHECK(switchLine.name + ':' + switchLine.offText + ':' + switchLine.onText == text);
    const protocol::layout::SelectorLine selector = protocol::layout::SplitSelectorLine(text);
    // Each semicolon yields one option; when there is any, the name and options joined by
    // semicolons rebuild the text.
    FUZZ_CHECK(selector.options.size() == text.count(QLatin1Char(';')));
    if (!selector.options.isEmpty())
        FUZZ_CHECK(selector.name + ';' + selector.options.join(QLatin1Char(';')) == text);
    return 0;
}
