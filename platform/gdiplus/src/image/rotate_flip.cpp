#include "image/rotate_flip.h"

#include "core/enumerations.h"
#include "core/failure.h"
#include "image/bitmap.h"
#include "image/pixel_surface.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace engine {

namespace {

// Where each destination pixel comes from: destination pixel (u, v) takes
// source pixel (originX + u * acrossX + v * downX, originY + u * acrossY +
// v * downY). Every step is -1, 0 or 1.
struct SourceWalk {
    std::int64_t originX = 0;
    std::int64_t originY = 0;
    std::int64_t acrossX = 1;
    std::int64_t acrossY = 0;
    std::int64_t downX = 0;
    std::int64_t downY = 1;
};

SourceWalk walkFor(RotateFlipType type, std::int64_t width, std::int64_t height)
{
    SourceWalk walk;
    switch (type & 3) {
    case 1: // a quarter turn clockwise: the bottom row becomes the left column
        walk = SourceWalk{0, height - 1, 0, -1, 1, 0};
        break;
    case 2:
        walk = SourceWalk{width - 1, height - 1, -1, 0, 0, -1};
        break;
    case 3: // three quarters: the right column becomes the top row
        walk = SourceWalk{width - 1, 0, 0, 1, -1, 0};
        break;
    default:
        break;
    }
    if (type & 4) {
        // Mirroring the turned image's columns starts each row at its far
        // end and walks back.
        const std::int64_t lastColumn = (exchangesAxes(type) ? height : width) - 1;
        walk.originX += lastColumn * walk.acrossX;
        walk.originY += lastColumn * walk.acrossY;
        walk.acrossX = -walk.acrossX;
        walk.acrossY = -walk.acrossY;
    }
    return walk;
}

// The walk in bits of the source's memory: the first pixel's bit offset
// from scan0 and the steps along a destination row and down its columns.
struct BitWalk {
    std::int64_t origin;
    std::int64_t across;
    std::int64_t down;
};

BitWalk bitWalk(const SourceWalk& walk, std::int64_t bitsPerPixel, std::int64_t strideBits)
{
    return BitWalk{walk.originY * strideBits + walk.originX * bitsPerPixel,
        walk.acrossY * strideBits + walk.acrossX * bitsPerPixel, walk.downY * strideBits + walk.downX * bitsPerPixel};
}

// Destination tiles small enough that the source rows a tile reads stay in
// the first-level cache while the turn walks down the source's columns.
constexpr int TileSide = 64;

// Copies pixels of `Bytes` bytes each, tile by tile, so that a quarter turn
// reads the source column-wise from cache instead of from memory.
template <std::size_t Bytes>
void copyWholeBytes(const std::uint8_t* source, const BitWalk& walk, std::uint8_t* target, std::ptrdiff_t targetStride,
    int width, int height, int tileWidth, int tileHeight)
{
    const std::int64_t across = walk.across / 8;
    const std::int64_t down = walk.down / 8;
    for (int tileTop = 0; tileTop < height; tileTop += tileHeight) {
        const int tileBottom = std::min(tileTop + tileHeight, height);
        for (int tileLeft = 0; tileLeft < width; tileLeft += tileWidth) {
            const int count = std::min(tileWidth, width - tileLeft);
            for (int v = tileTop; v < tileBottom; ++v) {
                const std::uint8_t* from = source + walk.origin / 8 + down * v + across * tileLeft;
                std::uint8_t* to = target + targetStride * v + static_cast<std::ptrdiff_t>(Bytes) * tileLeft;
                for (int u = 0; u < count; ++u) {
                    std::memcpy(to, from, Bytes);
                    to += Bytes;
                    from += across;
                }
            }
        }
    }
}

using WholeByteCopy = void (*)(const std::uint8_t* source, const BitWalk& walk, std::uint8_t* target,
    std::ptrdiff_t targetStride, int width, int height, int tileWidth, int tileHeight);

// The copy for pixels of `bytes` bytes, or null for a size no format has.
WholeByteCopy wholeByteCopyFor(unsigned bytes)
{
    switch (bytes) {
    case 1:
        return copyWholeBytes<1>;
    case 2:
        return copyWholeBytes<2>;
    case 3:
        return copyWholeBytes<3>;
    case 4:
        return copyWholeBytes<4>;
    case 6:
        return copyWholeBytes<6>;
    case 8:
        return copyWholeBytes<8>;
    default:
        return nullptr;
    }
}

// Copies pixels narrower than a byte (1, 2 or 4 bits, the leftmost pixel in
// the byte's high bits) one by one; such images are small next to the
// 32-bit ones, so the plain walk suffices.
void copyPartBytes(const std::uint8_t* source, const BitWalk& walk, int bitsPerPixel, std::uint8_t* target,
    std::ptrdiff_t targetStride, std::size_t targetRowBytes, int width, int height)
{
    const unsigned mask = (1u << bitsPerPixel) - 1;
    for (int v = 0; v < height; ++v) {
        std::uint8_t* row = target + targetStride * v;
        std::memset(row, 0, targetRowBytes);
        std::int64_t from = walk.origin + walk.down * v;
        for (int u = 0; u < width; ++u, from += walk.across) {
            // The arithmetic shift keeps a negative offset (rows above scan0
            // in bottom-up memory) pointing at the right byte.
            const unsigned byte = source[from >> 3];
            const unsigned value = (byte >> (8 - bitsPerPixel - (from & 7))) & mask;
            const std::int64_t to = static_cast<std::int64_t>(u) * bitsPerPixel;
            row[to >> 3] |= static_cast<std::uint8_t>(value << (8 - bitsPerPixel - (to & 7)));
        }
    }
}

} // namespace

bool exchangesAxes(RotateFlipType type)
{
    return (type & 1) != 0;
}

GpStatus rotateFlipPixels(PixelSurface& source, RotateFlipType type, std::shared_ptr<PixelSurface>& result)
{
    const PixelFormatDescriptor& format = source.format();
    const bool exchanges = exchangesAxes(type);
    const int width = exchanges ? source.height() : source.width();
    const int height = exchanges ? source.width() : source.height();
    std::shared_ptr<PixelSurface> turned;
    ENGINE_PROPAGATE(PixelSurface::allocate(width, height, format, turned));
    // An index means what the source's palette says, so the turned pixels
    // take that palette rather than their format's standard one.
    turned->setPalette(source.palette());

    const PixelSurface::Rows from = source.writablePixels();
    const PixelSurface::Rows to = turned->writablePixels();
    const auto bitsPerPixel = static_cast<int>(format.bitsPerPixel());
    const BitWalk walk = bitWalk(
        walkFor(type, source.width(), source.height()), bitsPerPixel, static_cast<std::int64_t>(from.stride) * 8);
    // Without a quarter turn every destination row reads one source row, in
    // order or backwards, and needs no tiles.
    const int tileWidth = exchanges ? TileSide : width;
    const int tileHeight = exchanges ? TileSide : height;
    if (bitsPerPixel == 1 || bitsPerPixel == 2 || bitsPerPixel == 4) {
        copyPartBytes(from.scan0, walk, bitsPerPixel, to.scan0, to.stride, turned->rowBytes(), width, height);
    } else {
        const WholeByteCopy copy = bitsPerPixel % 8 == 0 ? wholeByteCopyFor(bitsPerPixel / 8) : nullptr;
        // Every format code names one of the sizes there is a copy for.
        if (!copy)
            return fail(NotImplemented);
        copy(from.scan0, walk, to.scan0, to.stride, width, height, tileWidth, tileHeight);
    }
    result = std::move(turned);
    return Ok;
}

GpStatus rotateFlip(Bitmap& bitmap, RotateFlipType type)
{
    if (!isMember<enumeration::RotateFlipType>(type))
        return fail(InvalidParameter);
    // A locked bitmap's pixels are where the lock's record points until it
    // is unlocked; replacing them would leave the unlock writing into
    // pixels the bitmap no longer has.
    if (bitmap.locked())
        return fail(WrongState);
    if (type == RotateNoneFlipNone)
        return Ok;
    std::shared_ptr<PixelSurface> turned;
    ENGINE_PROPAGATE(rotateFlipPixels(bitmap.surface(), type, turned));
    const bool exchanges = exchangesAxes(type);
    const float horizontal = exchanges ? bitmap.verticalResolution() : bitmap.horizontalResolution();
    const float vertical = exchanges ? bitmap.horizontalResolution() : bitmap.verticalResolution();
    bitmap.replaceSurface(std::move(turned), horizontal, vertical);
    return Ok;
}

} // namespace engine
