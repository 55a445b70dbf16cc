// Bitmaps: DIB sections, device-dependent bitmaps, and reading their pixels
// back. Every routine finds its bitmap in the registry first, so a stale or
// made-up handle is answered with the documented failure and never followed.
#include "gdi_bitmaps.h"

#include "dib_header.h"
#include "screen_device_context.h"

#include "win32/win32.h"

#include <algorithm>
#include <cstring>
#include <new>

using quillory::win32::checkDibHeader;
using quillory::win32::CopyBitmap;
using quillory::win32::DibShape;
using quillory::win32::GdiBitmap;
using quillory::win32::GdiObject;
using quillory::win32::GdiObjectRegistry;
using quillory::win32::MaximumBitmapBytes;

namespace quillory::win32 {

int WriteBitmapRecord(const GdiBitmap& bitmap, int bytes, void* buffer)
{
    constexpr int BitmapBytes = static_cast<int>(sizeof(BITMAP));
    constexpr int SectionBytes = static_cast<int>(sizeof(DIBSECTION));
    if (buffer == nullptr) {
        // For a NULL buffer a DIB section reports the DIBSECTION size, even though a buffer too
        // small for it later gets only a BITMAP.
        return bitmap.dibSection ? SectionBytes : BitmapBytes;
    }
    if (bytes < BitmapBytes) {
        return 0;
    }
    BITMAP record{};
    record.bmWidth = bitmap.width;
    record.bmHeight = bitmap.height;
    record.bmWidthBytes = bitmap.stride;
    record.bmPlanes = 1;
    record.bmBitsPixel = bitmap.bitCount;
    // Only a DIB section exposes its pixel address; a device-dependent bitmap's pixels are read
    // through GetBitmapBits.
    record.bmBits = bitmap.dibSection ? bitmap.bits.get() : nullptr;
    if (!bitmap.dibSection || bytes < SectionBytes) {
        std::memcpy(buffer, &record, sizeof record);
        return BitmapBytes;
    }
    DIBSECTION section{};
    section.dsBm = record;
    section.dsBmih = bitmap.header;
    // Palette-indexed bitmaps leave dsBitfields zeroed.
    if (bitmap.bitCount > 8) {
        std::memcpy(section.dsBitfields, bitmap.masks, sizeof section.dsBitfields);
    }
    std::memcpy(buffer, &section, sizeof section);
    return SectionBytes;
}

// Fields are copied one by one because GdiBitmap owns its pixels through a unique_ptr; byteCount
// is stride times height, so the copy gets exactly as many pixel bytes as the original.
std::shared_ptr<GdiObject> CopyBitmap(const GdiBitmap& bitmap)
{
    auto object = std::make_shared<GdiObject>(std::in_place_type<GdiBitmap>);
    GdiBitmap& copy = std::get<GdiBitmap>(*object);
    copy.dibSection = bitmap.dibSection;
    copy.width = bitmap.width;
    copy.height = bitmap.height;
    copy.topDown = bitmap.topDown;
    copy.bitCount = bitmap.bitCount;
    copy.compression = bitmap.compression;
    std::memcpy(copy.masks, bitmap.masks, sizeof copy.masks);
    copy.stride = bitmap.stride;
    copy.header = bitmap.header;
    copy.colours = bitmap.colours;
    copy.bits = std::make_unique<std::uint8_t[]>(bitmap.byteCount());
    std::memcpy(copy.bits.get(), bitmap.bits.get(), bitmap.byteCount());
    return object;
}

} // namespace quillory::win32

namespace {

bool isBitCount(UINT bits)
{
    return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

// The colours a bitmap's indices stand for when read back through GetDIBits:
// a DIB section's own table, black and white for a monochrome
// device-dependent bitmap. Other device-dependent bitmaps take their colours
// from a device's palette, and no device here has one: empty.
std::vector<RGBQUAD> readableColours(const GdiBitmap& bitmap)
{
    // A DIB section's table may be empty when its bit count is above 8.
    if (bitmap.dibSection) {
        return bitmap.colours;
    }
    if (bitmap.bitCount == 1) {
        // Index 0 reads as black and index 1 as white.
        return {RGBQUAD{0, 0, 0, 0}, RGBQUAD{0xFF, 0xFF, 0xFF, 0}};
    }
    return {};
}

} // namespace

extern "C" HBITMAP CreateDIBSection(
    HDC dc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section, DWORD offset)
{
    (void)dc;
    // Clearing *bits first means every failure path below leaves the caller with a null address.
    if (bits != nullptr) {
        *bits = nullptr;
    }
    // Colours given as indices into a device's palette, and pixels in a file
    // mapping, need objects this platform does not have.
    if (info == nullptr || usage != DIB_RGB_COLORS || section != nullptr || offset != 0) {
        return nullptr;
    }
    // Every offset and size read below, including the colour table's place and the pixel byte
    // count, comes from this check.
    const std::optional<DibShape> shape = checkDibHeader(*info);
    if (!shape) {
        return nullptr;
    }
    try {
        auto object = std::make_shared<GdiObject>(std::in_place_type<GdiBitmap>);
        GdiBitmap& bitmap = std::get<GdiBitmap>(*object);
        bitmap.dibSection = true;
        bitmap.width = shape->width;
        bitmap.height = shape->height;
        bitmap.topDown = shape->topDown;
        bitmap.bitCount = shape->bitCount;
        bitmap.compression = shape->compression;
        std::memcpy(bitmap.masks, shape->masks, sizeof bitmap.masks);
        bitmap.stride = shape->stride;
        bitmap.header = info->bmiHeader;
        // dsBmih holds only a BITMAPINFOHEADER, so the stored copy is given that size whatever
        // header the caller passed, and biSizeImage is the byte count just computed.
        bitmap.header.biSize = sizeof(BITMAPINFOHEADER);
        bitmap.header.biSizeImage = static_cast<DWORD>(shape->byteCount);
        // colourOffset lies past the caller's header and any masks, and colourCount may be 0.
        const auto* table =
            reinterpret_cast<const RGBQUAD*>(reinterpret_cast<const std::uint8_t*>(info) + shape->colourOffset);
        bitmap.colours.assign(table, table + shape->colourCount);
        // make_unique value-initialises the array, so a new section's pixels start as zeros.
        bitmap.bits = std::make_unique<std::uint8_t[]>(shape->byteCount);
        void* address = bitmap.bits.get();
        // The address is taken before the object is moved away, and *bits is written only after
        // add succeeds, so a throw leaves it null.
        HBITMAP handle = static_cast<HBITMAP>(GdiObjectRegistry::instance().add(std::move(object)));
        if (bits != nullptr) {
            *bits = address;
        }
        return handle;
    } catch (...) {
        return nullptr;
    }
}

extern "C" HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitCount, const void* bits)
{
    // Negative sizes are refused here, before the zero-size case below.
    if (width < 0 || height < 0 || planes != 1 || !isBitCount(bitCount)) {
        return nullptr;
    }
    // An empty size gives the one-pixel monochrome bitmap, as documented.
    if (width == 0 || height == 0) {
        width = 1;
        height = 1;
        bitCount = 1;
        bits = nullptr;
    }
    // Rows are padded to 2 bytes; for example, width 10 at 1 bit gives (10 + 15) / 16 * 2 = 2
    // bytes, and at 24 bits gives (240 + 15) / 16 * 2 = 30.
    const std::uint64_t stride = (static_cast<std::uint64_t>(width) * bitCount + 15) / 16 * 2;
    const std::uint64_t total = stride * static_cast<std::uint64_t>(height);
    // The size is computed in 64 bits so the product cannot wrap before it is compared with the
    // limit.
    if (total > MaximumBitmapBytes) {
        return nullptr;
    }
    try {
        auto object = std::make_shared<GdiObject>(std::in_place_type<GdiBitmap>);
        GdiBitmap& bitmap = std::get<GdiBitmap>(*object);
        bitmap.width = width;
        bitmap.height = height;
        bitmap.topDown = true;
        bitmap.bitCount = static_cast<WORD>(bitCount);
        bitmap.stride = static_cast<LONG>(stride);
        bitmap.bits = std::make_unique<std::uint8_t[]>(static_cast<std::size_t>(total));
        // The caller's bits are read as exactly total bytes in 2-byte padded top-down rows;
        // without them the pixels stay zero.
        if (bits != nullptr) {
            std::memcpy(bitmap.bits.get(), bits, static_cast<std::size_t>(total));
        }
        return static_cast<HBITMAP>(GdiObjectRegistry::instance().add(std::move(object)));
    } catch (...) {
        return nullptr;
    }
}

extern "C" LONG GetBitmapBits(HBITMAP handle, LONG bytes, void* bits)
{
    const std::shared_ptr<const GdiBitmap> bitmap = GdiObjectRegistry::instance().findAs<GdiBitmap>(handle);
    // Only device-dependent bitmaps answer; a NULL buffer with a byte count of 0 asks for the
    // size, and any other NULL buffer fails.
    if (bitmap == nullptr || bitmap->dibSection || bytes < 0 || (bits == nullptr && bytes != 0)) {
        return 0;
    }
    if (bits == nullptr) {
        return static_cast<LONG>(bitmap->byteCount());
    }
    const std::size_t copied = std::min(static_cast<std::size_t>(bytes), bitmap->byteCount());
    std::memcpy(bits, bitmap->bits.get(), copied);
    return static_cast<LONG>(copied);
}

extern "C" int GetDIBits(HDC dc, HBITMAP handle, UINT start, UINT lines, void* bits, BITMAPINFO* info, UINT usage)
{
    // The device context must be one GetDC handed out and ReleaseDC has not taken back.
    if (!quillory::win32::IsScreenDeviceContext(dc) || info == nullptr || usage != DIB_RGB_COLORS) {
        return 0;
    }
    const std::shared_ptr<const GdiBitmap> bitmap = GdiObjectRegistry::instance().findAs<GdiBitmap>(handle);
    if (bitmap == nullptr) {
        return 0;
    }
    BITMAPINFOHEADER& header = info->bmiHeader;
    const DWORD headerSize = header.biSize;
    // biSize also places the colour table written further down, so only the header sizes Windows
    // defines are accepted.
    if (headerSize != 40 && headerSize != 52 && headerSize != 56 && headerSize != 108 && headerSize != 124) {
        return 0;
    }
    // DIB rows are padded to 4 bytes; for example, width 10 at 24 bits gives (240 + 31) / 32 * 4 =
    // 32 bytes, against 30 in a device-dependent bitmap.
    const std::uint64_t dibStride = (static_cast<std::uint64_t>(bitmap->width) * bitmap->bitCount + 31) / 32 * 4;
    // With no buffer and a bit count of 0, only the header is filled in and the height returned.
    const bool query = bits == nullptr && header.biBitCount == 0;
    const bool askedTopDown = header.biHeight < 0;
    if (!query) {
        // Only the bitmap's own layout is given back; converting between
        // layouts is left to the caller.
        const DWORD ownCompression =
            bitmap->bitCount == 16 || bitmap->bitCount == 32 ? bitmap->compression : DWORD{BI_RGB};
        // When pixels are asked for, the width must match too, since the caller's rows are sized
        // from it.
        if (header.biBitCount != bitmap->bitCount || header.biCompression != ownCompression ||
            (bits != nullptr && header.biWidth != bitmap->width)) {
            return 0;
        }
    }
    const std::vector<RGBQUAD> colours = readableColours(*bitmap);
    // A 4 or 8 bit device-dependent bitmap has no readable colours, so its indices cannot be
    // described and the call fails.
    if (!query && bitmap->bitCount <= 8 && colours.empty()) {
        return 0;
    }
    header.biWidth = bitmap->width;
    if (bits == nullptr) {
        // When pixels are copied, the caller's sign of biHeight is kept because it chose the row
        // order (askedTopDown); a device-dependent bitmap is always reported bottom-up.
        header.biHeight = bitmap->dibSection && bitmap->topDown ? -bitmap->height : bitmap->height;
    }
    header.biPlanes = 1;
    header.biBitCount = bitmap->bitCount;
    header.biCompression = bitmap->bitCount == 16 || bitmap->bitCount == 32 ? bitmap->compression : DWORD{BI_RGB};
    // The image size uses the 4-byte DIB stride, not the bitmap's own stride.
    header.biSizeImage = static_cast<DWORD>(dibStride * static_cast<std::uint64_t>(bitmap->height));
    header.biClrUsed = 0;
    header.biClrImportant = 0;
    if (query) {
        return bitmap->height;
    }
    auto* after = reinterpret_cast<std::uint8_t*>(info);
    if (header.biCompression == BI_BITFIELDS) {
        // Offset 40 holds the masks both right after a BITMAPINFOHEADER and inside the larger
        // header versions.
        std::memcpy(after + 40, bitmap->masks, sizeof bitmap->masks);
    }
    if (bitmap->bitCount <= 8) {
        // The colour table follows the whole header whose size the caller gave.
        const std::size_t tableOffset = headerSize;
        std::memcpy(after + tableOffset, colours.data(), colours.size() * sizeof(RGBQUAD));
    }
    if (bits == nullptr) {
        return bitmap->height;
    }
    // Scan lines are numbered from the first row of the layout asked for:
    // the bottom row for bottom-up rows, the top row for top-down ones.
    const auto height = static_cast<UINT>(bitmap->height);
    if (start >= height) {
        return 0;
    }
    // Lines past the last are cut off; for example, height 100, start 90 and 20 lines copy 10.
    const UINT count = std::min(lines, height - start);
    const std::size_t rowBytes = (static_cast<std::size_t>(bitmap->width) * bitmap->bitCount + 7) / 8;
    auto* target = static_cast<std::uint8_t*>(bits);
    for (UINT line = 0; line < count; ++line) {
        const UINT scan = start + line;
        // For example, at height 4 with bottom-up rows asked for, scan 0 is row 3 from the top,
        // which is memory row 3 of a device-dependent bitmap but memory row 0 of a bottom-up DIB
        // section.
        const UINT top = askedTopDown ? scan : height - 1 - scan;
        const UINT memoryRow = bitmap->topDown ? top : height - 1 - top;
        std::uint8_t* row = target + static_cast<std::size_t>(line) * dibStride;
        std::memcpy(row, bitmap->bits.get() + static_cast<std::size_t>(memoryRow) * bitmap->stride, rowBytes);
        // Only the unpadded row bytes are copied, since both strides are at least that long, and
        // the DIB padding after them is zeroed.
        std::memset(row + rowBytes, 0, static_cast<std::size_t>(dibStride) - rowBytes);
    }
    return static_cast<int>(count);
}
