/*
 * Keeps window frames inside a screen area. fit clamps one axis, keptInside applies fit to both
 * axes, and keptInsideBeside moves the earlier windows of a row left when the last window is
 * pushed left onto them.
 */
#include "editor/screen_fit.h"

#include <algorithm>

namespace {
int fit(int start, int length, int areaStart, int areaLength)
{
    // The min keeps the far edge inside and the max, applied last, keeps the start inside even for
    // an oversized frame; for example, start 900, length 300 in area 0..1000 gives 700.
    return std::max(areaStart, std::min(start, areaStart + areaLength - length));
}
}  // namespace

QPoint keptInside(const QRect &wanted, const QRect &available)
{
    if (available.isEmpty())
        return wanted.topLeft();
    return {fit(wanted.x(), wanted.width(), available.x(), available.width()),
            fit(wanted.y(), wanted.height(), available.y(), available.height())};
}

std::vector<QPoint> keptInsideBeside(const std::vector<QRect> &row, const QRect &available)
{
    std::vector<QPoint> corners;
    for (const QRect &frame : row)
        corners.push_back(frame.topLeft());
    if (row.empty())
        return corners;
    const QRect &wanted = row.back();
    corners.back() = keptInside(wanted, available);
    if (corners.back().x() >= wanted.x())
        return corners;  // it fits where it stands, or went right: nothing is in its way

    std::vector<QPoint> beside = corners;
    QRect right(beside.back(), wanted.size());
    for (std::size_t i = row.size() - 1; i-- > 0;) {
        if (!row[i].intersects(right))
            break;
        beside[i].setX(right.x() - row[i].width());
        if (beside[i].x() < available.x())
            return corners;  // the row is wider than the area
        right = QRect(beside[i], row[i].size());
    }
    return beside;
}
