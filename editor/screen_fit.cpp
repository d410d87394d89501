#include "editor/screen_fit.h"

#include <algorithm>

namespace {
int fit(int start, int length, int areaStart, int areaLength)
{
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
