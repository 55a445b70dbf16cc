#pragma once

// Mapping caller arrays of points through a transform, in place.

#include "geometry/affine_transform.h"

#include <gdiplus/flat_types.h>

#include <span>

namespace engine {

// Whether the translation takes part: points move with it, vectors (the
// difference of two points) do not.
enum class Mapped { Points, Vectors };

// Maps every point, computing in double precision and rounding once to
// single precision.
void mapPoints(const AffineTransform& transform, std::span<GpPointF> points, Mapped mapped);

// Maps every point and rounds each coordinate to the nearest integer, halves
// upwards. ValueOverflow, leaving every point as it was, when a result is not
// a number or lies outside the range of INT.
GpStatus mapPoints(const AffineTransform& transform, std::span<GpPoint> points, Mapped mapped);

} // namespace engine
