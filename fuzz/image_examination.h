// What a decoded image says about itself, read through the flat routines the
// way a program would: its size, format, flags and resolution, and the colours
// of its first pixels.
#pragma once

#include "fuzz_support.h"

#include <algorithm>
#include <cstring>

namespace quillory::fuzz {

// Pixels read from one image at most: the first rows of a huge picture tell
// as much about a decoder's row handling as all of them, at a fraction of
// the time.
constexpr std::uint64_t PixelsExamined = 16384;

struct ImageFacts {
    UINT width = 0;
    UINT height = 0;
    PixelFormat pixelFormat = 0;
    UINT flags = 0;
    GUID rawFormat{};
    REAL horizontalResolution = 0;
    REAL verticalResolution = 0;
    UINT columnsRead = 0;
    UINT rowsRead = 0;
    std::vector<ARGB> pixels; // rowsRead rows of columnsRead pixels
};

inline bool SameGuid(const GUID& left, const GUID& right)
{
    return std::memcmp(&left, &right, sizeof(GUID)) == 0;
}

inline ImageFacts Examine(GpImage* image)
{
    ImageFacts facts;
    Expect(GdipGetImageWidth(image, &facts.width) == Ok, "GdipGetImageWidth failed on a decoded image");
    Expect(GdipGetImageHeight(image, &facts.height) == Ok, "GdipGetImageHeight failed on a decoded image");
    Expect(facts.width > 0 && facts.height > 0, "a decoded image has no pixels");
    Expect(GdipGetImagePixelFormat(image, &facts.pixelFormat) == Ok, "GdipGetImagePixelFormat failed");
    // A routine not yet real answers NotImplemented; anything else must be Ok.
    const GpStatus flagsStatus = GdipGetImageFlags(image, &facts.flags);
    Expect(flagsStatus == Ok || flagsStatus == NotImplemented, "GdipGetImageFlags failed");
    Expect(GdipGetImageRawFormat(image, &facts.rawFormat) == Ok, "GdipGetImageRawFormat failed");
    Expect(GdipGetImageHorizontalResolution(image, &facts.horizontalResolution) == Ok,
        "GdipGetImageHorizontalResolution failed");
    Expect(GdipGetImageVerticalResolution(image, &facts.verticalResolution) == Ok,
        "GdipGetImageVerticalResolution failed");

    facts.columnsRead = static_cast<UINT>(std::min<std::uint64_t>(facts.width, PixelsExamined));
    facts.rowsRead = static_cast<UINT>(std::min<std::uint64_t>(facts.height, PixelsExamined / facts.columnsRead));
    facts.pixels.reserve(std::size_t{facts.columnsRead} * facts.rowsRead);
    GpBitmap* bitmap = image;
    for (UINT y = 0; y < facts.rowsRead; ++y) {
        for (UINT x = 0; x < facts.columnsRead; ++x) {
            ARGB colour = 0;
            GpStatus status = GdipBitmapGetPixel(bitmap, static_cast<INT>(x), static_cast<INT>(y), &colour);
            Expect(status == Ok,
                "GdipBitmapGetPixel(" + std::to_string(x) + ", " + std::to_string(y) +
                    ") inside the image gave status " + std::to_string(status));
            facts.pixels.push_back(colour);
        }
    }
    // Just outside the picture is refused, never read.
    ARGB outside = 0;
    Expect(GdipBitmapGetPixel(bitmap, static_cast<INT>(facts.width), 0, &outside) != Ok,
        "GdipBitmapGetPixel past the right edge was not refused");
    Expect(GdipBitmapGetPixel(bitmap, 0, static_cast<INT>(facts.height), &outside) != Ok,
        "GdipBitmapGetPixel past the bottom edge was not refused");
    return facts;
}

} // namespace quillory::fuzz
