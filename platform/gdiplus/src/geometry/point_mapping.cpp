#include "geometry/point_mapping.h"

#include "core/failure.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace engine {

namespace {

Point mapOne(const AffineTransform& transform, Point point, Mapped mapped)
{
    return mapped == Mapped::Points ? transform.apply(point) : transform.applyToVector(point);
}

// The nearest INT to `value`, halves upwards; false when there is none.
bool roundToInteger(double value, INT& result)
{
    const double rounded = std::floor(value + 0.5);
    // NaN fails both comparisons.
    if (!(rounded >= std::numeric_limits<INT>::min() && rounded <= std::numeric_limits<INT>::max()))
        return false;
    result = static_cast<INT>(rounded);
    return true;
}

} // namespace

void mapPoints(const AffineTransform& transform, std::span<GpPointF> points, Mapped mapped)
{
    for (GpPointF& point : points) {
        const Point image = mapOne(transform, Point{point.X, point.Y}, mapped);
        point = GpPointF{static_cast<REAL>(image.x), static_cast<REAL>(image.y)};
    }
}

GpStatus mapPoints(const AffineTransform& transform, std::span<GpPoint> points, Mapped mapped)
{
    // Every result is made before any is stored, so a failure leaves the
    // caller's array as it was.
    std::vector<GpPoint> images(points.size());
    for (std::size_t index = 0; index < points.size(); ++index) {
        const Point image = mapOne(
            transform, Point{static_cast<double>(points[index].X), static_cast<double>(points[index].Y)}, mapped);
        if (!roundToInteger(image.x, images[index].X) || !roundToInteger(image.y, images[index].Y))
            return fail(ValueOverflow);
    }
    std::copy(images.begin(), images.end(), points.begin());
    return Ok;
}

} // namespace engine
