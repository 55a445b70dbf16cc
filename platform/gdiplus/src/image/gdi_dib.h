#pragma once

// Device-independent bitmaps as callers hand them over: a BITMAPINFO (a
// header, the masks of a BI_BITFIELDS bitmap, a colour table) and the rows
// of pixels it describes. Reading one is bounded by the header's own sizes:
// nothing past the colour table the header announces is read from the
// BITMAPINFO, and nothing past height * stride bytes from the pixels.

#include "image/bitmap.h"

#include <gdiplus/flat_types.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace engine {

struct DibLayout {
    int width = 0;
    int height = 0; // rows, positive
    bool topDown = false;
    unsigned bitCount = 0; // 1, 4, 8, 16, 24 or 32
    DWORD compression = BI_RGB;
    // Red, green, blue and alpha masks of a 16 or 32 bit pixel. Alpha is
    // only a 32-bit BI_RGB pixel's top byte, which a DIB uses for alpha
    // only where the reader says so (icons).
    std::uint32_t masks[4] = {};
    std::vector<ARGB> colours; // a colour table of up to 2^bitCount opaque colours
    std::size_t stride = 0;    // bytes from one row to the next
    std::size_t infoBytes = 0; // bytes of the BITMAPINFO, colour table included
    std::size_t pixelBytes = 0;
};

// Reads `info`: a header of 40, 52, 56, 108 or 124 bytes, a width above 0,
// a height other than 0, one plane, 1, 4, 8, 16, 24 or 32 bits, BI_RGB or
// (16 and 32 bits) BI_BITFIELDS with contiguous, disjoint, non-empty masks,
// at most 2^bits colours, a biSizeImage that is 0 or holds the pixels, and
// pixels within the engine's block limit. InvalidParameter otherwise (a
// header that lies about its sizes included).
GpStatus readDibInfo(const BITMAPINFO& info, DibLayout& layout);

// The pixel format a bitmap made from `layout` has, as the interface gives
// it: indexed formats for 1, 4 and 8 bits, RGB555 or RGB565 for 16 bits
// with those masks, 24bppRGB, and 32bppRGB for 32 bits and for other masks.
PixelFormat dibPixelFormat(const DibLayout& layout);

// Row y (0 the top row) of the pixels at `bits` as straight ARGB, opaque
// unless `withAlpha` asks for a 32-bit BI_RGB pixel's top byte as alpha. An
// index past the colour table reads as opaque black.
void readDibRow(const DibLayout& layout, const std::uint8_t* bits, int y, ARGB* row, bool withAlpha);

// A new bitmap holding a copy of the pixels at `bits`, in dibPixelFormat;
// an indexed one has the colour table as its palette (an index past its end
// reads as opaque black). OutOfMemory when memory runs out.
GpStatus makeBitmapFromDib(const DibLayout& layout, const std::uint8_t* bits, std::unique_ptr<Bitmap>& result);

} // namespace engine
