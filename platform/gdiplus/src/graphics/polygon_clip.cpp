/*
 * Clips a polygon to an axis-aligned box, one side at a time. clipPolygon runs clipAgainst for
 * left, right, top and bottom in turn, each pass taking the vertices the previous pass left, and
 * atX or atY place each crossing point. extentOf finds the bounds of a point set.
 */
#include "graphics/polygon_clip.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// Keeps the part of `input` where `inside` holds; `cross` gives the point
// where an edge leaves or enters.
template <typename Inside, typename Cross>
std::vector<Point> clipAgainst(const std::vector<Point>& input, Inside&& inside, Cross&& cross)
{
    std::vector<Point> output;
    if (input.empty())
        return output;
    output.reserve(input.size() + 2);
    // Starting from the last vertex makes the first step handle the closing edge back to the first
    // vertex.
    Point previous = input.back();
    bool previousInside = inside(previous);
    for (const Point& current : input) {
        const bool currentInside = inside(current);
        // A change of side emits the crossing first, so leaving gives only the crossing and
        // entering gives the crossing then the vertex. Clipping (0,0),(4,0),(4,4),(0,4) at x >= 2
        // gives (2,0),(4,0),(4,4),(2,4).
        if (currentInside != previousInside)
            output.push_back(cross(previous, current));
        if (currentInside)
            output.push_back(current);
        previous = current;
        previousInside = currentInside;
    }
    return output;
}

Point atX(const Point& a, const Point& b, double x)
{
    // This is called only when a and b lie on opposite sides of x, so for finite input b.x - a.x
    // is never zero.
    const double t = (x - a.x) / (b.x - a.x);
    return Point{x, a.y + (b.y - a.y) * t};
}

Point atY(const Point& a, const Point& b, double y)
{
    const double t = (y - a.y) / (b.y - a.y);
    return Point{a.x + (b.x - a.x) * t, y};
}

} // namespace

std::vector<Point> clipPolygon(std::span<const Point> polygon, double left, double top, double right, double bottom)
{
    if (polygon.size() < 3)
        return {};
    std::vector<Point> points(polygon.begin(), polygon.end());
    points = clipAgainst(
        points, [&](const Point& p) { return p.x >= left; },
        [&](const Point& a, const Point& b) { return atX(a, b, left); });
    points = clipAgainst(
        points, [&](const Point& p) { return p.x <= right; },
        [&](const Point& a, const Point& b) { return atX(a, b, right); });
    points = clipAgainst(
        points, [&](const Point& p) { return p.y >= top; },
        [&](const Point& a, const Point& b) { return atY(a, b, top); });
    points = clipAgainst(
        points, [&](const Point& p) { return p.y <= bottom; },
        [&](const Point& a, const Point& b) { return atY(a, b, bottom); });
    // Fewer than three vertices left enclose no area.
    if (points.size() < 3)
        return {};
    return points;
}

Extent extentOf(std::span<const Point> points)
{
    // Starting at +inf and -inf lets the first point set every bound. std::min and std::max return
    // their first argument when a comparison with NaN is false, which is how NaN coordinates are
    // passed over.
    Extent extent{HUGE_VAL, HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
    for (const Point& point : points) {
        extent.minimumX = std::min(extent.minimumX, point.x);
        extent.minimumY = std::min(extent.minimumY, point.y);
        extent.maximumX = std::max(extent.maximumX, point.x);
        extent.maximumY = std::max(extent.maximumY, point.y);
    }
    return extent;
}

} // namespace engine
