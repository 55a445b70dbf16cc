/*
 * Converts between GDI bitmaps and the engine's bitmaps. readGdiBitmap asks GetObjectW what kind
 * of bitmap a handle is and builds a BITMAPINFO for readDibInfo. A DIB section keeps its own
 * header, masks and colour table, and its pixels are read in place. A device-dependent bitmap gets
 * a top-down header, colours from the caller's palette, and a copy of its bits with its own
 * stride. makeHbitmap goes the other way, compositing each pixel over a background into a new
 * 32-bit DIB section.
 */
#include "image/gdi_bitmap_conversion.h"

#include "core/checked_size.h"
#include "core/failure.h"
#include "image/color_math.h"
#include "image/gdi_handles.h"

#include <cstring>

namespace engine {

namespace {

// A BITMAPINFO with room for the masks and the largest colour table.
struct FullBitmapInfo {
    BITMAPINFOHEADER header{};
    // Three slots hold the BI_BITFIELDS masks and 256 hold the largest colour table (2^8
    // RGBQUADs); the tail follows the header where bmiColors would.
    std::uint32_t tail[3 + 256]{};

    const BITMAPINFO& info() const { return *reinterpret_cast<const BITMAPINFO*>(this); }
    BITMAPINFO* writable() { return reinterpret_cast<BITMAPINFO*>(this); }
};

void setQuad(std::uint32_t& slot, ARGB colour)
{
    // The alpha byte is dropped, so the RGBQUAD's reserved byte stays zero.
    slot = colour & 0x00FFFFFF;
}

GpStatus readDibSection(HBITMAP bitmap, const DIBSECTION& section, GdiPixels& pixels)
{
    // A section without pixel memory has nothing to read in place.
    if (!section.dsBm.bmBits)
        return fail(InvalidParameter);
    FullBitmapInfo info;
    info.header = section.dsBmih;
    // Only the plain header precedes the masks and table here, so biSize must say so for
    // readDibInfo to find them.
    info.header.biSize = sizeof(BITMAPINFOHEADER);
    if (info.header.biCompression == BI_BITFIELDS)
        std::memcpy(info.tail, section.dsBitfields, sizeof section.dsBitfields);
    if (info.header.biBitCount <= 8) {
        // The colour table is not part of a DIBSECTION; the stand-ins give
        // it through GetDIBits, which wants a device context.
        ScreenContext screen;
        FullBitmapInfo table;
        table.header.biSize = sizeof(BITMAPINFOHEADER);
        // The copy below takes 4 << biBitCount bytes: at 8 bits that is 1024 bytes, 256 entries,
        // which the tail holds.
        table.header.biBitCount = info.header.biBitCount;
        table.header.biCompression = BI_RGB;
        // Zero scan lines and null bits ask GetDIBits for the colour table alone; a failure, or no
        // screen context, is refused as a bad handle.
        if (!screen.get() || GetDIBits(screen.get(), bitmap, 0, 0, nullptr, table.writable(), DIB_RGB_COLORS) == 0)
            return fail(InvalidParameter);
        // The section's header still says how many of them there are.
        std::memcpy(info.tail, table.tail, sizeof(RGBQUAD) << info.header.biBitCount);
    }
    ENGINE_PROPAGATE(readDibInfo(info.info(), pixels.layout));
    pixels.bits = static_cast<const std::uint8_t*>(section.dsBm.bmBits);
    return Ok;
}

GpStatus readDeviceBitmap(HBITMAP bitmap, HPALETTE palette, const BITMAP& record, GdiPixels& pixels)
{
    FullBitmapInfo info;
    info.header.biSize = sizeof(BITMAPINFOHEADER);
    info.header.biWidth = record.bmWidth;
    // A negative height makes the rows top-down, the order GetBitmapBits returns them in.
    info.header.biHeight = -record.bmHeight;
    info.header.biPlanes = 1;
    info.header.biBitCount = record.bmBitsPixel;
    info.header.biCompression = BI_RGB;
    // In a monochrome bitmap, index 0 is black and index 1 is white.
    if (record.bmBitsPixel == 1) {
        setQuad(info.tail[0], 0xFF000000);
        setQuad(info.tail[1], 0xFFFFFFFF);
    } else if (record.bmBitsPixel <= 8) {
        // A device-dependent bitmap's indices mean nothing without the
        // palette the caller gives.
        const UINT entries = palette ? GetPaletteEntries(palette, 0, 0, nullptr) : 0;
        if (entries == 0)
            return fail(InvalidParameter);
        // The bitmap's colours are the palette's first entries, as many as
        // its indices reach.
        PALETTEENTRY read[256] = {};
        // At most 2^bits entries are read, 16 at 4 bits; slots past `copied` stay zero, and
        // biClrUsed records how many came.
        const UINT copied = GetPaletteEntries(palette, 0, 1u << record.bmBitsPixel, read);
        for (UINT index = 0; index < copied; ++index)
            setQuad(info.tail[index], makeArgb(0xFF, read[index].peRed, read[index].peGreen, read[index].peBlue));
        info.header.biClrUsed = copied;
    }
    ENGINE_PROPAGATE(readDibInfo(info.info(), pixels.layout));
    // The stand-ins keep device-dependent rows padded to 2 bytes, not 4.
    const auto stride = static_cast<std::size_t>(record.bmWidthBytes);
    const std::uint64_t rowBits = static_cast<std::uint64_t>(record.bmWidth) * record.bmBitsPixel;
    // A 4-bit row 10 pixels wide needs 40 bits; a 6-byte stride (2-byte padding) holds 48, so it
    // passes. A shorter stride is refused.
    if (stride * 8 < rowBits)
        return fail(InvalidParameter);
    const std::size_t bytes = stride * static_cast<std::size_t>(record.bmHeight);
    // The copy is laid out with the device bitmap's own stride and size, so these replace what
    // readDibInfo derived.
    pixels.layout.stride = stride;
    pixels.layout.pixelBytes = bytes;
    pixels.copy.resize(bytes);
    // A short read is refused rather than leaving part of the copy unfilled.
    if (GetBitmapBits(bitmap, static_cast<LONG>(bytes), pixels.copy.data()) != static_cast<LONG>(bytes))
        return fail(InvalidParameter);
    pixels.bits = pixels.copy.data();
    return Ok;
}

} // namespace

GpStatus readGdiBitmap(HBITMAP bitmap, HPALETTE palette, GdiPixels& pixels)
{
    DIBSECTION section{};
    const int answered = GetObjectW(bitmap, sizeof section, &section);
    // GetObjectW returns the size it filled: a DIBSECTION's for a DIB section, a BITMAP's for a
    // device-dependent bitmap; anything else, such as 0, is refused.
    if (answered == static_cast<int>(sizeof(DIBSECTION)))
        return readDibSection(bitmap, section, pixels);
    if (answered == static_cast<int>(sizeof(BITMAP)))
        return readDeviceBitmap(bitmap, palette, section.dsBm, pixels);
    return fail(InvalidParameter);
}

ARGB compositeOver(ARGB colour, ARGB background)
{
    const std::uint32_t alpha = alphaOf(colour);
    if (alpha == 0xFF)
        return colour;
    // Straight alpha: the background's share is its own alpha times what
    // the colour leaves uncovered.
    const std::uint32_t behind = divide255(alphaOf(background) * (0xFF - alpha));
    const std::uint32_t total = alpha + behind;
    // When both are fully transparent, the result is transparent black.
    if (total == 0)
        return 0;
    const auto mix = [&](std::uint32_t front, std::uint32_t back) {
        // A colour with alpha 128 and red 255 over opaque blue gives behind 127 and total 255, so
        // red is (32640 + 127) / 255 = 128, blue is (32385 + 127) / 255 = 127, and the result is
        // opaque.
        return (front * alpha + back * behind + total / 2) / total;
    };
    return makeArgb(total, mix(redOf(colour), redOf(background)), mix(greenOf(colour), greenOf(background)),
        mix(blueOf(colour), blueOf(background)));
}

GpStatus makeHbitmap(Bitmap& bitmap, ARGB background, HBITMAP& result)
{
    const int width = bitmap.width();
    const int height = bitmap.height();
    // The size is checked against the block limit before GDI is asked for memory.
    const auto bytes = checkedMultiply(static_cast<std::uint64_t>(width) * 4, static_cast<std::uint64_t>(height));
    if (!bytes || *bytes > MaximumBlockBytes)
        return fail(OutOfMemory);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    // A positive height makes the section bottom-up, so bitmap row y lands at section row height -
    // 1 - y.
    info.bmiHeader.biHeight = height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    GdiObjectOwner made(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!made.get() || !bits)
        return fail(OutOfMemory);
    const auto stride = static_cast<std::size_t>(width) * 4;
    for (int y = 0; y < height; ++y) {
        auto* row = static_cast<std::uint8_t*>(bits) + static_cast<std::size_t>(height - 1 - y) * stride;
        for (int x = 0; x < width; ++x) {
            ARGB colour = 0;
            // If a pixel cannot be read, the copy stops with that status and the section is not
            // handed out.
            ENGINE_PROPAGATE(bitmap.getPixel(x, y, colour));
            const ARGB blended = compositeOver(colour, background);
            std::memcpy(row + static_cast<std::size_t>(x) * 4, &blended, 4);
        }
    }
    // Releasing hands the section to the caller, who deletes it.
    result = static_cast<HBITMAP>(made.release());
    return Ok;
}

} // namespace engine
