/*
 * Exercises the engine's flat bitmap API through table-driven GoogleTest cases. It covers creation
 * from a size, a format and optional caller memory; the state a new bitmap reports; pixel reads
 * and writes per format; stride handling; cloning; flags; palettes; resolution; and handle checks.
 * Most tests build a bitmap with raster_test::OwnedBitmap or GdipCreateBitmapFromScan0, act on it
 * through Gdip calls, and check pixels with pixelIs or pixelsAre. Each refusal is checked for its
 * status and for leaving output variables unwritten, so many outputs start at sentinel values. The
 * last test runs outside the Bitmap fixture and calls GdiplusStartup and GdiplusShutdown itself.
 */
#include "engine_fixture.h"
#include "pixel_expectations.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace {

using raster_test::hex;
using raster_test::OwnedBitmap;
using raster_test::pixelIs;
using raster_test::pixelsAre;

// Empty fixture: each TEST_F below gets EngineTest's setup and teardown and adds nothing of its
// own.
class Bitmap : public EngineTest { };

// One row of the creation table: the arguments for GdipCreateBitmapFromScan0 and the status it
// must answer; why labels the row in SCOPED_TRACE output.
struct CreationCase {
    const char* why;
    INT width;
    INT height;
    INT stride;
    PixelFormat format;
    // When true the row passes a pointer into the test's 64-byte buffer as scan0; when false it
    // passes null and the engine lays out the rows.
    bool callerMemory;
    GpStatus expected;
};

TEST_F(Bitmap, CreationArguments)
{
    // Size limits by number: 1 bpp rows of 9 pixels need 2 bytes, so a 4-byte stride fits, while 4
    // bpp needs 36 bits, 5 bytes, and does not. 46341 × 46341 is 2,147,488,281 pixels, just past
    // INT_MAX before the 4 bytes each. 2^29 pixels of 4 bytes make one row of 2^31 bytes.
    const CreationCase cases[] = {
        {"one pixel", 1, 1, 0, PixelFormat32bppARGB, false, Ok},
        {"an odd size", 231, 5, 0, PixelFormat32bppARGB, false, Ok},
        {"a stride is ignored when the engine allocates", 3, 2, 7, PixelFormat32bppARGB, false, Ok},
        {"zero width", 0, 5, 0, PixelFormat32bppARGB, false, InvalidParameter},
        {"zero height", 5, 0, 0, PixelFormat32bppARGB, false, InvalidParameter},
        {"negative width", -1, 5, 0, PixelFormat32bppARGB, false, InvalidParameter},
        {"negative height", 5, -3, 0, PixelFormat32bppARGB, false, InvalidParameter},
        {"undefined format", 5, 5, 0, PixelFormatUndefined, false, InvalidParameter},
        {"a value that is no format", 5, 5, 0, 0x12345, false, InvalidParameter},
        {"a format index with the wrong flags", 5, 5, 0, 0x0000200A, false, InvalidParameter},
        {"indexed formats are kept with a palette", 5, 5, 0, PixelFormat8bppIndexed, false, Ok},
        {"1 bpp rows of 9 pixels fit 4 bytes", 9, 2, 4, PixelFormat1bppIndexed, true, Ok},
        {"4 bpp rows of 9 pixels do not fit 4 bytes", 9, 2, 4, PixelFormat4bppIndexed, true, InvalidParameter},
        {"CMYK is not kept", 5, 5, 0, PixelFormat32bppCMYK, false, NotImplemented},
        {"caller rows 4-byte aligned", 2, 2, 8, PixelFormat32bppARGB, true, Ok},
        {"caller rows bottom-up", 2, 2, -8, PixelFormat32bppARGB, true, Ok},
        {"caller stride not a multiple of 4", 1, 2, 6, PixelFormat24bppRGB, true, InvalidParameter},
        {"caller stride shorter than a row", 2, 2, 4, PixelFormat32bppARGB, true, InvalidParameter},
        {"caller stride zero would alias every row", 2, 2, 0, PixelFormat32bppARGB, true, InvalidParameter},
        {"caller stride of the most negative value has no 32-bit magnitude", 2, 2, std::numeric_limits<INT>::min(),
            PixelFormat32bppARGB, true, InvalidParameter},
        {"just over 2^31 - 1 bytes of pixels", 46341, 46341, 0, PixelFormat32bppARGB, false, OutOfMemory},
        {"the largest sizes", std::numeric_limits<INT>::max(), std::numeric_limits<INT>::max(), 0, PixelFormat64bppARGB,
            false, OutOfMemory},
        {"one row of 2^31 bytes", 1 << 29, 1, 0, PixelFormat32bppARGB, false, OutOfMemory},
    };
    // 64 bytes covers every caller-memory layout in the table; the largest touched, 2 rows of 8
    // bytes, needs 16.
    std::vector<std::uint8_t> memory(64);
    for (const CreationCase& row : cases) {
        SCOPED_TRACE(row.why);
        // The most negative stride case only needs the pointer: its rows are never touched.
        BYTE* scan0 = row.callerMemory ? memory.data() + (row.stride < 0 && row.stride > -64 ? 8 : 0) : nullptr;
        GpBitmap* bitmap = nullptr;
        EXPECT_EQ(
            GdipCreateBitmapFromScan0(row.width, row.height, row.stride, row.format, scan0, &bitmap), row.expected);
        // On success the handle is disposed at once so no bitmap outlives its row; a refusal must
        // leave the variable null.
        if (row.expected == Ok) {
            ASSERT_NE(bitmap, nullptr);
            EXPECT_EQ(GdipDisposeImage(bitmap), Ok);
        } else {
            EXPECT_EQ(bitmap, nullptr) << "a refusal hands out nothing";
        }
    }
    // A null output pointer is refused even when every other argument is valid.
    EXPECT_EQ(GdipCreateBitmapFromScan0(1, 1, 0, PixelFormat32bppARGB, nullptr, nullptr), InvalidParameter);

    // The platform clears the caller's variable on a refusal, except for
    // caller memory given without a stride, which it refuses first.
    auto* const earlier = reinterpret_cast<GpBitmap*>(memory.data());
    GpBitmap* bitmap = earlier;
    // Caller memory with stride 0 is refused before the variable is touched, so it still holds the
    // marker.
    EXPECT_EQ(GdipCreateBitmapFromScan0(2, 2, 0, PixelFormat32bppARGB, memory.data(), &bitmap), InvalidParameter);
    EXPECT_EQ(bitmap, earlier);
    // Zero width with a valid stride is refused on the path that clears the variable to null.
    EXPECT_EQ(GdipCreateBitmapFromScan0(0, 2, 8, PixelFormat32bppARGB, memory.data(), &bitmap), InvalidParameter);
    EXPECT_EQ(bitmap, nullptr);
}

TEST_F(Bitmap, NewBitmapReportsItsStateAndZeroPixels)
{
    // Each format is paired with how all-zero bytes decode: formats without an alpha channel read
    // opaque black, those with one read fully transparent.
    struct FormatCase {
        PixelFormat format;
        ARGB zeroPixel; // how all-zero memory reads in that format
    };
    const FormatCase cases[] = {
        {PixelFormat16bppGrayScale, 0xFF000000},
        {PixelFormat16bppRGB555, 0xFF000000},
        {PixelFormat16bppRGB565, 0xFF000000},
        {PixelFormat16bppARGB1555, 0x00000000},
        {PixelFormat24bppRGB, 0xFF000000},
        {PixelFormat32bppRGB, 0xFF000000},
        {PixelFormat32bppARGB, 0x00000000},
        {PixelFormat32bppPARGB, 0x00000000},
        {PixelFormat48bppRGB, 0xFF000000},
        {PixelFormat64bppARGB, 0x00000000},
        {PixelFormat64bppPARGB, 0x00000000},
    };
    // The raw format a bitmap made in memory must report; it is compared byte for byte with memcmp
    // below.
    const GUID memoryBmp{0xB96B3CAA, 0x0728, 0x11D3, {0x9D, 0x7B, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};
    for (const FormatCase& row : cases) {
        SCOPED_TRACE(hex(static_cast<ARGB>(row.format)));
        // 7 × 3 is small but not square, so swapped width and height would show.
        OwnedBitmap bitmap(7, 3, row.format);
        ASSERT_EQ(bitmap.status(), Ok);
        UINT width = 0, height = 0;
        PixelFormat format = PixelFormatUndefined;
        // Outputs start at values none of the expected answers use, so a getter that returns Ok
        // without writing fails its check.
        REAL horizontal = 0, vertical = 0;
        GUID raw{};
        GpImageType type = ImageTypeUnknown;
        EXPECT_EQ(GdipGetImageWidth(bitmap.get(), &width), Ok);
        EXPECT_EQ(GdipGetImageHeight(bitmap.get(), &height), Ok);
        EXPECT_EQ(GdipGetImagePixelFormat(bitmap.get(), &format), Ok);
        EXPECT_EQ(GdipGetImageHorizontalResolution(bitmap.get(), &horizontal), Ok);
        EXPECT_EQ(GdipGetImageVerticalResolution(bitmap.get(), &vertical), Ok);
        EXPECT_EQ(GdipGetImageRawFormat(bitmap.get(), &raw), Ok);
        EXPECT_EQ(GdipGetImageType(bitmap.get(), &type), Ok);
        EXPECT_EQ(width, 7u);
        EXPECT_EQ(height, 3u);
        EXPECT_EQ(format, row.format);
        EXPECT_EQ(horizontal, 96.0f);
        EXPECT_EQ(vertical, 96.0f);
        EXPECT_EQ(0, std::memcmp(&raw, &memoryBmp, sizeof raw)) << "a bitmap made in memory reports MemoryBMP";
        EXPECT_EQ(type, ImageTypeBitmap);
        // Every pixel of the fresh bitmap must read as that format's zero pixel.
        EXPECT_TRUE(pixelsAre(bitmap.get(), [&](int, int) { return row.zeroPixel; }));
    }
}

// Bounds and dimension both answer the pixel size, in pixels; each refuses a
// missing output without writing the other.
TEST_F(Bitmap, BoundsAndDimensionAreThePixelSizeInPixels)
{
    OwnedBitmap bitmap(7, 3, PixelFormat24bppRGB);
    ASSERT_EQ(bitmap.status(), Ok);
    // Outputs start at -1 and UnitWorld, values a correct answer never has, so an unwritten output
    // fails.
    GpRectF bounds{-1, -1, -1, -1};
    GpUnit unit = UnitWorld;
    ASSERT_EQ(GdipGetImageBounds(bitmap.get(), &bounds, &unit), Ok);
    EXPECT_EQ(bounds.X, 0.0f);
    EXPECT_EQ(bounds.Y, 0.0f);
    EXPECT_EQ(bounds.Width, 7.0f);
    EXPECT_EQ(bounds.Height, 3.0f);
    EXPECT_EQ(unit, UnitPixel);
    REAL width = -1, height = -1;
    ASSERT_EQ(GdipGetImageDimension(bitmap.get(), &width, &height), Ok);
    EXPECT_EQ(width, 7.0f);
    EXPECT_EQ(height, 3.0f);

    // Separate sentinels for the refused calls: each call below passes one valid output beside the
    // missing one, and that valid output must stay unwritten.
    GpRectF untouchedBounds{-1, -1, -1, -1};
    GpUnit untouchedUnit = UnitWorld;
    REAL untouched = -1;
    EXPECT_EQ(GdipGetImageBounds(bitmap.get(), &untouchedBounds, nullptr), InvalidParameter);
    EXPECT_EQ(GdipGetImageBounds(bitmap.get(), nullptr, &untouchedUnit), InvalidParameter);
    EXPECT_EQ(GdipGetImageBounds(nullptr, &untouchedBounds, &untouchedUnit), InvalidParameter);
    EXPECT_EQ(GdipGetImageDimension(bitmap.get(), &untouched, nullptr), InvalidParameter);
    EXPECT_EQ(GdipGetImageDimension(bitmap.get(), nullptr, &untouched), InvalidParameter);
    EXPECT_EQ(GdipGetImageDimension(nullptr, &untouched, &untouched), InvalidParameter);
    // The checks run after all six refused calls, so any one of them writing its valid output
    // fails here.
    EXPECT_EQ(untouchedBounds.Width, -1.0f);
    EXPECT_EQ(untouchedUnit, UnitWorld);
    EXPECT_EQ(untouched, -1.0f);
}

TEST_F(Bitmap, SetThenGetPixelInEachFormat)
{
    // Each row stores set at (2, 1) and expects got back, the value after the format's
    // quantisation.
    struct PixelCase {
        PixelFormat format;
        ARGB set;
        ARGB got; // after the format's rounding
        const char* why;
    };
    // Worked values for 0x112233: five-bit channels keep the top five bits and refill the low
    // three from the top, so 0x22 = 34 keeps 4, and 4 << 3 | 4 >> 2 = 33 = 0x21. Six-bit green
    // keeps 8, and 8 << 2 | 8 >> 4 = 0x20. Premultiplying at alpha 128 rounds twice: 0x33 × 128 /
    // 255 ≈ 25.6 stores 26, and 26 × 255 / 128 ≈ 51.8 reads back as 52 = 0x34.
    const PixelCase cases[] = {
        {PixelFormat32bppARGB, 0x80112233, 0x80112233, "straight alpha is stored as given"},
        {PixelFormat32bppARGB, 0x00ABCDEF, 0x00ABCDEF, "a transparent pixel keeps its colour"},
        {PixelFormat32bppPARGB, 0xFF112233, 0xFF112233, "opaque pixels convert exactly"},
        {PixelFormat32bppPARGB, 0x80112233, 0x80122234, "premultiplying at alpha 128 rounds the channels"},
        {PixelFormat32bppPARGB, 0x00ABCDEF, 0x00000000, "a transparent premultiplied pixel has no colour"},
        {PixelFormat32bppRGB, 0x80112233, 0xFF112233, "no alpha: reads opaque"},
        {PixelFormat24bppRGB, 0x80112233, 0xFF112233, "no alpha: reads opaque"},
        {PixelFormat16bppRGB555, 0xFF112233, 0xFF102131, "five bits per channel"},
        {PixelFormat16bppRGB565, 0xFF112233, 0xFF102031, "six bits of green"},
        {PixelFormat16bppARGB1555, 0x80112233, 0xFF102131, "alpha 128 rounds up to the one alpha bit"},
        {PixelFormat16bppARGB1555, 0x7F112233, 0x00102131, "alpha 127 rounds down to transparent"},
        {PixelFormat16bppGrayScale, 0xFF112233, 0xFF1F1F1F, "gray keeps the luminance"},
        {PixelFormat48bppRGB, 0xFF112233, 0xFF112233, "16 bits per channel hold 8 exactly"},
        {PixelFormat64bppARGB, 0x80112233, 0x80112233, "16 bits per channel hold 8 exactly"},
        {PixelFormat64bppPARGB, 0x80112233, 0x80112233, "premultiplied at 16 bits loses nothing at 8"},
    };
    for (const PixelCase& row : cases) {
        SCOPED_TRACE(row.why);
        // 3 × 2 gives (2, 1) a neighbour at (1, 1) in the same row, so a write that spills into
        // the previous pixel shows.
        OwnedBitmap bitmap(3, 2, row.format);
        ASSERT_EQ(bitmap.status(), Ok);
        ARGB neighbour = 0;
        // The neighbour is read before the write rather than assumed, since a fresh pixel's value
        // differs by format.
        ASSERT_EQ(GdipBitmapGetPixel(bitmap.get(), 1, 1, &neighbour), Ok);
        ASSERT_EQ(GdipBitmapSetPixel(bitmap.get(), 2, 1, row.set), Ok);
        EXPECT_TRUE(pixelIs(bitmap.get(), 2, 1, row.got));
        EXPECT_TRUE(pixelIs(bitmap.get(), 1, 1, neighbour)) << "the neighbour stays untouched";
    }
}

TEST_F(Bitmap, PixelCoordinatesOutsideAreRefused)
{
    // 4 × 3 in the default format: x runs 0 to 3 and y runs 0 to 2, so (3, 2) is the last pixel
    // and 4 or 3 is one past the edge.
    OwnedBitmap bitmap(4, 3);
    ASSERT_EQ(bitmap.status(), Ok);
    // INT_MIN checks a negative coordinate far from zero as well as -1.
    const struct {
        INT x;
        INT y;
        GpStatus expected;
    } cases[] = {
        {0, 0, Ok},
        {3, 2, Ok},
        {-1, 0, InvalidParameter},
        {0, -1, InvalidParameter},
        {4, 0, InvalidParameter},
        {0, 3, InvalidParameter},
        {std::numeric_limits<INT>::min(), 0, InvalidParameter},
    };
    for (const auto& row : cases) {
        // The trace names the coordinates, since the table rows carry no label of their own.
        SCOPED_TRACE(testing::Message() << "x " << row.x << ", y " << row.y);
        // color starts at a marker so a refused read that wrote anyway fails the check below.
        ARGB color = 0x12345678;
        EXPECT_EQ(GdipBitmapGetPixel(bitmap.get(), row.x, row.y, &color), row.expected);
        EXPECT_EQ(GdipBitmapSetPixel(bitmap.get(), row.x, row.y, 0xFF0000FF), row.expected);
        if (row.expected != Ok) {
            EXPECT_EQ(color, 0x12345678u) << "a refused read leaves the output alone";
        }
    }
    // A null output is refused even for a pixel inside the bitmap.
    EXPECT_EQ(GdipBitmapGetPixel(bitmap.get(), 0, 0, nullptr), InvalidParameter);
}

TEST_F(Bitmap, CallerMemoryIsUsedInPlaceWithEitherStrideSign)
{
    // Three rows of two ARGB pixels, each pixel distinct, plus row padding
    // the bitmap must not touch.
    const ARGB rows[3][3] = {
        {0xFF000001, 0xFF000002, 0xAAAAAAAA},
        {0xFF000003, 0xFF000004, 0xAAAAAAAA},
        {0xFF000005, 0xFF000006, 0xAAAAAAAA},
    };
    // The same six pixels go through a top-down and a bottom-up layout of one buffer.
    for (const bool bottomUp : {false, true}) {
        SCOPED_TRACE(bottomUp ? "negative stride" : "positive stride");
        // Each pass works on a fresh copy, so the write in the first pass cannot reach the second.
        ARGB memory[3][3];
        std::memcpy(memory, rows, sizeof memory);
        // A negative stride addresses the buffer from its last row: that row
        // is the image's top row.
        BYTE* scan0 = reinterpret_cast<BYTE*>(bottomUp ? memory[2] : memory[0]);
        // 12 bytes per row: 8 for two pixels plus 4 of padding, held in each row's third ARGB.
        const INT stride = bottomUp ? -12 : 12;
        GpBitmap* created = nullptr;
        ASSERT_EQ(GdipCreateBitmapFromScan0(2, 3, stride, PixelFormat32bppARGB, scan0, &created), Ok);
        OwnedBitmap bitmap(created);
        // Image row y is buffer row y with a positive stride and buffer row 2 - y with a negative
        // one.
        EXPECT_TRUE(pixelsAre(bitmap.get(), [&](int x, int y) { return rows[bottomUp ? 2 - y : y][x]; }));

        // Writing pixel (1, 0) must change the caller's buffer directly, in row 0 top-down or row
        // 2 bottom-up.
        ASSERT_EQ(GdipBitmapSetPixel(bitmap.get(), 1, 0, 0x80FF0000), Ok);
        EXPECT_EQ(memory[bottomUp ? 2 : 0][1], 0x80FF0000u) << "written into the caller's row";
        // The padding ARGB of every row must still hold 0xAAAAAAAA after reads and the write.
        for (const auto& row : memory)
            EXPECT_EQ(row[2], 0xAAAAAAAAu) << "padding between rows untouched";
    }
}

TEST_F(Bitmap, CallerStridesAreCheckedAndAcceptedOnesReadAndDraw)
{
    // A stride of INT_MIN was once accepted and crashed the first read.
    const struct {
        const char* why;
        INT width;
        INT height;
        // Worked limits: -INT_MAX + 3 is -2147483644, a multiple of 4 whose magnitude puts the
        // second row nearly 2^31 bytes from scan0. 0x7FFFFFFC puts the second row 2147483644 bytes
        // in, so its 8 bytes end past INT_MAX. Three pixels need 12 bytes, more than 8, and 10 is
        // no multiple of 4.
        INT stride;
        GpStatus expected;
    } cases[] = {
        {"the most negative stride", 2, 2, std::numeric_limits<INT>::min(), InvalidParameter},
        {"the most negative stride, one row", 2, 1, std::numeric_limits<INT>::min(), InvalidParameter},
        {"minus the largest stride: rows 2^31 - 1 bytes apart", 2, 2, -std::numeric_limits<INT>::max() + 3,
            InvalidParameter},
        {"the largest multiple of 4, rows spanning past 2^31 - 1 bytes", 2, 2, 0x7FFFFFFC, InvalidParameter},
        {"shorter than a row", 3, 2, 8, InvalidParameter},
        {"shorter than a row, negative", 3, 2, -8, InvalidParameter},
        {"not a multiple of 4", 2, 2, 10, InvalidParameter},
        {"negative, not a multiple of 4", 2, 2, -10, InvalidParameter},
        {"bottom-up rows", 2, 3, -12, Ok},
        {"top-down rows with padding", 2, 3, 12, Ok},
        {"exactly a row", 2, 3, 8, Ok},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.why);
        // Nine opaque blue pixels, 36 bytes: enough for 3 rows of 12 bytes or of 8.
        std::vector<ARGB> memory(9, 0xFF0000FF);
        // With a negative stride scan0 starts at pixel 6, byte 24, the last 12-byte row, so rows
        // run back to byte 12 and byte 0.
        BYTE* scan0 = reinterpret_cast<BYTE*>(row.stride < 0 ? memory.data() + 6 : memory.data());
        GpBitmap* created = nullptr;
        ASSERT_EQ(GdipCreateBitmapFromScan0(row.width, row.height, row.stride, PixelFormat32bppARGB, scan0, &created),
            row.expected);
        if (row.expected != Ok) {
            EXPECT_EQ(created, nullptr);
            continue;
        }
        OwnedBitmap bitmap(created);
        // Before drawing every pixel reads the blue fill, so reads follow the stride through the
        // caller's bytes.
        EXPECT_TRUE(pixelsAre(bitmap.get(), [](int, int) { return ARGB{0xFF0000FF}; }));
        GpGraphics* graphics = nullptr;
        ASSERT_EQ(GdipGetImageGraphicsContext(bitmap.get(), &graphics), Ok);
        GpSolidFill* brush = nullptr;
        ASSERT_EQ(GdipCreateSolidFill(0xFF00FF00, &brush), Ok);
        // Filling row 1 across the full width draws through the same stride; afterward only that
        // row may be green.
        EXPECT_EQ(GdipFillRectangleI(graphics, brush, 0, 1, row.width, 1), Ok);
        EXPECT_EQ(GdipDeleteBrush(brush), Ok);
        EXPECT_EQ(GdipDeleteGraphics(graphics), Ok);
        EXPECT_TRUE(pixelsAre(bitmap.get(), [](int, int y) { return y == 1 ? 0xFF00FF00u : 0xFF0000FFu; }));
    }
}

TEST_F(Bitmap, CloneOwnsItsPixels)
{
    // Stride 8 is exactly two ARGB pixels, so memory holds the whole 2 × 1 image with no padding.
    ARGB memory[2] = {0xFF112233, 0x80445566};
    GpBitmap* created = nullptr;
    ASSERT_EQ(GdipCreateBitmapFromScan0(2, 1, 8, PixelFormat32bppARGB, reinterpret_cast<BYTE*>(memory), &created), Ok);
    OwnedBitmap source(created);
    OwnedBitmap copy;
    ASSERT_EQ(GdipCloneImage(source.get(), copy.out()), Ok);
    // Changing the caller's buffer after cloning must not reach the clone, so the clone must hold
    // its own copy of the pixels.
    memory[0] = 0;
    EXPECT_TRUE(pixelIs(copy.get(), 0, 0, 0xFF112233)) << "the clone does not follow the caller's memory";
    EXPECT_TRUE(pixelIs(copy.get(), 1, 0, 0x80445566));
    PixelFormat format = PixelFormatUndefined;
    EXPECT_EQ(GdipGetImagePixelFormat(copy.get(), &format), Ok);
    EXPECT_EQ(format, PixelFormat32bppARGB);
}

// Indexed formats report HasAlpha just as formats with an alpha channel do; only formats with no
// alpha at all report ImageFlagsNone.
TEST_F(Bitmap, FlagsSayWhetherPixelsCanHoldAlpha)
{
    const struct {
        PixelFormat format;
        UINT flags;
    } cases[] = {
        {PixelFormat1bppIndexed, ImageFlagsHasAlpha},
        {PixelFormat4bppIndexed, ImageFlagsHasAlpha},
        {PixelFormat8bppIndexed, ImageFlagsHasAlpha},
        {PixelFormat16bppGrayScale, ImageFlagsNone},
        {PixelFormat16bppRGB555, ImageFlagsNone},
        {PixelFormat16bppRGB565, ImageFlagsNone},
        {PixelFormat16bppARGB1555, ImageFlagsHasAlpha},
        {PixelFormat24bppRGB, ImageFlagsNone},
        {PixelFormat32bppRGB, ImageFlagsNone},
        {PixelFormat32bppARGB, ImageFlagsHasAlpha},
        {PixelFormat32bppPARGB, ImageFlagsHasAlpha},
        {PixelFormat48bppRGB, ImageFlagsNone},
        {PixelFormat64bppARGB, ImageFlagsHasAlpha},
        {PixelFormat64bppPARGB, ImageFlagsHasAlpha},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(hex(static_cast<ARGB>(row.format)));
        OwnedBitmap bitmap(3, 2, row.format);
        // 0xDEAD marker: a call that answers Ok without writing fails the comparison.
        UINT flags = 0xDEAD;
        EXPECT_EQ(GdipGetImageFlags(bitmap.get(), &flags), Ok);
        EXPECT_EQ(flags, row.flags);
    }
    OwnedBitmap bitmap(1, 1);
    // A null output and a null image are each refused.
    EXPECT_EQ(GdipGetImageFlags(bitmap.get(), nullptr), InvalidParameter);
    UINT flags = 0;
    EXPECT_EQ(GdipGetImageFlags(nullptr, &flags), InvalidParameter);
}

TEST_F(Bitmap, PalettesAreKeptReadAndCloned)
{
    // A 3 × 1 4-bit bitmap, whose default palette holds 16 entries.
    OwnedBitmap bitmap(3, 1, PixelFormat4bppIndexed);
    INT size = 0;
    ASSERT_EQ(GdipGetImagePaletteSize(bitmap.get(), &size), Ok);
    // The size is the ColorPalette header up to Entries plus 16 four-byte entries.
    EXPECT_EQ(size, static_cast<INT>(offsetof(ColorPalette, Entries) + 16 * sizeof(ARGB)));
    // Eight guard bytes of 0xCD past size show any write beyond the size given.
    std::vector<std::uint8_t> memory(static_cast<std::size_t>(size) + 8, 0xCD);
    auto* palette = reinterpret_cast<ColorPalette*>(memory.data());
    // One byte short of the reported size is refused.
    EXPECT_EQ(GdipGetImagePalette(bitmap.get(), palette, size - 1), InvalidParameter) << "too small";
    ASSERT_EQ(GdipGetImagePalette(bitmap.get(), palette, size), Ok);
    EXPECT_EQ(palette->Count, 16u);
    EXPECT_EQ(hex(palette->Entries[13]), hex(0xFFFF00FF));
    EXPECT_EQ(memory[static_cast<std::size_t>(size)], 0xCD) << "nothing written past the size";

    // A palette of its own: the pixels keep their indices and read the new colours.
    ASSERT_EQ(GdipBitmapSetPixel(bitmap.get(), 1, 0, 0xFFFF00FF), Ok);
    // A ColorPalette followed by 13 more ARGB values gives room for 14 entries in one object;
    // entries past the first are written through Entries into more.
    struct {
        ColorPalette head;
        ARGB more[13];
    } own{};
    own.head.Count = 14;
    own.head.Flags = PaletteFlagsHasAlpha;
    // Entry i is 0x10203000 + i, so a read shows which index a pixel holds.
    for (UINT index = 0; index < 14; ++index)
        (&own.head.Entries[0])[index] = 0x10203000u + index;
    ASSERT_EQ(GdipSetImagePalette(bitmap.get(), &own.head), Ok);
    EXPECT_TRUE(pixelIs(bitmap.get(), 1, 0, 0x1020300D));
    EXPECT_TRUE(pixelIs(bitmap.get(), 0, 0, 0x10203000));

    OwnedBitmap copy;
    ASSERT_EQ(GdipCloneImage(bitmap.get(), copy.out()), Ok);
    EXPECT_TRUE(pixelIs(copy.get(), 1, 0, 0x1020300D)) << "the clone keeps pixels and palette";
    ASSERT_EQ(GdipGetImagePaletteSize(copy.get(), &size), Ok);
    // The clone's palette size counts 14 entries, so the set palette was carried over rather than
    // the 16-entry default.
    EXPECT_EQ(size, static_cast<INT>(offsetof(ColorPalette, Entries) + 14 * sizeof(ARGB)));

    // A count of 0 and a count of 257 are both refused.
    own.head.Count = 0;
    EXPECT_EQ(GdipSetImagePalette(bitmap.get(), &own.head), InvalidParameter);
    own.head.Count = 257;
    EXPECT_EQ(GdipSetImagePalette(bitmap.get(), &own.head), InvalidParameter);
    EXPECT_EQ(GdipSetImagePalette(bitmap.get(), nullptr), InvalidParameter);
    EXPECT_EQ(GdipGetImagePaletteSize(bitmap.get(), nullptr), InvalidParameter);
    // A null image is refused before its palette is read.
    EXPECT_EQ(GdipGetImagePalette(nullptr, palette, 100), InvalidParameter);
}

TEST_F(Bitmap, BitmapFromAContextIsPremultipliedAtItsResolution)
{
    // target is 4 × 4 in the default format; its resolution is set before its context is taken.
    OwnedBitmap target(4, 4);
    ASSERT_EQ(GdipBitmapSetResolution(target.get(), 150.0f, 120.0f), Ok);
    GpGraphics* graphics = nullptr;
    ASSERT_EQ(GdipGetImageGraphicsContext(target.get(), &graphics), Ok);
    OwnedBitmap made;
    // The new bitmap takes its size from the arguments and its resolution from the context's
    // target, is 32-bit premultiplied, and starts transparent black.
    ASSERT_EQ(GdipCreateBitmapFromGraphics(12, 13, graphics, made.out()), Ok);
    UINT width = 0, height = 0;
    PixelFormat format = PixelFormatUndefined;
    REAL horizontal = 0, vertical = 0;
    EXPECT_EQ(GdipGetImageWidth(made.get(), &width), Ok);
    EXPECT_EQ(GdipGetImageHeight(made.get(), &height), Ok);
    EXPECT_EQ(GdipGetImagePixelFormat(made.get(), &format), Ok);
    EXPECT_EQ(GdipGetImageHorizontalResolution(made.get(), &horizontal), Ok);
    EXPECT_EQ(GdipGetImageVerticalResolution(made.get(), &vertical), Ok);
    EXPECT_EQ(width, 12u);
    EXPECT_EQ(height, 13u);
    EXPECT_EQ(format, PixelFormat32bppPARGB);
    EXPECT_EQ(horizontal, 150.0f);
    EXPECT_EQ(vertical, 120.0f);
    EXPECT_TRUE(pixelsAre(made.get(), [](int, int) { return ARGB{0}; }));

    // refused starts at an arbitrary non-null address, never dereferenced; only the statuses are
    // checked.
    GpBitmap* refused = reinterpret_cast<GpBitmap*>(&width);
    EXPECT_EQ(GdipCreateBitmapFromGraphics(0, 13, graphics, &refused), InvalidParameter);
    EXPECT_EQ(GdipCreateBitmapFromGraphics(12, 13, nullptr, &refused), InvalidParameter);
    EXPECT_EQ(GdipCreateBitmapFromGraphics(12, 13, graphics, nullptr), InvalidParameter);
    // A bitmap handle passed where a graphics is expected is refused, not used as a context.
    EXPECT_EQ(
        GdipCreateBitmapFromGraphics(12, 13, reinterpret_cast<GpGraphics*>(target.get()), &refused), InvalidParameter)
        << "a bitmap is no context";
    EXPECT_EQ(GdipDeleteGraphics(graphics), Ok);
}

TEST_F(Bitmap, ResolutionCanBeSetToPositiveValuesOnly)
{
    OwnedBitmap bitmap(1, 1);
    // Zero and negative values are refused and leave the 300 × 150 from the accepted call.
    EXPECT_EQ(GdipBitmapSetResolution(bitmap.get(), 300.0f, 150.0f), Ok);
    EXPECT_EQ(GdipBitmapSetResolution(bitmap.get(), 0.0f, 150.0f), InvalidParameter);
    EXPECT_EQ(GdipBitmapSetResolution(bitmap.get(), 72.0f, -1.0f), InvalidParameter);
    REAL horizontal = 0, vertical = 0;
    EXPECT_EQ(GdipGetImageHorizontalResolution(bitmap.get(), &horizontal), Ok);
    EXPECT_EQ(GdipGetImageVerticalResolution(bitmap.get(), &vertical), Ok);
    EXPECT_EQ(horizontal, 300.0f) << "a refused change leaves the resolution";
    EXPECT_EQ(vertical, 150.0f);
}

TEST_F(Bitmap, HandlesAreCheckedByKind)
{
    // disposed was valid once; after GdipDisposeImage every call must refuse it.
    GpBitmap* disposed = nullptr;
    ASSERT_EQ(GdipCreateBitmapFromScan0(2, 2, 0, PixelFormat32bppARGB, nullptr, &disposed), Ok);
    ASSERT_EQ(GdipDisposeImage(disposed), Ok);
    GpSolidFill* brush = nullptr;
    ASSERT_EQ(GdipCreateSolidFill(0xFF000000, &brush), Ok);
    // foreign is an address the engine never handed out.
    int foreign = 0;

    struct HandleCase {
        const char* why;
        GpImage* handle;
    };
    const HandleCase cases[] = {
        {"null", nullptr},
        {"disposed", disposed},
        {"a brush", reinterpret_cast<GpImage*>(brush)},
        {"never handed out", reinterpret_cast<GpImage*>(&foreign)},
    };
    for (const HandleCase& row : cases) {
        SCOPED_TRACE(row.why);
        // size starts at 77 so a refused width query that wrote would show.
        UINT size = 77;
        ARGB color = 0;
        PixelFormat format = PixelFormatUndefined;
        GpGraphics* graphics = nullptr;
        EXPECT_EQ(GdipGetImageWidth(row.handle, &size), InvalidParameter);
        EXPECT_EQ(size, 77u);
        EXPECT_EQ(GdipGetImagePixelFormat(row.handle, &format), InvalidParameter);
        EXPECT_EQ(GdipBitmapGetPixel(row.handle, 0, 0, &color), InvalidParameter);
        EXPECT_EQ(GdipBitmapSetPixel(row.handle, 0, 0, color), InvalidParameter);
        EXPECT_EQ(GdipGetImageGraphicsContext(row.handle, &graphics), InvalidParameter);
        // Disposing a bad handle is refused as well, so disposing the same bitmap twice answers
        // InvalidParameter the second time.
        EXPECT_EQ(GdipDisposeImage(row.handle), InvalidParameter);
    }
    EXPECT_EQ(GdipDeleteBrush(brush), Ok);
}

// A plain TEST outside the Bitmap fixture: it calls GdiplusStartup and GdiplusShutdown itself.
TEST(BitmapWithoutStartup, EveryRoutineAnswersNotInitialized)
{
    GpBitmap* bitmap = nullptr;
    // Before this test's own startup, creation answers GdiplusNotInitialized and leaves bitmap
    // null.
    EXPECT_EQ(GdipCreateBitmapFromScan0(1, 1, 0, PixelFormat32bppARGB, nullptr, &bitmap), GdiplusNotInitialized);
    EXPECT_EQ(bitmap, nullptr);

    // A bitmap made while started is gone after the last shutdown.
    GdiplusStartupInput input{};
    // The rest of input stays value-initialised.
    input.GdiplusVersion = 1;
    ULONG_PTR token = 0;
    ASSERT_EQ(GdiplusStartup(&token, &input, nullptr), Ok);
    ASSERT_EQ(GdipCreateBitmapFromScan0(1, 1, 0, PixelFormat32bppARGB, nullptr, &bitmap), Ok);
    // After shutdown the pointer still held is refused with GdiplusNotInitialized, by a query and
    // by dispose alike.
    GdiplusShutdown(token);
    UINT width = 0;
    EXPECT_EQ(GdipGetImageWidth(bitmap, &width), GdiplusNotInitialized);
    EXPECT_EQ(GdipDisposeImage(bitmap), GdiplusNotInitialized);
}

} // namespace
