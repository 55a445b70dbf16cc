#pragma once

// An affine transform as the interface's matrices hold it: six single-precision
// elements acting on row vectors, so a point (x, y) becomes
//   x' = m11 x + m21 y + dx,   y' = m12 x + m22 y + dy.
// Combining two transforms is a matrix product; the order says which of them
// acts first (MatrixOrderPrepend: the new one, which goes on the left of the
// product; MatrixOrderAppend: the existing one).

#include <gdiplus/flat_types.h>

#include <span>

namespace engine {

// A point in double precision, for the geometry that follows a transform.
struct Point {
    double x = 0;
    double y = 0;
};

struct AffineTransform {
    REAL m11 = 1, m12 = 0, m21 = 0, m22 = 1, dx = 0, dy = 0;

    static AffineTransform translation(REAL x, REAL y);
    static AffineTransform scaling(REAL x, REAL y);
    // Turns by `degrees`, clockwise on a device whose y axis points down.
    // Quarter turns are exact: a context turned by 90 degrees still maps
    // rectangles onto rectangles.
    static AffineTransform rotation(REAL degrees);
    // x' = x + shearX y, y' = shearY x + y.
    static AffineTransform shearing(REAL shearX, REAL shearY);
    // The transform taking the rectangle's top-left, top-right and
    // bottom-left corners to `corners` in that order, so the rectangle
    // becomes the parallelogram they span. InvalidParameter, leaving
    // `result` alone, for a rectangle without width or height or for a
    // number that is not finite.
    static GpStatus mappingRectangle(
        const GpRectF& rectangle, std::span<const Point, 3> corners, AffineTransform& result);

    // This transform followed by `next` (the row-vector product this * next).
    AffineTransform then(const AffineTransform& next) const;

    // This transform combined with `step` in the given MatrixOrder; the
    // order must be a member of the enumeration.
    AffineTransform combined(const AffineTransform& step, GpMatrixOrder order) const;

    // Whether the transform has an inverse the interface can hold: every
    // element finite, the determinant not zero and no element of the
    // inverse beyond single precision.
    bool isInvertible() const;
    bool isIdentity() const;
    // Whether no rotation or shear is involved: horizontal and vertical
    // lines stay horizontal and vertical.
    bool isAxisAligned() const { return m12 == 0 && m21 == 0; }
    // Whether rectangles stay upright rectangles: axis-aligned, or turned by
    // a quarter turn, which swaps the axes.
    bool keepsRectanglesUpright() const { return isAxisAligned() || (m11 == 0 && m22 == 0); }

    // Replaces this transform with its inverse; InvalidParameter, leaving it
    // as it was, when it has none.
    GpStatus invert();

    // The image of a point, and of a vector (which ignores the translation).
    Point apply(Point point) const;
    Point applyToVector(Point vector) const;

    bool operator==(const AffineTransform&) const = default;

private:
    // The inverse into `result`; false, leaving it alone, when there is none.
    bool inverseInto(AffineTransform& result) const;
};

} // namespace engine
