/*
 * Tests the text form of an effect configuration: the two percent conversions for limits, writing
 * a configuration as sixteen lines in five sections, and reading such text back. Reading is
 * checked against CR LF endings, lines after the sixteenth and a UTF-16 byte-order mark. It is
 * also checked to refuse a text that is too short, or has a value that will not convert, with a
 * message and no configuration at all.
 */
#include "protocol/configuration_file.h"

#include <QStringEncoder>

#include <gtest/gtest.h>

namespace {

using namespace protocol;

// The two conversions lose precision in opposite directions, so a value does not survive one round
// trip: 512 is written as 51, and 51 reads back as 522.
TEST(ConfigurationPercent, WrittenAndReadRulesAreNotInverse)
{
    // readBack is percentRead applied to written, not to value.
    const struct {
        std::uint32_t value, written, readBack;
    } cases[] = {
        {0, 1, 10}, {512, 51, 522}, {1023, 100, 1024}, {1024, 101, 1034}, {2048, 201, 2058},
        // Both products wrap at 2^32: 0xFFFFFFFF x 100 leaves 2^32 - 100, and 4194304 x 1024 is 2^32.
        {0xFFFFFFFFu, 4194304, 0},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(percentWritten(c.value), c.written) << c.value;
        EXPECT_EQ(percentRead(c.written), c.readBack) << c.value;
    }
    // 1034 writes as 101 again, and 101 reads as 1034, so a second round trip changes nothing.
    EXPECT_EQ(percentWritten(1034), 101u);  // stable from there
    // A loaded "-1": 0xFFFFFFFF x 1024 leaves 2^32 - 1024.
    EXPECT_EQ(percentRead(std::uint32_t(-1)), 42949662u);
}

// Two pots, one switch, one selector: 16 lines.
Configuration twoPotsSwitchSelector()
{
    // Control 3 is set in rows 0 and 6, but the written text shows only "I", the name of the lower
    // row.
    AssignTableType table{};
    table[1][0] = 1;  // pot 0 on EXP
    table[0][3] = 1;  // selector on I and on SW: the first row names it
    table[6][3] = 1;
    ReverseFlags reversed{};
    reversed[2] = true;
    MinMaxTable minimums{}, maximums{};
    maximums.fill(1023);
    // Limits go out through percentWritten: 0 becomes 1, 512 becomes 51 and 1023 becomes 100, as
    // the expected text below shows.
    minimums[1] = 512;
    // Four values, four assignment names and four flags, then two minimums and two maximums give
    // 4+4+4+2+2 = 16 lines.
    return configurationFrom({1023, 0, 1023, 512}, table, reversed, minimums, maximums, 4, 2);
}

TEST(ConfigurationFile, SaveWritesFiveSectionsOneItemALine)
{
    const QByteArray text = configurationText(twoPotsSwitchSelector());
    EXPECT_EQ(text, QByteArray("1023\n0\n1023\n512\n"
                               "EXP\nNA\nNA\nI\n"
                               "F\nF\nT\nF\n"
                               "1\n51\n"
                               "100\n100\n"));
}

TEST(ConfigurationFile, ReadingGivesBackWhatWasWritten)
{
    const Configuration written = twoPotsSwitchSelector();
    // The text as written, with CR LF endings, and with two lines after the sixteenth, which
    // reading ignores.
    for (const QByteArray &bytes : {configurationText(written),
                                    configurationText(written).replace("\n", "\r\n"),
                                    configurationText(written) + "extra\nlines\n"}) {
        const ConfigurationReading reading = readConfiguration(bytes, QStringLiteral("Fuzz.txt"), 4, 2, {});
        ASSERT_TRUE(reading.configuration) << reading.error.toStdString();
        EXPECT_EQ(reading.configuration->values, written.values);
        EXPECT_EQ(reading.configuration->assignments, written.assignments);
        EXPECT_EQ(reading.configuration->reverseFlags, written.reverseFlags);
        EXPECT_EQ(reading.configuration->minimums, written.minimums);
        EXPECT_EQ(reading.configuration->maximums, written.maximums);
    }

    // A byte-order mark chooses the encoding.
    QStringEncoder utf16(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom);
    // UTF-16LE with a byte-order mark, so every character takes two bytes and the reader has to
    // pick the encoding from the mark.
    const QByteArray wide = utf16(QString::fromUtf8(configurationText(written)));
    const ConfigurationReading reading = readConfiguration(wide, QStringLiteral("Fuzz.txt"), 4, 2, {});
    ASSERT_TRUE(reading.configuration) << reading.error.toStdString();
    EXPECT_EQ(reading.configuration->values, written.values);
}

TEST(ConfigurationFile, RefusedBeforeAnythingMoves)
{
    // Marks pot 1 as already assigned, so its limits are checked even where the file says NA.
    std::array<bool, kMaxControls> pot1Assigned{};
    pot1Assigned[1] = true;
    const struct {
        const char *name;
        QByteArray text;
        std::array<bool, kMaxControls> assignedBefore;
        const char *error;  // empty: accepted
    } cases[] = {
        {"short", "1\n2\n3\n", {}, "Fuzz.txt holds 3 lines, but this effect's configuration has 16. Nothing was loaded."},
        {"one line", "1\r\n", {}, "Fuzz.txt holds 1 line, but this effect's configuration has 16. Nothing was loaded."},
        {"empty", "", {}, "Fuzz.txt holds 0 lines, but this effect's configuration has 16. Nothing was loaded."},
        {"value not a number", "1\nx2\n0\n0\nNA\nNA\nNA\nNA\nF\nF\nF\nF\n1\n1\n100\n100\n", {},
         "'x2' is not a valid integer value"},
        {"limits of unassigned pots are never converted", "1\n2\n0\n0\nNA\nexp\nNA\nNA\nt\nTrue\nF\nF\nbad\n-\n?\n\n", {}, ""},
        {"pot assigned by the file", "1\n2\n0\n0\nNA\nEXP\nNA\nNA\nF\nF\nF\nF\n1\n5%\n100\n100\n", {},
         "'5%' is not a valid integer value for Integer type"},
        {"pot assigned before", "1\n2\n0\n0\nNA\nNA\nNA\nNA\nF\nF\nF\nF\n1\n1\n100\nmax\n", pot1Assigned,
         "'max' is not a valid integer value for Integer type"},
    };
    // The line count is checked first and its message uses "line" for exactly one. Values are
    // checked next, and limits only for pots assigned by the file or beforehand. Lower-case "exp"
    // does not assign pot 1, and "t" and "True" pass as flags, so "bad", "-", "?" and an empty
    // line are accepted as limits there.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const ConfigurationReading reading =
            readConfiguration(c.text, QStringLiteral("Fuzz.txt"), 4, 2, c.assignedBefore);
        EXPECT_EQ(reading.error, QString::fromLatin1(c.error));
        // A configuration comes back exactly when there is no error, so nothing is partly loaded.
        EXPECT_EQ(reading.configuration.has_value(), c.error[0] == '\0');
    }
}

}  // namespace
