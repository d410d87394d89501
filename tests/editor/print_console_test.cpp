#include "support/editor_fixture.h"

#include <QScrollBar>

namespace {

class PrintConsoleTest : public EditorTest {
protected:
    void SetUp() override
    {
        start();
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
    ASSERT_GT(bar()->maximum(), 0);
    app->PrintLog(QStringLiteral("one more"));
    EXPECT_EQ(bar()->value(), 0);
    EXPECT_EQ(log().size(), 201);
    EXPECT_EQ(log().last(), QStringLiteral("one more"));
}

TEST_F(PrintConsoleTest, ScrollDownFollowsPrintLogButNotDirectLines)
{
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
    bar()->setValue(bar()->maximum());
    app->formPrint->ui->btnScrollTop->click();
    EXPECT_EQ(bar()->value(), 0);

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
    EXPECT_EQ(memo(*app->formPrint).split(QLatin1Char('\n')), log());

    app->formPrint->ui->btnClear->click();
    feed(*app->formPrint, 0, 1000, 0, false);
    app->formPrint->ui->btnClear->click();
    QCoreApplication::processEvents();
    EXPECT_TRUE(log().isEmpty());
    EXPECT_TRUE(memo(*app->formPrint).isEmpty());
}

TEST_F(PrintConsoleFloodTest, AHugeLineShowsItsEndsButTheLogKeepsItWhole)
{
    QString huge;
    for (int i = 0; i < 300000; ++i)
        huge += QStringLiteral("%1").arg(i % 256, 2, 16, QLatin1Char('0')).toUpper();
    app->PrintLog(QStringLiteral("before"));
    app->PrintLog(huge);
    app->PrintLog(QStringLiteral("after"));
    QCoreApplication::processEvents();

    EXPECT_EQ(log(), (QStringList{"before", huge, "after"}));
    const QStringList shown = memo(*app->formPrint).split(QLatin1Char('\n'));
    ASSERT_EQ(shown.size(), 3);
    EXPECT_EQ(shown[2], QStringLiteral("after"));
    const QString &middle = shown[1];
    EXPECT_LT(middle.size(), 4096);
    EXPECT_TRUE(middle.startsWith(huge.left(1024)));
    EXPECT_TRUE(middle.endsWith(huge.right(1024)));
    EXPECT_TRUE(middle.contains(QString::number(huge.size() - 2048) + QStringLiteral(" characters left out")));

    // A line just short of the cut is shown whole.
    const QString longLine(4096, QLatin1Char('7'));
    app->PrintLog(longLine);
    QCoreApplication::processEvents();
    EXPECT_EQ(memo(*app->formPrint).split(QLatin1Char('\n')).last(), longLine);
}
