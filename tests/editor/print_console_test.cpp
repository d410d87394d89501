/*
 * Tests of the print console. PrintLog records lines in the log and shows them in the memo.
 * addToMemo writes into the memo directly, and its lines also land in the log. The "scroll down"
 * box makes only PrintLog follow the newest line, and the clear and top buttons act on the log and
 * the view. Under a flood of lines, the log is complete at once while the memo catches up when the
 * event loop runs, and it ends up the same as a console fed line by line. Long lines are shortened
 * in the log and shown by their two ends in the memo, and the log drops its oldest lines past a
 * size bound.
 */
#include "support/editor_fixture.h"

#include <QScrollBar>

namespace {

class PrintConsoleTest : public EditorTest {
protected:
    void SetUp() override
    {
        start();
        // 200 lines give the scroll bar a range. Processing events lets the memo catch up, and
        // scrolling to the top makes any later movement visible.
        app->formPrint->show();
        for (int i = 0; i < 200; ++i)
            app->PrintLog(QStringLiteral("line %1").arg(i));
        QCoreApplication::processEvents();
        bar()->setValue(0);
    }

    QScrollBar *bar() { return app->formPrint->ui->Memo1->verticalScrollBar(); }
};

TEST_F(PrintConsoleTest, LinesAreAddedWithoutMovingTheView)
{
    // Without a scroll range, a value of 0 would prove nothing.
    ASSERT_GT(bar()->maximum(), 0);
    app->PrintLog(QStringLiteral("one more"));
    // A new line at the bottom leaves the view at the top, and the log grows to 201 lines.
    EXPECT_EQ(bar()->value(), 0);
    EXPECT_EQ(log().size(), 201);
    EXPECT_EQ(log().last(), QStringLiteral("one more"));
}

TEST_F(PrintConsoleTest, ScrollDownFollowsPrintLogButNotDirectLines)
{
    // Clicking the box turns auto-scroll on. A direct line still leaves the view in place, while a
    // PrintLog line scrolls to the maximum.
    app->formPrint->ui->CheckBox1->click();
    EXPECT_TRUE(app->formPrint->ConsoleAutoScroll);
    app->addToMemo(QStringLiteral("direct"));
    EXPECT_EQ(bar()->value(), 0);
    app->PrintLog(QStringLiteral("logged"));
    EXPECT_EQ(bar()->value(), bar()->maximum());

    app->formPrint->ui->CheckBox1->click();
    EXPECT_FALSE(app->formPrint->ConsoleAutoScroll);
}

TEST_F(PrintConsoleTest, ClearAndUp)
{
    // The top button brings the view back to 0 from the bottom.
    bar()->setValue(bar()->maximum());
    app->formPrint->ui->btnScrollTop->click();
    EXPECT_EQ(bar()->value(), 0);

    // Clear empties the log. An empty text is then kept as an empty line, not skipped.
    app->formPrint->ui->btnClear->click();
    EXPECT_TRUE(log().isEmpty());
    app->PrintLog(QString());
    app->PrintLog(QStringLiteral("second"));
    EXPECT_EQ(log(), (QStringList{QString(), "second"}));
}

}  // namespace

TEST_F(PrintConsoleTest, LineEndsInsideATextBreakItAsInTheMemo)
{
    app->formPrint->ui->btnClear->click();
    // CRLF, CR and LF each end a line, so this text gives a, b, c and d. A trailing line end adds
    // an empty line, and "\n" alone gives two, so four empty lines follow "answer".
    app->PrintLog(QStringLiteral("a\r\nb\rc\nd"));
    app->PrintLog(QStringLiteral("answer\r\n"));
    app->addToMemo(QString());
    app->PrintLog(QStringLiteral("\n"));
    const QStringList expected = {"a", "b", "c", "d", "answer", "", "", "", ""};
    EXPECT_EQ(log(), expected);
    QCoreApplication::processEvents();
    EXPECT_EQ(app->formPrint->ui->Memo1->toPlainText().split(QLatin1Char('\n')), expected);
}

// A flood of lines, in the memo after the event loop ran, against the same lines
// given one at a time: same text, same view.
class PrintConsoleFloodTest : public EditorTest {
protected:
    // oneByOne is a second console of the same size, fed with events processed after every line.
    // Because the two consoles are the same size, their scroll positions can be compared.
    void SetUp() override
    {
        start();
        app->formPrint->show();
        oneByOne.resize(app->formPrint->size());
        oneByOne.show();
    }

    // Every seventh line, and the last `directTail`, go into the memo directly.
    static void feed(TformPrint &console, int from, int to, int directTail, bool settleEachLine)
    {
        for (int i = from; i < to; ++i) {
            const QString text = QStringLiteral("line %1").arg(i);
            if (i % 7 == 3 || i >= to - directTail)
                console.addToMemo(text);
            else
                console.PrintLog(text);
            // When settling is off, the memo only catches up at the next processEvents.
            if (settleEachLine)
                QCoreApplication::processEvents();
        }
    }

    static int barValue(TformPrint &console) { return console.ui->Memo1->verticalScrollBar()->value(); }
    static QString memo(TformPrint &console) { return console.ui->Memo1->toPlainText(); }

    TformPrint oneByOne;
};

TEST_F(PrintConsoleFloodTest, EveryLineArrivesInOrderAndTheViewFollowsTheSameRules)
{
    struct Step {
        int lines;
        bool scrollDown;
        int directTail;
    };
    // Each step sets the scroll box, adds a count of lines and a direct tail. The steps add up to
    // 1630 lines in all.
    const Step steps[] = {{400, false, 0}, {400, true, 0}, {400, true, 5}, {400, false, 0}, {30, true, 0}};
    int total = 0;
    for (const Step &step : steps) {
        SCOPED_TRACE(total);
        app->formPrint->ui->CheckBox1->setChecked(step.scrollDown);
        oneByOne.ui->CheckBox1->setChecked(step.scrollDown);
        feed(*app->formPrint, total, total + step.lines, step.directTail, false);
        feed(oneByOne, total, total + step.lines, step.directTail, true);
        total += step.lines;
        // The record is whole before the memo has caught up.
        EXPECT_EQ(log(), oneByOne.lines());
        QCoreApplication::processEvents();
        EXPECT_EQ(memo(*app->formPrint), memo(oneByOne));
        EXPECT_EQ(barValue(*app->formPrint), barValue(oneByOne));
    }
    EXPECT_EQ(log().first(), QStringLiteral("line 0"));
    // In the end the memo's lines are exactly the log's, in order.
    EXPECT_EQ(memo(*app->formPrint).split(QLatin1Char('\n')), log());

    app->formPrint->ui->btnClear->click();
    // 1000 lines are queued and cleared before the event loop runs. Nothing still pending may
    // reach the memo after the clear.
    feed(*app->formPrint, 0, 1000, 0, false);
    app->formPrint->ui->btnClear->click();
    QCoreApplication::processEvents();
    EXPECT_TRUE(log().isEmpty());
    EXPECT_TRUE(memo(*app->formPrint).isEmpty());
}

TEST_F(PrintConsoleFloodTest, ALongLineIsKeptAsItsHeadAndTheMemoShowsItsEnds)
{
    // The head: the hex text of the whole 64 KB buffer with room for a label.
    const qsizetype head = 131200;
    // The hex text of the bytes 00 to FF, repeated and uppercase, two characters per byte, up to
    // exactly 600 000 characters.
    QString hex;
    for (int i = 0; hex.size() < 600000; ++i)
        hex += QStringLiteral("%1").arg(i % 256, 2, 16, QLatin1Char('0')).toUpper();
    // Keeps the first head characters and appends how many were dropped. For the full hex text
    // that is 600000 − 131200 = 468800.
    const auto cut = [head](const QString &line) {
        return line.left(head) + QStringLiteral(" ... [%1 characters left out]").arg(line.size() - head);
    };
    const struct {
        const char *what;
        QString line;
        QString kept;
    } cases[] = {
        {"short", QStringLiteral("before"), QStringLiteral("before")},
        {"the longest kept whole", hex.left(head + 64), hex.left(head + 64)},
        {"one character more", hex.left(head + 65), hex.left(head) + " ... [65 characters left out]"},
        {"a whole file's hex", hex, cut(hex)},
        {"a line cut once", cut(hex), cut(hex)},
    };
    // A line at most 64 characters past the head is kept whole. From 65 on, everything past the
    // head is dropped and counted. A line that was already cut, head plus a 33-character label, is
    // kept as it is.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        app->PrintLog(c.line);
        app->PrintLog(QStringLiteral("after"));
        QCoreApplication::processEvents();

        const QStringList kept = log();
        ASSERT_GE(kept.size(), 2);
        EXPECT_EQ(kept[kept.size() - 2], c.kept);
        EXPECT_EQ(kept.last(), QStringLiteral("after"));
        // The memo shows a line too long to lay out quickly by its two ends.
        const QStringList shown = memo(*app->formPrint).split(QLatin1Char('\n'));
        ASSERT_EQ(shown.size(), kept.size());
        const QString &line = shown[shown.size() - 2];
        // The memo shows lines of up to 4096 characters whole. A longer line is shown as its first
        // and last 1024 characters around a label that counts the size − 2048 characters in
        // between.
        if (c.kept.size() <= 4096) {
            EXPECT_EQ(line, c.kept);
        } else {
            EXPECT_LT(line.size(), 4096);
            EXPECT_TRUE(line.startsWith(c.kept.left(1024)));
            EXPECT_TRUE(line.endsWith(c.kept.right(1024)));
            EXPECT_TRUE(line.contains(QStringLiteral(" ... [%1 characters left out] ... ").arg(c.kept.size() - 2048)));
        }
    }

    // A line just short of the memo's cut is shown whole.
    const QString longLine(4096, QLatin1Char('7'));
    app->PrintLog(longLine);
    QCoreApplication::processEvents();
    EXPECT_EQ(memo(*app->formPrint).split(QLatin1Char('\n')).last(), longLine);
}

TEST_F(PrintConsoleFloodTest, PastItsBoundTheLogDropsItsOldestLines)
{
    // Lines of 100,000 characters, each numbered at its start.
    constexpr qsizetype kSize = 100000;
    // Each line starts with its number and is padded with dots to 100 000 characters, so a line's
    // number shows which lines survived.
    const auto line = [](qsizetype i) { return QString::number(i).leftJustified(kSize, QLatin1Char('.')); };
    // 4 MiB holds 41 of them with what each costs for its keeping (32).
    constexpr qsizetype fit = 41;

    const struct {
        const char *what;
        bool shown;
        bool scrollDown;
    } cases[] = {{"unseen", false, false}, {"shown", true, false}, {"shown, scrolling down", true, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // The bound must hold the same whether the console is hidden, shown, or shown and
        // scrolling down.
        app->formPrint->setVisible(c.shown);
        app->formPrint->ui->CheckBox1->setChecked(c.scrollDown);
        app->formPrint->ui->btnClear->click();
        // Half of them straight into the memo; the memo catches up once, or line by line.
        for (qsizetype i = 0; i < fit + 5; ++i) {
            if (i % 2)
                app->addToMemo(line(i));
            else
                app->PrintLog(line(i));
            if (i == fit / 2)
                QCoreApplication::processEvents();
        }
        QCoreApplication::processEvents();

        QStringList expected;
        for (qsizetype i = 5; i < fit + 5; ++i)
            expected << line(i);
        EXPECT_EQ(log(), expected);
        // The console is shown so that the memo holds every kept line, each in the form memoText
        // gives it.
        app->formPrint->show();
        QCoreApplication::processEvents();
        QStringList shown;
        for (const QString &kept : expected)
            shown << TformPrint::memoText(kept);
        EXPECT_EQ(memo(*app->formPrint).split(QLatin1Char('\n')), shown);
    }

    // A flood of empty lines is bounded too: each counts for its keeping.
    app->formPrint->ui->btnClear->click();
    // 300 000 line ends make over 300 000 empty lines, more than the bound allows even at 32 per
    // empty line.
    app->PrintLog(QString(300000, QLatin1Char('\n')));
    app->PrintLog(QStringLiteral("last"));
    // "last" and 131070 empty lines at 32 each: 4 MiB less 36.
    EXPECT_EQ(log().size(), 131071);
    EXPECT_EQ(log().last(), QStringLiteral("last"));
}
