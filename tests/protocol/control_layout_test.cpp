/*
 * Tests the helpers that read an effect's control layout. These are a single-digit hexadecimal
 * parser and the counts line followed by one line per control. They also cover the fixed-position
 * address fields of an image text, and the splitting of switch and selector lines into a name and
 * option texts.
 */
#include "protocol/control_layout.h"

#include <gtest/gtest.h>

namespace {

// Any text that is not exactly one of 0-9 or A-F gives -1, including lower case, blanks, the empty
// text and two digits.
TEST(HexDigitToInt, OnlyTheSixteenUpperCaseDigitsAsWholeTexts)
{
    const struct {
        const char *text;
        int value;
    } cases[] = {
        {"0", 0}, {"9", 9}, {"A", 10}, {"C", 12}, {"F", 15},
        {"a", -1}, {"f", -1}, {"G", -1}, {" ", -1}, {"", -1}, {"10", -1}, {"2 ", -1}, {" 2", -1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(protocol::layout::HexDigitToInt(QString::fromLatin1(c.text)), c.value);
    }
}

// The counts line holds pots, switches and selectors as hex digits, so "AC2" is 10+12+2 = 24
// controls. A digit that is not a valid hexadecimal digit gives 0: "3a1" has 0 switches, and the
// trailing blank in "201 " leaves 0 selectors. Each count line is logged, followed by every
// control line.
TEST(ReadControlLayout, CountsAndOneLinePerDeclaredControl)
{
    const QStringList names = {"Gain", "Bass", "Mid", "Treble", "Presence", "Level", "Boost:OFF:ON", "Tight:OFF:ON"};
    const struct {
        const char *what;
        QStringList lines;
        // Selectors are held in the MultiCount field.
        std::uint32_t pots, switches, multis;
        QStringList controlLines;
    } cases[] = {
        {"three pots", {"300", "Gain", "Level ", "Tone", "not read"}, 3, 0, 0, {"Gain", "Level ", "Tone"}},
        {"largest layout", QStringList{"AC2"} + QStringList(24, "x"), 10, 12, 2, QStringList(24, "x")},
        {"pots and a switch", QStringList{"C10"} + QStringList(13, "y"), 12, 1, 0, QStringList(13, "y")},
        // Declares 9 controls, holds 8 lines: the last control gets an empty one.
        {"fewer lines than declared", QStringList{"720"} + names, 7, 2, 0, names + QStringList{""}},
        {"lower-case digit", {"3a1", "P1", "P2", "P3", "S;1"}, 3, 0, 1, {"P1", "P2", "P3", "S;1"}},
        {"blank after the third digit", {"201 ", "P1", "P2", "S;1"}, 2, 0, 0, {"P1", "P2"}},
        {"counts line too short", {"21", "P1", "P2", "W"}, 2, 1, 0, {"P1", "P2", "W"}},
        {"no counts line", {}, 0, 0, 0, {}},
        // 45 declared: cut to 24, selectors first, then switches.
        {"more than 24", QStringList{"FFF"} + QStringList(45, "z"), 15, 9, 0, QStringList(24, "z")},
        {"more than 24 by selectors", QStringList{"A9F"} + QStringList(34, "z"), 10, 9, 5, QStringList(24, "z")},
    };
    // When more than 24 are declared, selectors are cut first, then switches. "FFF" is 15+15+15:
    // the selectors go to 0 and the switches to 9, giving 15+9 = 24. "A9F" is 10+9+15, and only
    // the selectors drop, to 5.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QStringList logged;
        const protocol::layout::ControlLayout read =
            protocol::layout::ReadControlLayout(c.lines, [&logged](const QString &line) { logged << line; });
        EXPECT_EQ(read.PotCount, c.pots);
        EXPECT_EQ(read.SwitchCount, c.switches);
        EXPECT_EQ(read.MultiCount, c.multis);
        EXPECT_EQ(read.ControlCount(), c.pots + c.switches + c.multis);
        EXPECT_EQ(read.ControlLines, c.controlLines);
        // The log holds the three counts and then each control line as kept, including the padding
        // empty line.
        EXPECT_EQ(logged, (QStringList{QStringLiteral("num of pots: %1").arg(c.pots),
                                       QStringLiteral("num of switches: %1").arg(c.switches),
                                       QStringLiteral("num of multi switch: %1").arg(c.multis)}
                           + c.controlLines));
    }
}

// The 24 addresses are four-character fields: sixteen starting at index 6, then eight starting at
// index 98, each 4 apart.
TEST(ReadParameterAddresses, TwoFieldsOfTheImageTextAndNothingBetween)
{
    // Every character that is not an address field is '-': reading one would show.
    QString image(140, QLatin1Char('-'));
    // Fills each field with a distinct label zero-padded to three digits, such as "A007".
    for (int i = 0; i < 16; ++i)
        image.replace(6 + 4 * i, 4, QStringLiteral("A%1").arg(i, 3, 10, QLatin1Char('0')));
    for (int j = 0; j < 8; ++j)
        image.replace(98 + 4 * j, 4, QStringLiteral("B%1").arg(j, 3, 10, QLatin1Char('0')));

    const auto addresses = protocol::layout::ReadParameterAddresses(image);
    EXPECT_EQ(addresses[0], QStringLiteral("A000"));   // characters 7 to 10
    EXPECT_EQ(addresses[15], QStringLiteral("A015"));  // 67 to 70
    EXPECT_EQ(addresses[16], QStringLiteral("B000"));  // 99 to 102
    EXPECT_EQ(addresses[23], QStringLiteral("B007"));  // 127 to 130
    for (const QString &address : addresses)
        EXPECT_FALSE(address.contains(QLatin1Char('-'))) << address.toStdString();

    // A text ending inside a field leaves it short and those after it empty.
    const auto shortImage = protocol::layout::ReadParameterAddresses(image.left(100));
    EXPECT_EQ(shortImage[15], QStringLiteral("A015"));
    EXPECT_EQ(shortImage[16], QStringLiteral("B0"));
    EXPECT_EQ(shortImage[17], QString());
    EXPECT_EQ(protocol::layout::ReadParameterAddresses(QString())[0], QString());
}

// The name is the text before the first colon, the off text is the second part, and the on text is
// everything after the second colon, so "A:B:C" gives "B:C". A missing part repeats the previous
// one.
TEST(SplitSwitchLine, NameAndTheTwoOptionTexts)
{
    const struct {
        const char *line;
        const char *name, *off, *on;
    } cases[] = {
        {"Mode:OFF:ON", "Mode", "OFF", "ON"},
        {"Mode:A:B:C", "Mode", "A", "B:C"},
        {"Mode:A", "Mode", "A", "A"},
        {"Mode", "Mode", "Mode", "Mode"},
        {"", "", "", ""},
        {" Fast : Slow", " Fast ", " Slow", " Slow"},  // nothing trimmed
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        const protocol::layout::SwitchLine split = protocol::layout::SplitSwitchLine(QString::fromLatin1(c.line));
        EXPECT_EQ(split.name, QString::fromLatin1(c.name));
        EXPECT_EQ(split.offText, QString::fromLatin1(c.off));
        EXPECT_EQ(split.onText, QString::fromLatin1(c.on));
    }
}

// The name is before the first semicolon, and the rest is split on every semicolon, keeping empty
// options. Without a semicolon the option part is the whole line and there are no options. A lone
// ";" gives one empty option.
TEST(SplitSelectorLine, OneOptionPerSemicolon)
{
    const struct {
        const char *line;
        const char *name, *optionPart;
        QStringList options;
    } cases[] = {
        {"Range;1;2;3", "Range", "1;2;3", {"1", "2", "3"}},
        {"Range;1;2;", "Range", "1;2;", {"1", "2", ""}},
        {"Range;;2", "Range", ";2", {"", "2"}},
        {"Range", "Range", "Range", {}},
        {"Wave;Ramp Up", "Wave", "Ramp Up", {"Ramp Up"}},
        {";", "", "", {""}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        const protocol::layout::SelectorLine split = protocol::layout::SplitSelectorLine(QString::fromLatin1(c.line));
        EXPECT_EQ(split.name, QString::fromLatin1(c.name));
        EXPECT_EQ(split.optionPart, QString::fromLatin1(c.optionPart));
        EXPECT_EQ(split.options, c.options);
    }
}

}  // namespace
