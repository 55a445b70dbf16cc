// The flat routines that reach a bitmap's pixels: one at a time, locked
// rectangles, and copies of an area.

#include "core/boundary.h"
#include "image/bitmap.h"

#include <gdiplus/flat_api.h>

using engine::Bitmap;
using engine::refuse;
using engine::withObject;

GpStatus GdipBitmapGetPixel(GpBitmap* bitmap, INT x, INT y, ARGB* color)
{
    return withObject<Bitmap>(bitmap, [&](Bitmap& found) { return color ? found.getPixel(x, y, *color) : refuse(); });
}

GpStatus GdipBitmapSetPixel(GpBitmap* bitmap, INT x, INT y, ARGB color)
{
    return withObject<Bitmap>(bitmap, [&](Bitmap& found) { return found.setPixel(x, y, color); });
}
