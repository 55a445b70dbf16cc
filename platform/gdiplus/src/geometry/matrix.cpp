/*
 * Matrix's out-of-line methods: multiply checks the order before combining, so a bad order changes
 * nothing; clone copies the transform into a new Matrix.
 */
#include "geometry/matrix.h"

#include "core/enumerations.h"
#include "core/failure.h"

namespace engine {

GpStatus Matrix::multiply(const AffineTransform& step, GpMatrixOrder order)
{
    if (!isMember<enumeration::MatrixOrder>(order))
        return fail(InvalidParameter);
    transform_ = transform_.combined(step, order);
    return Ok;
}

GpStatus Matrix::clone(std::unique_ptr<Matrix>& copy) const
{
    copy = std::make_unique<Matrix>(transform_);
    return Ok;
}

} // namespace engine
