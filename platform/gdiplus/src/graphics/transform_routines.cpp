// The flat routines of a context's transforms: the world transform, the page
// unit and scale, and the resolution.

#include "core/boundary.h"
#include "geometry/finite.h"
#include "geometry/matrix.h"
#include "graphics/graphics.h"

#include <gdiplus/flat_api.h>

#include <initializer_list>

using engine::AffineTransform;
using engine::Graphics;
using engine::Matrix;

namespace {

// Combines `step`, made from `arguments`, with the world transform of
// `graphics` in `order`.
GpStatus multiplyBy(
    GpGraphics* graphics, std::initializer_list<REAL> arguments, const AffineTransform& step, GpMatrixOrder order)
{
    // The finiteness check sits inside the callback, so it runs only when withObject calls it with
    // the context. The caller has already built step from the same arguments, and a refusal simply
    // drops it.
    return engine::withObject<Graphics>(graphics, [&](Graphics& context) {
        if (!engine::allFinite(arguments))
            return engine::refuse();
        return context.multiplyWorldTransform(step, order);
    });
}

} // namespace

GpStatus GdipSetWorldTransform(GpGraphics* graphics, GpMatrix* matrix)
{
    // The Matrix object's transform is copied into the context. The callback reports no status of
    // its own.
    return engine::withObjects<Graphics, Matrix>(
        graphics, matrix, [](Graphics& context, Matrix& source) { context.setWorldTransform(source.transform()); });
}

GpStatus GdipGetWorldTransform(GpGraphics* graphics, GpMatrix* matrix)
{
    // Here the Matrix is the output: it is overwritten with the context's world transform.
    return engine::withObjects<Graphics, Matrix>(
        graphics, matrix, [](Graphics& context, Matrix& target) { target.setTransform(context.worldTransform()); });
}

GpStatus GdipResetWorldTransform(GpGraphics* graphics)
{
    // Resetting stores a default-constructed AffineTransform.
    return engine::withObject<Graphics>(graphics, [](Graphics& context) { context.setWorldTransform({}); });
}

GpStatus GdipMultiplyWorldTransform(GpGraphics* graphics, const GpMatrix* matrix, GpMatrixOrder order)
{
    // The order is forwarded unchanged and decides whether step is prepended or appended to the
    // current transform. The status of multiplyWorldTransform is passed back.
    return engine::withObjects<Graphics, Matrix>(graphics, matrix,
        [&](Graphics& context, Matrix& step) { return context.multiplyWorldTransform(step.transform(), order); });
}

GpStatus GdipTranslateWorldTransform(GpGraphics* graphics, REAL dx, REAL dy, GpMatrixOrder order)
{
    // Each named step checks every number it was built from: translate passes dx and dy, and
    // rotate passes only the angle.
    return multiplyBy(graphics, {dx, dy}, AffineTransform::translation(dx, dy), order);
}

GpStatus GdipScaleWorldTransform(GpGraphics* graphics, REAL sx, REAL sy, GpMatrixOrder order)
{
    return multiplyBy(graphics, {sx, sy}, AffineTransform::scaling(sx, sy), order);
}

GpStatus GdipRotateWorldTransform(GpGraphics* graphics, REAL angle, GpMatrixOrder order)
{
    return multiplyBy(graphics, {angle}, AffineTransform::rotation(angle), order);
}

GpStatus GdipGetPageUnit(GpGraphics* graphics, GpUnit* unit)
{
    // Each getter writes through the caller's pointer by way of getProperty and the matching
    // Graphics accessor.
    return engine::getProperty<Graphics>(graphics, unit, &Graphics::pageUnit);
}

GpStatus GdipGetPageScale(GpGraphics* graphics, REAL* scale)
{
    return engine::getProperty<Graphics>(graphics, scale, &Graphics::pageScale);
}

GpStatus GdipGetDpiX(GpGraphics* graphics, REAL* dpi)
{
    return engine::getProperty<Graphics>(graphics, dpi, &Graphics::dpiX);
}

GpStatus GdipGetDpiY(GpGraphics* graphics, REAL* dpi)
{
    return engine::getProperty<Graphics>(graphics, dpi, &Graphics::dpiY);
}
