#pragma once

#include "core/object.h"
#include "geometry/affine_transform.h"

namespace engine {

// The object behind a matrix handle: one affine transform, identity when
// made. Contexts copy a matrix's transform; no one keeps a matrix.
class Matrix final : public Object {
public:
    Matrix() : Object(Kind::Matrix) { }
    explicit Matrix(const AffineTransform& transform) : Object(Kind::Matrix), transform_(transform) { }

    const AffineTransform& transform() const { return transform_; }
    void setTransform(const AffineTransform& transform) { transform_ = transform; }

private:
    AffineTransform transform_;
};

} // namespace engine
