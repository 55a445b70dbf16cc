// The flat routines that make and end drawing contexts.

#include "core/boundary.h"
#include "graphics/graphics.h"
#include "image/bitmap.h"

#include <gdiplus/flat_api.h>

using engine::Bitmap;
using engine::Graphics;
using engine::Image;

GpStatus GdipGetImageGraphicsContext(GpImage* image, GpGraphics** graphics)
{
    return engine::withObject<Image>(image, [&](Image& found) -> GpStatus {
        // A null output pointer is refused before any context is made.
        if (!graphics)
            return engine::refuse();
        // Only bitmaps have a pixel surface to draw on; other images get NotImplemented.
        auto* bitmap = dynamic_cast<Bitmap*>(&found);
        if (!bitmap)
            return engine::fail(NotImplemented);
        // The context shares the bitmap's surface and uses the bitmap's resolution as its own dots
        // per inch.
        return engine::handOut(std::make_unique<Graphics>(bitmap->sharedSurface(), bitmap->horizontalResolution(),
                                   bitmap->verticalResolution()),
            graphics);
    });
}

GpStatus GdipDeleteGraphics(GpGraphics* graphics)
{
    return engine::deleteObject<Graphics>(graphics);
}
