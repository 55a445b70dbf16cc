#include "image/pixel_conversion.h"

#include <cstring>

namespace engine {

namespace {

// The palette index of pixel x of an indexed row.
unsigned indexAt(unsigned bitsPerPixel, const std::uint8_t* row, int x)
{
    switch (bitsPerPixel) {
    case 1:
        // The leftmost pixel is the byte's most significant bit.
        return (row[x >> 3] >> (7 - (x & 7))) & 1u;
    case 4:
        // The left pixel of a byte is its high nibble.
        return (row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xFu;
    default:
        return row[x];
    }
}

void setIndexAt(unsigned bitsPerPixel, std::uint8_t* row, int x, unsigned index)
{
    switch (bitsPerPixel) {
    case 1: {
        const unsigned shift = 7 - (x & 7);
        row[x >> 3] = static_cast<std::uint8_t>((row[x >> 3] & ~(1u << shift)) | ((index & 1u) << shift));
        return;
    }
    case 4: {
        const unsigned shift = (x & 1) ? 0 : 4;
        row[x >> 1] = static_cast<std::uint8_t>((row[x >> 1] & ~(0xFu << shift)) | ((index & 0xFu) << shift));
        return;
    }
    default:
        row[x] = static_cast<std::uint8_t>(index);
        return;
    }
}

bool alignedFor32(const void* pointer)
{
    return reinterpret_cast<std::uintptr_t>(pointer) % alignof(ARGB) == 0;
}

bool startsOnByte(const PixelFormatDescriptor& format, int left)
{
    return (static_cast<std::uint64_t>(left) * format.bitsPerPixel()) % 8 == 0;
}

std::size_t byteOffset(const PixelFormatDescriptor& format, int left)
{
    return static_cast<std::size_t>(static_cast<std::uint64_t>(left) * format.bitsPerPixel() / 8);
}

} // namespace

void readPixels(const PixelRow& layout, const std::uint8_t* row, int left, int count, ARGB* target)
{
    const PixelFormatDescriptor& format = layout.format;
    if (!format.indexed()) {
        loadRow(format, row + byteOffset(format, left), target, count);
        return;
    }
    const unsigned bits = format.bitsPerPixel();
    for (int x = 0; x < count; ++x)
        target[x] = layout.palette.color(indexAt(bits, row, left + x));
}

void writePixels(const PixelRow& layout, std::uint8_t* row, int left, int count, const ARGB* source)
{
    const PixelFormatDescriptor& format = layout.format;
    if (!format.indexed()) {
        storeRow(format, source, row + byteOffset(format, left), count);
        return;
    }
    const unsigned bits = format.bitsPerPixel();
    // Runs of one colour are common (fills, backgrounds): the last search is
    // reused while the colour repeats.
    ARGB lastColor = 0;
    unsigned lastIndex = 0;
    bool known = false;
    for (int x = 0; x < count; ++x) {
        if (!known || source[x] != lastColor) {
            lastColor = source[x];
            lastIndex = layout.palette.nearestIndex(lastColor);
            known = true;
        }
        setIndexAt(bits, row, left + x, lastIndex);
    }
}

void convertPixels(const PixelRow& sourceLayout, const std::uint8_t* source, int sourceLeft,
    const PixelRow& targetLayout, std::uint8_t* target, int targetLeft, int count, ARGB* scratch)
{
    const PixelFormatDescriptor& from = sourceLayout.format;
    const PixelFormatDescriptor& to = targetLayout.format;
    if (from.code == to.code && (!from.indexed() || sourceLayout.palette == targetLayout.palette) &&
        startsOnByte(from, sourceLeft) && startsOnByte(to, targetLeft) &&
        (from.indexed() == false || startsOnByte(from, count))) {
        std::memcpy(target + byteOffset(to, targetLeft), source + byteOffset(from, sourceLeft),
            static_cast<std::size_t>(from.pixelBytes(static_cast<std::uint64_t>(count))));
        return;
    }
    if (from.code == PixelFormat32bppARGB) {
        const std::uint8_t* pixels = source + byteOffset(from, sourceLeft);
        if (alignedFor32(pixels)) {
            writePixels(targetLayout, target, targetLeft, count, reinterpret_cast<const ARGB*>(pixels));
            return;
        }
    }
    if (to.code == PixelFormat32bppARGB) {
        std::uint8_t* pixels = target + byteOffset(to, targetLeft);
        if (alignedFor32(pixels)) {
            readPixels(sourceLayout, source, sourceLeft, count, reinterpret_cast<ARGB*>(pixels));
            return;
        }
    }
    readPixels(sourceLayout, source, sourceLeft, count, scratch);
    writePixels(targetLayout, target, targetLeft, count, scratch);
}

} // namespace engine
