#include "image/pixel_conversion.h"

#include "image/color_math.h"

#include <cstring>

namespace engine {

// The row conversions below are the bulk of every lock, clone and encode.
// At the build's -O2 the compiler vectorises only loops whose trip count it
// knows, so these ask for the full vectoriser, and each is also built for
// AVX-512 and AVX2, the widest the processor has picked once by the loader.
// Every build does the same integer and single-precision operations; the
// one sum a build may fuse with its product is exact either way, so all
// give the same pixels.
#pragma GCC push_options
#pragma GCC optimize("tree-loop-vectorize", "vect-cost-model=dynamic")

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define QUILLORY_ROW_KERNEL __attribute__((target_clones("avx512f", "avx2", "default")))
#else
#define QUILLORY_ROW_KERNEL
#endif

namespace {

inline std::uint32_t loadArgb(const std::uint8_t* pixel)
{
    std::uint32_t value;
    std::memcpy(&value, pixel, 4);
    return value;
}

inline void storeArgb(std::uint8_t* pixel, std::uint32_t value)
{
    std::memcpy(pixel, &value, 4);
}

// One premultiplied channel, divide255(value * alpha) without its branch.
inline std::uint32_t scaledChannel(std::uint32_t value, std::uint32_t alpha)
{
    const std::uint32_t product = value * alpha + 128;
    return (product + (product >> 8)) >> 8;
}

// One straight channel, (value * 255 + alpha / 2) / alpha saturated at 255,
// as trunc((2 * (value * 255 + alpha / 2) + 1) / (2 * alpha)) in single
// precision with `half` = 1 / (2 * alpha). The numerator stays below 2^17,
// so it and 2 * alpha are exact; the quotient of an odd numerator by an even
// denominator is never an integer and lies at least 1 / 510 from one, while
// the two roundings (of the reciprocal and of the product) move a quotient
// up to 255 by less than 2^-15: truncating it gives the exact integer
// division. Larger quotients (channels above alpha) are clamped. The test
// of every alpha and channel pair holds this to the plain division.
inline std::uint32_t straightChannel(std::uint32_t value, std::uint32_t oddAlpha, float half)
{
    const float numerator = static_cast<float>(value) * 510.0f + static_cast<float>(oddAlpha);
    const auto quotient = static_cast<std::uint32_t>(static_cast<std::int32_t>(numerator * half));
    return quotient > 255 ? 255u : quotient;
}

} // namespace

QUILLORY_ROW_KERNEL void premultiplyRow(
    const std::uint8_t* __restrict source, std::uint8_t* __restrict target, int count)
{
    for (int x = 0; x < count; ++x) {
        const std::uint32_t color = loadArgb(source + 4 * x);
        const std::uint32_t alpha = color >> 24;
        // Alpha 255 gives every channel back and alpha 0 gives zeros, as
        // premultiply() states for them, without a branch.
        storeArgb(target + 4 * x,
            (alpha << 24) | (scaledChannel((color >> 16) & 0xFF, alpha) << 16) |
                (scaledChannel((color >> 8) & 0xFF, alpha) << 8) | scaledChannel(color & 0xFF, alpha));
    }
}

QUILLORY_ROW_KERNEL void unpremultiplyRow(
    const std::uint8_t* __restrict source, std::uint8_t* __restrict target, int count)
{
    for (int x = 0; x < count; ++x) {
        const std::uint32_t color = loadArgb(source + 4 * x);
        const std::uint32_t alpha = color >> 24;
        // Alpha 0 reads as transparent black: a zero reciprocal makes every
        // channel zero. It is formed as 0 / 1 rather than chosen by a
        // condition, which the vectoriser cannot do around a division.
        // Alpha 255 gives each channel back through the same division.
        const float half =
            static_cast<float>(alpha != 0) / static_cast<float>(2 * alpha + static_cast<std::uint32_t>(alpha == 0));
        const std::uint32_t oddAlpha = alpha | 1;
        storeArgb(target + 4 * x,
            (alpha << 24) | (straightChannel((color >> 16) & 0xFF, oddAlpha, half) << 16) |
                (straightChannel((color >> 8) & 0xFF, oddAlpha, half) << 8) |
                straightChannel(color & 0xFF, oddAlpha, half));
    }
}

QUILLORY_ROW_KERNEL void packRgb24Row(const std::uint8_t* __restrict source, std::uint8_t* __restrict target, int count)
{
    // Four pixels at a time fill three whole 32-bit words.
    int x = 0;
    for (; x + 4 <= count; x += 4) {
        const std::uint32_t first = loadArgb(source + 4 * x);
        const std::uint32_t second = loadArgb(source + 4 * x + 4);
        const std::uint32_t third = loadArgb(source + 4 * x + 8);
        const std::uint32_t fourth = loadArgb(source + 4 * x + 12);
        storeArgb(target + 3 * x, (first & 0xFFFFFF) | (second << 24));
        storeArgb(target + 3 * x + 4, ((second >> 8) & 0xFFFF) | (third << 16));
        storeArgb(target + 3 * x + 8, ((third >> 16) & 0xFF) | (fourth << 8));
    }
    for (; x < count; ++x) {
        const std::uint32_t color = loadArgb(source + 4 * x);
        target[3 * x] = static_cast<std::uint8_t>(color);
        target[3 * x + 1] = static_cast<std::uint8_t>(color >> 8);
        target[3 * x + 2] = static_cast<std::uint8_t>(color >> 16);
    }
}

QUILLORY_ROW_KERNEL void unpackRgb24Row(
    const std::uint8_t* __restrict source, std::uint8_t* __restrict target, int count)
{
    int x = 0;
    for (; x + 4 <= count; x += 4) {
        const std::uint32_t first = loadArgb(source + 3 * x);
        const std::uint32_t second = loadArgb(source + 3 * x + 4);
        const std::uint32_t third = loadArgb(source + 3 * x + 8);
        storeArgb(target + 4 * x, first | 0xFF000000u);
        storeArgb(target + 4 * x + 4, (first >> 24) | (second << 8) | 0xFF000000u);
        storeArgb(target + 4 * x + 8, (second >> 16) | (third << 16) | 0xFF000000u);
        storeArgb(target + 4 * x + 12, (third >> 8) | 0xFF000000u);
    }
    for (; x < count; ++x) {
        const std::uint8_t* pixel = source + 3 * x;
        storeArgb(target + 4 * x, makeArgb(255, pixel[2], pixel[1], pixel[0]));
    }
}

#pragma GCC pop_options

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
            lastIndex = layout.palette.nearestIndex(lastColor, std::size_t{1} << bits);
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
