#pragma once

// Pixels between the engine's bitmaps and icons of the Windows stand-ins.

#include "image/bitmap.h"

#include <win32/win32.h>

#include <memory>

namespace engine {

// A new 32bppARGB bitmap of the icon's picture. Alpha comes from a 32-bit
// colour bitmap that has any (a pixel's top byte not zero somewhere);
// otherwise from the mask: a set mask bit is a transparent pixel. A
// monochrome icon's mask holds the AND half above the XOR half, whose set
// bits are white. InvalidParameter for an unknown icon.
GpStatus makeBitmapFromIcon(HICON icon, std::unique_ptr<Bitmap>& result);

// A new icon of `bitmap`: a 32-bit colour bitmap keeping its straight
// alpha, and a mask whose bits are set where the bitmap is wholly
// transparent. The caller destroys it with DestroyIcon. OutOfMemory when it
// cannot be made.
GpStatus makeIconFromBitmap(Bitmap& bitmap, HICON& result);

} // namespace engine
