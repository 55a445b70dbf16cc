// The flat routines of a context's world transform.

#include "core/boundary.h"
#include "geometry/matrix.h"
#include "graphics/graphics.h"

#include <gdiplus/flat_api.h>

#include <cmath>
#include <initializer_list>

using engine::AffineTransform;
using engine::Graphics;
using engine::Matrix;

namespace {

// A transform from non-finite numbers would turn every later coordinate
// into infinity or NaN, so such arguments are refused as not valid.
bool allFinite(std::initializer_list<REAL> values)
{
    // One non-finite value is enough to refuse, and an empty list passes.
    for (REAL value : values) {
        if (!std::isfinite(value))
            return false;
    }
    return true;
}

// Combines `step`, made from `arguments`, with the world transform of
// `graphics` in `order`.
GpStatus multiplyBy(
    GpGraphics* graphics, std::initializer_list<REAL> arguments, const AffineTransform& step, GpMatrixOrder order)
{
    // The check runs only when withObject calls the callback with the context. A refusal discards
    // step, which the caller built before the check.
    return engine::withObject<Graphics>(graphics, [&](Graphics& context) {
        if (!allFinite(arguments))
            return engine::refuse();
        return context.multiplyWorldTransform(step, order);
    });
}

} // namespace

GpStatus GdipSetWorldTransform(GpGraphics* graphics, GpMatrix* matrix)
{
    // setWorldTransform is handed the Matrix's transform. The callback returns nothing, so the
    // status is whatever withObjects gives.
    return engine::withObjects<Graphics, Matrix>(
        graphics, matrix, [](Graphics& context, Matrix& source) { context.setWorldTransform(source.transform()); });
}

GpStatus GdipGetWorldTransform(GpGraphics* graphics, GpMatrix* matrix)
{
    // The Matrix handle is the destination: setTransform overwrites it with the current world
    // transform.
    return engine::withObjects<Graphics, Matrix>(
        graphics, matrix, [](Graphics& context, Matrix& target) { target.setTransform(context.worldTransform()); });
}

GpStatus GdipResetWorldTransform(GpGraphics* graphics)
{
    // {} passes a default-constructed AffineTransform.
    return engine::withObject<Graphics>(graphics, [](Graphics& context) { context.setWorldTransform({}); });
}

GpStatus GdipMultiplyWorldTransform(GpGraphics* graphics, const GpMatrix* matrix, GpMatrixOrder order)
{
    // The given matrix is combined in the caller's order, and the status of multiplyWorldTransform
    // comes back.
    return engine::withObjects<Graphics, Matrix>(graphics, matrix,
        [&](Graphics& context, Matrix& step) { return context.multiplyWorldTransform(step.transform(), order); });
}

GpStatus GdipTranslateWorldTransform(GpGraphics* graphics, REAL dx, REAL dy, GpMatrixOrder order)
{
    return multiplyBy(graphics, {dx, dy}, AffineTransform::translation(dx, dy), order);
}

GpStatus GdipScaleWorldTransform(GpGraphics* graphics, REAL sx, REAL sy, GpMatrixOrder order)
{
    // Scale factors of zero are finite and pass the check; only infinities and NaN are refused.
    return multiplyBy(graphics, {sx, sy}, AffineTransform::scaling(sx, sy), order);
}

GpStatus GdipRotateWorldTransform(GpGraphics* graphics, REAL angle, GpMatrixOrder order)
{
    // Only the angle is checked, as it is the single number the rotation is made from.
    return multiplyBy(graphics, {angle}, AffineTransform::rotation(angle), order);
}
