/*
 * Turns a caller's BITMAPINFO and pixel rows into engine data. readDibInfo checks the header and
 * builds a DibLayout: its masks, colour table as opaque ARGB, row stride and byte counts.
 * Everything else reads pixels only through that layout, so readDibInfo must succeed first, and
 * the pixels at `bits` must span layout.pixelBytes. makeBitmapFromDib picks a format with
 * dibPixelFormat. It then copies rows unchanged where the bitmap's format matches the DIB's
 * layout. Otherwise it decodes each row to ARGB with readDibRow and stores it in the bitmap's
 * format.
 */
#include "image/gdi_dib.h"

#include "core/checked_size.h"
#include "core/failure.h"

#include <bit>
#include <cstddef>
#include <cstring>

namespace engine {

namespace {

// The header sizes readDibInfo accepts; any other biSize makes it fail with InvalidParameter.
bool isHeaderSize(DWORD size)
{
    return size == 40 || size == 52 || size == 56 || size == 108 || size == 124;
}

bool isContiguous(std::uint32_t mask)
{
    // mask & (~mask + 1) isolates the lowest set bit. Adding that bit carries through a run of
    // ones starting there, so the sum shares no bit with a contiguous mask. For 0x03E0: 0x03E0 +
    // 0x20 = 0x0400, and 0x0400 & 0x03E0 = 0. For 0x0500: 0x0500 + 0x100 = 0x0600, and 0x0600 &
    // 0x0500 = 0x0400, which is rejected.
    return mask != 0 && ((mask + (mask & (~mask + 1))) & mask) == 0;
}

// A channel under `mask` scaled to 8 bits, rounding to nearest.
std::uint32_t channel(std::uint32_t value, std::uint32_t mask)
{
    if (mask == 0)
        return 0;
    // The mask is never zero here, so countr_zero gives the position of its lowest bit.
    const unsigned shift = static_cast<unsigned>(std::countr_zero(mask));
    // Both values are 64-bit so that level * 255 cannot overflow for a 32-bit-wide mask.
    const std::uint64_t most = mask >> shift;
    const std::uint64_t level = (value & mask) >> shift;
    // Scales 0..most to 0..255 rounding to nearest. For the 5-bit mask 0x7C00, most is 31, and
    // level 16 gives (4080 + 15) / 31 = 132.
    return static_cast<std::uint32_t>((level * 255 + most / 2) / most);
}

std::uint32_t readLittleEndian(const std::uint8_t* bytes, unsigned count)
{
    // Byte i supplies bits 8i up. With count 2 and bytes {0x1F, 0x7C}, the value is 0x7C1F.
    std::uint32_t value = 0;
    for (unsigned index = 0; index < count; ++index)
        value |= static_cast<std::uint32_t>(bytes[index]) << (8 * index);
    return value;
}

// Red, green, blue masks. The 555 and 888 sets are the BI_RGB defaults; 565 is only recognised by
// dibPixelFormat.
constexpr std::uint32_t Masks555[3] = {0x7C00, 0x03E0, 0x001F};
constexpr std::uint32_t Masks565[3] = {0xF800, 0x07E0, 0x001F};
constexpr std::uint32_t Masks888[3] = {0xFF0000, 0x00FF00, 0x0000FF};

bool masksAre(const DibLayout& layout, const std::uint32_t (&masks)[3])
{
    // Compares only red, green and blue; the alpha mask in masks[3] is ignored.
    return layout.masks[0] == masks[0] && layout.masks[1] == masks[1] && layout.masks[2] == masks[2];
}

} // namespace

GpStatus readDibInfo(const BITMAPINFO& info, DibLayout& layout)
{
    const BITMAPINFOHEADER& header = info.bmiHeader;
    const unsigned bits = header.biBitCount;
    // INT32_MIN is refused because negating it for a top-down height would overflow.
    if (!isHeaderSize(header.biSize) || header.biWidth <= 0 || header.biHeight == 0 || header.biHeight == INT32_MIN ||
        header.biPlanes != 1 || (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32))
        return fail(InvalidParameter);
    DibLayout read;
    read.width = header.biWidth;
    // A negative height marks rows stored top row first.
    read.topDown = header.biHeight < 0;
    read.height = read.topDown ? -header.biHeight : header.biHeight;
    read.bitCount = bits;
    read.compression = header.biCompression;
    // Masks and colour table lie past the header, so they are read through a byte view bounded by
    // biSize and the colour count.
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(&info);
    std::size_t colourOffset = header.biSize;
    if (read.compression == BI_BITFIELDS) {
        if (bits != 16 && bits != 32)
            return fail(InvalidParameter);
        // The masks sit at byte 40 either way: just after a 40-byte header,
        // or inside a longer one.
        std::memcpy(read.masks, bytes + 40, 3 * sizeof(std::uint32_t));
        // A 40-byte header holds no masks, so its colour table starts 12 bytes later; longer
        // headers hold them inside.
        if (header.biSize == 40)
            colourOffset += 3 * sizeof(std::uint32_t);
        const std::uint32_t all = read.masks[0] | read.masks[1] | read.masks[2];
        for (int index = 0; index < 3; ++index) {
            if (!isContiguous(read.masks[index]))
                return fail(InvalidParameter);
        }
        // Masks must not share bits, and a 16-bit pixel's masks must fit in 16 bits.
        if ((read.masks[0] & read.masks[1]) || (read.masks[0] & read.masks[2]) || (read.masks[1] & read.masks[2]) ||
            (bits == 16 && all > 0xFFFF))
            return fail(InvalidParameter);
    } else if (read.compression == BI_RGB) {
        // BI_RGB with 1, 4 or 8 bits leaves every mask zero; only 32 bits gets an alpha mask.
        if (bits == 16)
            std::memcpy(read.masks, Masks555, sizeof Masks555);
        else if (bits >= 24)
            std::memcpy(read.masks, Masks888, sizeof Masks888);
        if (bits == 32)
            read.masks[3] = 0xFF000000;
    } else {
        return fail(InvalidParameter);
    }
    // Only 1, 4 and 8-bit DIBs have a colour table; biClrUsed is ignored for the others. 4 bits
    // with biClrUsed 0 gives 16 entries, while biClrUsed 20 is refused.
    std::size_t colourCount = 0;
    if (bits <= 8) {
        const std::uint32_t most = 1u << bits;
        if (header.biClrUsed > most)
            return fail(InvalidParameter);
        colourCount = header.biClrUsed == 0 ? most : header.biClrUsed;
    }
    const auto stride = paddedStride(static_cast<std::uint64_t>(read.width), bits);
    const auto total = stride ? checkedMultiply(*stride, static_cast<std::uint64_t>(read.height)) : std::nullopt;
    // A stride or product that cannot be computed, or a total past the block limit, is refused.
    if (!total || *total > MaximumBlockBytes)
        return fail(InvalidParameter);
    // A size that is given must hold the pixels the header describes.
    if (header.biSizeImage != 0 && header.biSizeImage < *total)
        return fail(InvalidParameter);
    read.stride = static_cast<std::size_t>(*stride);
    read.pixelBytes = static_cast<std::size_t>(*total);
    // An 8-bit DIB with a 40-byte header and a full table gives 40 + 256 * 4 = 1064 bytes.
    read.infoBytes = colourOffset + colourCount * sizeof(RGBQUAD);
    read.colours.reserve(colourCount);
    for (std::size_t index = 0; index < colourCount; ++index) {
        const std::uint8_t* quad = bytes + colourOffset + index * sizeof(RGBQUAD);
        // An RGBQUAD holds blue, green, red, reserved; the reserved byte is dropped and alpha
        // forced to 0xFF.
        read.colours.push_back(0xFF000000u | (ARGB{quad[2]} << 16) | (ARGB{quad[1]} << 8) | quad[0]);
    }
    // `layout` is only written once every check has passed.
    layout = std::move(read);
    return Ok;
}

PixelFormat dibPixelFormat(const DibLayout& layout)
{
    switch (layout.bitCount) {
    case 1:
        return PixelFormat1bppIndexed;
    case 4:
        return PixelFormat4bppIndexed;
    case 8:
        return PixelFormat8bppIndexed;
    case 16:
        if (masksAre(layout, Masks555))
            return PixelFormat16bppRGB555;
        if (masksAre(layout, Masks565))
            return PixelFormat16bppRGB565;
        // 16-bit masks other than 555 or 565 have no 16-bit format, so the pixels widen to 32
        // bits.
        return PixelFormat32bppRGB;
    case 24:
        return PixelFormat24bppRGB;
    default:
        // Covers 32 bits whatever its masks are.
        return PixelFormat32bppRGB;
    }
}

void readDibRow(const DibLayout& layout, const std::uint8_t* bits, int y, ARGB* row, bool withAlpha)
{
    // Bottom-up DIBs store the last row first. In a 10-row one, y = 0 is memory row 9.
    const int memoryRow = layout.topDown ? y : layout.height - 1 - y;
    const std::uint8_t* source = bits + static_cast<std::size_t>(memoryRow) * layout.stride;
    const unsigned count = layout.bitCount;
    if (count <= 8) {
        const unsigned perByte = 8 / count;
        const unsigned most = (1u << count) - 1;
        for (int x = 0; x < layout.width; ++x) {
            // The leftmost pixel sits in the highest bits. At 4 bits, x = 0 shifts by 4 and x = 1
            // by 0; at 1 bit, x = 0 shifts by 7.
            const unsigned shift = 8 - count * (static_cast<unsigned>(x) % perByte + 1);
            const unsigned index = (source[static_cast<unsigned>(x) / perByte] >> shift) & most;
            // A biClrUsed below 2^bitCount leaves indices past the table, which read as opaque
            // black.
            row[x] = index < layout.colours.size() ? layout.colours[index] : 0xFF000000u;
        }
        return;
    }
    const unsigned bytesPerPixel = count / 8;
    for (int x = 0; x < layout.width; ++x) {
        const std::uint32_t value =
            readLittleEndian(source + static_cast<std::size_t>(x) * bytesPerPixel, bytesPerPixel);
        // masks[3] is non-zero only for 32-bit BI_RGB, so BI_BITFIELDS pixels are always opaque.
        const ARGB alpha = withAlpha && layout.masks[3] != 0 ? channel(value, layout.masks[3]) : 0xFF;
        row[x] = (alpha << 24) | (channel(value, layout.masks[0]) << 16) | (channel(value, layout.masks[1]) << 8) |
            channel(value, layout.masks[2]);
    }
}

namespace {

// An indexed bitmap of the DIB's own format: its colour table becomes the
// palette and its rows, which are laid out as the indexed formats are
// (leftmost pixel in the highest bits), are copied as they are.
GpStatus makeIndexedBitmap(
    const DibLayout& layout, PixelFormat format, const std::uint8_t* bits, std::unique_ptr<Bitmap>& result)
{
    std::unique_ptr<Bitmap> made;
    ENGINE_PROPAGATE(Bitmap::create(layout.width, layout.height, 0, format, nullptr, made));
    // ColorPalette ends in a variable-length entry array, so the record is built in a byte buffer
    // sized header plus entries.
    std::vector<std::uint8_t> record(offsetof(ColorPalette, Entries) + layout.colours.size() * sizeof(ARGB));
    auto* palette = reinterpret_cast<ColorPalette*>(record.data());
    palette->Flags = 0;
    palette->Count = static_cast<UINT>(layout.colours.size());
    std::memcpy(
        record.data() + offsetof(ColorPalette, Entries), layout.colours.data(), layout.colours.size() * sizeof(ARGB));
    ENGINE_PROPAGATE(made->setPalette(*palette));
    PixelSurface& surface = made->surface();
    const std::size_t rowBytes = surface.rowBytes();
    for (int y = 0; y < layout.height; ++y) {
        const int memoryRow = layout.topDown ? y : layout.height - 1 - y;
        std::memcpy(
            surface.overwriteRow(y).data(), bits + static_cast<std::size_t>(memoryRow) * layout.stride, rowBytes);
    }
    result = std::move(made);
    return Ok;
}

} // namespace

GpStatus makeBitmapFromDib(const DibLayout& layout, const std::uint8_t* bits, std::unique_ptr<Bitmap>& result)
{
    const PixelFormat format = dibPixelFormat(layout);
    // The 1, 4 and 8-bit formats go to the palette path and never through readDibRow.
    if (pixelFormat(format).indexed())
        return makeIndexedBitmap(layout, format, bits, result);
    std::unique_ptr<Bitmap> made;
    ENGINE_PROPAGATE(Bitmap::create(layout.width, layout.height, 0, format, nullptr, made));
    PixelSurface& surface = made->surface();
    // Where the bitmap's format is the DIB's own layout, rows are copied as
    // they are, so every bit of a 16-bit pixel survives.
    const bool sameLayout =
        pixelFormat(format).bitsPerPixel() == layout.bitCount && (layout.bitCount != 32 || masksAre(layout, Masks888));
    const std::size_t rowBytes = surface.rowBytes();
    // The row of colours is allocated only when rows are decoded.
    std::vector<ARGB> colours(sameLayout ? 0 : static_cast<std::size_t>(layout.width));
    for (int y = 0; y < layout.height; ++y) {
        const std::span<std::uint8_t> target = surface.overwriteRow(y);
        if (sameLayout) {
            const int memoryRow = layout.topDown ? y : layout.height - 1 - y;
            std::memcpy(target.data(), bits + static_cast<std::size_t>(memoryRow) * layout.stride, rowBytes);
        } else {
            // Alpha is not read, so a 32-bit DIB's top byte never reaches the bitmap.
            readDibRow(layout, bits, y, colours.data(), false);
            storeRow(surface.format(), colours.data(), target.data(), layout.width);
        }
    }
    result = std::move(made);
    return Ok;
}

} // namespace engine
