// The flat routines that make bitmaps from GDI objects and GDI objects from
// bitmaps. Shells over gdi_dib, gdi_bitmap_conversion and
// gdi_icon_conversion.

#include "core/boundary.h"
#include "image/bitmap.h"
#include "image/gdi_bitmap_conversion.h"
#include "image/gdi_dib.h"
#include "image/gdi_icon_conversion.h"

#include <gdiplus/flat_api.h>

using engine::Bitmap;
using engine::createChecked;
using engine::refuse;
using engine::withObject;

// The pixels are copied: the bitmap does not depend on the caller's memory
// once it is made. The header alone says how many bytes `gdiBitmapData`
// holds, so a caller's buffer must be as long as the header states.
GpStatus GdipCreateBitmapFromGdiDib(const BITMAPINFO* gdiBitmapInfo, void* gdiBitmapData, GpBitmap** bitmap)
{
    if (bitmap)
        *bitmap = nullptr;
    return createChecked<Bitmap>(bitmap, [&](std::unique_ptr<Bitmap>& made) -> GpStatus {
        if (!gdiBitmapInfo || !gdiBitmapData)
            return refuse();
        engine::DibLayout layout;
        ENGINE_PROPAGATE(engine::readDibInfo(*gdiBitmapInfo, layout));
        return engine::makeBitmapFromDib(layout, static_cast<const std::uint8_t*>(gdiBitmapData), made);
    });
}

// The palette gives the colours of a device-dependent bitmap of 4 or 8 bits
// only; a DIB section brings its own colour table.
GpStatus GdipCreateBitmapFromHBITMAP(HBITMAP hbitmap, HPALETTE hpalette, GpBitmap** bitmap)
{
    if (bitmap)
        *bitmap = nullptr;
    return createChecked<Bitmap>(bitmap, [&](std::unique_ptr<Bitmap>& made) -> GpStatus {
        engine::GdiPixels pixels;
        ENGINE_PROPAGATE(engine::readGdiBitmap(hbitmap, hpalette, pixels));
        return engine::makeBitmapFromDib(pixels.layout, pixels.bits, made);
    });
}

GpStatus GdipCreateHBITMAPFromBitmap(GpBitmap* bitmap, HBITMAP* hbitmapReturn, ARGB background)
{
    return withObject<Bitmap>(bitmap, [&](Bitmap& found) -> GpStatus {
        if (!hbitmapReturn)
            return refuse();
        return engine::makeHbitmap(found, background, *hbitmapReturn);
    });
}

GpStatus GdipCreateBitmapFromHICON(HICON hicon, GpBitmap** bitmap)
{
    if (bitmap)
        *bitmap = nullptr;
    return createChecked<Bitmap>(
        bitmap, [&](std::unique_ptr<Bitmap>& made) { return engine::makeBitmapFromIcon(hicon, made); });
}

GpStatus GdipCreateHICONFromBitmap(GpBitmap* bitmap, HICON* hiconReturn)
{
    return withObject<Bitmap>(bitmap, [&](Bitmap& found) -> GpStatus {
        if (!hiconReturn)
            return refuse();
        return engine::makeIconFromBitmap(found, *hiconReturn);
    });
}

// Modules on this platform carry no Windows resources, so no instance holds
// a bitmap of any name: the answer is the one for a resource that does not
// exist, an argument naming nothing.
GpStatus GdipCreateBitmapFromResource(HINSTANCE hInstance, const WCHAR* bitmapName, GpBitmap** bitmap)
{
    (void)hInstance;
    if (bitmap)
        *bitmap = nullptr;
    return createChecked<Bitmap>(bitmap, [&](std::unique_ptr<Bitmap>&) -> GpStatus {
        (void)bitmapName;
        return refuse();
    });
}
