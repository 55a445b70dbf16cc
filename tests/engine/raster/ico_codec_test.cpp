/*
 * Builds icon files in memory byte by byte, as a directory of entries followed by DIB or PNG
 * images. The tests decode each file with decode and check the pixels, format, raw format and
 * resolution of the result. put32 writes little-endian fields into bytes that must already exist,
 * and dib lays out one image as info header, palette, colour rows and mask rows. icon places the
 * images after the directory and fills in each entry's size and offset. The tests cover the listed
 * DIB depths with their transparency, the choice among several images, PNG images inside an icon,
 * and files that must be refused.
 */
#include "engine_fixture.h"
#include "memory_streams.h"
#include "pixel_expectations.h"

#include <cstring>
#include <vector>

namespace {

using raster_test::decode;
using raster_test::expectLoadRefused;
using raster_test::hex;
using raster_test::OwnedBitmap;
using raster_test::pixelsAre;

using Bytes = std::vector<std::uint8_t>;

class IcoCodec : public EngineTest { };

// Writes value in little-endian order to bytes at through at + 3. It never grows the vector, so
// those bytes must already exist.
void put32(Bytes& bytes, std::size_t at, std::uint32_t value)
{
    for (int index = 0; index < 4; ++index)
        bytes[at + index] = static_cast<std::uint8_t>(value >> (8 * index));
}

// An icon image as a DIB: the info header (height doubled), the palette,
// then colour rows and mask rows as given (bottom row first, padded).
Bytes dib(std::int32_t width, std::int32_t height, std::uint16_t bitCount, const Bytes& palette, const Bytes& colours,
    const Bytes& mask)
{
    // The 40-byte info header starts zeroed, so compression and every unset field are 0. It holds
    // the size at byte 0, width at 4, height at 8 (doubled for the colour and mask halves), one
    // plane at 12, bit count at 14, and at 32 the palette entry count, at four bytes per entry.
    Bytes bytes(40, 0);
    put32(bytes, 0, 40);
    put32(bytes, 4, static_cast<std::uint32_t>(width));
    put32(bytes, 8, static_cast<std::uint32_t>(height * 2));
    bytes[12] = 1;
    bytes[14] = static_cast<std::uint8_t>(bitCount);
    put32(bytes, 32, static_cast<std::uint32_t>(palette.size() / 4));
    for (const Bytes* part : {&palette, &colours, &mask})
        bytes.insert(bytes.end(), part->begin(), part->end());
    return bytes;
}

// An icon file holding `images` in this order.
Bytes icon(const std::vector<Bytes>& images)
{
    // A 6-byte header holds reserved 0, type 1 at byte 2 and the image count at byte 4. One
    // 16-byte entry follows per image, with its size at +8 and its offset at +12; the entry's
    // width and height bytes stay 0.
    Bytes file(6 + 16 * images.size(), 0);
    file[2] = 1;
    file[4] = static_cast<std::uint8_t>(images.size());
    for (std::size_t index = 0; index < images.size(); ++index) {
        put32(file, 6 + 16 * index + 8, static_cast<std::uint32_t>(images[index].size()));
        // The offset is the file's length before the image is appended, so the images follow the
        // directory in the order given.
        put32(file, 6 + 16 * index + 12, static_cast<std::uint32_t>(file.size()));
        file.insert(file.end(), images[index].begin(), images[index].end());
    }
    return file;
}

// Two by two, mask rows padded to 4 bytes; bit set: transparent. The bottom
// row's right pixel and the top row's left pixel are transparent.
const Bytes diagonalMask = {0x40, 0, 0, 0, 0x80, 0, 0, 0};
// All bits are clear, so no pixel is masked.
const Bytes opaqueMask = {0, 0, 0, 0, 0, 0, 0, 0};

struct IconCase {
    const char* why;
    Bytes file;
    std::vector<ARGB> pixels; // two by two, top row first
};

TEST_F(IcoCodec, DecodesTheImageDepthsWithTheirTransparency)
{
    // Two palette entries in B, G, R, reserved order: index 0 gives 0xFF302010 and index 1 gives
    // 0xFF605040.
    const Bytes palette = {0x10, 0x20, 0x30, 0, 0x40, 0x50, 0x60, 0};
    // Colour rows run bottom first. In the first case, bytes 1 2 3 0x80 are the bottom-left pixel
    // in B, G, R, A order, 0x80030201, which is third in the top-first expected list. At 4 bits
    // the high nibble is the left pixel, so 0x10 puts index 1 on the left. A masked pixel becomes
    // 0x00000000 entirely, not just in its alpha.
    const IconCase cases[] = {
        {"32 bits with alpha: the mask is not used",
            icon({dib(2, 2, 32, {}, {1, 2, 3, 0x80, 4, 5, 6, 0xFF, 7, 8, 9, 0x00, 10, 11, 12, 0x40}, diagonalMask)}),
            {0x00090807, 0x400C0B0A, 0x80030201, 0xFF060504}},
        {"32 bits without alpha: the mask gives it",
            icon({dib(2, 2, 32, {}, {1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0, 10, 11, 12, 0}, diagonalMask)}),
            {0x00000000, 0xFF0C0B0A, 0xFF030201, 0x00000000}},
        {"24 bits", icon({dib(2, 2, 24, {}, {1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0}, diagonalMask)}),
            {0x00000000, 0xFF0C0B0A, 0xFF030201, 0x00000000}},
        {"8 bits", icon({dib(2, 2, 8, palette, {1, 0, 0, 0, 0, 1, 0, 0}, opaqueMask)}),
            {0xFF302010, 0xFF605040, 0xFF605040, 0xFF302010}},
        {"4 bits", icon({dib(2, 2, 4, palette, {0x10, 0, 0, 0, 0x01, 0, 0, 0}, diagonalMask)}),
            {0x00000000, 0xFF605040, 0xFF605040, 0x00000000}},
        {"1 bit", icon({dib(2, 2, 1, palette, {0x80, 0, 0, 0, 0x40, 0, 0, 0}, opaqueMask)}),
            {0xFF302010, 0xFF605040, 0xFF605040, 0xFF302010}},
    };
    for (const IconCase& row : cases) {
        SCOPED_TRACE(row.why);
        OwnedBitmap bitmap;
        ASSERT_EQ(decode(row.file, bitmap), Ok);
        PixelFormat format = PixelFormatUndefined;
        EXPECT_EQ(GdipGetImagePixelFormat(bitmap.get(), &format), Ok);
        // Formats are compared as hex text so that a failure prints readable values; every depth
        // here must decode to 32-bit ARGB.
        EXPECT_EQ(hex(format), hex(PixelFormat32bppARGB));
        EXPECT_TRUE(pixelsAre(bitmap.get(), [&](int x, int y) { return row.pixels[y * 2 + x]; }));
        GUID raw{};
        const GUID iconFormat{0xB96B3CB5, 0x0728, 0x11D3, {0x9D, 0x7B, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};
        EXPECT_EQ(GdipGetImageRawFormat(bitmap.get(), &raw), Ok);
        EXPECT_EQ(0, std::memcmp(&raw, &iconFormat, sizeof raw));
        REAL dpi = 0;
        EXPECT_EQ(GdipGetImageHorizontalResolution(bitmap.get(), &dpi), Ok);
        EXPECT_EQ(dpi, 96.0f);
    }
}

TEST_F(IcoCodec, TheLargestDeepestImageIsDecoded)
{
    // small is 1 by 1; shallow is 2 by 2 at 24 bits, all red; deep is 2 by 2 at 32 bits, all
    // white.
    const Bytes small = dib(1, 1, 32, {}, {1, 2, 3, 0xFF}, {0, 0, 0, 0});
    const Bytes shallow = dib(2, 2, 24, {}, {0, 0, 0xFF, 0, 0, 0xFF, 0, 0, 0, 0, 0xFF, 0, 0, 0xFF, 0, 0}, opaqueMask);
    const Bytes deep = dib(2, 2, 32, {}, Bytes(16, 0xFF), opaqueMask);
    // Each row's colour shows which image won: red for shallow and white for deep, whatever their
    // places in the directory.
    const struct {
        const char* why;
        std::vector<Bytes> images;
        ARGB colour;
    } cases[] = {
        {"largest first", {shallow, small}, 0xFFFF0000},
        {"largest last", {small, shallow}, 0xFFFF0000},
        {"of two the same size, the deeper", {shallow, deep, small}, 0xFFFFFFFF},
        {"of two the same size, the deeper, either order", {deep, small, shallow}, 0xFFFFFFFF},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.why);
        OwnedBitmap bitmap;
        ASSERT_EQ(decode(icon(row.images), bitmap), Ok);
        EXPECT_TRUE(pixelsAre(bitmap.get(), [&](int, int) { return row.colour; }));
    }
}

TEST_F(IcoCodec, PngImagesAreDecodedThroughThePngCodec)
{
    OwnedBitmap source(3, 1);
    const ARGB colours[3] = {0xFF102030, 0x80405060, 0x00000000};
    for (int x = 0; x < 3; ++x)
        ASSERT_EQ(GdipBitmapSetPixel(source.get(), x, 0, colours[x]), Ok);
    const Bytes png = raster_test::encode(source.get(), raster_test::pngEncoder);
    OwnedBitmap bitmap;
    // The PNG is 3 by 1, so it is the larger of the two images and the one decoded. Its
    // translucent and transparent pixels must come through unchanged.
    ASSERT_EQ(decode(icon({dib(1, 1, 32, {}, {1, 2, 3, 0xFF}, {0, 0, 0, 0}), png}), bitmap), Ok);
    EXPECT_TRUE(pixelsAre(bitmap.get(), [&](int x, int) { return colours[x]; }));
}

TEST_F(IcoCodec, BrokenIconsAreRefused)
{
    const Bytes good = dib(2, 2, 24, {}, Bytes(16, 0), opaqueMask);
    Bytes past = icon({good});
    // Byte 6 + 12 is the first entry's offset field, and 6 + 8 is its size field.
    put32(past, 6 + 12, 1000); // the image's offset
    Bytes longer = icon({good});
    put32(longer, 6 + 8, static_cast<std::uint32_t>(good.size() + 1)); // its size
    Bytes intoDirectory = icon({good});
    put32(intoDirectory, 6 + 12, 0);
    Bytes moreEntries = icon({good});
    // The file claims 200 images but holds only one entry.
    moreEntries[4] = 200;
    const Bytes noMask = dib(2, 2, 24, {}, Bytes(16, 0), {});
    // The header claims 40000 by 40000 at 32 bits, backed by 16 bytes of colour data and no mask.
    const Bytes huge = dib(40000, 40000, 32, {}, Bytes(16, 0), {});
    const Bytes noImages = {0, 0, 1, 0, 0, 0};
    const struct {
        const char* why;
        Bytes file;
    } cases[] = {
        {"no images", noImages},
        {"the directory alone", {0, 0, 1, 0, 1, 0}},
        {"an image past the end", past},
        {"an image longer than the file", longer},
        {"an image inside the directory", intoDirectory},
        {"more entries than the file holds", moreEntries},
        {"a good image beside one past the end",
            [&] {
                Bytes file = icon({good, good});
                // Byte 6 + 16 + 12 is the second entry's offset field; one bad entry refuses the
                // whole file even though the first image is good.
                put32(file, 6 + 16 + 12, 0x7FFFFFFF);
                return file;
            }()},
        {"24 bits without the mask", icon({noMask})},
        {"a huge picture claimed by a tiny image", icon({huge})},
        {"zero width", icon({dib(0, 2, 24, {}, Bytes(16, 0), opaqueMask)})},
        {"an image that is neither DIB nor PNG", icon({Bytes(64, 0x55)})},
        {"a PNG signature without its header", icon({Bytes{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}})},
        {"run-length coding inside an icon",
            [&] {
                Bytes image = dib(2, 2, 8, {0, 0, 0, 0}, Bytes(16, 0), opaqueMask);
                // Byte 16 of the info header is the compression field, and 1 there marks
                // run-length coding.
                image[16] = 1;
                return icon({image});
            }()},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.why);
        // Each broken file must be refused with OutOfMemory.
        expectLoadRefused(row.file, OutOfMemory);
    }
}

} // namespace
