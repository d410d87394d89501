/*
 * Reads an effect's control layout. The first line's characters give the pot, switch and
 * multi-switch counts, clamped together to 24, and each following line describes one control in
 * that order. It also takes 24 four-character parameter addresses from fixed offsets of the image
 * hex, and splits switch lines at colons and selector lines at semicolons.
 */
#include "protocol/control_layout.h"

#include <algorithm>

namespace protocol::layout {

namespace {

// The text before the first `separator`, and the text after it; the whole
// text twice when there is none.
std::pair<QString, QString> splitAtFirst(const QString &text, QChar separator)
{
    const qsizetype at = text.indexOf(separator);
    if (at < 0)
        return {text, text};
    return {text.left(at), text.mid(at + 1)};
}

std::uint32_t countOf(const QString &text)
{
    // Anything but one hex digit counts as zero.
    return static_cast<std::uint32_t>(std::max(0, HexDigitToInt(text)));
}

}  // namespace

int HexDigitToInt(const QString &text)
{
    // Only uppercase A-F is accepted; "a" gives -1.
    if (text.size() != 1)
        return -1;
    const char16_t c = text.at(0).unicode();
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

ControlLayout ReadControlLayout(const QStringList &lines, const std::function<void(const QString &)> &log)
{
    const QString counts = lines.isEmpty() ? QString() : lines.at(0);
    ControlLayout layout;
    // Every per-control table holds 24 entries: what does not fit is dropped
    // from the end of the control order.
    std::uint32_t room = kMaxControls;
    // For "FFF": pots 15, switches min(15, 9) = 9, multi switches min(15, 0) = 0.
    layout.PotCount = std::min(countOf(counts.mid(0, 1)), room);
    room -= layout.PotCount;
    layout.SwitchCount = std::min(countOf(counts.mid(1, 1)), room);
    room -= layout.SwitchCount;
    // The rest of the line, not one character: "3A2" gives 2 multi switches, but "3A12" gives 0.
    layout.MultiCount = std::min(countOf(counts.mid(2)), room);

    log(QStringLiteral("num of pots: ") + QString::number(layout.PotCount));
    log(QStringLiteral("num of switches: ") + QString::number(layout.SwitchCount));
    log(QStringLiteral("num of multi switch: ") + QString::number(layout.MultiCount));

    const qsizetype count = layout.ControlCount();
    for (qsizetype k = 0; k < count; ++k) {
        // A control with no line of its own gets an empty one.
        const QString line = k + 1 < lines.size() ? lines.at(k + 1) : QString();
        layout.ControlLines << line;
        log(line);
    }
    return layout;
}

std::array<QString, kMaxControls> ReadParameterAddresses(const QString &imageHex)
{
    std::array<QString, kMaxControls> addresses;
    // Sixteen addresses from offset 6 to 70, then eight from offset 98, skipping the characters
    // between; a short image leaves short or empty strings.
    for (int i = 0; i < 16; ++i)
        addresses[i] = imageHex.mid(6 + 4 * i, 4);
    for (int j = 0; j < 8; ++j)
        addresses[16 + j] = imageHex.mid(98 + 4 * j, 4);
    return addresses;
}

SwitchLine SplitSwitchLine(const QString &line)
{
    const auto [name, rest] = splitAtFirst(line, QLatin1Char(':'));
    // "Name:Off:On" gives Name, Off, On; "Name:X" gives Name, X, X; with no colon all three are
    // the whole line.
    const auto [offText, onText] = splitAtFirst(rest, QLatin1Char(':'));
    return {name, offText, onText};
}

SelectorLine SplitSelectorLine(const QString &line)
{
    SelectorLine selector;
    const auto [name, rest] = splitAtFirst(line, QLatin1Char(';'));
    selector.name = name;
    selector.optionPart = rest;
    // n semicolons in the line leave n - 1 in the rest: n options.
    if (line.contains(QLatin1Char(';')))
        selector.options = rest.split(QLatin1Char(';'));
    return selector;
}

}  // namespace protocol::layout
