/*
 * Checks the two screen-fitting functions against tables of cases. Each case gives the window
 * rectangle or rectangles wanted and a screen's available area, and expects the top-left corner or
 * corners after fitting. keptInside is expected to shift one window just far enough to lie inside
 * the area. keptInsideBeside is expected to fit the last window of a row and push earlier ones
 * left only where they would overlap it.
 */
#include "editor/screen_fit.h"

#include "support/qt_printers.h"

#include <gtest/gtest.h>

namespace {

TEST(KeptInside, MovesAWindowOnlyAsFarAsTheScreenNeeds)
{
    // Ends at x 3286, y 768: "on a second screen" gives 3286 - 503 = 2783 and 768 - 664 = 104.
    const QRect laptop(1920, 0, 1366, 768);
    const struct {
        const char *what;
        QRect wanted;
        QRect available;
        // Only the corner is checked; the size is never expected to change.
        QPoint topLeft;
    } cases[] = {
        {"fits", QRect(100, 50, 500, 400), QRect(0, 0, 1600, 900), QPoint(100, 50)},
        {"fits exactly", QRect(1100, 500, 500, 400), QRect(0, 0, 1600, 900), QPoint(1100, 500)},
        {"past the right edge", QRect(1300, 50, 500, 400), QRect(0, 0, 1600, 900), QPoint(1100, 50)},
        {"past the bottom", QRect(100, 700, 500, 400), QRect(0, 0, 1600, 900), QPoint(100, 500)},
        {"past both", QRect(1300, 700, 500, 400), QRect(0, 0, 1600, 900), QPoint(1100, 500)},
        {"left of the area", QRect(-40, 50, 500, 400), QRect(0, 0, 1600, 900), QPoint(0, 50)},
        {"above a panel at the top", QRect(100, 10, 500, 400), QRect(0, 28, 1600, 872), QPoint(100, 28)},
        {"wider than the area", QRect(300, 50, 1800, 400), QRect(0, 0, 1600, 900), QPoint(0, 50)},
        {"taller than the area", QRect(100, 300, 500, 1000), QRect(0, 0, 1600, 900), QPoint(100, 0)},
        {"on a second screen", QRect(2900, 300, 503, 664), laptop, QPoint(2783, 104)},
        {"left of a second screen", QRect(1800, 0, 503, 664), laptop, QPoint(1920, 0)},
        {"no screen known", QRect(5000, 5000, 500, 400), QRect(), QPoint(5000, 5000)},
    };
    for (const auto &c : cases) {
        // Names the failing case in the test output, since every case runs in one test.
        SCOPED_TRACE(c.what);
        EXPECT_EQ(keptInside(c.wanted, c.available), c.topLeft);
    }
}

TEST(KeptInsideBeside, MovesTheWindowsToTheLeftOutOfTheWayOfTheLastOne)
{
    const QRect laptop(1920, 0, 1366, 768);
    // Beside moves from 2801 to 2783, so main must end at 2783 - 403 = 2380.
    const QRect main(2398, 30, 403, 484);     // 18 too far right for the next
    const QRect beside(2801, 30, 503, 664);   // at its right edge
    const QRect parameters(2783, 30, 503, 335);
    // Info fits at 3286 - 339 = 2947, parameters at 2947 - 503 = 2444, and the window before them
    // at 2444 - 403 = 2041.
    const QRect info(3286, 30, 339, 484);     // at the right edge of the parameters
    const struct {
        const char *what;
        std::vector<QRect> row;
        QRect available;
        // Expected corners in row order; in "a row wider than the area" only the last window
        // moves, to 3120 - 339 = 2781.
        std::vector<QPoint> corners;
    } cases[] = {
        {"fits where it stands", {QRect(1920, 30, 403, 484), QRect(2323, 30, 503, 335)}, laptop,
         {{1920, 30}, {2323, 30}}},
        {"one window, as keptInside", {beside}, laptop, {{2783, 30}}},
        {"the one before moves left", {main, beside}, laptop, {{2380, 30}, {2783, 30}}},
        {"and up where it is too tall", {main, QRect(2801, 300, 503, 664)}, laptop, {{2380, 30}, {2783, 104}}},
        {"too tall only: nothing before it moves", {QRect(1920, 300, 403, 484), QRect(2323, 300, 503, 664)},
         laptop, {{1920, 300}, {2323, 104}}},
        {"two move for the third", {QRect(2380, 30, 403, 484), parameters, info}, laptop,
         {{2041, 30}, {2444, 30}, {2947, 30}}},
        {"one not in the way stays", {QRect(1920, 600, 403, 100), parameters, info}, laptop,
         {{1920, 600}, {2444, 30}, {2947, 30}}},
        {"a row wider than the area", {QRect(2380, 30, 403, 484), parameters, info}, QRect(1920, 0, 1200, 768),
         {{2380, 30}, {2783, 30}, {2781, 30}}},
        {"left of the area: nothing moves left", {QRect(1800, 30, 403, 484), QRect(2203, 30, 503, 335)}, laptop,
         {{1800, 30}, {2203, 30}}},
        {"no screen known", {main, beside}, QRect(), {{2398, 30}, {2801, 30}}},
        {"nothing", {}, laptop, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Comparing whole vectors checks the count too, so an empty row must give no corners.
        EXPECT_EQ(keptInsideBeside(c.row, c.available), c.corners);
    }
}

}  // namespace
