/*
 * Tests of the effect information window opened with the "?" button. Each test starts the editor
 * with a temporary folder of pages, each named after an effect plus "-info.html". The tests check
 * that clicking shows the current effect's page under its name, at the parameter window's right
 * edge. They also check that the windows move to stay on a small screen, that a missing page gives
 * one error box, and that pages are looked for beside the executable when no folder is set.
 */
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
    // The temporary folder is checked before the editor starts, and the page folder is set only
    // once `start()` has built the app. Every test therefore begins with pages for exactly two
    // effects: "Fuzz + Octave" and "Overdrive".
    void SetUp() override
    {
        ASSERT_TRUE(pages.isValid());
        start();
        app->main.InfoPageFolder = pages.path();
        writePage(QStringLiteral("Fuzz + Octave"), "<h1>Fuzz and octave</h1>");
        writePage(QStringLiteral("Overdrive"), "<h1>Plain overdrive</h1>");
    }

    // The file name is the effect's name plus "-info.html", as in "Overdrive-info.html". Wrapping
    // the body means the viewer's plain text is just the heading, so "<h1>Synth</h1>" reads as
    // "Synth". A failed open ends only this helper, not the test.
    void writePage(const QString &effect, const QByteArray &html)
    {
        QFile page(pages.filePath(effect + QStringLiteral("-info.html")));
        ASSERT_TRUE(page.open(QIODevice::WriteOnly));
        page.write("<html><body>" + html + "</body></html>");
    }

    // A real mouse click through QTest, so the button's enabled state and its click handling are
    // both exercised.
    void clickInfo() { QTest::mouseClick(ui().btnGetFXInfo, Qt::LeftButton); }

    tformFXInfo &info() { return *app->formFXInfo; }
    QTextBrowser *viewer() { return info().ui->WebBrowser1; }

    // Where the information window belongs: at the parameter window's right edge.
    QPoint besideParameters()
    {
        // The frame geometry includes the window's border, so x plus width is the first pixel past
        // the right edge. A frame at x 250 that is 499 wide gives 749.
        const QRect parameters = app->formFXParameters->frameGeometry();
        return {parameters.x() + parameters.width(), parameters.y()};
    }

    // Removed with its pages when the fixture is destroyed, so no test sees another's files.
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
        // The closed window's last geometry still decides where the information window goes.
        if (c.closeParameters)
            app->formFXParameters->close();
        // Taken before the click, so the check compares against where the parameter window was
        // moved to, not against wherever it ends up afterwards.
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
    // Both small-screen tests depend on a screen area the platform may not offer; without one they
    // are skipped rather than failed.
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
        // With no room, the frame's right edge meets the screen's right edge. QRect's right() is x
        // + width - 1, so a right edge of 1365 and a width of 400 give x 966.
        EXPECT_EQ(frame.x(), c.pastRight ? area.right() + 1 - frame.width() : besideParameters().x());
        // The windows to its left make room: all three sit edge to edge.
        EXPECT_EQ(frame.topLeft(), besideParameters());
        const QRect parameters = app->formFXParameters->frameGeometry();
        EXPECT_EQ(parameters.topLeft(), QPoint(main().frameGeometry().x() + main().frameGeometry().width(),
                                               main().frameGeometry().y()));
        EXPECT_TRUE(area.contains(main().frameGeometry()));
    }
}

// On a laptop's screen the three windows fit side by side, but not where the
// main window stands: each window placed beside another makes the windows to
// its left move left, so that none covers another.
TEST_F(InfoWindowTest, OnASmallScreenTheWindowsSitEdgeToEdge)
{
    const QRect area = laptopArea();
    if (area.isEmpty())
        GTEST_SKIP() << "no small screen on this platform";
    writePage(QStringLiteral("Guitar Synth"), "<h1>Synth</h1>");
    connectPedal();
    // The margins are the frame's width beyond the client width, that is, the border the window
    // manager adds to each window.
    const int margins = main().frameGeometry().width() - main().width();
    // The parameter window would reach 18 pixels past the screen's right edge.
    const int mainX = area.width() - main().frameGeometry().width() - (499 + margins) + 18;
    main().move(area.topLeft() + QPoint(mainX, 200));
    QWidget &parameters = *app->formFXParameters;

    // Each window must lie wholly on the screen and touch the next one's left edge exactly. No two
    // windows, adjacent or not, may overlap.
    const auto windowsApart = [&](const std::vector<QWidget *> &windows) {
        for (std::size_t i = 0; i < windows.size(); ++i) {
            const QRect frame = windows[i]->frameGeometry();
            EXPECT_TRUE(area.contains(frame)) << i;
            if (i + 1 < windows.size()) {
                EXPECT_EQ(frame.x() + frame.width(), windows[i + 1]->frameGeometry().x()) << i;
            }
            for (std::size_t j = i + 1; j < windows.size(); ++j)
                EXPECT_FALSE(frame.intersects(windows[j]->frameGeometry())) << i << " and " << j;
        }
    };
    selectEffect(2, QStringLiteral("Guitar Synth"));  // Synthesis
    // The main window moves left by exactly the 18 pixels of overshoot, and no further.
    EXPECT_EQ(main().frameGeometry().x(), area.x() + mainX - 18);
    EXPECT_EQ(parameters.frameGeometry().right(), area.right());
    windowsApart({&main(), &parameters});

    ui().btnUpload->click();
    // The window is reopened for the uploaded effect, so its height changes and its top moves
    // above the main window's top.
    ui().btnOpenEffect->click();  // shown afresh, 24 rows high: moved up to stay on the screen
    ASSERT_EQ(parameters.windowTitle(), QStringLiteral("Guitar Synth v1"));
    EXPECT_LT(parameters.frameGeometry().y(), main().frameGeometry().y());
    windowsApart({&main(), &parameters});

    clickInfo();
    EXPECT_EQ(info().frameGeometry().right(), area.right());
    EXPECT_EQ(info().frameGeometry().y(), parameters.frameGeometry().y());
    windowsApart({&main(), &parameters, &info()});
    EXPECT_TRUE(dialogs.texts(ScriptedDialogs::Kind::Error).isEmpty());
}

TEST_F(InfoWindowTest, AMissingPageShowsAnErrorAndLeavesTheWindowOpen)
{
    selectEffect(0, QStringLiteral("Overdrive"));
    clickInfo();
    ASSERT_EQ(viewer()->toPlainText(), QStringLiteral("Plain overdrive"));

    // No page was written for this effect, so its lookup fails.
    selectEffect(0, QStringLiteral("Overdrive + Boost"));
    clickInfo();

    // The path is compared in native separators because the error box shows it that way.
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
    // An empty folder makes the lookup fall back to the application's directory. Only the path the
    // viewer was given is checked, not whether the page loaded.
    app->main.InfoPageFolder.clear();
    selectEffect(0, QStringLiteral("Fuzz + Octave"));
    clickInfo();
    EXPECT_EQ(viewer()->source().toLocalFile(),
              QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Fuzz + Octave-info.html")));
}

}  // namespace
