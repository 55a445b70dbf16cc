// The flat routines of brushes.

#include "core/boundary.h"
#include "graphics/brush.h"

#include <gdiplus/flat_api.h>

using engine::Brush;
using engine::SolidBrush;

GpStatus GdipCreateSolidFill(ARGB color, GpSolidFill** brush)
{
    // The brush holds the ARGB value as given.
    return engine::create(brush, [&] { return std::make_unique<SolidBrush>(color); });
}

GpStatus GdipSetSolidFillColor(GpSolidFill* brush, ARGB color)
{
    // The colour is replaced whole.
    return engine::setProperty<SolidBrush>(brush, color, &SolidBrush::setColor);
}

GpStatus GdipGetSolidFillColor(GpSolidFill* brush, ARGB* color)
{
    return engine::getProperty<SolidBrush>(brush, color, &SolidBrush::color);
}

GpStatus GdipCloneBrush(GpBrush* brush, GpBrush** cloneBrush)
{
    // Brush::clone is virtual, so each brush kind copies itself; a solid brush comes back as a
    // SolidBrush.
    return engine::cloneObject<Brush>(brush, cloneBrush);
}

GpStatus GdipGetBrushType(GpBrush* brush, GpBrushType* type)
{
    // type is virtual; a SolidBrush reports BrushTypeSolidColor.
    return engine::getProperty<Brush>(brush, type, &Brush::type);
}

GpStatus GdipDeleteBrush(GpBrush* brush)
{
    return engine::deleteObject<Brush>(brush);
}
