// The flat routines that make bitmaps, and their resolution.
// Shells over Bitmap and codecs/image_files.h.

#include "codecs/image_files.h"
#include "core/boundary.h"
#include "image/bitmap.h"

#include <gdiplus/flat_api.h>

using engine::Bitmap;
using engine::createChecked;
using engine::loadImage;
using engine::withObject;

// Every decoder gives a bitmap, so the routines making a bitmap from a file
// are the image ones.
GpStatus GdipCreateBitmapFromFile(const WCHAR* filename, GpBitmap** bitmap)
{
    return createChecked<Bitmap>(bitmap, [&](std::unique_ptr<Bitmap>& made) { return loadImage(filename, made); });
}

// Colour management changes nothing for the formats decoded so far.
GpStatus GdipCreateBitmapFromFileICM(const WCHAR* filename, GpBitmap** bitmap)
{
    return GdipCreateBitmapFromFile(filename, bitmap);
}

GpStatus GdipCreateBitmapFromStream(IStream* stream, GpBitmap** bitmap)
{
    return createChecked<Bitmap>(bitmap, [&](std::unique_ptr<Bitmap>& made) { return loadImage(stream, made); });
}

GpStatus GdipCreateBitmapFromStreamICM(IStream* stream, GpBitmap** bitmap)
{
    return GdipCreateBitmapFromStream(stream, bitmap);
}

GpStatus GdipCreateBitmapFromScan0(
    INT width, INT height, INT stride, PixelFormat format, BYTE* scan0, GpBitmap** bitmap)
{
    return createChecked<Bitmap>(bitmap,
        [&](std::unique_ptr<Bitmap>& made) { return Bitmap::create(width, height, stride, format, scan0, made); });
}

GpStatus GdipBitmapSetResolution(GpBitmap* bitmap, REAL xdpi, REAL ydpi)
{
    return withObject<Bitmap>(bitmap, [&](Bitmap& found) { return found.setResolution(xdpi, ydpi); });
}
