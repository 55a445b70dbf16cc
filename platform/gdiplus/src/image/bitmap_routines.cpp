// The flat routines that make bitmaps, and their resolution.
// Shells over Bitmap and codecs/image_files.h.

#include "codecs/image_files.h"
#include "core/boundary.h"
#include "graphics/graphics.h"
#include "image/bitmap.h"

#include <gdiplus/flat_api.h>

using engine::Bitmap;
using engine::ColourHandling;
using engine::createChecked;
using engine::loadImage;
using engine::withObject;

// Every decoder gives a bitmap, so the routines making a bitmap from a file
// are the image ones.
GpStatus GdipCreateBitmapFromFile(const WCHAR* filename, GpBitmap** bitmap)
{
    return createChecked<Bitmap>(bitmap, [&](std::unique_ptr<Bitmap>& made) { return loadImage(filename, made); });
}

GpStatus GdipCreateBitmapFromFileICM(const WCHAR* filename, GpBitmap** bitmap)
{
    return createChecked<Bitmap>(
        bitmap, [&](std::unique_ptr<Bitmap>& made) { return loadImage(filename, made, ColourHandling::ToSrgb); });
}

GpStatus GdipCreateBitmapFromStream(IStream* stream, GpBitmap** bitmap)
{
    return createChecked<Bitmap>(bitmap, [&](std::unique_ptr<Bitmap>& made) { return loadImage(stream, made); });
}

GpStatus GdipCreateBitmapFromStreamICM(IStream* stream, GpBitmap** bitmap)
{
    return createChecked<Bitmap>(
        bitmap, [&](std::unique_ptr<Bitmap>& made) { return loadImage(stream, made, ColourHandling::ToSrgb); });
}

GpStatus GdipCreateBitmapFromScan0(
    INT width, INT height, INT stride, PixelFormat format, BYTE* scan0, GpBitmap** bitmap)
{
    // A refusal leaves no stale handle behind in the caller's variable, except
    // for caller memory without a stride, which the platform refuses before
    // it touches the output.
    if (bitmap && !(scan0 && stride == 0))
        *bitmap = nullptr;
    return createChecked<Bitmap>(bitmap,
        [&](std::unique_ptr<Bitmap>& made) { return Bitmap::create(width, height, stride, format, scan0, made); });
}

// A bitmap to draw offscreen for a context: 32bppPARGB, the format drawing
// composites in, at the context's resolution so that sizes in points and
// inches keep their length on it.
GpStatus GdipCreateBitmapFromGraphics(INT width, INT height, GpGraphics* target, GpBitmap** bitmap)
{
    return withObject<engine::Graphics>(target, [&](engine::Graphics& graphics) -> GpStatus {
        if (!bitmap)
            return engine::refuse();
        std::unique_ptr<Bitmap> made;
        ENGINE_PROPAGATE(Bitmap::create(width, height, 0, PixelFormat32bppPARGB, nullptr, made));
        ENGINE_PROPAGATE(made->setResolution(graphics.dpiX(), graphics.dpiY()));
        return engine::handOut(std::move(made), bitmap);
    });
}

GpStatus GdipBitmapSetResolution(GpBitmap* bitmap, REAL xdpi, REAL ydpi)
{
    return withObject<Bitmap>(bitmap, [&](Bitmap& found) { return found.setResolution(xdpi, ydpi); });
}
