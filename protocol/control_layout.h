#pragma once

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>

// The control layout of an effect and the parameter addresses in its program
// image. Control index: pots first, then switches, then selectors.
namespace protocol::layout {

constexpr int kMaxControls = 24;

// 0 to 15 for "0" to "9" and "A" to "F", compared as whole texts; -1 for any
// other text.
int HexDigitToInt(const QString &text);

struct ControlLayout {
    std::uint32_t PotCount = 0;
    std::uint32_t SwitchCount = 0;
    std::uint32_t MultiCount = 0;
    QStringList ControlLines;  // one per control, ControlCount() entries

    std::uint32_t ControlCount() const { return PotCount + SwitchCount + MultiCount; }
};

// Reads a layout's lines. A count that is not one upper-case hex digit is 0;
// counts beyond 24 controls in all are cut, selectors first, then switches;
// a control the layout has no line for gets an empty one. Each count and each
// control's line goes to `log`.
ControlLayout ReadControlLayout(const QStringList &lines, const std::function<void(const QString &)> &log);

// Addresses 0-15 from characters 7-70 of the image text, 16-23 from 99-130,
// four characters each; a field the text does not cover is short or empty.
std::array<QString, kMaxControls> ReadParameterAddresses(const QString &imageHex);

struct SwitchLine {
    QString name;
    QString offText;  // shown while the switch is off
    QString onText;
};
SwitchLine SplitSwitchLine(const QString &line);

struct SelectorLine {
    QString name;
    QString optionPart;  // everything after the first semicolon
    QStringList options;  // one per semicolon of the line
};
SelectorLine SplitSelectorLine(const QString &line);

}  // namespace protocol::layout
