#include "support/editor_fixture.h"
#include "ui_tformFXInfo.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextBrowser>

namespace {

class InfoWindowTest : public EditorTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(pages.isValid());
        start();
        app->main.InfoPageFolder = pages.path();
        writePage(QStringLiteral("Fuzz + Octave"), "<h1>Fuzz and octave</h1>");
        writePage(QStringLiteral("Overdrive"), "<h1>Plain overdrive</h1>");
    }

    void writePage(const QString &effect, const QByteArray &html)
    {
        QFile page(pages.filePath(effect + QStringLiteral("-info.html")));
        ASSERT_TRUE(page.open(QIODevice::WriteOnly));
        page.write("<html><body>" + html + "</body></html>");
    }

    void clickInfo() { QTest::mouseClick(ui().btnGetFXInfo, Qt::LeftButton); }

    tformFXInfo &info() { return *app->formFXInfo; }
    QTextBrowser *viewer() { return info().ui->WebBrowser1; }

    // Where the information window belongs: at the parameter window's right edge.
    QPoint besideParameters()
    {
        const QRect parameters = app->formFXParameters->frameGeometry();
        return {parameters.x() + parameters.width(), parameters.y()};
    }

    QTemporaryDir pages;
};

TEST_F(InfoWindowTest, ShowsThePageNamedAfterTheEffectBesideTheParameterWindow)
{
    selectEffect(0, QStringLiteral("Fuzz + Octave"));
    clickInfo();

    EXPECT_TRUE(info().isVisible());
    EXPECT_EQ(info().windowTitle(), QStringLiteral("Fuzz + Octave"));
    EXPECT_EQ(info().frameGeometry().topLeft(), besideParameters());
    EXPECT_EQ(viewer()->source().toLocalFile(), pages.filePath(QStringLiteral("Fuzz + Octave-info.html")));
    EXPECT_EQ(viewer()->toPlainText(), QStringLiteral("Fuzz and octave"));
    EXPECT_TRUE(dialogs.boxes.empty());
}

TEST_F(InfoWindowTest, FollowsTheParameterWindowAndTheCurrentEffect)
{
    const struct {
        const char *name;
        bool closeParameters;  // the user closed it after moving it
    } cases[] = {
        {"parameter window moved", false},
        {"parameter window moved, then closed", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        selectEffect(0, QStringLiteral("Fuzz + Octave"));
        clickInfo();

        selectEffect(0, QStringLiteral("Overdrive"));
        app->formFXParameters->move(250, 140);
        if (c.closeParameters)
            app->formFXParameters->close();
        const QPoint expected = besideParameters();
        EXPECT_EQ(expected.y(), 140);
        // "?" again while the window is open: it comes back at the new place with the new page.
        clickInfo();

        EXPECT_TRUE(info().isVisible());
        EXPECT_EQ(info().frameGeometry().topLeft(), expected);
        EXPECT_EQ(info().windowTitle(), QStringLiteral("Overdrive"));
        EXPECT_EQ(viewer()->toPlainText(), QStringLiteral("Plain overdrive"));
        EXPECT_TRUE(dialogs.boxes.empty());
    }
}

TEST_F(InfoWindowTest, StaysOnTheScreenOfTheMainWindow)
{
    const QRect area = laptopArea();
    if (area.isEmpty())
        GTEST_SKIP() << "no small screen on this platform";
    const struct {
        const char *what;
        QPoint mainAt;  // from the screen's corner
        bool pastRight;
    } cases[] = {
        {"room beside the parameter window", {0, 30}, false},
        {"no room beside it", {400, 30}, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        main().move(area.topLeft() + c.mainAt);
        selectEffect(0, QStringLiteral("Overdrive"));
        clickInfo();
        const QRect frame = info().frameGeometry();
        EXPECT_TRUE(area.contains(frame));
        EXPECT_EQ(frame.x(), c.pastRight ? area.right() + 1 - frame.width() : besideParameters().x());
        EXPECT_EQ(frame.y(), besideParameters().y());
    }
}

TEST_F(InfoWindowTest, AMissingPageShowsAnErrorAndLeavesTheWindowOpen)
{
    selectEffect(0, QStringLiteral("Overdrive"));
    clickInfo();
    ASSERT_EQ(viewer()->toPlainText(), QStringLiteral("Plain overdrive"));

    selectEffect(0, QStringLiteral("Overdrive + Boost"));
    clickInfo();

    const QString missing = QDir::toNativeSeparators(pages.filePath(QStringLiteral("Overdrive + Boost-info.html")));
    ASSERT_EQ(dialogs.texts(ScriptedDialogs::Kind::Error).size(), 1);
    EXPECT_TRUE(dialogs.texts(ScriptedDialogs::Kind::Error).first().endsWith(missing));
    EXPECT_TRUE(info().isVisible());
    EXPECT_EQ(info().windowTitle(), QStringLiteral("Overdrive + Boost"));
    // No page of another effect under this caption.
    EXPECT_EQ(viewer()->toPlainText(), QString());

    // The page that is there shows again.
    dialogs.clear();
    selectEffect(0, QStringLiteral("Overdrive"));
    clickInfo();
    EXPECT_TRUE(dialogs.boxes.empty());
    EXPECT_EQ(viewer()->toPlainText(), QStringLiteral("Plain overdrive"));
}

TEST_F(InfoWindowTest, PagesAreLookedForBesideTheExecutableByDefault)
{
    app->main.InfoPageFolder.clear();
    selectEffect(0, QStringLiteral("Fuzz + Octave"));
    clickInfo();
    EXPECT_EQ(viewer()->source().toLocalFile(),
              QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Fuzz + Octave-info.html")));
}

}  // namespace
