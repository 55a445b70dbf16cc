// Makes an icon from bitmaps described by the input, reads it with
// GdipCreateBitmapFromHICON, and sends the bitmap round through
// GdipCreateHICONFromBitmap, which must give back exactly the same pixels.
//
// One input: a width and a height (1 to 64 each), a byte choosing the colour
// bitmap (none: a monochrome icon; a device-dependent bitmap or a DIB
// section of 1 to 32 bits, rows either way), a byte choosing whether the
// mask is a DIB section, then the pixels of the mask and of the colour
// bitmap, the rest zeros. A device-dependent colour bitmap of 4 or 8 bits
// has no colours without a palette, and its icon is rightly refused.

#include "fuzz_support.h"

#include <fuzzer/FuzzedDataProvider.h>

namespace quillory::fuzz {
namespace {

constexpr WORD BitCounts[] = {1, 4, 8, 16, 24, 32};

struct ObjectDeletion {
    void operator()(void* object) const { DeleteObject(object); }
};
using GdiOwner = std::unique_ptr<void, ObjectDeletion>;

struct IconDestruction {
    void operator()(HICON__* icon) const { DestroyIcon(icon); }
};
using IconOwner = std::unique_ptr<HICON__, IconDestruction>;

// A bitmap of the given shape whose pixels come from the input.
GdiOwner makeBitmap(FuzzedDataProvider& input, int width, int height, WORD bitCount, bool dibSection, bool topDown)
{
    if (!dibSection) {
        const std::size_t stride = (static_cast<std::size_t>(width) * bitCount + 15) / 16 * 2;
        std::vector<std::uint8_t> bits = input.ConsumeBytes<std::uint8_t>(stride * static_cast<std::size_t>(height));
        bits.resize(stride * static_cast<std::size_t>(height), 0);
        return GdiOwner(CreateBitmap(width, height, 1, bitCount, bits.data()));
    }
    struct {
        BITMAPINFOHEADER header;
        std::uint32_t colours[256];
    } info{};
    info.header.biSize = sizeof(BITMAPINFOHEADER);
    info.header.biWidth = width;
    info.header.biHeight = topDown ? -height : height;
    info.header.biPlanes = 1;
    info.header.biBitCount = bitCount;
    info.header.biCompression = BI_RGB;
    if (bitCount <= 8) {
        for (std::uint32_t& colour : info.colours)
            colour = input.ConsumeIntegral<std::uint32_t>() & 0x00FFFFFF;
    }
    void* bits = nullptr;
    GdiOwner section(
        CreateDIBSection(nullptr, reinterpret_cast<const BITMAPINFO*>(&info), DIB_RGB_COLORS, &bits, nullptr, 0));
    Expect(section != nullptr && bits != nullptr, "a small DIB section is made");
    const std::size_t bytes =
        (static_cast<std::size_t>(width) * bitCount + 31) / 32 * 4 * static_cast<std::size_t>(height);
    const std::vector<std::uint8_t> given = input.ConsumeBytes<std::uint8_t>(bytes);
    if (!given.empty())
        std::memcpy(bits, given.data(), given.size());
    return section;
}

std::vector<ARGB> readPixels(GpBitmap* bitmap, int width, int height)
{
    std::vector<ARGB> pixels;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            ARGB colour = 0;
            Expect(GdipBitmapGetPixel(bitmap, x, y, &colour) == Ok, "a pixel inside the bitmap reads");
            pixels.push_back(colour);
        }
    }
    return pixels;
}

void examine(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    const int width = input.ConsumeIntegralInRange(1, 64);
    const int height = input.ConsumeIntegralInRange(1, 64);
    const int colourChoice = input.ConsumeIntegralInRange(0, 24);
    const bool maskSection = input.ConsumeBool();
    const bool monochrome = colourChoice == 0;
    const bool colourSection = colourChoice > 12;
    const WORD colourBits = BitCounts[(colourChoice - 1 + 12) % 6];
    const bool topDown = colourChoice % 2 == 0;

    const GdiOwner mask = makeBitmap(input, width, monochrome ? height * 2 : height, 1, maskSection, !topDown);
    GdiOwner colour;
    if (!monochrome)
        colour = makeBitmap(input, width, height, colourBits, colourSection, topDown);
    Expect(mask != nullptr && (monochrome || colour != nullptr), "small bitmaps are made");
    ICONINFO parts{TRUE, 0, 0, static_cast<HBITMAP>(mask.get()), static_cast<HBITMAP>(colour.get())};
    const IconOwner icon(CreateIconIndirect(&parts));
    Expect(icon != nullptr, "an icon of matching bitmaps is made");

    GpBitmap* made = nullptr;
    const GpStatus status = GdipCreateBitmapFromHICON(icon.get(), &made);
    const bool colourless = !monochrome && !colourSection && (colourBits == 4 || colourBits == 8);
    if (colourless) {
        Expect(status == InvalidParameter && made == nullptr, "indices without a palette are refused");
        return;
    }
    Expect(status == Ok, "an icon reads");
    const ImageOwner bitmap(reinterpret_cast<GpImage*>(made));
    PixelFormat format = 0;
    UINT readWidth = 0;
    UINT readHeight = 0;
    Expect(GdipGetImagePixelFormat(bitmap.get(), &format) == Ok && format == PixelFormat32bppARGB,
        "an icon reads as 32bppARGB");
    Expect(GdipGetImageWidth(bitmap.get(), &readWidth) == Ok && GdipGetImageHeight(bitmap.get(), &readHeight) == Ok &&
            readWidth == static_cast<UINT>(width) && readHeight == static_cast<UINT>(height),
        "the bitmap has the icon's size");
    const std::vector<ARGB> first = readPixels(made, width, height);

    HICON again = nullptr;
    Expect(GdipCreateHICONFromBitmap(made, &again) == Ok, "the bitmap makes an icon");
    const IconOwner againOwner(again);
    GpBitmap* back = nullptr;
    Expect(GdipCreateBitmapFromHICON(again, &back) == Ok, "that icon reads");
    const ImageOwner backOwner(reinterpret_cast<GpImage*>(back));
    Expect(readPixels(back, width, height) == first, "an icon made from a bitmap gives back its pixels");
}

} // namespace
} // namespace quillory::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    quillory::fuzz::StartEngineOnce();
    quillory::fuzz::examine(data, size);
    return 0;
}
