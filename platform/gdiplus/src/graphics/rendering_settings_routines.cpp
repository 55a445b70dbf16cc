// The flat routines of a context's rendering settings.

#include "core/boundary.h"
#include "graphics/graphics.h"

#include <gdiplus/flat_api.h>

using engine::Graphics;

GpStatus GdipSetSmoothingMode(GpGraphics* graphics, SmoothingMode smoothingMode)
{
    // Each setter hands the handle, the value and a member pointer of Graphics to a boundary
    // helper, and returns that helper's status as it is.
    return engine::setProperty<Graphics>(graphics, smoothingMode, &Graphics::setSmoothingMode);
}

GpStatus GdipGetSmoothingMode(GpGraphics* graphics, SmoothingMode* smoothingMode)
{
    // Getters give getProperty the caller's output pointer and the matching Graphics accessor.
    return engine::getProperty<Graphics>(graphics, smoothingMode, &Graphics::smoothingMode);
}

GpStatus GdipSetPixelOffsetMode(GpGraphics* graphics, PixelOffsetMode pixelOffsetMode)
{
    return engine::setProperty<Graphics>(graphics, pixelOffsetMode, &Graphics::setPixelOffsetMode);
}

GpStatus GdipGetPixelOffsetMode(GpGraphics* graphics, PixelOffsetMode* pixelOffsetMode)
{
    return engine::getProperty<Graphics>(graphics, pixelOffsetMode, &Graphics::pixelOffsetMode);
}

GpStatus GdipSetInterpolationMode(GpGraphics* graphics, InterpolationMode interpolationMode)
{
    // Only the interpolation setter goes through setChoice, which also receives the enumeration
    // type engine::enumeration::InterpolationMode along with the value.
    return engine::setChoice<Graphics, engine::enumeration::InterpolationMode>(
        graphics, interpolationMode, &Graphics::setInterpolationMode);
}

GpStatus GdipGetInterpolationMode(GpGraphics* graphics, InterpolationMode* interpolationMode)
{
    return engine::getProperty<Graphics>(graphics, interpolationMode, &Graphics::interpolationMode);
}

GpStatus GdipGetTextRenderingHint(GpGraphics* graphics, TextRenderingHint* mode)
{
    return engine::getProperty<Graphics>(graphics, mode, &Graphics::textRenderingHint);
}
