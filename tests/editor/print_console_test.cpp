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
