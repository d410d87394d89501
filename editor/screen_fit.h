#pragma once

#include <QPoint>
#include <QRect>

#include <vector>

// Where a window frame wanted at `wanted` goes so that it stays inside the
// screen area `available`: moved only as far as needed. A frame larger than
// the area keeps its top-left corner, with the title bar, inside it.
QPoint keptInside(const QRect &wanted, const QRect &available);

// Where the frames of a row of windows go when the last is placed at the right
// edge of the one before it. `row` holds them from left to right as they
// stand, the last where it is wanted. When the last does not fit there but the
// row fits on the area, it goes to the area's right edge and each window left
// of it that it would cover moves left just out of its way, so that they sit
// edge to edge. Otherwise nothing else moves and the last is kept inside as
// keptInside() keeps it. Returns the top-left corners in the order of `row`.
std::vector<QPoint> keptInsideBeside(const std::vector<QRect> &row, const QRect &available);
