#pragma once

#include "core/object.h"
#include "geometry/affine_transform.h"

#include <gdiplus/flat_types.h>

#include <memory>

namespace engine {

// The object behind a matrix handle: one affine transform, identity when
// made. Contexts copy a matrix's transform; no one keeps a matrix.
class Matrix final : public Object {
public:
    Matrix() { }
    explicit Matrix(const AffineTransform& transform) : transform_(transform) { }

    const AffineTransform& transform() const { return transform_; }
    void setTransform(const AffineTransform& transform) { transform_ = transform; }

    // Combines `step` with this matrix in `order`; InvalidParameter, changing
    // nothing, for an order outside MatrixOrder.
    GpStatus multiply(const AffineTransform& step, GpMatrixOrder order);

    // Replaces the transform with its inverse; InvalidParameter, changing
    // nothing, for a matrix that has none.
    GpStatus invert() { return transform_.invert(); }

    // A matrix with the same transform; never fails.
    GpStatus clone(std::unique_ptr<Matrix>& copy) const;

private:
    AffineTransform transform_;
};

} // namespace engine
