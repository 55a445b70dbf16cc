/*
 * Converts between icon handles and engine bitmaps. makeBitmapFromIcon reads the icon's mask and
 * colour bitmaps as DIB pixels. It picks where alpha comes from, then builds each 32bppARGB row
 * from a mask row and a picture row. makeIconFromBitmap fills a top-down 32-bit colour DIB section
 * and a 1-bit mask section from getPixel, then hands both to CreateIconIndirect. GdiObjectOwner
 * deletes every GDI bitmap made or received, on every return path.
 */
#include "image/gdi_icon_conversion.h"

#include "core/checked_size.h"
#include "core/failure.h"
#include "image/gdi_bitmap_conversion.h"
#include "image/gdi_handles.h"

#include <cstring>
#include <vector>

namespace engine {

namespace {

// Whether a mask pixel, read as a colour, is set: anything but black.
bool maskSet(ARGB colour)
{
    // The top byte is ignored; any non-zero red, green or blue counts as set.
    return (colour & 0x00FFFFFF) != 0;
}

// Whether a 32-bit colour bitmap carries alpha of its own.
bool carriesAlpha(const GdiPixels& colour)
{
    // Only 32-bit BI_RGB pixels can carry alpha.
    if (colour.layout.bitCount != 32 || colour.layout.compression != BI_RGB)
        return false;
    std::vector<ARGB> row(static_cast<std::size_t>(colour.layout.width));
    for (int y = 0; y < colour.layout.height; ++y) {
        readDibRow(colour.layout, colour.bits, y, row.data(), true);
        for (const ARGB pixel : row) {
            // One non-zero alpha byte anywhere is enough. An all-zero alpha channel counts as
            // none, so the mask decides transparency instead.
            if (pixel >> 24 != 0)
                return true;
        }
    }
    return false;
}

} // namespace

GpStatus makeBitmapFromIcon(HICON icon, std::unique_ptr<Bitmap>& result)
{
    ICONINFO parts{};
    if (!GetIconInfo(icon, &parts))
        return fail(InvalidParameter);
    // The parts are copies that are ours to delete.
    const GdiObjectOwner maskOwner(parts.hbmMask);
    // A monochrome icon has no colour bitmap; an owner of null deletes nothing.
    const GdiObjectOwner colourOwner(parts.hbmColor);
    GdiPixels mask;
    ENGINE_PROPAGATE(readGdiBitmap(parts.hbmMask, nullptr, mask));
    const bool monochrome = parts.hbmColor == nullptr;
    GdiPixels colour;
    if (!monochrome)
        ENGINE_PROPAGATE(readGdiBitmap(parts.hbmColor, nullptr, colour));
    const int width = mask.layout.width;
    // A monochrome mask stacks the AND half above the XOR half, so a 32x64 mask gives a 32x32
    // picture. An odd height drops the last row.
    const int height = monochrome ? mask.layout.height / 2 : mask.layout.height;
    // A one-row monochrome mask, or colour and mask sizes that differ, is refused.
    if (height == 0 || (!monochrome && (colour.layout.width != width || colour.layout.height != height)))
        return fail(InvalidParameter);
    const bool alphaFromColour = !monochrome && carriesAlpha(colour);

    std::unique_ptr<Bitmap> made;
    ENGINE_PROPAGATE(Bitmap::create(width, height, 0, PixelFormat32bppARGB, nullptr, made));
    PixelSurface& surface = made->surface();
    std::vector<ARGB> andRow(static_cast<std::size_t>(width));
    std::vector<ARGB> pictureRow(static_cast<std::size_t>(width));
    for (int y = 0; y < height; ++y) {
        readDibRow(mask.layout, mask.bits, y, andRow.data(), false);
        if (monochrome)
            readDibRow(mask.layout, mask.bits, y + height, pictureRow.data(), false);
        else
            readDibRow(colour.layout, colour.bits, y, pictureRow.data(), alphaFromColour);
        for (int x = 0; x < width; ++x) {
            ARGB& pixel = pictureRow[static_cast<std::size_t>(x)];
            if (monochrome)
                pixel = maskSet(pixel) ? 0xFFFFFFFF : 0xFF000000;
            // A set AND bit clears alpha but keeps the colour bits.
            if (!alphaFromColour && maskSet(andRow[static_cast<std::size_t>(x)]))
                pixel &= 0x00FFFFFF;
        }
        storeRow(surface.format(), pictureRow.data(), surface.overwriteRow(y).data(), width);
    }
    result = std::move(made);
    return Ok;
}

GpStatus makeIconFromBitmap(Bitmap& bitmap, HICON& result)
{
    const int width = bitmap.width();
    const int height = bitmap.height();
    // width * 4 is computed in 64 bits, and its product with height is checked against the block
    // limit.
    const auto bytes = checkedMultiply(static_cast<std::uint64_t>(width) * 4, static_cast<std::uint64_t>(height));
    if (!bytes || *bytes > MaximumBlockBytes)
        return fail(OutOfMemory);

    BITMAPINFO colourInfo{};
    colourInfo.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    colourInfo.bmiHeader.biWidth = width;
    // A negative height makes both sections top-down, so row y starts at y * stride.
    colourInfo.bmiHeader.biHeight = -height;
    colourInfo.bmiHeader.biPlanes = 1;
    colourInfo.bmiHeader.biBitCount = 32;
    colourInfo.bmiHeader.biCompression = BI_RGB;
    void* colourBits = nullptr;
    const GdiObjectOwner colour(CreateDIBSection(nullptr, &colourInfo, DIB_RGB_COLORS, &colourBits, nullptr, 0));

    struct {
        BITMAPINFOHEADER header;
        RGBQUAD colours[2];
    } maskInfo{};
    // The mask copies the colour header, so it has the same size and row order. Entry 0 stays zero
    // (black) and entry 1 is white.
    maskInfo.header = colourInfo.bmiHeader;
    maskInfo.header.biBitCount = 1;
    maskInfo.header.biClrUsed = 2;
    maskInfo.colours[1] = RGBQUAD{0xFF, 0xFF, 0xFF, 0};
    void* maskBits = nullptr;
    const GdiObjectOwner mask(CreateDIBSection(
        nullptr, reinterpret_cast<const BITMAPINFO*>(&maskInfo), DIB_RGB_COLORS, &maskBits, nullptr, 0));
    if (!colour.get() || !mask.get() || !colourBits || !maskBits)
        return fail(OutOfMemory);

    const std::size_t colourStride = static_cast<std::size_t>(width) * 4;
    // Mask rows are padded to 32-bit boundaries: a width of 33 gives (33 + 31) / 32 * 4 = 8 bytes.
    // Colour rows of width * 4 need no padding.
    const std::size_t maskStride = (static_cast<std::size_t>(width) + 31) / 32 * 4;
    for (int y = 0; y < height; ++y) {
        auto* colourRow = static_cast<std::uint8_t*>(colourBits) + static_cast<std::size_t>(y) * colourStride;
        auto* maskRow = static_cast<std::uint8_t*>(maskBits) + static_cast<std::size_t>(y) * maskStride;
        for (int x = 0; x < width; ++x) {
            ARGB pixel = 0;
            // A failing getPixel returns at once; the owners delete both sections.
            ENGINE_PROPAGATE(bitmap.getPixel(x, y, pixel));
            // An ARGB stored little-endian gives bytes blue, green, red, alpha: the 32-bit DIB
            // pixel layout.
            std::memcpy(colourRow + static_cast<std::size_t>(x) * 4, &pixel, 4);
            // Only an alpha of exactly zero sets the mask bit. For x = 10, that is byte 1, bit
            // 0x80 >> 2 = 0x20.
            if (pixel >> 24 == 0)
                maskRow[x / 8] |= static_cast<std::uint8_t>(0x80u >> (x % 8));
        }
    }
    // TRUE makes an icon, not a cursor, with hotspot 0, 0; mask comes before colour.
    ICONINFO parts{TRUE, 0, 0, static_cast<HBITMAP>(mask.get()), static_cast<HBITMAP>(colour.get())};
    // The icon keeps copies; the bitmaps made here go when their owners do.
    const HICON made = CreateIconIndirect(&parts);
    if (!made)
        return fail(OutOfMemory);
    result = made;
    return Ok;
}

} // namespace engine
