#include "editor/screen_fit.h"

#include "support/qt_printers.h"

#include <gtest/gtest.h>

namespace {

TEST(KeptInside, MovesAWindowOnlyAsFarAsTheScreenNeeds)
{
    const QRect laptop(1920, 0, 1366, 768);
    const struct {
        const char *what;
        QRect wanted;
        QRect available;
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
        SCOPED_TRACE(c.what);
        EXPECT_EQ(keptInside(c.wanted, c.available), c.topLeft);
    }
}

}  // namespace
