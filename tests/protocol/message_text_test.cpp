/*
 * Tests the message text helpers: quotedHead shows control characters as visible marks or
 * replacement characters and keeps at most 80 characters, adding an ellipsis when it cuts, and
 * counted pairs a number with the singular only for one.
 */
#include "protocol/message_text.h"

#include <gtest/gtest.h>

namespace {

TEST(QuotedHead, ShortTextsStandAsTheyAreLongOnesShowTheirFirst80Characters)
{
    const QString eighty(80, QLatin1Char('a'));
    const QChar ellipsis(0x2026);
    // A character outside the basic plane is two code units: never cut between them.
    const QString clef = QString::fromUtf8("\xF0\x9D\x84\x9E");
    // C0 controls and DEL become their control pictures, ESC as U+241B and DEL as U+2421, while C1
    // and bidirectional formatting controls become U+FFFD; right-to-left letters, no-break spaces
    // and accents pass unchanged.
    const struct {
        const char *name;
        QString text;
        QString quoted;
    } cases[] = {
        {"empty", QString(), QString()},
        {"line ends shown", QStringLiteral(" 12\r\n"), QStringLiteral(" 12\u240D\u240A")},
        {"NUL, escape, bell", QString::fromLatin1("7\0\x1B[2J\x07", 7), QStringLiteral("7\u2400\u241B[2J\u2407")},
        {"tab, unit separator, delete", QStringLiteral("\t\x1F\x7F"), QStringLiteral("\u2409\u241F\u2421")},
        {"controls of the second block", QStringLiteral("a\u0085b\u009Bc\u009F"),
         QStringLiteral("a\uFFFDb\uFFFDc\uFFFD")},
        {"bidirectional controls", QStringLiteral("1\u202E2\u202A\u202D\u2066\u2069\u200E\u200F\u061C3"),
         QStringLiteral("1\uFFFD2\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD3")},
        {"right-to-left letters stay", QStringLiteral("\u05D0\u0627 1.0"), QStringLiteral("\u05D0\u0627 1.0")},
        {"blanks and accents stay", QStringLiteral(" \u00A0\u00E9 "), QStringLiteral(" \u00A0\u00E9 ")},
        {"a control as the 80th character", eighty.left(79) + QLatin1Char('\x1B') + QLatin1Char('z'),
         eighty.left(79) + QChar(0x241B) + ellipsis},
        {"a control past the cut", eighty + QLatin1Char('\x07'), eighty + ellipsis},
        {"exactly 80", eighty, eighty},
        {"81", eighty + QLatin1Char('b'), eighty + ellipsis},
        {"10 MB", QString(10 * 1024 * 1024, QLatin1Char('a')), eighty + ellipsis},
        {"pair across the cut", eighty.left(79) + clef + QLatin1Char('z'), eighty.left(79) + ellipsis},
        {"pair ending at the cut", eighty.left(78) + clef + QLatin1Char('z'), eighty.left(78) + clef + ellipsis},
    };
    // A control at position 80 is replaced before the cut, so its mark stays; a surrogate pair
    // straddling position 80 is dropped whole, leaving 79 characters and the ellipsis.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(protocol::quotedHead(c.text), c.quoted);
    }
}

TEST(Counted, OneTakesTheSingular)
{
    // Zero takes the plural, like every count but one.
    const std::pair<qsizetype, const char *> cases[] = {{0, "0 lines"}, {1, "1 line"}, {2, "2 lines"}, {11, "11 lines"}};
    for (const auto &[count, text] : cases)
        EXPECT_EQ(protocol::counted(count, QStringLiteral("line"), QStringLiteral("lines")), QString::fromLatin1(text));
}

}  // namespace
