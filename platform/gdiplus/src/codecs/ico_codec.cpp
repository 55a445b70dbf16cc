#include "codecs/ico_codec.h"

#include "codecs/bmp_codec.h"
#include "codecs/byte_reader.h"
#include "codecs/png_codec.h"
#include "core/checked_size.h"
#include "core/failure.h"
#include "image/bitmap.h"
#include "image/image_format_ids.h"
#include "image/pixel_surface.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace engine {

namespace {

constexpr std::size_t DirectoryHeaderBytes = 6;
constexpr std::size_t EntryBytes = 16;
constexpr std::uint16_t IconType = 1;

// The status for data that is not a decodable icon.
constexpr GpStatus Undecodable = OutOfMemory;

constexpr std::uint8_t PngSignature[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

// One image of the directory, sized from its own header.
struct IconImage {
    std::span<const std::uint8_t> bytes;
    bool png = false;
    std::uint64_t width = 0;
    std::uint64_t height = 0;
    unsigned depth = 0;
};

std::uint32_t bigEndian32(const std::uint8_t* at)
{
    return static_cast<std::uint32_t>(at[0]) << 24 | static_cast<std::uint32_t>(at[1]) << 16 |
        static_cast<std::uint32_t>(at[2]) << 8 | at[3];
}

// Reads the size and depth an image claims; Undecodable when it is neither
// a PNG file nor a DIB.
GpStatus describe(std::span<const std::uint8_t> bytes, IconImage& image)
{
    image.bytes = bytes;
    if (bytes.size() >= sizeof PngSignature && std::memcmp(bytes.data(), PngSignature, sizeof PngSignature) == 0) {
        // The IHDR chunk comes first: length, type, width, height, bit depth.
        if (bytes.size() < 25 || std::memcmp(bytes.data() + 12, "IHDR", 4) != 0)
            return fail(Undecodable);
        image.png = true;
        image.width = bigEndian32(bytes.data() + 16);
        image.height = bigEndian32(bytes.data() + 20);
        image.depth = 32;
        return Ok;
    }
    const ByteReader reader(bytes);
    const auto headerBytes = reader.u32(0);
    if (!headerBytes || *headerBytes < 40 || !reader.fits(0, 40))
        return fail(Undecodable);
    const std::int32_t width = *reader.i32(4);
    const std::int32_t height = *reader.i32(8);
    if (width < 1 || height < 2)
        return fail(Undecodable);
    image.width = static_cast<std::uint64_t>(width);
    image.height = static_cast<std::uint64_t>(height / 2);
    image.depth = *reader.u16(14);
    return Ok;
}

// Whether `candidate` is a better choice than `best`: larger, then deeper.
bool better(const IconImage& candidate, const IconImage& best)
{
    const std::uint64_t candidatePixels = candidate.width * candidate.height;
    const std::uint64_t bestPixels = best.width * best.height;
    if (candidatePixels != bestPixels)
        return candidatePixels > bestPixels;
    return candidate.depth > best.depth;
}

// A DIB image's pixels with its transparency applied, top row first.
GpStatus readDibImage(const IconImage& image, DibPixels& pixels)
{
    ENGINE_PROPAGATE(readDibPixels(image.bytes, 2, true, pixels));
    const auto width = static_cast<std::size_t>(pixels.width);
    const auto height = static_cast<std::size_t>(pixels.height);
    if (image.depth == 32) {
        const bool anyAlpha =
            std::any_of(pixels.rows.begin(), pixels.rows.end(), [](ARGB pixel) { return pixel >> 24 != 0; });
        if (anyAlpha)
            return Ok;
    }
    // The mask follows the colour rows: 1 bit per pixel, bottom row first,
    // rows padded to 4 bytes.
    const std::uint64_t maskRowBytes = *paddedStride(width, 1);
    const ByteReader reader(image.bytes);
    if (!reader.fits(pixels.pixelsEnd, maskRowBytes * height))
        return fail(Undecodable);
    for (std::size_t maskRow = 0; maskRow < height; ++maskRow) {
        const std::uint8_t* mask = reader.at(pixels.pixelsEnd + maskRow * maskRowBytes);
        ARGB* row = pixels.rows.data() + (height - 1 - maskRow) * width;
        for (std::size_t x = 0; x < width; ++x) {
            const bool transparent = (mask[x / 8] >> (7 - x % 8)) & 1;
            row[x] = transparent ? 0x00000000u : row[x] | 0xFF000000u;
        }
    }
    return Ok;
}

// A PNG image's pixels as straight ARGB, top row first.
GpStatus readPngImage(const IconImage& image, DibPixels& pixels)
{
    std::unique_ptr<Bitmap> decoded;
    ENGINE_PROPAGATE(decodePng(image.bytes, decoded));
    pixels.width = decoded->width();
    pixels.height = decoded->height();
    pixels.rows.resize(static_cast<std::size_t>(pixels.width) * static_cast<std::size_t>(pixels.height));
    for (int y = 0; y < pixels.height; ++y)
        decoded->surface().readPixels(
            y, 0, pixels.width, pixels.rows.data() + static_cast<std::size_t>(y) * pixels.width);
    return Ok;
}

} // namespace

GpStatus decodeIco(std::span<const std::uint8_t> bytes, std::unique_ptr<Bitmap>& result)
{
    const ByteReader file(bytes);
    const auto reserved = file.u16(0);
    const auto type = file.u16(2);
    const auto count = file.u16(4);
    if (!reserved || *reserved != 0 || !type || *type != IconType || !count || *count == 0 ||
        !file.fits(DirectoryHeaderBytes, std::uint64_t{*count} * EntryBytes))
        return fail(Undecodable);

    // Every entry must lie inside the file and be an image; the best one is
    // decoded.
    IconImage best;
    for (std::size_t index = 0; index < *count; ++index) {
        const std::size_t entry = DirectoryHeaderBytes + index * EntryBytes;
        const std::uint32_t size = *file.u32(entry + 8);
        const std::uint32_t offset = *file.u32(entry + 12);
        if (offset < DirectoryHeaderBytes || !file.fits(offset, size))
            return fail(Undecodable);
        IconImage image;
        ENGINE_PROPAGATE(describe(bytes.subspan(offset, size), image));
        if (index == 0 || better(image, best))
            best = image;
    }
    if (best.width > INT32_MAX || best.height > INT32_MAX ||
        best.width * best.height > static_cast<std::uint64_t>(INT32_MAX) / sizeof(ARGB))
        return fail(Undecodable);

    DibPixels pixels;
    ENGINE_PROPAGATE(best.png ? readPngImage(best, pixels) : readDibImage(best, pixels));
    const PixelFormatDescriptor& format = pixelFormat(PixelFormat32bppARGB);
    std::shared_ptr<PixelSurface> surface;
    ENGINE_PROPAGATE(PixelSurface::allocate(pixels.width, pixels.height, format, surface));
    for (int y = 0; y < pixels.height; ++y)
        storeRow(format, pixels.rows.data() + static_cast<std::size_t>(y) * pixels.width,
            surface->overwriteRow(y).data(), pixels.width);
    result = std::make_unique<Bitmap>(
        std::move(surface), image_format::Icon, Bitmap::DefaultResolution, Bitmap::DefaultResolution);
    return Ok;
}

} // namespace engine
