#include "engine_fixture.h"
#include "pixel_expectations.h"

#include "image/pixel_format.h"
#include "image/pixel_surface.h"
#include "image/rotate_flip.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

using raster_test::OwnedBitmap;
using raster_test::pixelsAre;

class RotateFlip : public EngineTest { };

// The fixture is 3 x 2 with six different pixels, letters standing for them:
//   A B C
//   D E F
// Each row of the table gives a turn and the picture it makes, read row by
// row, derived from what the name says (rotate clockwise, then mirror), so
// an alias states its own picture rather than borrowing its twin's.
enum Letter { A, B, C, D, E, F };

struct TurnCase {
    const char* name;
    RotateFlipType type;
    int width;
    int height;
    std::vector<Letter> picture;
};

const std::vector<TurnCase>& turnCases()
{
    static const std::vector<TurnCase> cases = {
        {"RotateNoneFlipNone", RotateNoneFlipNone, 3, 2, {A, B, C, D, E, F}},
        {"Rotate90FlipNone", Rotate90FlipNone, 2, 3, {D, A, E, B, F, C}},
        {"Rotate180FlipNone", Rotate180FlipNone, 3, 2, {F, E, D, C, B, A}},
        {"Rotate270FlipNone", Rotate270FlipNone, 2, 3, {C, F, B, E, A, D}},
        {"RotateNoneFlipX", RotateNoneFlipX, 3, 2, {C, B, A, F, E, D}},
        {"Rotate90FlipX", Rotate90FlipX, 2, 3, {A, D, B, E, C, F}},
        {"Rotate180FlipX", Rotate180FlipX, 3, 2, {D, E, F, A, B, C}},
        {"Rotate270FlipX", Rotate270FlipX, 2, 3, {F, C, E, B, D, A}},
        // Aliases: a half turn and both mirrors undo each other; mirroring
        // rows after a turn is a half turn away from mirroring columns.
        {"Rotate180FlipXY", Rotate180FlipXY, 3, 2, {A, B, C, D, E, F}},
        {"Rotate270FlipXY", Rotate270FlipXY, 2, 3, {D, A, E, B, F, C}},
        {"RotateNoneFlipXY", RotateNoneFlipXY, 3, 2, {F, E, D, C, B, A}},
        {"Rotate90FlipXY", Rotate90FlipXY, 2, 3, {C, F, B, E, A, D}},
        {"Rotate180FlipY", Rotate180FlipY, 3, 2, {C, B, A, F, E, D}},
        {"Rotate270FlipY", Rotate270FlipY, 2, 3, {A, D, B, E, C, F}},
        {"RotateNoneFlipY", RotateNoneFlipY, 3, 2, {D, E, F, A, B, C}},
        {"Rotate90FlipY", Rotate90FlipY, 2, 3, {F, C, E, B, D, A}},
    };
    return cases;
}

// Six colours every stored colour format holds exactly (each channel 0 or
// 0xFF), so the same fixture serves 16-bit formats as well as 32-bit ones.
constexpr ARGB Colours[] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00, 0xFF00FFFF, 0xFFFF00FF};

TEST_F(RotateFlip, EveryTypeOnEveryColourFormat)
{
    const PixelFormat formats[] = {PixelFormat32bppARGB, PixelFormat32bppPARGB, PixelFormat32bppRGB,
        PixelFormat24bppRGB, PixelFormat16bppRGB565, PixelFormat16bppRGB555, PixelFormat16bppARGB1555,
        PixelFormat48bppRGB, PixelFormat64bppARGB, PixelFormat64bppPARGB};
    for (PixelFormat format : formats) {
        for (const TurnCase& row : turnCases()) {
            SCOPED_TRACE(std::string(engine::pixelFormat(format).name) + ", " + row.name);
            OwnedBitmap bitmap(3, 2, format);
            ASSERT_EQ(bitmap.status(), Ok);
            for (int index = 0; index < 6; ++index)
                ASSERT_EQ(GdipBitmapSetPixel(bitmap.get(), index % 3, index / 3, Colours[index]), Ok);
            ASSERT_EQ(GdipImageRotateFlip(bitmap.get(), row.type), Ok);
            PixelFormat after = 0;
            ASSERT_EQ(GdipGetImagePixelFormat(bitmap.get(), &after), Ok);
            EXPECT_EQ(after, format);
            EXPECT_TRUE(pixelsAre(bitmap.get(),
                [&](int x, int y) { return Colours[row.picture[static_cast<std::size_t>(y * row.width + x)]]; }));
            UINT width = 0;
            UINT height = 0;
            ASSERT_EQ(GdipGetImageWidth(bitmap.get(), &width), Ok);
            ASSERT_EQ(GdipGetImageHeight(bitmap.get(), &height), Ok);
            EXPECT_EQ(width, static_cast<UINT>(row.width));
            EXPECT_EQ(height, static_cast<UINT>(row.height));
        }
    }
}

TEST_F(RotateFlip, TranslucentPixelsKeepTheirAlpha)
{
    OwnedBitmap bitmap(2, 1, PixelFormat32bppARGB);
    ASSERT_EQ(GdipBitmapSetPixel(bitmap.get(), 0, 0, 0x80123456), Ok);
    ASSERT_EQ(GdipBitmapSetPixel(bitmap.get(), 1, 0, 0x01FEDCBA), Ok);
    ASSERT_EQ(GdipImageRotateFlip(bitmap.get(), Rotate90FlipNone), Ok);
    EXPECT_TRUE(pixelsAre(bitmap.get(), [](int, int y) { return y == 0 ? 0x80123456u : 0x01FEDCBAu; }));
}

TEST_F(RotateFlip, QuarterTurnsExchangeTheResolutions)
{
    const struct {
        RotateFlipType type;
        REAL horizontal;
        REAL vertical;
    } cases[] = {
        {Rotate90FlipNone, 150, 72},
        {Rotate270FlipX, 150, 72},
        {Rotate180FlipNone, 72, 150},
        {RotateNoneFlipX, 72, 150},
        {RotateNoneFlipNone, 72, 150},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.type);
        OwnedBitmap bitmap(3, 2);
        ASSERT_EQ(GdipBitmapSetResolution(bitmap.get(), 72, 150), Ok);
        ASSERT_EQ(GdipImageRotateFlip(bitmap.get(), row.type), Ok);
        REAL horizontal = 0;
        REAL vertical = 0;
        ASSERT_EQ(GdipGetImageHorizontalResolution(bitmap.get(), &horizontal), Ok);
        ASSERT_EQ(GdipGetImageVerticalResolution(bitmap.get(), &vertical), Ok);
        EXPECT_EQ(horizontal, row.horizontal);
        EXPECT_EQ(vertical, row.vertical);
    }
}

// A bitmap over the caller's memory takes its turned pixels as its own: the
// caller's rows are never written, so the caller can still free them.
TEST_F(RotateFlip, LeavesTheCallersMemoryAlone)
{
    std::vector<std::uint32_t> memory = {0xFF000001, 0xFF000002, 0xFF000003, 0xFF000004, 0xFF000005, 0xFF000006};
    const std::vector<std::uint32_t> before = memory;
    GpBitmap* raw = nullptr;
    ASSERT_EQ(
        GdipCreateBitmapFromScan0(3, 2, 12, PixelFormat32bppARGB, reinterpret_cast<BYTE*>(memory.data()), &raw), Ok);
    OwnedBitmap bitmap(raw);
    ASSERT_EQ(GdipImageRotateFlip(bitmap.get(), Rotate90FlipNone), Ok);
    EXPECT_EQ(memory, before);
    const ARGB expected[] = {0xFF000004, 0xFF000001, 0xFF000005, 0xFF000002, 0xFF000006, 0xFF000003};
    EXPECT_TRUE(pixelsAre(bitmap.get(), [&](int x, int y) { return expected[y * 2 + x]; }));
}

// Bottom-up caller rows (negative stride) are read from the top row down.
TEST_F(RotateFlip, ReadsBottomUpCallerRows)
{
    // Memory order is the bottom row first: scan0 points at the top row.
    std::vector<std::uint32_t> memory = {0xFF000004, 0xFF000005, 0xFF000006, 0xFF000001, 0xFF000002, 0xFF000003};
    GpBitmap* raw = nullptr;
    ASSERT_EQ(
        GdipCreateBitmapFromScan0(3, 2, -12, PixelFormat32bppARGB, reinterpret_cast<BYTE*>(memory.data() + 3), &raw),
        Ok);
    OwnedBitmap bitmap(raw);
    ASSERT_EQ(GdipImageRotateFlip(bitmap.get(), Rotate270FlipNone), Ok);
    const ARGB expected[] = {0xFF000003, 0xFF000006, 0xFF000002, 0xFF000005, 0xFF000001, 0xFF000004};
    EXPECT_TRUE(pixelsAre(bitmap.get(), [&](int x, int y) { return expected[y * 2 + x]; }));
}

// A context made before the turn keeps drawing on the pixels it was made on;
// the turned bitmap does not see that drawing.
TEST_F(RotateFlip, OpenContextsKeepTheOldPixels)
{
    OwnedBitmap bitmap(3, 2);
    GpGraphics* graphics = nullptr;
    ASSERT_EQ(GdipGetImageGraphicsContext(bitmap.get(), &graphics), Ok);
    ASSERT_EQ(GdipImageRotateFlip(bitmap.get(), Rotate90FlipNone), Ok);
    GpSolidFill* brush = nullptr;
    ASSERT_EQ(GdipCreateSolidFill(0xFFFF0000, &brush), Ok);
    EXPECT_EQ(GdipFillRectangleI(graphics, brush, 0, 0, 3, 2), Ok);
    EXPECT_EQ(GdipDeleteBrush(brush), Ok);
    EXPECT_EQ(GdipDeleteGraphics(graphics), Ok);
    EXPECT_TRUE(pixelsAre(bitmap.get(), [](int, int) { return 0x00000000u; }));
}

TEST_F(RotateFlip, BadArguments)
{
    OwnedBitmap bitmap(3, 2);
    GpBitmap* stale = nullptr;
    ASSERT_EQ(GdipCreateBitmapFromScan0(1, 1, 0, PixelFormat32bppARGB, nullptr, &stale), Ok);
    ASSERT_EQ(GdipDisposeImage(stale), Ok);
    GpSolidFill* brush = nullptr;
    ASSERT_EQ(GdipCreateSolidFill(0xFF000000, &brush), Ok);
    const struct {
        const char* why;
        GpImage* image;
        RotateFlipType type;
        GpStatus expected;
    } cases[] = {
        {"no image", nullptr, Rotate90FlipNone, InvalidParameter},
        {"a disposed image", stale, Rotate90FlipNone, InvalidParameter},
        {"a brush is no image", reinterpret_cast<GpImage*>(brush), Rotate90FlipNone, InvalidParameter},
        {"one past the last type", bitmap.get(), 8, InvalidParameter},
        {"a negative type", bitmap.get(), -1, InvalidParameter},
        {"a numbering some libraries use for the aliases", bitmap.get(), 15, InvalidParameter},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.why);
        EXPECT_EQ(GdipImageRotateFlip(row.image, row.type), row.expected);
    }
    // A refused turn leaves the bitmap as it was.
    UINT width = 0;
    ASSERT_EQ(GdipGetImageWidth(bitmap.get(), &width), Ok);
    EXPECT_EQ(width, 3u);
    EXPECT_EQ(GdipDeleteBrush(brush), Ok);
}

// The pixels of a locked bitmap are where the lock's record points until
// the unlock copies written pixels back, so the bitmap refuses to turn.
TEST_F(RotateFlip, ALockedBitmapDoesNotTurn)
{
    OwnedBitmap bitmap(3, 2);
    BitmapData data{};
    ASSERT_EQ(GdipBitmapLockBits(bitmap.get(), nullptr, ImageLockModeRead, PixelFormat32bppARGB, &data), Ok);
    EXPECT_EQ(GdipImageRotateFlip(bitmap.get(), Rotate90FlipNone), WrongState);
    ASSERT_EQ(GdipBitmapUnlockBits(bitmap.get(), &data), Ok);
    EXPECT_EQ(GdipImageRotateFlip(bitmap.get(), Rotate90FlipNone), Ok);
    UINT width = 0;
    ASSERT_EQ(GdipGetImageWidth(bitmap.get(), &width), Ok);
    EXPECT_EQ(width, 2u);
}

// An indexed bitmap's indices move and its palette stays: a palette of
// four colours of our own, set before the turn, still gives the colours.
TEST_F(RotateFlip, IndexedBitmapsKeepTheirPalette)
{
    OwnedBitmap bitmap(3, 2, PixelFormat8bppIndexed);
    if (bitmap.status() == NotImplemented)
        GTEST_SKIP() << "indexed bitmaps are not kept by the engine yet";
    ASSERT_EQ(bitmap.status(), Ok);
    struct {
        UINT flags;
        UINT count;
        ARGB entries[6];
    } palette{0, 6, {0xFF102030, 0xFF405060, 0xFF708090, 0xFFA0B0C0, 0xFFD0E0F0, 0xFF0A0B0C}};
    ASSERT_EQ(GdipSetImagePalette(bitmap.get(), reinterpret_cast<const ColorPalette*>(&palette)), Ok);
    for (int index = 0; index < 6; ++index)
        ASSERT_EQ(GdipBitmapSetPixel(bitmap.get(), index % 3, index / 3, palette.entries[index]), Ok);
    ASSERT_EQ(GdipImageRotateFlip(bitmap.get(), Rotate90FlipNone), Ok);
    // D A / E B / F C
    const int picture[] = {D, A, E, B, F, C};
    EXPECT_TRUE(pixelsAre(bitmap.get(), [&](int x, int y) { return palette.entries[picture[y * 2 + x]]; }));
}

// The turn works on the bits a format gives each pixel, whatever they mean,
// so it is checked here on raw pixel values for every width of pixel,
// indexed ones included: values stand for the six letters (for 1 bit per
// pixel a pattern that no turn maps onto another).
struct RawFormatCase {
    PixelFormat format;
    std::vector<std::uint64_t> letterValues;
};

std::uint64_t readValue(const std::uint8_t* row, int x, unsigned bits)
{
    if (bits < 8) {
        const unsigned bit = x * bits;
        return (row[bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
    }
    std::uint64_t value = 0;
    for (unsigned byte = 0; byte < bits / 8; ++byte)
        value |= static_cast<std::uint64_t>(row[x * (bits / 8) + byte]) << (8 * byte);
    return value;
}

void writeValue(std::uint8_t* row, int x, unsigned bits, std::uint64_t value)
{
    if (bits < 8) {
        const unsigned bit = x * bits;
        row[bit / 8] |= static_cast<std::uint8_t>(value << (8 - bits - bit % 8));
        return;
    }
    for (unsigned byte = 0; byte < bits / 8; ++byte)
        row[x * (bits / 8) + byte] = static_cast<std::uint8_t>(value >> (8 * byte));
}

TEST(RotateFlipPixels, MovesTheBitsOfEveryPixelWidth)
{
    const RawFormatCase cases[] = {
        {PixelFormat1bppIndexed, {1, 0, 0, 1, 1, 0}},
        {PixelFormat4bppIndexed, {0x1, 0x2, 0x3, 0x4, 0x5, 0xF}},
        {PixelFormat8bppIndexed, {0x11, 0x22, 0x33, 0x44, 0x55, 0xF6}},
        {PixelFormat16bppGrayScale, {0x0102, 0x0304, 0x0506, 0x0708, 0x090A, 0xF0E0}},
        {PixelFormat24bppRGB, {0x010203, 0x040506, 0x070809, 0x0A0B0C, 0x0D0E0F, 0xF1F2F3}},
        {PixelFormat32bppARGB, {0x01020304, 0x05060708, 0x090A0B0C, 0x0D0E0F10, 0x11121314, 0xF1F2F3F4}},
        {PixelFormat48bppRGB,
            {0x010203040506, 0x0708090A0B0C, 0x0D0E0F101112, 0x131415161718, 0x191A1B1C1D1E, 0xF1F2F3F4F5F6}},
        {PixelFormat64bppARGB,
            {0x0102030405060708, 0x090A0B0C0D0E0F10, 0x1112131415161718, 0x191A1B1C1D1E1F20, 0x2122232425262728,
                0xF1F2F3F4F5F6F7F8}},
    };
    for (const RawFormatCase& format : cases) {
        const engine::PixelFormatDescriptor& descriptor = engine::pixelFormat(format.format);
        if (!descriptor.stored()) {
            // The engine keeps no bitmap in this format yet, so it has no
            // surface to turn into.
            std::printf("%s: not kept by the engine yet, not checked\n", descriptor.name);
            continue;
        }
        const unsigned bits = descriptor.bitsPerPixel();
        // Rows of the source padded beyond the widest row (3 pixels of 8 bytes),
        // so a step by the wrong stride shows.
        constexpr std::ptrdiff_t stride = 28;
        std::vector<std::uint8_t> memory(2 * stride, 0);
        for (int index = 0; index < 6; ++index)
            writeValue(memory.data() + (index / 3) * stride, index % 3, bits, format.letterValues[index]);
        for (const TurnCase& row : turnCases()) {
            SCOPED_TRACE(std::string(descriptor.name) + ", " + row.name);
            auto source = engine::PixelSurface::wrap(3, 2, stride, descriptor, memory.data());
            std::shared_ptr<engine::PixelSurface> turned;
            ASSERT_EQ(engine::rotateFlipPixels(*source, row.type, turned), Ok);
            ASSERT_EQ(turned->width(), row.width);
            ASSERT_EQ(turned->height(), row.height);
            for (int y = 0; y < row.height; ++y) {
                const std::uint8_t* pixels = turned->row(y);
                for (int x = 0; x < row.width; ++x) {
                    const std::uint64_t expected = format.letterValues[row.picture[y * row.width + x]];
                    EXPECT_EQ(readValue(pixels, x, bits), expected) << "at x " << x << ", y " << y;
                }
                // Bits past the last pixel of a row narrower than a byte stay clear.
                if (bits < 8 && (row.width * bits) % 8 != 0) {
                    const unsigned used = row.width * bits % 8;
                    EXPECT_EQ(pixels[row.width * bits / 8] & (0xFFu >> used), 0u) << "padding of row " << y;
                }
            }
        }
    }
}

// A quarter turn of an image wider and taller than one tile of the turn,
// checked against the plain definition pixel by pixel.
TEST(RotateFlipPixels, LargeImagesAcrossTileEdges)
{
    const int width = 131;
    const int height = 70;
    const engine::PixelFormatDescriptor& descriptor = engine::pixelFormat(PixelFormat32bppARGB);
    std::vector<std::uint32_t> memory(static_cast<std::size_t>(width) * height);
    for (std::size_t index = 0; index < memory.size(); ++index)
        memory[index] = static_cast<std::uint32_t>(index * 2654435761u);
    for (RotateFlipType type : {Rotate90FlipNone, Rotate270FlipNone, Rotate90FlipX, Rotate270FlipX}) {
        SCOPED_TRACE(type);
        auto source = engine::PixelSurface::wrap(
            width, height, width * 4, descriptor, reinterpret_cast<std::uint8_t*>(memory.data()));
        std::shared_ptr<engine::PixelSurface> turned;
        ASSERT_EQ(engine::rotateFlipPixels(*source, type, turned), Ok);
        ASSERT_EQ(turned->width(), height);
        ASSERT_EQ(turned->height(), width);
        int mismatches = 0;
        for (int y = 0; y < width && mismatches < 5; ++y) {
            const auto* row = reinterpret_cast<const std::uint32_t*>(turned->row(y));
            for (int x = 0; x < height; ++x) {
                // Undo the mirror, then the turn.
                const int unmirrored = (type & 4) ? height - 1 - x : x;
                const bool quarter = (type & 3) == 1;
                const int sourceX = quarter ? y : width - 1 - y;
                const int sourceY = quarter ? height - 1 - unmirrored : unmirrored;
                if (row[x] != memory[static_cast<std::size_t>(sourceY) * width + sourceX]) {
                    ADD_FAILURE() << "at x " << x << ", y " << y;
                    ++mismatches;
                }
            }
        }
    }
}

} // namespace
