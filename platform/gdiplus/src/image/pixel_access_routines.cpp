// The flat routines that reach a bitmap's pixels: one at a time, locked
// rectangles, and copies of an area.

#include "core/boundary.h"
#include "image/bitmap.h"

#include <gdiplus/flat_api.h>

#include <cmath>

using engine::Bitmap;
using engine::createChecked;
using engine::refuse;
using engine::withObject;

namespace {

// A float area in whole pixels: each of x, y, width and height rounded to
// the nearest integer (halves away from zero), as a caller passing pixel
// positions computed in floating point expects. Non-finite values and
// values beyond the integer range are refused.
bool roundArea(REAL x, REAL y, REAL width, REAL height, GpRect& area)
{
    INT* fields[] = {&area.X, &area.Y, &area.Width, &area.Height};
    const REAL values[] = {x, y, width, height};
    for (int index = 0; index < 4; ++index) {
        const double rounded = std::round(static_cast<double>(values[index]));
        if (!std::isfinite(rounded) || rounded < -2147483648.0 || rounded > 2147483647.0)
            return false;
        *fields[index] = static_cast<INT>(rounded);
    }
    return true;
}

} // namespace

GpStatus GdipCloneBitmapAreaI(
    INT x, INT y, INT width, INT height, PixelFormat format, GpBitmap* sourceBitmap, GpBitmap** destinationBitmap)
{
    return withObject<Bitmap>(sourceBitmap, [&](Bitmap& source) -> GpStatus {
        if (!destinationBitmap)
            return refuse();
        std::unique_ptr<Bitmap> copy;
        ENGINE_PROPAGATE(source.cloneArea(GpRect{x, y, width, height}, format, copy));
        return engine::handOut(std::move(copy), destinationBitmap);
    });
}

GpStatus GdipCloneBitmapArea(
    REAL x, REAL y, REAL width, REAL height, PixelFormat format, GpBitmap* sourceBitmap, GpBitmap** destinationBitmap)
{
    return withObject<Bitmap>(sourceBitmap, [&](Bitmap& source) -> GpStatus {
        GpRect area{};
        if (!destinationBitmap || !roundArea(x, y, width, height, area))
            return refuse();
        std::unique_ptr<Bitmap> copy;
        ENGINE_PROPAGATE(source.cloneArea(area, format, copy));
        return engine::handOut(std::move(copy), destinationBitmap);
    });
}

GpStatus GdipBitmapLockBits(
    GpBitmap* bitmap, const GpRect* rect, UINT flags, PixelFormat format, BitmapData* lockedBitmapData)
{
    return withObject<Bitmap>(bitmap, [&](Bitmap& found) -> GpStatus {
        if (!lockedBitmapData)
            return refuse();
        return found.lockBits(rect, flags, format, *lockedBitmapData);
    });
}

GpStatus GdipBitmapUnlockBits(GpBitmap* bitmap, BitmapData* lockedBitmapData)
{
    return withObject<Bitmap>(bitmap, [&](Bitmap& found) -> GpStatus {
        if (!lockedBitmapData)
            return refuse();
        return found.unlockBits(*lockedBitmapData);
    });
}

GpStatus GdipBitmapGetPixel(GpBitmap* bitmap, INT x, INT y, ARGB* color)
{
    return withObject<Bitmap>(bitmap, [&](Bitmap& found) { return color ? found.getPixel(x, y, *color) : refuse(); });
}

GpStatus GdipBitmapSetPixel(GpBitmap* bitmap, INT x, INT y, ARGB color)
{
    return withObject<Bitmap>(bitmap, [&](Bitmap& found) { return found.setPixel(x, y, color); });
}
