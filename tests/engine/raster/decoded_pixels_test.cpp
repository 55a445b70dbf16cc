// Decoded pictures keep every pixel through the engine's pixel store: round
// trips through every decoder and encoder, decoding into reused memory, and
// files that end before the picture they declare.

#include "engine_fixture.h"
#include "jpeg_file_writer.h"
#include "memory_streams.h"
#include "pixel_expectations.h"

#include <jpeglib.h>
#include <png.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

using raster_test::decode;
using raster_test::encode;
using raster_test::expectLoadRefused;
using raster_test::OwnedBitmap;
using raster_test::pixelsAre;

using Bytes = std::vector<std::uint8_t>;

class DecodedPixels : public EngineTest { };

// Every pixel differs from its neighbours in every channel, alpha included.
ARGB distinctColour(int x, int y)
{
    return static_cast<ARGB>((0x10 + 0x31 * x + 0x57 * y) & 0xFF) << 24 |
        static_cast<ARGB>((0x20 + 0x45 * x + 0x13 * y) & 0xFF) << 16 |
        static_cast<ARGB>((0x30 + 0x1D * x + 0x6B * y) & 0xFF) << 8 | static_cast<ARGB>((0x40 + 0x77 * x + y) & 0xFF);
}

// An 8-bit RGBA PNG written by libpng itself, not by the engine.
Bytes writePng(int width, int height)
{
    std::vector<std::uint8_t> rgba;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const ARGB colour = distinctColour(x, y);
            rgba.insert(rgba.end(),
                {static_cast<std::uint8_t>(colour >> 16), static_cast<std::uint8_t>(colour >> 8),
                    static_cast<std::uint8_t>(colour), static_cast<std::uint8_t>(colour >> 24)});
        }
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    EXPECT_TRUE(png_image_write_to_memory(&image, nullptr, &size, 0, rgba.data(), 0, nullptr));
    Bytes file(size);
    EXPECT_TRUE(png_image_write_to_memory(&image, file.data(), &size, 0, rgba.data(), 0, nullptr));
    file.resize(size);
    return file;
}

// A colour JPEG of a diagonal gradient, baseline or progressive.
Bytes writeJpeg(int width, int height, bool progressive)
{
    raster_test::JpegFileWriter jpeg(width, height, 3, JCS_RGB);
    if (progressive)
        jpeg_simple_progression(&jpeg.info);
    jpeg.start();
    std::vector<JSAMPLE> row(static_cast<std::size_t>(width) * 3);
    return jpeg.finish([&](int y) {
        for (int x = 0; x < width; ++x) {
            row[3 * x] = static_cast<JSAMPLE>(x + y);
            row[3 * x + 1] = static_cast<JSAMPLE>(3 * x);
            row[3 * x + 2] = static_cast<JSAMPLE>(255 - 2 * y);
        }
        return row.data();
    });
}

std::size_t find(const Bytes& file, std::initializer_list<std::uint8_t> marker)
{
    for (std::size_t at = 0; at + marker.size() <= file.size(); ++at)
        if (std::equal(marker.begin(), marker.end(), file.begin() + static_cast<std::ptrdiff_t>(at)))
            return at;
    ADD_FAILURE() << "marker not found";
    return 0;
}

// The JPEG with its frame declaring another size.
Bytes withJpegSize(Bytes file, int width, int height)
{
    // libjpeg writes its frame header, baseline (C0) or progressive (C2),
    // right before its first Huffman table.
    const std::size_t frame = find(file, {0xFF, 0xC4}) - 19;
    EXPECT_TRUE(file[frame + 1] == 0xC0 || file[frame + 1] == 0xC2);
    file[frame + 5] = static_cast<std::uint8_t>(height >> 8);
    file[frame + 6] = static_cast<std::uint8_t>(height);
    file[frame + 7] = static_cast<std::uint8_t>(width >> 8);
    file[frame + 8] = static_cast<std::uint8_t>(width);
    return file;
}

// The bytes up to the end of the first scan's header, and `scanBytes` of
// its data.
Bytes cutAfterScanHeader(const Bytes& file, std::size_t scanBytes)
{
    const std::size_t scan = find(file, {0xFF, 0xDA});
    const std::size_t headerEnd = scan + 2 + (std::size_t{file[scan + 2]} << 8 | file[scan + 3]);
    const std::size_t end = headerEnd + scanBytes;
    EXPECT_LT(end, file.size()) << "the fixture's scan holds fewer than " << scanBytes << " bytes";
    return Bytes(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(std::min(end, file.size())));
}

std::uint32_t pngCrc(const std::uint8_t* bytes, std::size_t count)
{
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t index = 0; index < count; ++index) {
        crc ^= bytes[index];
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void put32(std::uint8_t* at, std::uint32_t value)
{
    for (int index = 0; index < 4; ++index)
        at[index] = static_cast<std::uint8_t>(value >> (24 - 8 * index));
}

// The PNG with its header declaring another size, checksum mended.
Bytes withPngSize(Bytes file, std::uint32_t width, std::uint32_t height)
{
    put32(file.data() + 16, width);
    put32(file.data() + 20, height);
    put32(file.data() + 29, pngCrc(file.data() + 12, 17));
    return file;
}

// Every pixel of `bitmap`, row by row.
std::vector<ARGB> pixelsOf(GpBitmap* bitmap)
{
    UINT width = 0, height = 0;
    EXPECT_EQ(GdipGetImageWidth(bitmap, &width), Ok);
    EXPECT_EQ(GdipGetImageHeight(bitmap, &height), Ok);
    std::vector<ARGB> pixels(static_cast<std::size_t>(width) * height);
    for (UINT y = 0; y < height; ++y)
        for (UINT x = 0; x < width; ++x)
            EXPECT_EQ(GdipBitmapGetPixel(bitmap, static_cast<INT>(x), static_cast<INT>(y), &pixels[y * width + x]), Ok);
    return pixels;
}

// Makes a bitmap of `width` x `height` (at least 64 KiB of pixels, so from
// the block cache), writes every pixel of it and disposes it: the next
// bitmap of that size gets its dirty memory back.
void leaveDirtyBlock(int width, int height)
{
    OwnedBitmap scribbled(width, height);
    ASSERT_EQ(scribbled.status(), Ok);
    GpGraphics* graphics = nullptr;
    ASSERT_EQ(GdipGetImageGraphicsContext(scribbled.get(), &graphics), Ok);
    // A translucent colour, so the fill blends into memory rather than
    // only describing its columns.
    GpSolidFill* brush = nullptr;
    ASSERT_EQ(GdipCreateSolidFill(0xC3A5965A, &brush), Ok);
    EXPECT_EQ(GdipFillRectangleI(graphics, brush, 0, 0, width, height), Ok);
    EXPECT_EQ(GdipDeleteBrush(brush), Ok);
    EXPECT_EQ(GdipDeleteGraphics(graphics), Ok);
}

TEST_F(DecodedPixels, PngWithAlphaSurvivesEveryEncoder)
{
    // The first rows of a decoded picture were once the only ones kept:
    // BMP saving wrote zeros for 6 of the 9 pixels of a 3x3 RGBA PNG.
    for (const auto& [width, height] : {std::pair{3, 3}, std::pair{5, 2}, std::pair{1, 4}}) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        OwnedBitmap decoded;
        ASSERT_EQ(decode(writePng(width, height), decoded), Ok);
        EXPECT_TRUE(pixelsAre(decoded.get(), distinctColour));

        OwnedBitmap fromPng;
        ASSERT_EQ(decode(encode(decoded.get(), raster_test::pngEncoder), fromPng), Ok);
        EXPECT_TRUE(pixelsAre(fromPng.get(), distinctColour));

        // The BMP keeps alpha in each pixel's fourth byte; its reader takes
        // a BI_RGB file as opaque.
        const Bytes bmp = encode(decoded.get(), raster_test::bmpEncoder);
        ASSERT_EQ(bmp.size(), 54u + 4u * width * height);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                ARGB stored = 0;
                std::memcpy(&stored, bmp.data() + 54 + 4 * ((height - 1 - y) * width + x), 4);
                EXPECT_EQ(raster_test::hex(stored), raster_test::hex(distinctColour(x, y)))
                    << "at x " << x << ", y " << y;
            }
        }
        OwnedBitmap fromBmp;
        ASSERT_EQ(decode(bmp, fromBmp), Ok);
        EXPECT_TRUE(pixelsAre(fromBmp.get(), [](int x, int y) { return distinctColour(x, y) | 0xFF000000u; }));
    }
}

TEST_F(DecodedPixels, JpegDecodeSurvivesEveryLosslessEncoder)
{
    OwnedBitmap decoded;
    ASSERT_EQ(decode(writeJpeg(13, 11, false), decoded), Ok);
    const std::vector<ARGB> first = pixelsOf(decoded.get());
    for (const CLSID* encoder : {&raster_test::bmpEncoder, &raster_test::pngEncoder}) {
        OwnedBitmap again;
        ASSERT_EQ(decode(encode(decoded.get(), *encoder), again), Ok);
        EXPECT_TRUE(pixelsAre(again.get(), [&](int x, int y) { return first[static_cast<std::size_t>(y) * 13 + x]; }));
    }
}

TEST_F(DecodedPixels, DecodingIntoReusedMemoryWritesEveryPixel)
{
    // 128 x 128 ARGB pixels are 64 KiB: the smallest block the cache keeps.
    const Bytes png = writePng(128, 128);
    leaveDirtyBlock(128, 128);
    OwnedBitmap fromPng;
    ASSERT_EQ(decode(png, fromPng), Ok);
    EXPECT_TRUE(pixelsAre(fromPng.get(), distinctColour));

    // 256 x 128 24-bit pixels take the same 96 KiB as 192 x 128 ARGB ones.
    const Bytes jpeg = writeJpeg(256, 128, false);
    std::vector<ARGB> expected;
    {
        OwnedBitmap reference;
        ASSERT_EQ(decode(jpeg, reference), Ok);
        expected = pixelsOf(reference.get());
    }
    leaveDirtyBlock(192, 128);
    OwnedBitmap fromJpeg;
    ASSERT_EQ(decode(jpeg, fromJpeg), Ok);
    EXPECT_TRUE(
        pixelsAre(fromJpeg.get(), [&](int x, int y) { return expected[static_cast<std::size_t>(y) * 256 + x]; }));
}

TEST_F(DecodedPixels, TruncatedJpegKeepsWhatItHoldsAndLeavesTheRestBlack)
{
    const Bytes whole = writeJpeg(256, 128, false);
    OwnedBitmap full;
    ASSERT_EQ(decode(whole, full), Ok);
    const std::vector<ARGB> expected = pixelsOf(full.get());

    // About a third of the scan: the rows of the first 16-row group are
    // all there; libjpeg would invent grey for the rest, the engine stops.
    const std::size_t scan = whole.size() - cutAfterScanHeader(whole, 0).size();
    leaveDirtyBlock(192, 128);
    OwnedBitmap cut;
    ASSERT_EQ(decode(cutAfterScanHeader(whole, scan / 3), cut), Ok);
    // Rows near the data's end hold whatever libjpeg made of them.
    const std::vector<ARGB> actual = pixelsOf(cut.get());
    int mismatches = 0;
    for (int y = 0; y < 128; ++y) {
        if (y >= 16 && y < 112)
            continue;
        for (int x = 0; x < 256; ++x) {
            const ARGB wanted = y < 16 ? expected[static_cast<std::size_t>(y) * 256 + x] : 0xFF000000u;
            const ARGB got = actual[static_cast<std::size_t>(y) * 256 + x];
            if (got != wanted && ++mismatches <= 8)
                ADD_FAILURE() << "at x " << x << ", y " << y << ": expected " << raster_test::hex(wanted) << ", actual "
                              << raster_test::hex(got);
        }
    }
    EXPECT_EQ(mismatches, 0);
}

TEST_F(DecodedPixels, HugeDeclaredSizesWithLittleDataEndQuickly)
{
    // Found by fuzzing: small files declaring pictures of up to 2 GB took
    // seconds and gigabytes to decode nothing. These must return at once;
    // the statuses say what each holds.
    const Bytes baseline = writeJpeg(64, 64, false);
    const Bytes progressive = writeJpeg(16, 16, true);
    const Bytes png = writePng(16, 16);
    const std::size_t pngData = find(png, {'I', 'D', 'A', 'T'}) + 4;
    const struct {
        const char* why;
        Bytes file;
        GpStatus expected;
    } cases[] = {
        {"a JPEG of 26000 x 26000 whose data ends with its headers",
            cutAfterScanHeader(withJpegSize(baseline, 26000, 26000), 0), OutOfMemory},
        {"a progressive JPEG of 26000 x 26000 with a few bytes of its first scan",
            cutAfterScanHeader(withJpegSize(progressive, 26000, 26000), 40), OutOfMemory},
        {"a progressive JPEG of 65500 x 10922, whole but far too short", withJpegSize(progressive, 65500, 10922),
            OutOfMemory},
        {"a PNG of 20000 x 20000 holding a 16 x 16 picture's data", withPngSize(png, 20000, 20000), OutOfMemory},
        {"a PNG of 16 x 16 cut inside its data", Bytes(png.begin(), png.begin() + pngData + 10), OutOfMemory},
        {"a PNG of 300 x 300 whose data ends early", withPngSize(png, 300, 300), OutOfMemory},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.why);
        EXPECT_LT(row.file.size(), 1024u);
        expectLoadRefused(row.file, row.expected);
    }

    // A baseline JPEG with some scan data loads what it holds; every row
    // past the data's end is black, at no cost for the rows it declares.
    OwnedBitmap loaded;
    ASSERT_EQ(decode(cutAfterScanHeader(withJpegSize(baseline, 65500, 10922), 60), loaded), Ok);
    ARGB corner = 0;
    EXPECT_EQ(GdipBitmapGetPixel(loaded.get(), 65499, 10921, &corner), Ok);
    EXPECT_EQ(raster_test::hex(corner), raster_test::hex(0xFF000000));
}

} // namespace
