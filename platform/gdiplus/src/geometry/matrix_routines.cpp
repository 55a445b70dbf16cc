// The flat routines of matrices.

#include "core/boundary.h"
#include "geometry/finite.h"
#include "geometry/matrix.h"
#include "geometry/point_mapping.h"

#include <gdiplus/flat_api.h>

#include <algorithm>
#include <array>
#include <iterator>
#include <initializer_list>
#include <span>
#include <type_traits>

using engine::AffineTransform;
using engine::Mapped;
using engine::Matrix;
using engine::Point;

namespace {

// Combines `step`, made from `arguments`, with `matrix` in `order`.
GpStatus multiplyBy(
    GpMatrix* matrix, std::initializer_list<REAL> arguments, const AffineTransform& step, GpMatrixOrder order)
{
    // The caller builds the step before this runs. The lambda refuses it when any raw argument is
    // infinite or NaN, and then the matrix stays untouched.
    return engine::withObject<Matrix>(matrix, [&](Matrix& target) {
        if (!engine::allFinite(arguments))
            return engine::refuse();
        return target.multiply(step, order);
    });
}

// Makes the matrix that takes `rect` onto the parallelogram of `corners`
// (top-left, top-right, bottom-left), for both forms of GdipCreateMatrix3.
template <typename Rect, typename Corner>
GpStatus createFromRectangle(const Rect* rect, const Corner* corners, GpMatrix** matrix)
{
    // Serves GpRectF with GpPointF and GpRect with GpPoint. Both are converted to the REAL
    // rectangle and double corners that mappingRectangle takes.
    return engine::createChecked<Matrix>(matrix, [&](std::unique_ptr<Matrix>& made) -> GpStatus {
        // A null rectangle or corner array is refused before anything is read.
        if (!rect || !corners)
            return engine::refuse();
        const GpRectF rectangle{static_cast<REAL>(rect->X), static_cast<REAL>(rect->Y), static_cast<REAL>(rect->Width),
            static_cast<REAL>(rect->Height)};
        // Exactly three corners are read from the caller's array: the targets of the top-left,
        // top-right and bottom-left corners.
        const std::array<Point, 3> targets{Point{static_cast<double>(corners[0].X), static_cast<double>(corners[0].Y)},
            Point{static_cast<double>(corners[1].X), static_cast<double>(corners[1].Y)},
            Point{static_cast<double>(corners[2].X), static_cast<double>(corners[2].Y)}};
        AffineTransform transform;
        // A rectangle with zero width or height, or any number that is not finite, fails here and
        // no matrix is made; width 0 gives InvalidParameter.
        ENGINE_PROPAGATE(AffineTransform::mappingRectangle(rectangle, targets, transform));
        made = std::make_unique<Matrix>(transform);
        return Ok;
    });
}

// Maps the caller's `count` points through `matrix`, in place.
template <typename PointType> GpStatus mapThrough(GpMatrix* matrix, PointType* points, INT count, Mapped mapped)
{
    return engine::withObject<Matrix>(matrix, [&](Matrix& source) -> GpStatus {
        // A count of zero or less is refused rather than treated as nothing to do.
        if (!points || count <= 0)
            return engine::refuse();
        const std::span<PointType> span(points, static_cast<std::size_t>(count));
        // Integer points can fail: a rounded coordinate may leave INT's range, and then
        // ValueOverflow comes back with the array unchanged. The REAL overload cannot fail, so Ok
        // is returned for it.
        if constexpr (std::is_same_v<PointType, GpPoint>) {
            return engine::mapPoints(source.transform(), span, mapped);
        } else {
            engine::mapPoints(source.transform(), span, mapped);
            return Ok;
        }
    });
}

} // namespace

GpStatus GdipCreateMatrix(GpMatrix** matrix)
{
    // A new matrix starts as the identity {1, 0, 0, 1, 0, 0}.
    return engine::create(matrix, [] { return std::make_unique<Matrix>(); });
}

GpStatus GdipCreateMatrix2(REAL m11, REAL m12, REAL m21, REAL m22, REAL dx, REAL dy, GpMatrix** matrix)
{
    // Elements are stored in the order given: m11, m12, m21, m22, dx, dy.
    return engine::create(matrix, [&] {
        return std::make_unique<Matrix>(AffineTransform{m11, m12, m21, m22, dx, dy});
    });
}

GpStatus GdipCreateMatrix3(const GpRectF* rect, const GpPointF* destinationPoints, GpMatrix** matrix)
{
    return createFromRectangle(rect, destinationPoints, matrix);
}

GpStatus GdipCreateMatrix3I(const GpRect* rect, const GpPoint* destinationPoints, GpMatrix** matrix)
{
    return createFromRectangle(rect, destinationPoints, matrix);
}

GpStatus GdipCloneMatrix(GpMatrix* matrix, GpMatrix** cloneMatrix)
{
    return engine::cloneObject<Matrix>(matrix, cloneMatrix);
}

GpStatus GdipDeleteMatrix(GpMatrix* matrix)
{
    return engine::deleteObject<Matrix>(matrix);
}

GpStatus GdipSetMatrixElements(GpMatrix* matrix, REAL m11, REAL m12, REAL m21, REAL m22, REAL dx, REAL dy)
{
    // All six elements are replaced at once.
    return engine::setProperty<Matrix>(matrix, AffineTransform{m11, m12, m21, m22, dx, dy}, &Matrix::setTransform);
}

GpStatus GdipGetMatrixElements(const GpMatrix* matrix, REAL* matrixOut)
{
    return engine::withObject<Matrix>(matrix, [&](Matrix& source) -> GpStatus {
        if (!matrixOut)
            return engine::refuse();
        const AffineTransform& transform = source.transform();
        // Written in the order GdipCreateMatrix2 takes them, so matrixOut must have room for six
        // REALs.
        const REAL elements[] = {
            transform.m11, transform.m12, transform.m21, transform.m22, transform.dx, transform.dy};
        std::copy(std::begin(elements), std::end(elements), matrixOut);
        return Ok;
    });
}

// Matrix::multiply checks the order; an order outside MatrixOrder changes nothing.
GpStatus GdipMultiplyMatrix(GpMatrix* matrix, GpMatrix* matrix2, GpMatrixOrder order)
{
    // A matrix may be multiplied by itself: the product is made before it is
    // stored.
    return engine::withObjects<Matrix, Matrix>(
        matrix, matrix2, [&](Matrix& target, Matrix& step) { return target.multiply(step.transform(), order); });
}

GpStatus GdipTranslateMatrix(GpMatrix* matrix, REAL offsetX, REAL offsetY, GpMatrixOrder order)
{
    // For a matrix holding scaling(2, 2), translating by (5, 0) with Prepend gives dx = 10 (moved,
    // then scaled); with Append it gives dx = 5.
    return multiplyBy(matrix, {offsetX, offsetY}, AffineTransform::translation(offsetX, offsetY), order);
}

GpStatus GdipScaleMatrix(GpMatrix* matrix, REAL scaleX, REAL scaleY, GpMatrixOrder order)
{
    return multiplyBy(matrix, {scaleX, scaleY}, AffineTransform::scaling(scaleX, scaleY), order);
}

GpStatus GdipRotateMatrix(GpMatrix* matrix, REAL angle, GpMatrixOrder order)
{
    // The angle is in degrees; whole multiples of 90 give exact 0 and ±1 elements.
    return multiplyBy(matrix, {angle}, AffineTransform::rotation(angle), order);
}

GpStatus GdipShearMatrix(GpMatrix* matrix, REAL shearX, REAL shearY, GpMatrixOrder order)
{
    // shearX adds shearX * y to x, and shearY adds shearY * x to y.
    return multiplyBy(matrix, {shearX, shearY}, AffineTransform::shearing(shearX, shearY), order);
}

GpStatus GdipInvertMatrix(GpMatrix* matrix)
{
    // Fails with InvalidParameter, leaving the matrix as it was, when it has no inverse that REAL
    // can hold.
    return engine::withObject<Matrix>(matrix, &Matrix::invert);
}

GpStatus GdipTransformMatrixPoints(GpMatrix* matrix, GpPointF* points, INT count)
{
    // Points take the translation; each result is computed in double and rounded once to REAL.
    return mapThrough(matrix, points, count, Mapped::Points);
}

GpStatus GdipTransformMatrixPointsI(GpMatrix* matrix, GpPoint* points, INT count)
{
    // Each coordinate is rounded to the nearest INT, halves upwards: 2.5 becomes 3 and -2.5
    // becomes -2.
    return mapThrough(matrix, points, count, Mapped::Points);
}

GpStatus GdipVectorTransformMatrixPoints(GpMatrix* matrix, GpPointF* points, INT count)
{
    // Vectors ignore dx and dy, so only the linear part acts.
    return mapThrough(matrix, points, count, Mapped::Vectors);
}

GpStatus GdipVectorTransformMatrixPointsI(GpMatrix* matrix, GpPoint* points, INT count)
{
    return mapThrough(matrix, points, count, Mapped::Vectors);
}

GpStatus GdipIsMatrixInvertible(const GpMatrix* matrix, BOOL* result)
{
    // Also false for a nonzero determinant whose inverse has an element beyond REAL's range.
    return engine::getProperty<Matrix>(
        matrix, result, [](Matrix& source) { return source.transform().isInvertible(); });
}

GpStatus GdipIsMatrixIdentity(const GpMatrix* matrix, BOOL* result)
{
    // Exact comparison, so an element that differs from the identity by one ulp gives false.
    return engine::getProperty<Matrix>(matrix, result, [](Matrix& source) { return source.transform().isIdentity(); });
}

GpStatus GdipIsMatrixEqual(const GpMatrix* matrix, const GpMatrix* matrix2, BOOL* result)
{
    // All six elements are compared exactly, with no tolerance.
    return engine::withObjects<Matrix, Matrix>(matrix, matrix2, [&](Matrix& one, Matrix& other) -> GpStatus {
        if (!result)
            return engine::refuse();
        *result = one.transform() == other.transform();
        return Ok;
    });
}
