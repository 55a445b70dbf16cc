// The flat routines that draw images on a context.

#include "core/boundary.h"
#include "graphics/graphics.h"
#include "image/image.h"

#include <gdiplus/flat_api.h>

using engine::Graphics;
using engine::Image;

namespace {

// The shared body of the image-drawing routines that take a source
// rectangle, an attributes pointer and an abort callback.
GpStatus drawImageRectRect(GpGraphics* graphics, GpImage* image, const GpRectF& destination, const GpRectF& source,
    GpUnit sourceUnit, const void* imageAttributes, DrawImageAbort callback, void* callbackData)
{
    // Both handles are resolved first; the attribute and abort checks run only once both are
    // found.
    return engine::withObjects<Graphics, Image>(graphics, image, [&](Graphics& context, Image& drawn) -> GpStatus {
        // No routine of this engine makes image attributes, so any pointer
        // given for them is foreign.
        if (imageAttributes)
            return engine::refuse();
        // The callback is asked once, before drawing; a true answer stops the draw with Aborted
        // and leaves the target untouched.
        if (callback && callback(callbackData))
            return engine::fail(Aborted);
        return context.drawImage(drawn, destination, source, sourceUnit);
    });
}

// REAL is float, so integers beyond 2^24 in magnitude lose their low bits here.
REAL real(INT value)
{
    return static_cast<REAL>(value);
}

} // namespace

// This draws at the image's physical size through drawImageAt; it takes no attributes or abort
// callback.
GpStatus GdipDrawImage(GpGraphics* graphics, GpImage* image, REAL x, REAL y)
{
    return engine::withObjects<Graphics, Image>(
        graphics, image, [&](Graphics& context, Image& drawn) { return context.drawImageAt(drawn, x, y); });
}

// This is the integer form of GdipDrawImage: it converts the point and delegates, so its statuses
// are the same.
GpStatus GdipDrawImageI(GpGraphics* graphics, GpImage* image, INT x, INT y)
{
    return GdipDrawImage(graphics, image, real(x), real(y));
}

GpStatus GdipDrawImageRectRect(GpGraphics* graphics, GpImage* image, REAL destinationX, REAL destinationY,
    REAL destinationWidth, REAL destinationHeight, REAL sourceX, REAL sourceY, REAL sourceWidth, REAL sourceHeight,
    GpUnit sourceUnit, const void* imageAttributes, DrawImageAbort callback, void* callbackData)
{
    // The eight coordinates are packed into destination and source rectangles for the shared body,
    // which does all the checking.
    return drawImageRectRect(graphics, image, GpRectF{destinationX, destinationY, destinationWidth, destinationHeight},
        GpRectF{sourceX, sourceY, sourceWidth, sourceHeight}, sourceUnit, imageAttributes, callback, callbackData);
}

GpStatus GdipDrawImageRectRectI(GpGraphics* graphics, GpImage* image, INT destinationX, INT destinationY,
    INT destinationWidth, INT destinationHeight, INT sourceX, INT sourceY, INT sourceWidth, INT sourceHeight,
    GpUnit sourceUnit, const void* imageAttributes, DrawImageAbort callback, void* callbackData)
{
    // Each integer is converted to REAL, after which this behaves exactly like
    // GdipDrawImageRectRect.
    return drawImageRectRect(graphics, image,
        GpRectF{real(destinationX), real(destinationY), real(destinationWidth), real(destinationHeight)},
        GpRectF{real(sourceX), real(sourceY), real(sourceWidth), real(sourceHeight)}, sourceUnit, imageAttributes,
        callback, callbackData);
}
