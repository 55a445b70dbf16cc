#pragma once

#include "geometry/affine_transform.h"

#include <span>
#include <vector>

namespace engine {

// The part of `polygon` (any simple polygon, vertices in order) inside the
// box left <= x <= right, top <= y <= bottom, by clipping against each side
// in turn. Used to bring far-away vertices near the target before a
// rasterizer whose fixed-point coordinates would overflow on them; the
// vertices given must be finite. Fewer than three vertices: nothing inside.
std::vector<Point> clipPolygon(std::span<const Point> polygon, double left, double top, double right, double bottom);

// The least and greatest coordinates of `points` (coordinates that are not
// numbers are passed over; no points give an empty, inverted extent).
struct Extent {
    double minimumX;
    double minimumY;
    double maximumX;
    double maximumY;
};
Extent extentOf(std::span<const Point> points);

} // namespace engine
