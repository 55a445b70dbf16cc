/*
 * Checks a DIB header and works out the shape its pixels take: size, row direction, bit count,
 * channel masks, where the colour table starts and how many colours it holds, and the
 * 4-byte-padded stride and total bytes. checkDibHeader returns nullopt for any header size,
 * dimension, bit count, compression or mask it rejects, and for pixels over MaximumBitmapBytes;
 * isContiguousMask serves its BI_BITFIELDS check.
 */
#include "dib_header.h"

#include <cstring>

namespace quillory::win32 {

bool isContiguousMask(DWORD mask)
{
    if (mask == 0) {
        return false;
    }
    // Adding the lowest set bit carries through a contiguous run, so no bit of the mask survives:
    // 0xF0 + 0x10 = 0x100, and 0x100 & 0xF0 = 0. A gap leaves one: 0xA0 + 0x20 = 0xC0, and 0xC0 &
    // 0xA0 = 0x80. 0xFFFFFFFF wraps to 0 and passes.
    const DWORD lowest = mask & (~mask + 1);
    const DWORD shifted = mask + lowest;
    return (shifted & mask) == 0;
}

std::optional<DibShape> checkDibHeader(const BITMAPINFO& info)
{
    const BITMAPINFOHEADER& header = info.bmiHeader;
    const DWORD size = header.biSize;
    if (size != 40 && size != 52 && size != 56 && size != 108 && size != 124) {
        return std::nullopt;
    }
    const WORD bits = header.biBitCount;
    // INT32_MIN is refused because negating it for a top-down height would overflow.
    if (header.biWidth <= 0 || header.biHeight == 0 || header.biHeight == INT32_MIN || header.biPlanes != 1 ||
        (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)) {
        return std::nullopt;
    }
    DibShape shape;
    shape.width = header.biWidth;
    shape.topDown = header.biHeight < 0;
    shape.height = shape.topDown ? -header.biHeight : header.biHeight;
    shape.bitCount = bits;
    shape.compression = header.biCompression;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(&info);
    shape.colourOffset = size;
    if (shape.compression == BI_BITFIELDS) {
        if (bits != 16 && bits != 32) {
            return std::nullopt;
        }
        // The masks sit at byte 40 either way: just after a 40-byte header,
        // or inside a longer one.
        std::memcpy(shape.masks, bytes + 40, sizeof shape.masks);
        if (size == 40) {
            shape.colourOffset += sizeof shape.masks;
        }
        for (const DWORD mask : shape.masks) {
            if (!isContiguousMask(mask)) {
                return std::nullopt;
            }
        }
        // The three masks must not share bits, and 16-bit masks must fit in the low 16 bits.
        if ((shape.masks[0] & shape.masks[1]) != 0 || (shape.masks[0] & shape.masks[2]) != 0 ||
            (shape.masks[1] & shape.masks[2]) != 0 ||
            (bits == 16 && (shape.masks[0] | shape.masks[1] | shape.masks[2]) > 0xFFFF)) {
            return std::nullopt;
        }
    } else if (shape.compression == BI_RGB) {
        // BI_RGB implies 5-5-5 channels at 16 bits and 8-8-8 at 24 and 32.
        if (bits == 16) {
            shape.masks[0] = 0x7C00;
            shape.masks[1] = 0x03E0;
            shape.masks[2] = 0x001F;
        } else if (bits >= 24) {
            shape.masks[0] = 0xFF0000;
            shape.masks[1] = 0x00FF00;
            shape.masks[2] = 0x0000FF;
        }
    } else {
        return std::nullopt;
    }
    if (bits <= 8) {
        const std::uint32_t most = 1u << bits;
        if (header.biClrUsed > most) {
            return std::nullopt;
        }
        // A biClrUsed of 0 means a full table, for example 256 colours at 8 bits.
        shape.colourCount = header.biClrUsed == 0 ? most : header.biClrUsed;
    }
    // Worked in 64 bits so the product cannot overflow. For example, width 3 at 24 bits is 72
    // bits, (72 + 31) / 32 = 3 words, which is a stride of 12 bytes.
    const std::uint64_t rowBits = static_cast<std::uint64_t>(shape.width) * bits;
    const std::uint64_t stride = (rowBits + 31) / 32 * 4;
    const std::uint64_t total = stride * static_cast<std::uint64_t>(shape.height);
    if (stride > MaximumBitmapBytes || total > MaximumBitmapBytes) {
        return std::nullopt;
    }
    shape.stride = static_cast<LONG>(stride);
    shape.byteCount = static_cast<std::size_t>(total);
    return shape;
}

} // namespace quillory::win32
