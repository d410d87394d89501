#pragma once

#include <QPoint>
#include <QRect>

// Where a window frame wanted at `wanted` goes so that it stays inside the
// screen area `available`: moved only as far as needed. A frame larger than
// the area keeps its top-left corner, with the title bar, inside it.
QPoint keptInside(const QRect &wanted, const QRect &available);
