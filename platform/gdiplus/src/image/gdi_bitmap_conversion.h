#pragma once

// Pixels between the engine's bitmaps and GDI bitmaps (DIB sections and
// device-dependent bitmaps) of the Windows stand-ins.

#include "image/bitmap.h"
#include "image/gdi_dib.h"

#include <win32/win32.h>

#include <cstdint>
#include <vector>

namespace engine {

// A GDI bitmap's pixels read as a DIB: the layout and the bytes it
// describes, which are the DIB section's own memory (valid while the bitmap
// lives) or a copy of a device-dependent bitmap's.
struct GdiPixels {
    DibLayout layout;
    const std::uint8_t* bits = nullptr;
    std::vector<std::uint8_t> copy;
};

// Reads `bitmap`. A DIB section's colours are its own; a device-dependent
// bitmap's colours at 4 and 8 bits come from `palette` (missing entries
// read as black), at 1 bit they are black and white, as for any monochrome
// bitmap. InvalidParameter for an unknown bitmap, or an unknown or missing
// palette where colours are needed.
GpStatus readGdiBitmap(HBITMAP bitmap, HPALETTE palette, GdiPixels& pixels);

// A new 32-bit bottom-up DIB section holding `bitmap` composited over
// `background`: an opaque pixel is copied, a translucent one blended (source
// over), so the background shows only where the bitmap is not opaque. The
// caller deletes it with DeleteObject. OutOfMemory when it cannot be made.
GpStatus makeHbitmap(Bitmap& bitmap, ARGB background, HBITMAP& result);

// `colour` over `background`, both straight ARGB.
ARGB compositeOver(ARGB colour, ARGB background);

} // namespace engine
