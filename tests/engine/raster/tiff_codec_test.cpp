/*
 * Tests the engine's TIFF codec in both directions. Files built with libtiff (writeTiff from Page
 * descriptions, writeTaggedTiff for descriptive tags and an Exif directory) are decoded by the
 * engine and checked for pixel format, pixels, resolution, page frames and property items. Bitmaps
 * saved by the engine's TIFF encoder are read back both by libtiff (tagOf, LibraryReader) and by
 * the decoder. libtiff works on paths, so every exchange with it goes from bytes to a
 * TemporaryFile and back. The item helpers return an ExpectedItem, and an id of 0 stands for an
 * item the image lacks.
 */
#include "engine_fixture.h"
#include "memory_streams.h"
#include "pixel_expectations.h"

#include <tiffio.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

using raster_test::colorDepthCategory;
using raster_test::compressionCategory;
using raster_test::decode;
using raster_test::expectLoadRefused;
using raster_test::hex;
using raster_test::MemoryStream;
using raster_test::OwnedBitmap;
using raster_test::pageDimension;
using raster_test::pixelsAre;
using raster_test::saveFlagCategory;
using raster_test::tiffEncoder;
using raster_test::tiffFormat;

using Bytes = std::vector<std::uint8_t>;

// The fixture adds nothing of its own, so each test runs with whatever set-up EngineTest provides.
class TiffCodec : public EngineTest { };

// One page a test writes with libtiff: its tags and its samples, row after
// row as the file stores them.
struct Page {
    // The defaults describe one 8-bit RGB pixel, uncompressed, so a case sets only the fields it
    // varies. `samples` must then hold height rows of (width × bitsPerSample × samplesPerPixel +
    // 7) / 8 bytes each.
    std::uint32_t width = 1;
    std::uint32_t height = 1;
    std::uint16_t bitsPerSample = 8;
    std::uint16_t samplesPerPixel = 3;
    std::uint16_t photometric = PHOTOMETRIC_RGB;
    std::uint16_t compression = COMPRESSION_NONE;
    std::uint16_t extraSample = 0;         // 0: none, else its EXTRASAMPLE_ type
    // writeTiff splits this into three equal thirds, so each channel has the same count: 256
    // entries each for the 8-bit palette case.
    std::vector<std::uint16_t> colorMap{}; // red, green, blue entries one after the other
    // libtiff requires tile sides that are multiples of 16; the tiled case uses 16 itself.
    std::uint32_t tileSide = 0;            // 0: strips of one row
    float xResolution = 0;                 // 0: no resolution tags
    float yResolution = 0;
    // Written only when xResolution is positive, together with both resolutions.
    std::uint16_t resolutionUnit = RESUNIT_INCH;
    Bytes samples;
};

// Reads every byte of the file in binary mode; a file that cannot be opened gives an empty vector.
Bytes readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Owns a path in the system temporary directory and removes the file when the object goes. Whoever
// uses the path creates the file. The process id keeps names apart between test processes running
// at once, and the counter keeps them apart within one process.
class TemporaryFile {
public:
    TemporaryFile()
    {
        path_ = std::filesystem::temp_directory_path() /
            ("tiff-codec-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter_++) + ".tif");
    }
    // A path that was never written is not an error, because remove then just returns false.
    ~TemporaryFile() { std::filesystem::remove(path_); }
    const std::filesystem::path& path() const { return path_; }

private:
    // Shared by every instance and never reset, so each file of one process gets its own number.
    static inline int counter_ = 0;
    std::filesystem::path path_;
};

// The file libtiff writes for `pages`.
Bytes writeTiff(const std::vector<Page>& pages)
{
    // The file lives until readFile has taken its bytes at the end, and is removed when `file`
    // goes.
    TemporaryFile file;
    TIFF* tiff = TIFFOpen(file.path().c_str(), "w");
    EXPECT_NE(tiff, nullptr);
    // Each page's tags are set and its samples written, then TIFFWriteDirectory closes it as one
    // directory. The file therefore holds the pages in the order of `pages`.
    for (const Page& page : pages) {
        TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, page.width);
        TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, page.height);
        TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, page.bitsPerSample);
        TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, page.samplesPerPixel);
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, page.photometric);
        TIFFSetField(tiff, TIFFTAG_COMPRESSION, page.compression);
        // Samples are interleaved per pixel, which matches the layout of `samples`.
        TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        // One sample beyond the colour ones, such as alpha as the fourth of four samples per
        // pixel.
        if (page.extraSample) {
            const std::uint16_t extra[] = {page.extraSample};
            TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, extra);
        }
        if (!page.colorMap.empty()) {
            // libtiff takes three separate channel arrays; for 3 × 256 entries they start at 0,
            // 256 and 512.
            const std::size_t count = page.colorMap.size() / 3;
            TIFFSetField(tiff, TIFFTAG_COLORMAP, page.colorMap.data(), page.colorMap.data() + count,
                page.colorMap.data() + 2 * count);
        }
        // All three resolution tags are written or none are, which is how the "no tags" case
        // leaves them out.
        if (page.xResolution > 0) {
            TIFFSetField(tiff, TIFFTAG_XRESOLUTION, static_cast<double>(page.xResolution));
            TIFFSetField(tiff, TIFFTAG_YRESOLUTION, static_cast<double>(page.yResolution));
            TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, page.resolutionUnit);
        }
        // Bytes per stored row, rounded up to whole bytes. Nine 1-bit pixels take (9 + 7) / 8 = 2
        // bytes, three 4-bit pixels (12 + 7) / 8 = 2, and three RGB pixels 9.
        const std::size_t rowBytes = (std::size_t{page.width} * page.bitsPerSample * page.samplesPerPixel + 7) / 8;
        if (page.tileSide) {
            TIFFSetField(tiff, TIFFTAG_TILEWIDTH, page.tileSide);
            TIFFSetField(tiff, TIFFTAG_TILELENGTH, page.tileSide);
            // Bytes per pixel as a whole number, so the tiled path assumes pixels that fill whole
            // bytes: 8 × 3 / 8 = 3 for RGB.
            const std::size_t pixelBytes = page.bitsPerSample * page.samplesPerPixel / 8;
            // Read after the tile size tags are set, so it gives one full tile: 16 × 16 × 3 = 768
            // bytes for the RGB case.
            Bytes tile(static_cast<std::size_t>(TIFFTileSize(tiff)));
            // Tiles cover the page left to right, then top to bottom. A 17 × 17 page with 16-pixel
            // tiles takes four, and the right and bottom ones each hold a single real column or
            // row.
            for (std::uint32_t top = 0; top < page.height; top += page.tileSide) {
                for (std::uint32_t left = 0; left < page.width; left += page.tileSide) {
                    // Clearing each tile first leaves the part past the page's edge as zeros
                    // instead of the previous tile's pixels.
                    std::fill(tile.begin(), tile.end(), 0);
                    for (std::uint32_t y = 0; y < page.tileSide && top + y < page.height; ++y) {
                        for (std::uint32_t x = 0; x < page.tileSide && left + x < page.width; ++x) {
                            // Copies pixel (left + x, top + y) from its row in `samples` to its
                            // slot in the tile, whose rows are tileSide pixels wide.
                            std::memcpy(tile.data() + (y * page.tileSide + x) * pixelBytes,
                                page.samples.data() + (top + y) * rowBytes + (left + x) * pixelBytes, pixelBytes);
                        }
                    }
                    EXPECT_GE(TIFFWriteTile(tiff, tile.data(), left, top, 0, 0), 0);
                }
            }
        } else {
            // One row per strip lets each row go out with its own TIFFWriteScanline call.
            TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 1);
            for (std::uint32_t y = 0; y < page.height; ++y) {
                // A copy, because TIFFWriteScanline takes a writable buffer and `page` is const.
                Bytes row(page.samples.begin() + y * rowBytes, page.samples.begin() + (y + 1) * rowBytes);
                EXPECT_GE(TIFFWriteScanline(tiff, row.data(), y, 0), 0);
            }
        }
        TIFFWriteDirectory(tiff);
    }
    // Closing flushes the file, so the bytes are read only afterwards, and before the temporary
    // file is removed.
    TIFFClose(tiff);
    return readFile(file.path());
}

// The value of a 16-bit tag of the first page of `file`, read by libtiff.
std::uint16_t tagOf(const Bytes& file, ttag_t tag)
{
    // Writes the bytes out so libtiff can open them by path; opening positions libtiff on the
    // first directory.
    TemporaryFile temporary;
    std::ofstream(temporary.path(), std::ios::binary).write(reinterpret_cast<const char*>(file.data()), file.size());
    TIFF* tiff = TIFFOpen(temporary.path().c_str(), "r");
    EXPECT_NE(tiff, nullptr);
    std::uint16_t value = 0;
    if (tiff) {
        // A tag missing from the file leaves 0 and also fails the expectation.
        EXPECT_EQ(TIFFGetField(tiff, tag, &value), 1);
        TIFFClose(tiff);
    }
    return value;
}

// Gives 0 when the call fails, in addition to failing the expectation.
PixelFormat formatOf(GpBitmap* bitmap)
{
    PixelFormat format = 0;
    EXPECT_EQ(GdipGetImagePixelFormat(bitmap, &format), Ok);
    return format;
}

// A page to write, the format the decoder must pick, and the pixels it must show. An empty
// `pixels` marks the tiled gradient, which is checked by formula instead.
struct DecodeCase {
    const char* what;
    Page page;
    PixelFormat format;
    std::vector<ARGB> pixels; // row after row
};

TEST_F(TiffCodec, DecodesEachKindOfPageInItsOwnFormat)
{
    // Worked values for the cases below. In the bilevel min-is-white case a 1 bit is black, so
    // bytes 0x80 0x80 set pixels 0 and 8 of row 0. In the 4-bit case, 0x0F 0x50 holds 0, 15 and 5,
    // shown as white, black and 255 − 5 × 17 = 170 (0xAA). In the 16-bit case, 0x8000 and 0x1000
    // scaled by 255/65535 come to about 127.5 and 15.9, expected as 0x80 and 0x10.
    const std::vector<DecodeCase> cases = {
        {"RGB, LZW",
            {.width = 3,
                .height = 2,
                .compression = COMPRESSION_LZW,
                .samples = {0x10, 0x20, 0x30, 0xFF, 0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00, 0xFF, 0xFE, 0xFD, 0xFC,
                    0x01, 0x02, 0x03}},
            PixelFormat24bppRGB, {0xFF102030, 0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFEFDFC, 0xFF010203}},
        {"RGB with unassociated alpha, Deflate",
            {.width = 2,
                .height = 1,
                .samplesPerPixel = 4,
                .compression = COMPRESSION_ADOBE_DEFLATE,
                .extraSample = EXTRASAMPLE_UNASSALPHA,
                .samples = {0x10, 0x20, 0x30, 0x40, 0xFF, 0x80, 0x01, 0x00}},
            PixelFormat32bppARGB, {0x40102030, 0x00FF8001}},
        {"8-bit palette, PackBits",
            {.width = 2,
                .height = 2,
                .samplesPerPixel = 1,
                .photometric = PHOTOMETRIC_PALETTE,
                .compression = COMPRESSION_PACKBITS,
                .colorMap =
                    [] {
                        // One entry per possible 8-bit index, and entries left at 0 are black. The
                        // 16-bit entry 0x8080 is expected to show as 0x80.
                        std::vector<std::uint16_t> map(3 * 256, 0);
                        map[1] = 0xFFFF;       // entry 1 red
                        map[256 + 2] = 0x8080; // entry 2 green 0x80
                        map[512 + 3] = 0x1212; // entry 3 blue 0x12
                        return map;
                    }(),
                .samples = {3, 2, 1, 0}},
            PixelFormat8bppIndexed, {0xFF000012, 0xFF008000, 0xFFFF0000, 0xFF000000}},
        {"bilevel min-is-white, CCITT group 4, a width past one byte",
            {.width = 9,
                .height = 2,
                .bitsPerSample = 1,
                .samplesPerPixel = 1,
                .photometric = PHOTOMETRIC_MINISWHITE,
                .compression = COMPRESSION_CCITTFAX4,
                .samples = {0x80, 0x80, 0x00, 0x00}},
            PixelFormat1bppIndexed,
            {0xFF000000, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFF000000,
                0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF,
                0xFFFFFFFF}},
        {"8-bit grey min-is-black",
            {.width = 3,
                .height = 1,
                .samplesPerPixel = 1,
                .photometric = PHOTOMETRIC_MINISBLACK,
                .samples = {0x00, 0x7F, 0xFF}},
            PixelFormat8bppIndexed, {0xFF000000, 0xFF7F7F7F, 0xFFFFFFFF}},
        {"4-bit grey min-is-white",
            {.width = 3,
                .height = 1,
                .bitsPerSample = 4,
                .samplesPerPixel = 1,
                .photometric = PHOTOMETRIC_MINISWHITE,
                .samples = {0x0F, 0x50}},
            PixelFormat4bppIndexed, {0xFFFFFFFF, 0xFF000000, 0xFFAAAAAA}},
        // Tiles go through libtiff's RGBA reader; a tile reaching past the
        // picture's right and bottom edges must leave no trace.
        {"tiled RGB",
            {.width = 17,
                .height = 17,
                .tileSide = 16,
                .samples =
                    [] {
                        // Red rises by 15 with x and green by 15 with y, up to 16 × 15 = 240, so
                        // no two pixels match; blue stays 0x5A.
                        Bytes samples;
                        for (int y = 0; y < 17; ++y) {
                            for (int x = 0; x < 17; ++x) {
                                samples.insert(samples.end(),
                                    {static_cast<std::uint8_t>(x * 15), static_cast<std::uint8_t>(y * 15), 0x5A});
                            }
                        }
                        return samples;
                    }()},
            PixelFormat24bppRGB, {}},
        // Samples little-endian; libtiff scales 16 bits to 8 by 255 / 65535.
        {"16-bit RGB",
            {.width = 2,
                .height = 1,
                .bitsPerSample = 16,
                .samples = {0xFF, 0xFF, 0x00, 0x80, 0x00, 0x10, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00}},
            PixelFormat24bppRGB, {0xFFFF8010, 0xFFFF0000}},
    };
    // Each case writes a one-page file and decodes it; SCOPED_TRACE names the case in any failure
    // below.
    for (const DecodeCase& row : cases) {
        SCOPED_TRACE(row.what);
        OwnedBitmap bitmap;
        ASSERT_EQ(decode(writeTiff({row.page}), bitmap), Ok);
        EXPECT_EQ(formatOf(bitmap.get()), row.format);
        // The raw format must be the TIFF one, compared byte by byte as a GUID.
        GUID raw{};
        EXPECT_EQ(GdipGetImageRawFormat(bitmap.get(), &raw), Ok);
        EXPECT_EQ(std::memcmp(&raw, &tiffFormat, sizeof raw), 0);
        UINT width = 0;
        UINT height = 0;
        EXPECT_EQ(GdipGetImageWidth(bitmap.get(), &width), Ok);
        EXPECT_EQ(GdipGetImageHeight(bitmap.get(), &height), Ok);
        EXPECT_EQ(width, row.page.width);
        EXPECT_EQ(height, row.page.height);
        // Only the tiled case has no list. Its pixels come from the formula used to write it, so
        // zero fill leaking from a tile edge would show as wrong colours at x or y 16.
        if (row.pixels.empty()) {
            EXPECT_TRUE(pixelsAre(bitmap.get(), [](int x, int y) {
                return 0xFF00005Au | static_cast<ARGB>(x * 15) << 16 | static_cast<ARGB>(y * 15) << 8;
            }));
        } else {
            // Pixels are listed row after row, so (x, y) is entry y × width + x.
            EXPECT_TRUE(pixelsAre(bitmap.get(), [&](int x, int y) { return row.pixels[y * row.page.width + x]; }));
        }
    }
}

TEST_F(TiffCodec, ReadsTheResolutionInDotsPerInch)
{
    struct Case {
        const char* what;
        float x;
        float y;
        std::uint16_t unit;
        REAL expectedX;
        REAL expectedY;
    } cases[] = {
        {"inches", 300, 150, RESUNIT_INCH, 300, 150},
        {"centimetres", 100, 50, RESUNIT_CENTIMETER, 254, 127},
        {"no unit: only an aspect, so the default", 2, 1, RESUNIT_NONE, 96, 96},
        {"no tags", 0, 0, RESUNIT_INCH, 96, 96},
    };
    // With no unit, the two numbers give only an aspect, so 2:1 is expected to fall back to 96
    // like a file without tags. Centimetre values are multiplied by 2.54, so 100 gives 254.
    for (const Case& row : cases) {
        SCOPED_TRACE(row.what);
        // An xResolution of 0 makes writeTiff leave out all three resolution tags.
        Page page{.xResolution = row.x, .yResolution = row.y, .resolutionUnit = row.unit, .samples = {1, 2, 3}};
        OwnedBitmap bitmap;
        ASSERT_EQ(decode(writeTiff({page}), bitmap), Ok);
        REAL x = 0;
        REAL y = 0;
        EXPECT_EQ(GdipGetImageHorizontalResolution(bitmap.get(), &x), Ok);
        EXPECT_EQ(GdipGetImageVerticalResolution(bitmap.get(), &y), Ok);
        EXPECT_FLOAT_EQ(x, row.expectedX);
        EXPECT_FLOAT_EQ(y, row.expectedY);
    }
}

TEST_F(TiffCodec, PagesAreFramesOfThePageDimension)
{
    // Pages of different sizes and formats, so a page shown with another's
    // size or format shows.
    const std::vector<Page> pages = {
        {.width = 1, .height = 1, .samples = {0x11, 0x22, 0x33}},
        {.width = 2, .height = 1, .samplesPerPixel = 1, .photometric = PHOTOMETRIC_MINISBLACK, .samples = {0x00, 0xFF}},
        {.width = 1,
            .height = 2,
            .xResolution = 200,
            .yResolution = 100,
            .samples = {0x44, 0x55, 0x66, 0x77, 0x88, 0x99}},
    };
    OwnedBitmap bitmap;
    // After decoding, the first page is the one shown, with its 24-bit format and single colour.
    ASSERT_EQ(decode(writeTiff(pages), bitmap), Ok);
    UINT count = 0;
    EXPECT_EQ(GdipImageGetFrameCount(bitmap.get(), &pageDimension, &count), Ok);
    EXPECT_EQ(count, 3u);
    EXPECT_EQ(formatOf(bitmap.get()), PixelFormat24bppRGB);
    EXPECT_TRUE(pixelsAre(bitmap.get(), [](int, int) { return 0xFF112233u; }));

    // Selection is by zero-based index. Page 2 has its own size and its 200 resolution, so showing
    // another page's data would fail here.
    ASSERT_EQ(GdipImageSelectActiveFrame(bitmap.get(), &pageDimension, 2), Ok);
    UINT width = 0;
    UINT height = 0;
    REAL x = 0;
    EXPECT_EQ(GdipGetImageWidth(bitmap.get(), &width), Ok);
    EXPECT_EQ(GdipGetImageHeight(bitmap.get(), &height), Ok);
    EXPECT_EQ(GdipGetImageHorizontalResolution(bitmap.get(), &x), Ok);
    EXPECT_EQ(width, 1u);
    EXPECT_EQ(height, 2u);
    EXPECT_FLOAT_EQ(x, 200);
    EXPECT_TRUE(pixelsAre(bitmap.get(), [](int, int y) { return y == 0 ? 0xFF445566u : 0xFF778899u; }));

    // Page 1 is the grey page, and it must come back as 8-bit indexed with its 0x00 and 0xFF
    // samples as black and white.
    ASSERT_EQ(GdipImageSelectActiveFrame(bitmap.get(), &pageDimension, 1), Ok);
    EXPECT_EQ(formatOf(bitmap.get()), PixelFormat8bppIndexed);
    EXPECT_TRUE(pixelsAre(bitmap.get(), [](int x, int) { return x == 0 ? 0xFF000000u : 0xFFFFFFFFu; }));

    // Index 3 is one past the last of the three pages.
    EXPECT_EQ(GdipImageSelectActiveFrame(bitmap.get(), &pageDimension, 3), InvalidParameter);
    EXPECT_EQ(formatOf(bitmap.get()), PixelFormat8bppIndexed) << "a refused selection keeps the page shown";

    // A clone counts the same pages.
    GpImage* clone = nullptr;
    // The clone is handed to OwnedBitmap so it is disposed of at the end of the test.
    ASSERT_EQ(GdipCloneImage(bitmap.get(), &clone), Ok);
    OwnedBitmap ownedClone(static_cast<GpBitmap*>(clone));
    EXPECT_EQ(GdipImageGetFrameCount(clone, &pageDimension, &count), Ok);
    EXPECT_EQ(count, 3u);
}

TEST_F(TiffCodec, AFileOfOnePageHasOneFrame)
{
    OwnedBitmap bitmap;
    // A Page with only samples set is one 1 × 1 RGB pixel, written as a single directory.
    ASSERT_EQ(decode(writeTiff({Page{.samples = {1, 2, 3}}}), bitmap), Ok);
    UINT count = 0;
    EXPECT_EQ(GdipImageGetFrameCount(bitmap.get(), &pageDimension, &count), Ok);
    EXPECT_EQ(count, 1u);
}

// Pixels an encoder must keep exactly, stated in the bitmap's own format.
struct RoundTrip {
    const char* what;
    PixelFormat format;
    int width;
    int height;
    std::vector<ARGB> palette; // for indexed formats
    Bytes rows;                // each row padded to 4 bytes, as a scan0 block
    // The ARGB each pixel must show after the round trip, row after row.
    std::vector<ARGB> pixels;
    PixelFormat loadedAs = PixelFormatUndefined; // undefined: the format written
};

// ColorPalette ends in an array of one entry, so the block is sized as the header up to Entries
// plus one ARGB per entry. Three entries take offsetof(ColorPalette, Entries) + 12 bytes.
std::vector<std::uint8_t> paletteBlock(const std::vector<ARGB>& entries)
{
    std::vector<std::uint8_t> block(offsetof(ColorPalette, Entries) + entries.size() * sizeof(ARGB));
    auto* palette = reinterpret_cast<ColorPalette*>(block.data());
    palette->Flags = 0;
    palette->Count = static_cast<UINT>(entries.size());
    std::memcpy(palette->Entries, entries.data(), entries.size() * sizeof(ARGB));
    return block;
}

// Encodes through the TIFF encoder into a memory stream and checks the status against `expected`.
// It returns whatever the stream holds, so a refused save can be checked for writing nothing.
Bytes save(GpImage* image, const EncoderParameters* parameters, GpStatus expected = Ok)
{
    MemoryStream stream;
    EXPECT_EQ(GdipSaveImageToStream(image, stream.get(), &tiffEncoder, parameters), expected);
    return stream.contents();
}

TEST_F(TiffCodec, RoundTripsEachDepthExactly)
{
    // Rows are in the bitmap's memory order, blue first, so 0x30, 0x20, 0x10 reads as 0xFF102030.
    // In the 10-pixel 1-bit case, row 0 (0xA0 0x40) has the bits 1010000001, and index 1 is white.
    // In RGB555, 0x4210 holds 16 in each 5-bit field, expected as 0x84. In RGB565 its 6-bit green
    // of 32 is expected as 0x82. The PARGB pixel 0x80808080 is alpha 128 with full colour once
    // made straight.
    const std::vector<RoundTrip> cases = {
        {"24bppRGB, a width that pads its rows", PixelFormat24bppRGB, 3, 2, {},
            {0x30, 0x20, 0x10, 0x00, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0, 0, 0, 0xFF, 0x00, 0x00, 0xFC, 0xFD, 0xFE, 0x03,
                0x02, 0x01, 0, 0, 0},
            {0xFF102030, 0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFEFDFC, 0xFF010203}},
        {"32bppARGB, alpha kept straight", PixelFormat32bppARGB, 3, 1, {},
            {0x30, 0x20, 0x10, 0x40, 0x01, 0x80, 0xFF, 0x00, 0x03, 0x02, 0x01, 0xFF},
            {0x40102030, 0x00FF8001, 0xFF010203}},
        {"8bppIndexed with its own palette", PixelFormat8bppIndexed, 2, 2, {0xFF123456, 0xFFABCDEF, 0xFF000080},
            {2, 0, 0, 0, 1, 2, 0, 0}, {0xFF000080, 0xFF123456, 0xFFABCDEF, 0xFF000080}},
        {"1bppIndexed, black and white across a byte", PixelFormat1bppIndexed, 10, 2, {0xFF000000, 0xFFFFFFFF},
            {0xA0, 0x40, 0, 0, 0x01, 0x80, 0, 0},
            {0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF, 0xFF000000, 0xFF000000, 0xFF000000, 0xFF000000, 0xFF000000, 0xFF000000,
                0xFFFFFFFF, 0xFF000000, 0xFF000000, 0xFF000000, 0xFF000000, 0xFF000000, 0xFF000000, 0xFF000000,
                0xFFFFFFFF, 0xFFFFFFFF, 0xFF000000}},
        {"1bppIndexed with two colours", PixelFormat1bppIndexed, 2, 1, {0xFF00FF00, 0xFF800000}, {0x40, 0, 0, 0},
            {0xFF00FF00, 0xFF800000}},
        {"4bppIndexed with its own palette", PixelFormat4bppIndexed, 3, 1, {0xFF112233, 0xFF445566, 0xFF778899},
            {0x12, 0x00, 0, 0}, {0xFF445566, 0xFF778899, 0xFF112233}},
        // The other formats are written as 24-bit RGB, or 32-bit RGB with
        // unassociated alpha when they have alpha, each pixel as its 8-bit
        // straight colour.
        {"16bppGrayScale as RGB", PixelFormat16bppGrayScale, 3, 1, {}, {0xFF, 0xFF, 0x00, 0x00, 0x12, 0x12, 0, 0},
            {0xFFFFFFFF, 0xFF000000, 0xFF121212}, PixelFormat24bppRGB},
        {"16bppRGB555 as RGB", PixelFormat16bppRGB555, 3, 1, {}, {0x00, 0x7C, 0xE0, 0x03, 0x10, 0x42, 0, 0},
            {0xFFFF0000, 0xFF00FF00, 0xFF848484}, PixelFormat24bppRGB},
        {"16bppRGB565 as RGB", PixelFormat16bppRGB565, 3, 1, {}, {0x00, 0xF8, 0x1F, 0x00, 0x10, 0x84, 0, 0},
            {0xFFFF0000, 0xFF0000FF, 0xFF848284}, PixelFormat24bppRGB},
        {"16bppARGB1555 as ARGB", PixelFormat16bppARGB1555, 2, 1, {}, {0x00, 0xFC, 0x1F, 0x00},
            {0xFFFF0000, 0x000000FF}, PixelFormat32bppARGB},
        {"32bppRGB as RGB, its fourth byte dropped", PixelFormat32bppRGB, 2, 1, {},
            {0x30, 0x20, 0x10, 0x99, 0x03, 0x02, 0x01, 0x00}, {0xFF102030, 0xFF010203}, PixelFormat24bppRGB},
        {"32bppPARGB as straight ARGB", PixelFormat32bppPARGB, 3, 1, {},
            {0x30, 0x20, 0x10, 0xFF, 0x80, 0x80, 0x80, 0x80, 0, 0, 0, 0}, {0xFF102030, 0x80FFFFFF, 0x00000000},
            PixelFormat32bppARGB},
        {"48bppRGB as RGB", PixelFormat48bppRGB, 2, 1, {},
            {0x30, 0x30, 0x20, 0x20, 0x10, 0x10, 0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF}, {0xFF102030, 0xFFFF0000},
            PixelFormat24bppRGB},
        {"64bppARGB as ARGB", PixelFormat64bppARGB, 2, 1, {},
            {0x30, 0x30, 0x20, 0x20, 0x10, 0x10, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0x80, 0x80},
            {0xFF102030, 0x80FF0000}, PixelFormat32bppARGB},
        {"64bppPARGB as straight ARGB", PixelFormat64bppPARGB, 2, 1, {},
            {0x30, 0x30, 0x20, 0x20, 0x10, 0x10, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0}, {0xFF102030, 0x00000000},
            PixelFormat32bppARGB},
    };
    for (const RoundTrip& row : cases) {
        SCOPED_TRACE(row.what);
        Bytes rows = row.rows;
        // The stride comes from the padded rows: 24 bytes over 2 rows is 12.
        const INT stride = static_cast<INT>(rows.size() / row.height);
        GpBitmap* made = nullptr;
        // `rows` is a copy that lives through the whole case, since the call takes a writable
        // pointer to the caller's memory.
        ASSERT_EQ(GdipCreateBitmapFromScan0(row.width, row.height, stride, row.format, rows.data(), &made), Ok);
        OwnedBitmap source(made);
        // Indexed formats get the case's palette, and the rows hold indexes into it.
        if (!row.palette.empty()) {
            const auto block = paletteBlock(row.palette);
            ASSERT_EQ(GdipSetImagePalette(source.get(), reinterpret_cast<const ColorPalette*>(block.data())), Ok);
        }
        const Bytes file = save(source.get(), nullptr);
        // With no parameters, the encoder is expected to choose LZW.
        EXPECT_EQ(tagOf(file, TIFFTAG_COMPRESSION), COMPRESSION_LZW);
        OwnedBitmap decoded;
        ASSERT_EQ(decode(file, decoded), Ok);
        // A set loadedAs means the format is written as 24-bit RGB or 32-bit ARGB rather than as
        // itself.
        EXPECT_EQ(formatOf(decoded.get()), row.loadedAs != PixelFormatUndefined ? row.loadedAs : row.format);
        EXPECT_TRUE(pixelsAre(decoded.get(), [&](int x, int y) { return row.pixels[y * row.width + x]; }));
    }
}

// An EncoderParameters block of one Long parameter.
struct OneParameter {
    // `list` points at `value` inside the same object, so the list is valid only while this object
    // lives. A copy would still point at the original's value.
    EncoderParameters list{};
    std::uint32_t value;
    // The type defaults to Long; RefusesParametersItCannotFollow passes Short to test a wrong
    // type.
    OneParameter(const GUID& category, std::uint32_t chosen, ULONG type = EncoderParameterValueTypeLong) : value(chosen)
    {
        list.Count = 1;
        list.Parameter[0] = EncoderParameter{category, 1, type, &value};
    }
};

TEST_F(TiffCodec, WritesTheCompressionAsked)
{
    struct Case {
        std::uint32_t value;
        std::uint16_t tag;
    } cases[] = {
        {EncoderValueCompressionLZW, COMPRESSION_LZW},
        {EncoderValueCompressionCCITT3, COMPRESSION_CCITTFAX3},
        {EncoderValueCompressionCCITT4, COMPRESSION_CCITTFAX4},
        {EncoderValueCompressionRle, COMPRESSION_CCITTRLE},
        {EncoderValueCompressionNone, COMPRESSION_NONE},
    };
    // A white picture with a black 2 x 2 square at (1, 1), colours the fax
    // compressions carry, at a width past one byte.
    auto expected = [](int x, int y) { return x >= 1 && x <= 2 && y >= 1 && y <= 2 ? 0xFF000000u : 0xFFFFFFFFu; };
    // Eleven pixels wide, so each 1-bit row spans two bytes.
    OwnedBitmap source(11, 4, PixelFormat24bppRGB);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 11; ++x)
            ASSERT_EQ(GdipBitmapSetPixel(source.get(), x, y, expected(x, y)), Ok);
    }
    for (const Case& row : cases) {
        SCOPED_TRACE(row.value);
        OneParameter compression(compressionCategory, row.value);
        const Bytes file = save(source.get(), &compression.list);
        EXPECT_EQ(tagOf(file, TIFFTAG_COMPRESSION), row.tag);
        OwnedBitmap decoded;
        ASSERT_EQ(decode(file, decoded), Ok);
        // The three fax compressions (CCITT3, CCITT4 and RLE) code one bit per pixel, so those
        // files must decode as 1-bit indexed and the others as 24-bit RGB.
        const bool fax = row.value != EncoderValueCompressionLZW && row.value != EncoderValueCompressionNone;
        EXPECT_EQ(formatOf(decoded.get()), fax ? PixelFormat1bppIndexed : PixelFormat24bppRGB);
        EXPECT_TRUE(pixelsAre(decoded.get(), expected));
    }
}

TEST_F(TiffCodec, WritesTheColorDepthAsked)
{
    struct Case {
        std::uint32_t depth;
        std::uint16_t bitsPerSample;
        std::uint16_t samplesPerPixel;
        PixelFormat decoded;
    } cases[] = {
        {1, 1, 1, PixelFormat1bppIndexed},
        {4, 4, 1, PixelFormat4bppIndexed},
        {8, 8, 1, PixelFormat8bppIndexed},
        {24, 8, 3, PixelFormat24bppRGB},
        {32, 8, 4, PixelFormat32bppARGB},
    };
    // Black and white are in every standard palette, so every depth keeps them.
    OwnedBitmap source(3, 1, PixelFormat32bppARGB);
    ASSERT_EQ(GdipBitmapSetPixel(source.get(), 0, 0, 0xFF000000), Ok);
    ASSERT_EQ(GdipBitmapSetPixel(source.get(), 1, 0, 0xFFFFFFFF), Ok);
    ASSERT_EQ(GdipBitmapSetPixel(source.get(), 2, 0, 0xFF000000), Ok);
    // The depth decides the samples written: 24 gives three 8-bit samples, 32 gives four, and each
    // indexed depth gives one sample of that many bits.
    for (const Case& row : cases) {
        SCOPED_TRACE(row.depth);
        OneParameter depth(colorDepthCategory, row.depth);
        const Bytes file = save(source.get(), &depth.list);
        EXPECT_EQ(tagOf(file, TIFFTAG_BITSPERSAMPLE), row.bitsPerSample);
        EXPECT_EQ(tagOf(file, TIFFTAG_SAMPLESPERPIXEL), row.samplesPerPixel);
        OwnedBitmap decoded;
        ASSERT_EQ(decode(file, decoded), Ok);
        EXPECT_EQ(formatOf(decoded.get()), row.decoded);
        // Pixel 1 must be white and pixels 0 and 2 black at every depth.
        EXPECT_TRUE(pixelsAre(decoded.get(), [](int x, int) { return x == 1 ? 0xFFFFFFFFu : 0xFF000000u; }));
    }
}

TEST_F(TiffCodec, WritesTheResolution)
{
    OwnedBitmap source(1, 1, PixelFormat24bppRGB);
    // Different horizontal and vertical values show it if the two are swapped.
    ASSERT_EQ(GdipBitmapSetResolution(source.get(), 300, 72), Ok);
    OwnedBitmap decoded;
    ASSERT_EQ(decode(save(source.get(), nullptr), decoded), Ok);
    REAL x = 0;
    REAL y = 0;
    EXPECT_EQ(GdipGetImageHorizontalResolution(decoded.get(), &x), Ok);
    EXPECT_EQ(GdipGetImageVerticalResolution(decoded.get(), &y), Ok);
    EXPECT_FLOAT_EQ(x, 300);
    EXPECT_FLOAT_EQ(y, 72);
}

TEST_F(TiffCodec, RefusesParametersItCannotFollow)
{
    struct Case {
        const char* what;
        GUID category;
        std::uint32_t value;
        ULONG type;
    } cases[] = {
        {"a compression that is not one", compressionCategory, EncoderValueCompressionNone + 1,
            EncoderParameterValueTypeLong},
        {"a compression below the range", compressionCategory, EncoderValueScanMethodInterlaced - 6,
            EncoderParameterValueTypeLong},
        {"a depth not listed", colorDepthCategory, 16, EncoderParameterValueTypeLong},
        {"a depth of the wrong type", colorDepthCategory, 24, EncoderParameterValueTypeShort},
    };
    OwnedBitmap source(2, 2, PixelFormat24bppRGB);
    // Each parameter alone must make the save fail with InvalidParameter and write nothing.
    for (const Case& row : cases) {
        SCOPED_TRACE(row.what);
        OneParameter parameter(row.category, row.value, row.type);
        EXPECT_TRUE(save(source.get(), &parameter.list, InvalidParameter).empty());
    }
    // A fax compression codes one bit per pixel only.
    struct {
        // EncoderParameters has room for one parameter. A Count of 2 makes the encoder read a
        // second entry past Parameter[0], which is where `second` is placed.
        EncoderParameters list{};
        EncoderParameter second{};
    } both;
    std::uint32_t compression = EncoderValueCompressionCCITT4;
    std::uint32_t depth = 24;
    both.list.Count = 2;
    both.list.Parameter[0] = EncoderParameter{compressionCategory, 1, EncoderParameterValueTypeLong, &compression};
    both.second = EncoderParameter{colorDepthCategory, 1, EncoderParameterValueTypeLong, &depth};
    // CCITT4 with depth 24 must be refused, although the depth alone is accepted.
    EXPECT_TRUE(save(source.get(), &both.list, InvalidParameter).empty());
}

TEST_F(TiffCodec, RefusesBrokenFilesFast)
{
    // A valid LZW file, of which the case below keeps only the first 40 bytes.
    const Bytes good = writeTiff(
        {Page{.width = 64, .height = 64, .compression = COMPRESSION_LZW, .samples = Bytes(64 * 64 * 3, 0x5A)}});
    // A header claiming a 65535 x 65535 RGB page whose one uncompressed
    // strip is 16 bytes: far more pixels than the data could hold.
    const Bytes lying = {'I', 'I', 42, 0, 8, 0, 0, 0,   // header, directory at 8
        8, 0,                                           // eight entries
        0x00, 0x01, 3, 0, 1, 0, 0, 0, 0xFF, 0xFF, 0, 0, // ImageWidth 65535
        0x01, 0x01, 3, 0, 1, 0, 0, 0, 0xFF, 0xFF, 0, 0, // ImageLength 65535
        0x02, 0x01, 3, 0, 1, 0, 0, 0, 8, 0, 0, 0,       // BitsPerSample 8
        0x06, 0x01, 3, 0, 1, 0, 0, 0, 2, 0, 0, 0,       // Photometric RGB
        0x11, 0x01, 4, 0, 1, 0, 0, 0, 110, 0, 0, 0,     // StripOffsets 110
        0x15, 0x01, 3, 0, 1, 0, 0, 0, 3, 0, 0, 0,       // SamplesPerPixel 3
        0x16, 0x01, 4, 0, 1, 0, 0, 0, 0xFF, 0xFF, 0, 0, // RowsPerStrip 65535
        0x17, 0x01, 4, 0, 1, 0, 0, 0, 16, 0, 0, 0,      // StripByteCounts 16
        0, 0, 0, 0,                                     // no next directory
        1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    struct Case {
        const char* what;
        Bytes file;
    } cases[] = {
        {"the signature alone", {'I', 'I', 42, 0}},
        {"a directory offset past the end", {'I', 'I', 42, 0, 0xFF, 0xFF, 0, 0}},
        {"garbage after the signature", {'M', 'M', 0, 42, 0, 0, 0, 8, 0xDE, 0xAD, 0xBE, 0xEF, 0x12, 0x34}},
        {"truncated in its strips", Bytes(good.begin(), good.begin() + 40)},
        {"a page larger than its data could hold", lying},
    };
    // Each broken file must be refused with OutOfMemory in under a second. For `lying`, that rules
    // out acting on 65535 × 65535 × 3 (about 12.9 billion) bytes when only 16 are present. Its
    // strip offset of 110 is the 8-byte header, plus a 2-byte count, eight 12-byte entries and a
    // 4-byte next offset.
    for (const Case& row : cases) {
        SCOPED_TRACE(row.what);
        // steady_clock is monotonic, so a change of the system clock cannot skew the measured
        // time.
        const auto started = std::chrono::steady_clock::now();
        expectLoadRefused(row.file, OutOfMemory);
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(1));
    }
}

// Property items: a page's tags read from a file libtiff wrote, and the
// items of an image written by the encoder.

// The file libtiff writes for one 2×1 RGB page with descriptive tags, an
// orientation, a resolution and an Exif directory holding ExposureTime 1/125,
// ExifVersion "0230" and DateTimeOriginal.
Bytes writeTaggedTiff()
{
    TemporaryFile file;
    TIFF* tiff = TIFFOpen(file.path().c_str(), "w");
    EXPECT_NE(tiff, nullptr);
    // Without a file nothing below can run, so an empty vector goes back and the caller's decode
    // fails.
    if (!tiff)
        return {};
    // The Exif directory first, so the page's directory can point to it.
    EXPECT_EQ(TIFFCreateEXIFDirectory(tiff), 0);
    EXPECT_EQ(TIFFSetField(tiff, EXIFTAG_EXPOSURETIME, 1.0 / 125), 1);
    // Four bytes with no terminating zero, as the 0x9000 item expected later holds exactly four.
    const char version[4] = {'0', '2', '3', '0'};
    EXPECT_EQ(TIFFSetField(tiff, EXIFTAG_EXIFVERSION, version), 1);
    EXPECT_EQ(TIFFSetField(tiff, EXIFTAG_DATETIMEORIGINAL, "2021:02:03 04:05:06"), 1);
    std::uint64_t exifOffset = 0;
    // Writes the Exif directory and returns its file offset, which the page stores later as its
    // EXIFIFD tag.
    EXPECT_EQ(TIFFWriteCustomDirectory(tiff, &exifOffset), 1);
    // Dropping the custom directory and starting a new one makes the tags below belong to the
    // page's own directory.
    TIFFFreeDirectory(tiff);
    TIFFCreateDirectory(tiff);
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, 2);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, 1);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_ORIENTATION, ORIENTATION_RIGHTTOP);
    TIFFSetField(tiff, TIFFTAG_XRESOLUTION, 300.0);
    TIFFSetField(tiff, TIFFTAG_YRESOLUTION, 150.0);
    TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    TIFFSetField(tiff, TIFFTAG_MAKE, "Maker");
    TIFFSetField(tiff, TIFFTAG_MODEL, "Model One");
    TIFFSetField(tiff, TIFFTAG_SOFTWARE, "Writer 2.0");
    TIFFSetField(tiff, TIFFTAG_DATETIME, "2024:05:06 07:08:09");
    TIFFSetField(tiff, TIFFTAG_EXIFIFD, exifOffset);
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 1);
    // Two RGB pixels, which the tests expect back as 0xFF102030 and 0xFF405060.
    std::uint8_t row[] = {0x10, 0x20, 0x30, 0x40, 0x50, 0x60};
    EXPECT_GE(TIFFWriteScanline(tiff, row, 0, 0), 0);
    // Closing writes the page's directory and its strip.
    TIFFClose(tiff);
    return readFile(file.path());
}

// A property item by value. An id of 0 from itemOf means the image has no such item.
struct ExpectedItem {
    PROPID id;
    WORD type;
    Bytes value;
};

// ASCII items count their terminating zero, so "Maker" is 6 bytes.
Bytes textValue(const char* text)
{
    return Bytes(text, text + std::strlen(text) + 1);
}

// The item `id` of `image`, or an item of id 0 when it has none.
ExpectedItem itemOf(GpImage* image, PROPID id)
{
    // The reported size covers the PropertyItem header and the value bytes, so a buffer of that
    // size holds both.
    UINT size = 0;
    if (GdipGetPropertyItemSize(image, id, &size) != Ok)
        return {};
    std::vector<std::uint8_t> buffer(size);
    auto* item = reinterpret_cast<PropertyItem*>(buffer.data());
    EXPECT_EQ(GdipGetPropertyItem(image, id, size, item), Ok);
    // `value` points into `buffer`, so its bytes are copied out before the buffer goes.
    const auto* value = static_cast<const std::uint8_t*>(item->value);
    return {item->id, item->type, Bytes(value, value + item->length)};
}

// Ids in the order the image lists them. The list call is skipped for a count of 0, which leaves
// the vector empty.
std::vector<PROPID> idsOf(GpImage* image)
{
    UINT count = 0;
    EXPECT_EQ(GdipGetPropertyCount(image, &count), Ok);
    std::vector<PROPID> ids(count);
    if (count > 0) {
        EXPECT_EQ(GdipGetPropertyIdList(image, count, ids.data()), Ok);
    }
    return ids;
}

// Checks id, type and value for each expected item. An absent item comes back as id 0, type 0 and
// no bytes.
void expectItems(GpImage* image, const std::vector<ExpectedItem>& expected)
{
    for (const ExpectedItem& want : expected) {
        SCOPED_TRACE(hex(want.id));
        const ExpectedItem found = itemOf(image, want.id);
        EXPECT_EQ(found.id, want.id);
        EXPECT_EQ(found.type, want.type);
        EXPECT_EQ(found.value, want.value);
    }
}

TEST_F(TiffCodec, ThePagesTagsAreItsPropertyItems)
{
    OwnedBitmap decoded;
    ASSERT_EQ(decode(writeTaggedTiff(), decoded), Ok);
    // Worked values: 0x0117 is 6, from 2 pixels × 3 bytes. 0x011A is 300 over 1 (0x012C), and
    // 0x011B is 150 over 1 (0x96). 0x829A is 1 over 125 (0x7D). 0x0112 holds 6, as set by
    // ORIENTATION_RIGHTTOP.
    expectItems(decoded.get(),
        {
            {0x0100, PropertyTagTypeLong, {0x02, 0x00, 0x00, 0x00}},
            {0x0101, PropertyTagTypeLong, {0x01, 0x00, 0x00, 0x00}},
            {0x0102, PropertyTagTypeShort, {0x08, 0x00, 0x08, 0x00, 0x08, 0x00}},
            {0x0103, PropertyTagTypeShort, {0x01, 0x00}},
            {0x0106, PropertyTagTypeShort, {0x02, 0x00}},
            {0x010F, PropertyTagTypeASCII, textValue("Maker")},
            {0x0110, PropertyTagTypeASCII, textValue("Model One")},
            {0x0112, PropertyTagTypeShort, {0x06, 0x00}},
            {0x0115, PropertyTagTypeShort, {0x03, 0x00}},
            {0x0116, PropertyTagTypeLong, {0x01, 0x00, 0x00, 0x00}},
            {0x0117, PropertyTagTypeLong, {0x06, 0x00, 0x00, 0x00}},
            {0x011A, PropertyTagTypeRational, {0x2C, 0x01, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00}},
            {0x011B, PropertyTagTypeRational, {0x96, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00}},
            {0x011C, PropertyTagTypeShort, {0x01, 0x00}},
            {0x0128, PropertyTagTypeShort, {0x02, 0x00}},
            {0x0131, PropertyTagTypeASCII, textValue("Writer 2.0")},
            {0x0132, PropertyTagTypeASCII, textValue("2024:05:06 07:08:09")},
            {0x829A, PropertyTagTypeRational, {0x01, 0x00, 0x00, 0x00, 0x7D, 0x00, 0x00, 0x00}},
            {0x9000, PropertyTagTypeUndefined, {'0', '2', '3', '0'}},
            {0x9003, PropertyTagTypeASCII, textValue("2021:02:03 04:05:06")},
        });
    // The strip's offset is where the file put it; the pointer to the Exif
    // directory is no item, its tags being items themselves.
    EXPECT_EQ(itemOf(decoded.get(), 0x0111).value.size(), 4u);
    // Id 0 is what itemOf returns for an item that is not found.
    EXPECT_EQ(itemOf(decoded.get(), 0x8769).id, 0u);
    // The page's tags in ascending order, then the Exif directory's.
    const std::vector<PROPID> ids = idsOf(decoded.get());
    // Exif tag ids are all above the page's own, so a single sort check covers both orders.
    EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end())) << ::testing::PrintToString(ids);
    EXPECT_TRUE(pixelsAre(decoded.get(), [](int x, int) { return x == 0 ? 0xFF102030u : 0xFF405060u; }));
}

// Copies the value, because PropertyItem's value pointer is not const.
void setItem(GpImage* image, const ExpectedItem& item)
{
    Bytes value = item.value;
    PropertyItem record{item.id, static_cast<ULONG>(value.size()), item.type, value.data()};
    ASSERT_EQ(GdipSetPropertyItem(image, &record), Ok) << hex(item.id);
}

// The text tag `tag` of the current directory of `tiff`, read by libtiff.
std::string textTagOf(TIFF* tiff, ttag_t tag)
{
    // Gives "(none)" when the tag is missing or null, so a failed comparison prints that instead
    // of reading a null pointer.
    const char* text = nullptr;
    return TIFFGetField(tiff, tag, &text) && text ? std::string(text) : std::string("(none)");
}

// A file's bytes opened by libtiff directly.
class LibraryReader {
public:
    // Writes `file` to its own temporary file and opens it with libtiff, which positions it on the
    // first directory. The destructor closes libtiff before the temporary file is removed with the
    // members.
    explicit LibraryReader(const Bytes& file)
    {
        std::ofstream(temporary_.path(), std::ios::binary)
            .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
        tiff_ = TIFFOpen(temporary_.path().c_str(), "r");
        EXPECT_NE(tiff_, nullptr);
    }
    ~LibraryReader()
    {
        if (tiff_)
            TIFFClose(tiff_);
    }
    TIFF* tiff() const { return tiff_; }

private:
    TemporaryFile temporary_;
    TIFF* tiff_ = nullptr;
};

// Items the encoder is expected to carry into the file: page tags, Exif tags (0x829A is 1/60, with
// 60 as 0x3C) and id 0. The test reads id 0 back as the GPS directory's version.
const std::vector<ExpectedItem> writtenItems = {
    {0x010E, PropertyTagTypeASCII, textValue("A description")},
    {0x010F, PropertyTagTypeASCII, textValue("Maker")},
    {0x0110, PropertyTagTypeASCII, textValue("Model One")},
    {0x0112, PropertyTagTypeShort, {0x03, 0x00}},
    {0x0131, PropertyTagTypeASCII, textValue("Writer 2.0")},
    {0x0132, PropertyTagTypeASCII, textValue("2024:05:06 07:08:09")},
    {0x013B, PropertyTagTypeASCII, textValue("An artist")},
    {0x013C, PropertyTagTypeASCII, textValue("A host")},
    {0x8298, PropertyTagTypeASCII, textValue("(c) Someone")},
    {0x829A, PropertyTagTypeRational, {0x01, 0x00, 0x00, 0x00, 0x3C, 0x00, 0x00, 0x00}},
    {0x9000, PropertyTagTypeUndefined, {'0', '2', '3', '0'}},
    {0x9003, PropertyTagTypeASCII, textValue("2021:02:03 04:05:06")},
    {0x0000, PropertyTagTypeByte, {0x02, 0x02, 0x00, 0x00}},
};

TEST_F(TiffCodec, WritesTheImagesPropertyItems)
{
    OwnedBitmap bitmap(2, 1, PixelFormat24bppRGB);
    ASSERT_EQ(bitmap.status(), Ok);
    ASSERT_EQ(GdipBitmapSetPixel(bitmap.get(), 0, 0, 0xFF102030), Ok);
    ASSERT_EQ(GdipBitmapSetPixel(bitmap.get(), 1, 0, 0xFF405060), Ok);
    for (const ExpectedItem& item : writtenItems)
        setItem(bitmap.get(), item);
    // Items of tags the encoder decides itself are not copied.
    setItem(bitmap.get(), {0x0100, PropertyTagTypeLong, {0xE7, 0x03, 0x00, 0x00}});
    // With the width item above set to 999 (0x03E7), the file must still say 2, and the strip
    // offset of 16 must not survive. The 5 given for compression is TIFF's LZW, the encoder's own
    // default, so it reads back the same.
    setItem(bitmap.get(), {0x0103, PropertyTagTypeShort, {0x05, 0x00}});
    setItem(bitmap.get(), {0x0111, PropertyTagTypeLong, {0x10, 0x00, 0x00, 0x00}});
    const Bytes file = save(bitmap.get(), nullptr);

    {
        // A scope, so libtiff closes the file and the temporary is removed before the decoder
        // reads the same bytes.
        LibraryReader reader(file);
        TIFF* tiff = reader.tiff();
        ASSERT_NE(tiff, nullptr);
        EXPECT_EQ(textTagOf(tiff, TIFFTAG_IMAGEDESCRIPTION), "A description");
        EXPECT_EQ(textTagOf(tiff, TIFFTAG_MAKE), "Maker");
        EXPECT_EQ(textTagOf(tiff, TIFFTAG_MODEL), "Model One");
        EXPECT_EQ(textTagOf(tiff, TIFFTAG_SOFTWARE), "Writer 2.0");
        EXPECT_EQ(textTagOf(tiff, TIFFTAG_DATETIME), "2024:05:06 07:08:09");
        EXPECT_EQ(textTagOf(tiff, TIFFTAG_ARTIST), "An artist");
        EXPECT_EQ(textTagOf(tiff, TIFFTAG_HOSTCOMPUTER), "A host");
        EXPECT_EQ(textTagOf(tiff, TIFFTAG_COPYRIGHT), "(c) Someone");
        std::uint16_t orientation = 0;
        EXPECT_EQ(TIFFGetField(tiff, TIFFTAG_ORIENTATION, &orientation), 1);
        // The item value 3 is ORIENTATION_BOTRIGHT in libtiff's names.
        EXPECT_EQ(orientation, ORIENTATION_BOTRIGHT);
        std::uint32_t width = 0;
        std::uint16_t compression = 0;
        EXPECT_EQ(TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width), 1);
        EXPECT_EQ(TIFFGetField(tiff, TIFFTAG_COMPRESSION, &compression), 1);
        EXPECT_EQ(width, 2u);
        EXPECT_EQ(compression, COMPRESSION_LZW);
        std::uint64_t exifOffset = 0;
        std::uint64_t gpsOffset = 0;
        // Both sub-directory pointers must exist: the Exif one from the 0x829A to 0x9003 items,
        // and the GPS one from item id 0.
        ASSERT_EQ(TIFFGetField(tiff, TIFFTAG_EXIFIFD, &exifOffset), 1);
        ASSERT_EQ(TIFFGetField(tiff, TIFFTAG_GPSIFD, &gpsOffset), 1);
        // Reading the Exif directory makes it libtiff's current one, so the reads that follow see
        // its tags.
        ASSERT_EQ(TIFFReadEXIFDirectory(tiff, exifOffset), 1);
        EXPECT_EQ(textTagOf(tiff, EXIFTAG_DATETIMEORIGINAL), "2021:02:03 04:05:06");
        // libtiff keeps this rational as a float.
        float exposure = 0;
        EXPECT_EQ(TIFFGetField(tiff, EXIFTAG_EXPOSURETIME, &exposure), 1);
        // Checked against 1/60 with a margin of 1e-7, since libtiff holds the value as a float.
        EXPECT_NEAR(exposure, 1.0 / 60, 1e-7);
        ASSERT_EQ(TIFFReadGPSDirectory(tiff, gpsOffset), 1);
        std::uint8_t* gpsVersion = nullptr;
        ASSERT_EQ(TIFFGetField(tiff, GPSTAG_VERSIONID, &gpsVersion), 1);
        EXPECT_EQ(Bytes(gpsVersion, gpsVersion + 4), (Bytes{0x02, 0x02, 0x00, 0x00}));
    }

    OwnedBitmap decoded;
    ASSERT_EQ(decode(file, decoded), Ok);
    // The decoder must give back the same items, id 0 included.
    expectItems(decoded.get(), writtenItems);
    expectItems(decoded.get(),
        {{0x0100, PropertyTagTypeLong, {0x02, 0x00, 0x00, 0x00}}, {0x0103, PropertyTagTypeShort, {0x05, 0x00}}});
    // Must differ from the 16 that was set, since the strip's place is decided by the encoder.
    EXPECT_NE(itemOf(decoded.get(), 0x0111).value, (Bytes{0x10, 0x00, 0x00, 0x00}));
    EXPECT_TRUE(pixelsAre(decoded.get(), [](int x, int) { return x == 0 ? 0xFF102030u : 0xFF405060u; }));
}

TEST_F(TiffCodec, TheItemsOfAFileReadAreWrittenAgain)
{
    OwnedBitmap decoded;
    ASSERT_EQ(decode(writeTaggedTiff(), decoded), Ok);
    OwnedBitmap again;
    // Decode, save with no parameters, then decode again. The listed items must survive; the
    // width, strip and resolution items are left out of the check.
    ASSERT_EQ(decode(save(decoded.get(), nullptr), again), Ok);
    expectItems(again.get(),
        {
            {0x010F, PropertyTagTypeASCII, textValue("Maker")},
            {0x0110, PropertyTagTypeASCII, textValue("Model One")},
            {0x0112, PropertyTagTypeShort, {0x06, 0x00}},
            {0x0131, PropertyTagTypeASCII, textValue("Writer 2.0")},
            {0x0132, PropertyTagTypeASCII, textValue("2024:05:06 07:08:09")},
            {0x829A, PropertyTagTypeRational, {0x01, 0x00, 0x00, 0x00, 0x7D, 0x00, 0x00, 0x00}},
            {0x9000, PropertyTagTypeUndefined, {'0', '2', '3', '0'}},
            {0x9003, PropertyTagTypeASCII, textValue("2021:02:03 04:05:06")},
        });
}

TEST_F(TiffCodec, EachPageSavedKeepsItsOwnItems)
{
    OwnedBitmap first(1, 1, PixelFormat24bppRGB);
    OwnedBitmap second(1, 1, PixelFormat24bppRGB);
    setItem(first.get(), {0x010F, PropertyTagTypeASCII, textValue("First")});
    setItem(first.get(), {0x9003, PropertyTagTypeASCII, textValue("2001:01:01 01:01:01")});
    setItem(second.get(), {0x010F, PropertyTagTypeASCII, textValue("Second")});
    // A multi-frame save runs in three calls, in this order. The save with MultiFrame starts the
    // file with `first`, SaveAddImage with FrameDimensionPage appends `second` as another page,
    // and Flush ends the file.
    std::uint32_t multiFrame = EncoderValueMultiFrame;
    std::uint32_t flush = EncoderValueFlush;
    std::uint32_t pageFlag = EncoderValueFrameDimensionPage;
    EncoderParameters begin{1, {{saveFlagCategory, 1, EncoderParameterValueTypeLong, &multiFrame}}};
    EncoderParameters page{1, {{saveFlagCategory, 1, EncoderParameterValueTypeLong, &pageFlag}}};
    EncoderParameters end{1, {{saveFlagCategory, 1, EncoderParameterValueTypeLong, &flush}}};
    MemoryStream stream;
    ASSERT_EQ(GdipSaveImageToStream(first.get(), stream.get(), &tiffEncoder, &begin), Ok);
    ASSERT_EQ(GdipSaveAddImage(first.get(), second.get(), &page), Ok);
    ASSERT_EQ(GdipSaveAdd(first.get(), &end), Ok);
    // The stream holds the finished file only after the Flush.
    const Bytes file = stream.contents();

    LibraryReader reader(file);
    TIFF* tiff = reader.tiff();
    ASSERT_NE(tiff, nullptr);
    // Two directories, one per page saved.
    EXPECT_EQ(TIFFNumberOfDirectories(tiff), 2u);
    EXPECT_EQ(textTagOf(tiff, TIFFTAG_MAKE), "First");
    std::uint64_t exifOffset = 0;
    // Only the first page has an Exif item (0x9003), so only its directory points to an Exif
    // directory.
    EXPECT_EQ(TIFFGetField(tiff, TIFFTAG_EXIFIFD, &exifOffset), 1);
    ASSERT_EQ(TIFFSetDirectory(tiff, 1), 1);
    EXPECT_EQ(textTagOf(tiff, TIFFTAG_MAKE), "Second");
    EXPECT_EQ(TIFFGetField(tiff, TIFFTAG_EXIFIFD, &exifOffset), 0);

    // The items follow the page selected.
    OwnedBitmap decoded;
    ASSERT_EQ(decode(file, decoded), Ok);
    expectItems(decoded.get(),
        {{0x010F, PropertyTagTypeASCII, textValue("First")},
            {0x9003, PropertyTagTypeASCII, textValue("2001:01:01 01:01:01")}});
    // Selecting page 1 makes the image's items those of the second page.
    ASSERT_EQ(GdipImageSelectActiveFrame(decoded.get(), &pageDimension, 1), Ok);
    expectItems(decoded.get(), {{0x010F, PropertyTagTypeASCII, textValue("Second")}});
    UINT size = 0;
    EXPECT_EQ(GdipGetPropertyItemSize(decoded.get(), 0x9003, &size), PropertyNotFound)
        << "the second page has no Exif directory";
    // Going back to page 0 brings its items back, including the Exif one.
    ASSERT_EQ(GdipImageSelectActiveFrame(decoded.get(), &pageDimension, 0), Ok);
    expectItems(decoded.get(),
        {{0x010F, PropertyTagTypeASCII, textValue("First")},
            {0x9003, PropertyTagTypeASCII, textValue("2001:01:01 01:01:01")}});
}

} // namespace
