#pragma once

#include "codecs/codec.h"

#include <gdiplus/flat_types.h>

#include <cstddef>
#include <vector>

namespace engine {

// BMP files. Decoding reads BITMAPCOREHEADER (three-byte palette entries)
// and BITMAPINFOHEADER to BITMAPV5HEADER files of 1, 4, 8, 16, 24 and 32 bits
// per pixel, rows bottom-up or top-down, BI_RGB, BI_RLE8, BI_RLE4 or bit
// fields. The result keeps the file's layout where a pixel format has it:
// 1, 4 and 8 bpp files (run-length coded ones included) become indexed
// bitmaps with the file's palette, 24-bit files 24bppRGB, 16-bit files
// 16bppRGB555 or 16bppRGB565 for those masks, 32-bit BI_RGB files 32bppRGB
// (their fourth byte is kept but not alpha, as the platform reads them), and
// files whose masks give alpha 32bppARGB; other masks become 32bppRGB. Pixels
// a run-length file skips hold index 0. The resolution is the header's pixels
// per metre (96 dpi where it is 0). Anything malformed or truncated answers
// OutOfMemory, the interface's status for data it cannot make an image from,
// before the pixels are allocated.
GpStatus decodeBmp(std::span<const std::uint8_t> file, std::unique_ptr<Bitmap>& result);

// Decodes a BMP file from `stream`'s position when its rows are stored as
// the bitmap keeps them (uncompressed, in a format of their own layout),
// reading each row from the stream straight into the bitmap instead of
// reading the whole file first; the stream is then at its end and `decoded`
// is true. For any other file, and whenever something is amiss, `decoded`
// is false and the stream is back where it was, for the whole-file
// decoding to read and judge. Win32Error when it cannot be put back.
GpStatus decodeBmpFromStream(IStream* stream, std::unique_ptr<Bitmap>& result, bool& decoded);

// Writes a BITMAPFILEHEADER and a BITMAPINFOHEADER (BI_RGB, positive height:
// rows bottom-up, each padded to 4 bytes), the palette if any, then the rows:
//   1, 4 and 8 bpp indexed bitmaps at their depth with their palette (alpha
//     dropped);
//   24bppRGB and 48bppRGB with 24 bits per pixel;
//   every other format with 32, bytes B, G, R, A: ARGB and RGB bitmaps byte
//     for byte (alpha kept in the fourth byte), premultiplied ones
//     un-premultiplied, 16-bit and 64-bit ones converted.
// 16bppGrayScale is refused with InvalidParameter, before anything is
// written. The resolution is the bitmap's, in pixels per metre.
// ValueOverflow for a bitmap whose file would exceed 4 GiB.
GpStatus encodeBmp(Bitmap& bitmap, ByteSink& sink);

// A device-independent bitmap as it is stored inside another file (an icon
// image): an info or core header, masks, palette and rows, with no file
// header. `rows` are straight ARGB, top row first.
struct DibPixels {
    int width = 0;
    int height = 0;
    std::vector<ARGB> rows;
    // Where the colour rows end in the DIB, which is where an icon's
    // transparency mask starts.
    std::size_t pixelsEnd = 0;
};

// Reads the DIB at the start of `dib` whose header gives `heightDivisor`
// times the picture's height (2 for icons: colour rows and mask rows). With
// `fourthByteIsAlpha`, a 32-bit BI_RGB DIB's fourth byte is alpha. BI_RGB
// and bit fields only; OutOfMemory for anything malformed or truncated,
// before allocating.
GpStatus readDibPixels(std::span<const std::uint8_t> dib, int heightDivisor, bool fourthByteIsAlpha, DibPixels& result);

} // namespace engine
