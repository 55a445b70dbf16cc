// The flat routines that fill shapes on a context.

#include "core/boundary.h"
#include "graphics/graphics.h"

#include <gdiplus/flat_api.h>

#include <span>
#include <vector>

using engine::Brush;
using engine::Graphics;

// Both handles are resolved by withObjects, and the numbers go to Graphics::fillRectangle
// unchecked; this routine does no validation of its own.
GpStatus GdipFillRectangle(GpGraphics* graphics, GpBrush* brush, REAL x, REAL y, REAL width, REAL height)
{
    return engine::withObjects<Graphics, Brush>(graphics, brush,
        [&](Graphics& context, Brush& fill) { return context.fillRectangle(fill, x, y, width, height); });
}

// Converting INT to REAL rounds values above 2^24 in magnitude to the nearest float.
GpStatus GdipFillRectangleI(GpGraphics* graphics, GpBrush* brush, INT x, INT y, INT width, INT height)
{
    return engine::withObjects<Graphics, Brush>(graphics, brush, [&](Graphics& context, Brush& fill) {
        return context.fillRectangle(
            fill, static_cast<REAL>(x), static_cast<REAL>(y), static_cast<REAL>(width), static_cast<REAL>(height));
    });
}

GpStatus GdipFillRectangles(GpGraphics* graphics, GpBrush* brush, const GpRectF* rects, INT count)
{
    return engine::withObjects<Graphics, Brush>(graphics, brush, [&](Graphics& context, Brush& fill) {
        // A null array or a count of zero or less is refused before the span is made, so
        // fillRectangles never gets an empty span from here.
        if (!rects || count <= 0)
            return engine::refuse();
        return context.fillRectangles(fill, std::span(rects, static_cast<std::size_t>(count)));
    });
}

GpStatus GdipFillRectanglesI(GpGraphics* graphics, GpBrush* brush, const GpRect* rects, INT count)
{
    return engine::withObjects<Graphics, Brush>(graphics, brush, [&](Graphics& context, Brush& fill) {
        if (!rects || count <= 0)
            return engine::refuse();
        // The integer rectangles are converted into REAL ones, so both forms share one
        // fillRectangles path. The reserve avoids regrowth during the loop.
        std::vector<GpRectF> rectangles;
        rectangles.reserve(static_cast<std::size_t>(count));
        for (const GpRect& rect : std::span(rects, static_cast<std::size_t>(count))) {
            rectangles.push_back(GpRectF{static_cast<REAL>(rect.X), static_cast<REAL>(rect.Y),
                static_cast<REAL>(rect.Width), static_cast<REAL>(rect.Height)});
        }
        // This is the same call as the float form, now made on the converted copy.
        return context.fillRectangles(fill, rectangles);
    });
}
