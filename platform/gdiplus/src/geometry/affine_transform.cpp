/*
 * Builds and combines affine transforms. The static factories each produce one basic step. then
 * multiplies two of them, combined picks which operand acts first, and apply maps points with the
 * result. Every element is computed in double from the REAL inputs and narrowed to REAL once
 * through single, so a product or an inverse carries one rounding per element. invert and
 * isInvertible both decide invertibility through inverseInto.
 */
#include "geometry/affine_transform.h"

#include "core/enumerations.h"
#include "core/failure.h"

#include <cassert>
#include <cmath>
#include <initializer_list>
#include <numbers>

namespace engine {

namespace {

REAL single(double value)
{
    return static_cast<REAL>(value);
}

} // namespace

AffineTransform AffineTransform::translation(REAL x, REAL y)
{
    return AffineTransform{1, 0, 0, 1, x, y};
}

AffineTransform AffineTransform::scaling(REAL x, REAL y)
{
    return AffineTransform{x, 0, 0, y, 0, 0};
}

AffineTransform AffineTransform::rotation(REAL degrees)
{
    double sine = 0;
    double cosine = 1;
    // fmod keeps the sign of degrees, so -90 stays -90 and quarter is -1, which the wrap below
    // turns into index 3. 450 reduces to 90, quarter 1, giving {0, 1, -1, 0}, which takes (1, 0)
    // to (0, 1).
    const double turn = std::fmod(static_cast<double>(degrees), 360.0);
    const double quarter = turn / 90.0;
    // Only a whole number of quarter turns takes the exact table; 45 degrees gives 0.5 and goes to
    // sin and cos.
    if (quarter == std::floor(quarter)) {
        // The library sine of a multiple of pi/2 is off by an ulp; a quarter
        // turn that left 1e-17 in an element would stop being axis-aligned.
        const int quarters = (static_cast<int>(quarter) % 4 + 4) % 4;
        // Indexed by quarter turns of 0, 90, 180 and 270 degrees.
        constexpr int sines[] = {0, 1, 0, -1};
        constexpr int cosines[] = {1, 0, -1, 0};
        sine = sines[quarters];
        cosine = cosines[quarters];
    } else {
        // The reduction above keeps the angle inside (-360, 360) before it becomes radians.
        const double radians = turn * std::numbers::pi / 180.0;
        sine = std::sin(radians);
        cosine = std::cos(radians);
    }
    // In the row-vector layout this maps (x, y) to (x cos - y sin, x sin + y cos).
    return AffineTransform{single(cosine), single(sine), single(-sine), single(cosine), 0, 0};
}

AffineTransform AffineTransform::shearing(REAL shearX, REAL shearY)
{
    return AffineTransform{1, shearY, shearX, 1, 0, 0};
}

GpStatus AffineTransform::mappingRectangle(
    const GpRectF& rectangle, std::span<const Point, 3> corners, AffineTransform& result)
{
    const double width = rectangle.Width;
    const double height = rectangle.Height;
    // Zero width or height would divide by zero below; negative sizes are accepted.
    if (!std::isfinite(rectangle.X) || !std::isfinite(rectangle.Y) || !std::isfinite(width) || !std::isfinite(height) ||
        width == 0 || height == 0)
        return fail(InvalidParameter);
    for (const Point& corner : corners) {
        if (!std::isfinite(corner.x) || !std::isfinite(corner.y))
            return fail(InvalidParameter);
    }
    const Point& origin = corners[0];
    // The rectangle's x axis runs to the second corner, its y axis to the
    // third; each is scaled by the side it replaces.
    const double m11 = (corners[1].x - origin.x) / width;
    const double m12 = (corners[1].y - origin.y) / width;
    const double m21 = (corners[2].x - origin.x) / height;
    const double m22 = (corners[2].y - origin.y) / height;
    const double x = rectangle.X;
    const double y = rectangle.Y;
    // The translation puts the rectangle's (X, Y) on the first corner. Take (10, 20, 100, 50) onto
    // (0, 0), (200, 0), (0, 100): m11 = 2, m22 = 2, dx = -20 and dy = -40, so (10, 20) goes to (0,
    // 0) and (110, 20) to (200, 0).
    result = AffineTransform{single(m11), single(m12), single(m21), single(m22), single(origin.x - m11 * x - m21 * y),
        single(origin.y - m12 * x - m22 * y)};
    return Ok;
}

AffineTransform AffineTransform::then(const AffineTransform& next) const
{
    // Products in double, rounded once to the interface's single precision.
    const double a11 = m11, a12 = m12, a21 = m21, a22 = m22, ax = dx, ay = dy;
    const double b11 = next.m11, b12 = next.m12, b21 = next.m21, b22 = next.m22;
    // translation(5, 0).then(scaling(2, 2)) has dx = 5 * 2 + 0 = 10, because the point is moved
    // before it is scaled; next's own translation is added unscaled.
    return AffineTransform{single(a11 * b11 + a12 * b21), single(a11 * b12 + a12 * b22), single(a21 * b11 + a22 * b21),
        single(a21 * b12 + a22 * b22), single(ax * b11 + ay * b21 + next.dx), single(ax * b12 + ay * b22 + next.dy)};
}

AffineTransform AffineTransform::combined(const AffineTransform& step, GpMatrixOrder order) const
{
    assert(isMember<enumeration::MatrixOrder>(order));
    // Append runs this transform first and step after; Prepend runs step first. The assert does
    // nothing when NDEBUG is defined, so Matrix::multiply checks the order itself.
    return order == MatrixOrderAppend ? then(step) : step.then(*this);
}

bool AffineTransform::inverseInto(AffineTransform& result) const
{
    // Any infinite or NaN element means no inverse, whatever the determinant.
    for (REAL element : {m11, m12, m21, m22, dx, dy}) {
        if (!std::isfinite(element))
            return false;
    }
    const double a11 = m11, a12 = m12, a21 = m21, a22 = m22, ax = dx, ay = dy;
    // For scaling(2, 4) the determinant is 8 and the inverse is {0.5, 0, 0, 0.25, 0, 0}.
    const double determinant = a11 * a22 - a12 * a21;
    if (determinant == 0 || !std::isfinite(determinant))
        return false;
    // For translation(3, 4), with determinant 1, the inverse gets dx = -3 and dy = -4.
    const AffineTransform inverse{single(a22 / determinant), single(-a12 / determinant), single(-a21 / determinant),
        single(a11 / determinant), single((a21 * ay - a22 * ax) / determinant),
        single((a12 * ax - a11 * ay) / determinant)};
    for (REAL element : {inverse.m11, inverse.m12, inverse.m21, inverse.m22, inverse.dx, inverse.dy}) {
        // A determinant so small that an element leaves single precision
        // has no inverse the interface can hold.
        if (!std::isfinite(element))
            return false;
    }
    // result is written only after every check, so invert can pass *this and keep it unchanged on
    // failure.
    result = inverse;
    return true;
}

bool AffineTransform::isInvertible() const
{
    // The inverse is computed in full and thrown away, so this answers exactly as invert would.
    AffineTransform unused;
    return inverseInto(unused);
}

bool AffineTransform::isIdentity() const
{
    // Exact comparison with the default-constructed identity.
    return *this == AffineTransform{};
}

GpStatus AffineTransform::invert()
{
    if (!inverseInto(*this))
        return fail(InvalidParameter);
    return Ok;
}

Point AffineTransform::apply(Point point) const
{
    // The REAL elements widen to double, so the image is not rounded to single precision here.
    return Point{m11 * point.x + m21 * point.y + dx, m12 * point.x + m22 * point.y + dy};
}

Point AffineTransform::applyToVector(Point vector) const
{
    return Point{m11 * vector.x + m21 * vector.y, m12 * vector.x + m22 * vector.y};
}

} // namespace engine
