// Hands a BITMAPINFO and pixels from the input to GdipCreateBitmapFromGdiDib,
// then reads the bitmap back and converts it to an HBITMAP and back again.
// Any DIB the engine accepts must also be accepted by CreateDIBSection, and
// all three ways of reading it (the DIB, the HBITMAP made from the bitmap,
// the DIB section made from the same header) must give the same opaque
// pixels.
//
// One input: two bytes (little-endian) giving the length of the BITMAPINFO,
// that many bytes of it, then the pixels. The BITMAPINFO is copied into a
// buffer large enough for the longest header, its masks and 256 colours, and
// the pixels into one as long as the header says they are, the rest zeros,
// so that the routine never reads past what a caller would have to give.
// Pictures whose pixels would take more than a megabyte are not passed on:
// what a larger one would show, a smaller one shows faster.

#include "fuzz_support.h"

#include <algorithm>

namespace quillory::fuzz {
namespace {

constexpr std::size_t InfoCapacity = 124 + 12 + 256 * 4;
constexpr std::uint64_t MostPixelBytes = std::uint64_t{1} << 20;
constexpr int MostPixelsCompared = 4096;

struct ObjectDeletion {
    void operator()(void* object) const { DeleteObject(object); }
};
using GdiOwner = std::unique_ptr<void, ObjectDeletion>;

// The bytes of pixels the header describes, when it is small enough to give.
std::uint64_t describedPixelBytes(const BITMAPINFOHEADER& header)
{
    const std::int64_t height = header.biHeight;
    const std::uint64_t rows = static_cast<std::uint64_t>(height < 0 ? -height : height);
    if (header.biWidth <= 0 || rows == 0 || header.biBitCount == 0 || header.biBitCount > 32)
        return MostPixelBytes + 1;
    const std::uint64_t stride = (static_cast<std::uint64_t>(header.biWidth) * header.biBitCount + 31) / 32 * 4;
    if (stride > MostPixelBytes || rows > MostPixelBytes)
        return MostPixelBytes + 1;
    return stride * rows;
}

std::vector<ARGB> readPixels(GpBitmap* bitmap, UINT width, UINT height)
{
    std::vector<ARGB> pixels;
    for (UINT index = 0; index < width * height && index < MostPixelsCompared; ++index) {
        ARGB colour = 0;
        Expect(
            GdipBitmapGetPixel(bitmap, static_cast<INT>(index % width), static_cast<INT>(index / width), &colour) == Ok,
            "a pixel inside the bitmap reads");
        pixels.push_back(colour);
    }
    return pixels;
}

void examine(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return;
    const std::size_t infoLength = std::min<std::size_t>(data[0] | (std::size_t{data[1]} << 8), size - 2);
    std::vector<std::uint8_t> info(InfoCapacity, 0);
    std::memcpy(info.data(), data + 2, std::min(infoLength, InfoCapacity));
    const auto* header = reinterpret_cast<const BITMAPINFOHEADER*>(info.data());
    const std::uint64_t pixelBytes = describedPixelBytes(*header);
    if (pixelBytes > MostPixelBytes)
        return;
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(pixelBytes), 0);
    const std::size_t given = size - 2 - infoLength;
    std::memcpy(pixels.data(), data + 2 + infoLength, std::min<std::size_t>(given, pixels.size()));

    GpBitmap* made = nullptr;
    const GpStatus status =
        GdipCreateBitmapFromGdiDib(reinterpret_cast<const BITMAPINFO*>(info.data()), pixels.data(), &made);
    if (status != Ok) {
        Expect(made == nullptr, "a refused DIB hands out no bitmap");
        return;
    }
    const ImageOwner bitmap(reinterpret_cast<GpImage*>(made));
    UINT width = 0;
    UINT height = 0;
    Expect(GdipGetImageWidth(bitmap.get(), &width) == Ok && GdipGetImageHeight(bitmap.get(), &height) == Ok,
        "the bitmap answers its size");
    Expect(static_cast<LONG>(width) == header->biWidth &&
            static_cast<std::int64_t>(height) == std::abs(static_cast<std::int64_t>(header->biHeight)),
        "the bitmap has the DIB's size");
    const std::vector<ARGB> fromDib = readPixels(made, width, height);
    for (const ARGB colour : fromDib)
        Expect(colour >> 24 == 0xFF, "a DIB's pixels are opaque");

    HBITMAP converted = nullptr;
    Expect(GdipCreateHBITMAPFromBitmap(made, &converted, 0xFF00FF00) == Ok, "an accepted DIB converts to an HBITMAP");
    const GdiOwner convertedOwner(converted);
    GpBitmap* back = nullptr;
    Expect(GdipCreateBitmapFromHBITMAP(converted, nullptr, &back) == Ok, "the HBITMAP reads back");
    const ImageOwner backOwner(reinterpret_cast<GpImage*>(back));
    Expect(readPixels(back, width, height) == fromDib, "the HBITMAP holds the DIB's pixels");

    void* sectionBits = nullptr;
    const GdiOwner section(CreateDIBSection(
        nullptr, reinterpret_cast<const BITMAPINFO*>(info.data()), DIB_RGB_COLORS, &sectionBits, nullptr, 0));
    Expect(section != nullptr && sectionBits != nullptr, "a DIB the engine accepts makes a DIB section");
    std::memcpy(sectionBits, pixels.data(), pixels.size());
    GpBitmap* fromSection = nullptr;
    Expect(GdipCreateBitmapFromHBITMAP(static_cast<HBITMAP>(section.get()), nullptr, &fromSection) == Ok,
        "the DIB section reads");
    const ImageOwner fromSectionOwner(reinterpret_cast<GpImage*>(fromSection));
    Expect(readPixels(fromSection, width, height) == fromDib, "the DIB section holds the DIB's pixels");
}

} // namespace
} // namespace quillory::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    quillory::fuzz::StartEngineOnce();
    quillory::fuzz::examine(data, size);
    return 0;
}
