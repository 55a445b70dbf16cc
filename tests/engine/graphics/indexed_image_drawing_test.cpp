// Drawing indexed bitmaps (1, 4 and 8 bits per pixel) with palettes of
// their own: each drawn pixel is the colour its index names in the bitmap's
// palette, and a source rectangle that starts inside a byte reads the
// pixels it names, upright and turned alike.

#include "engine_fixture.h"
#include "../raster/pixel_expectations.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

namespace {

using raster_test::hex;
using raster_test::OwnedBitmap;
using raster_test::pixelIs;
using raster_test::pixelsAre;

// Sixteen colours unlike any standard palette's, so a drawing that reads the
// format's standard palette instead shows at once.
constexpr std::array<ARGB, 16> OwnColours{0xFF0A0B0C, 0xFF123456, 0xFF2468AC, 0xFF3579BD, 0xFF47A1E3, 0xFF5B0F6E,
    0xFF6C1D2E, 0xFF7E3F50, 0xFF81C7D2, 0xFF92E4A6, 0xFFA3155B, 0xFFB4269C, 0xFFC5378D, 0xFFD6481E, 0xFFE7590F,
    0xFFF86A01};

// An indexed bitmap over rows of the test's own bytes, with the first
// `count` of OwnColours as its palette. The bytes outlive the bitmap.
class IndexedBitmap {
public:
    IndexedBitmap(int width, int height, PixelFormat format, std::vector<std::uint8_t> bytes, UINT count)
        : bytes_(std::move(bytes))
    {
        const int stride = static_cast<int>(bytes_.size()) / height;
        EXPECT_EQ(GdipCreateBitmapFromScan0(width, height, stride, format, bytes_.data(), bitmap_.out()), Ok);
        struct {
            UINT flags;
            UINT count;
            ARGB entries[16];
        } palette{0, count, {}};
        for (UINT index = 0; index < count; ++index)
            palette.entries[index] = OwnColours[index];
        EXPECT_EQ(GdipSetImagePalette(bitmap_.get(), reinterpret_cast<const ColorPalette*>(&palette)), Ok);
    }

    GpBitmap* get() const { return bitmap_.get(); }

private:
    std::vector<std::uint8_t> bytes_;
    OwnedBitmap bitmap_;
};

struct Context {
    GpGraphics* graphics = nullptr;
    explicit Context(GpBitmap* bitmap) { EXPECT_EQ(GdipGetImageGraphicsContext(bitmap, &graphics), Ok); }
    ~Context() { GdipDeleteGraphics(graphics); }
};

// One row of twelve pixels in each format, stride 8. Its indices:
//   1 bit:  1 0 1 1 0 0 1 0 | 0 1 1 1
//   4 bits: F 3 8 C 0 5 A 7 6 E 2 1
//   8 bits: 7 2 5 0 6 1 3 4 2 7 0 5
const std::vector<std::uint8_t> OneBitRow{0xB2, 0x70, 0, 0, 0, 0, 0, 0};
const std::vector<std::uint8_t> FourBitRow{0xF3, 0x8C, 0x05, 0xA7, 0x6E, 0x21, 0, 0};
const std::vector<std::uint8_t> EightBitRow{
    0x07, 0x02, 0x05, 0x00, 0x06, 0x01, 0x03, 0x04, 0x02, 0x07, 0x00, 0x05, 0, 0, 0, 0};

// Four source pixels from `sourceX` drawn one to one with the nearest
// filter, upright (through the resampler) and under a quarter turn (through
// cairo): the colours their indices name in the bitmap's palette.
TEST_F(EngineTest, IndexedSourceRectanglesReadTheirOwnPixelsAndPalette)
{
    const struct {
        const char* why;
        PixelFormat format;
        const std::vector<std::uint8_t>& bytes;
        UINT paletteCount;
        int sourceX;
        std::array<ARGB, 4> expected;
    } cases[] = {
        {"1 bit from x 1: 0 1 1 0", PixelFormat1bppIndexed, OneBitRow, 2, 1,
            {0xFF0A0B0C, 0xFF123456, 0xFF123456, 0xFF0A0B0C}},
        {"1 bit from x 3: 1 0 0 1", PixelFormat1bppIndexed, OneBitRow, 2, 3,
            {0xFF123456, 0xFF0A0B0C, 0xFF0A0B0C, 0xFF123456}},
        {"1 bit from x 5, across a byte: 0 1 0 0", PixelFormat1bppIndexed, OneBitRow, 2, 5,
            {0xFF0A0B0C, 0xFF123456, 0xFF0A0B0C, 0xFF0A0B0C}},
        {"4 bits from x 1: 3 8 C 0", PixelFormat4bppIndexed, FourBitRow, 16, 1,
            {0xFF3579BD, 0xFF81C7D2, 0xFFC5378D, 0xFF0A0B0C}},
        {"4 bits from x 3: C 0 5 A", PixelFormat4bppIndexed, FourBitRow, 16, 3,
            {0xFFC5378D, 0xFF0A0B0C, 0xFF5B0F6E, 0xFFA3155B}},
        {"4 bits from x 5: 5 A 7 6", PixelFormat4bppIndexed, FourBitRow, 16, 5,
            {0xFF5B0F6E, 0xFFA3155B, 0xFF7E3F50, 0xFF6C1D2E}},
        {"8 bits from x 1: 2 5 0 6", PixelFormat8bppIndexed, EightBitRow, 8, 1,
            {0xFF2468AC, 0xFF5B0F6E, 0xFF0A0B0C, 0xFF6C1D2E}},
        {"8 bits from x 3: 0 6 1 3", PixelFormat8bppIndexed, EightBitRow, 8, 3,
            {0xFF0A0B0C, 0xFF6C1D2E, 0xFF123456, 0xFF3579BD}},
        {"8 bits from x 5: 1 3 4 2", PixelFormat8bppIndexed, EightBitRow, 8, 5,
            {0xFF123456, 0xFF3579BD, 0xFF47A1E3, 0xFF2468AC}},
    };
    for (const auto& row : cases) {
        for (bool turned : {false, true}) {
            SCOPED_TRACE(row.why);
            SCOPED_TRACE(turned ? "through cairo" : "through the resampler");
            IndexedBitmap image(12, 1, row.format, row.bytes, row.paletteCount);
            OwnedBitmap target(turned ? 1 : 6, turned ? 6 : 1);
            Context context(target.get());
            ASSERT_EQ(GdipSetInterpolationMode(context.graphics, InterpolationModeNearestNeighbor), Ok);
            if (turned) {
                // A quarter turn clockwise: the run goes down the column.
                GpMatrix* matrix = nullptr;
                ASSERT_EQ(GdipCreateMatrix2(0, 1, -1, 0, 1, 0, &matrix), Ok);
                ASSERT_EQ(GdipSetWorldTransform(context.graphics, matrix), Ok);
                ASSERT_EQ(GdipDeleteMatrix(matrix), Ok);
            }
            EXPECT_EQ(GdipDrawImageRectRectI(context.graphics, image.get(), 1, 0, 4, 1, row.sourceX, 0, 4, 1, UnitPixel,
                          nullptr, nullptr, nullptr),
                Ok);
            const std::array<ARGB, 6> expected{
                0, row.expected[0], row.expected[1], row.expected[2], row.expected[3], 0};
            EXPECT_TRUE(pixelsAre(target.get(), [&](int x, int y) { return expected[turned ? y : x]; }));
        }
    }
}

// The same run enlarged twice, so each source pixel covers two device
// pixels: the sample points fall inside the pixels, never on their edges.
TEST_F(EngineTest, IndexedSourceRectanglesEnlarged)
{
    IndexedBitmap image(12, 1, PixelFormat4bppIndexed, FourBitRow, 16);
    OwnedBitmap target(8, 2);
    Context context(target.get());
    ASSERT_EQ(GdipSetInterpolationMode(context.graphics, InterpolationModeNearestNeighbor), Ok);
    EXPECT_EQ(GdipDrawImageRectRectI(
                  context.graphics, image.get(), 0, 0, 8, 2, 3, 0, 4, 1, UnitPixel, nullptr, nullptr, nullptr),
        Ok);
    // Indices C 0 5 A.
    const ARGB expected[] = {
        0xFFC5378D, 0xFFC5378D, 0xFF0A0B0C, 0xFF0A0B0C, 0xFF5B0F6E, 0xFF5B0F6E, 0xFFA3155B, 0xFFA3155B};
    EXPECT_TRUE(pixelsAre(target.get(), [&](int x, int) { return expected[x]; }));
}

// Indices written into rows of `width` pixels of `bitsPerPixel` bits, the
// leftmost pixel in a byte's most significant bits, rows padded to 4 bytes.
std::vector<std::uint8_t> packIndices(int width, int height, int bitsPerPixel, int (*indexAt)(int x, int y))
{
    const int stride = (width * bitsPerPixel + 31) / 32 * 4;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(stride) * height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int bit = x * bitsPerPixel;
            const int shift = 8 - bitsPerPixel - bit % 8;
            bytes[static_cast<std::size_t>(y) * stride + bit / 8] |= static_cast<std::uint8_t>(indexAt(x, y) << shift);
        }
    }
    return bytes;
}

// A picture turned by 30 degrees about the target's centre, as a user turns
// a picture: the source rectangle leaves out the bitmap's first five
// columns (a third colour), the rest is two halves of two colours. Pixels
// well inside each half are that half's palette colour, pixels well
// outside stay transparent, and the left-out colour is nowhere inside.
TEST_F(EngineTest, IndexedBitmapTurnedByThirtyDegrees)
{
    constexpr int LeftOut = 5;
    constexpr int Width = 40;
    constexpr int Height = 20;
    const struct {
        const char* why;
        PixelFormat format;
        int bitsPerPixel;
        UINT paletteCount;
        int (*indexAt)(int x, int y);
        ARGB left, right;
    } cases[] = {
        {"1 bit", PixelFormat1bppIndexed, 1, 2,
            [](int x, int) { return x < LeftOut            ? 1
                                 : x < LeftOut + Width / 2 ? 0
                                                           : 1; }, 0xFF0A0B0C, 0xFF123456},
        {"4 bits", PixelFormat4bppIndexed, 4, 16,
            [](int x, int) { return x < LeftOut            ? 0xE
                                 : x < LeftOut + Width / 2 ? 0x3
                                                           : 0xC; }, 0xFF3579BD, 0xFFC5378D},
        {"8 bits", PixelFormat8bppIndexed, 8, 8,
            [](int x, int) { return x < LeftOut            ? 7
                                 : x < LeftOut + Width / 2 ? 2
                                                           : 5; }, 0xFF2468AC, 0xFF5B0F6E},
    };
    const double radians = 30 * M_PI / 180;
    const int outerWidth = 45;
    const int outerHeight = 38;
    // Each device point back in the picture's coordinates: undo the turn
    // about the target's centre, where the picture's centre lands.
    const auto inPicture = [&](double x, double y) {
        const double relativeX = x - outerWidth / 2.0;
        const double relativeY = y - outerHeight / 2.0;
        return std::pair{relativeX * std::cos(radians) + relativeY * std::sin(radians) + Width / 2.0,
            -relativeX * std::sin(radians) + relativeY * std::cos(radians) + Height / 2.0};
    };
    // How far a picture point lies inside a box (negative: outside).
    const auto depth = [](std::pair<double, double> point, double left, double top, double right, double bottom) {
        return std::min({point.first - left, right - point.first, point.second - top, bottom - point.second});
    };
    for (const auto& row : cases) {
        for (InterpolationMode mode : {InterpolationModeNearestNeighbor, InterpolationModeBilinear}) {
            SCOPED_TRACE(row.why);
            SCOPED_TRACE(mode == InterpolationModeNearestNeighbor ? "nearest" : "bilinear");
            IndexedBitmap image(LeftOut + Width, Height, row.format,
                packIndices(LeftOut + Width, Height, row.bitsPerPixel, row.indexAt), row.paletteCount);
            OwnedBitmap target(outerWidth, outerHeight);
            {
                Context context(target.get());
                ASSERT_EQ(GdipSetInterpolationMode(context.graphics, mode), Ok);
                const REAL centreX = outerWidth / 2.0f;
                const REAL centreY = outerHeight / 2.0f;
                ASSERT_EQ(GdipTranslateWorldTransform(context.graphics, centreX, centreY, MatrixOrderPrepend), Ok);
                ASSERT_EQ(GdipRotateWorldTransform(context.graphics, 30, MatrixOrderPrepend), Ok);
                ASSERT_EQ(GdipTranslateWorldTransform(context.graphics, -centreX, -centreY, MatrixOrderPrepend), Ok);
                ASSERT_EQ(GdipTranslateWorldTransform(context.graphics, (outerWidth - Width) / 2.0f,
                              (outerHeight - Height) / 2.0f, MatrixOrderPrepend),
                    Ok);
                ASSERT_EQ(GdipDrawImageRectRectI(context.graphics, image.get(), 0, 0, Width, Height, LeftOut, 0, Width,
                              Height, UnitPixel, nullptr, nullptr, nullptr),
                    Ok);
            }
            int left = 0, right = 0, outside = 0;
            for (int y = 0; y < outerHeight; ++y) {
                for (int x = 0; x < outerWidth; ++x) {
                    // The pixel's centre and the point it samples, half a
                    // pixel apart, both well inside or well outside decide
                    // the colour.
                    const auto centre = inPicture(x, y);
                    const auto sample = inPicture(x + 0.5, y + 0.5);
                    const auto inside = [&](double from, double to) {
                        return std::min(depth(centre, from, 0, to, Height), depth(sample, from, 0, to, Height)) > 1.5;
                    };
                    if (inside(0, Width / 2.0)) {
                        EXPECT_TRUE(pixelIs(target.get(), x, y, row.left));
                        ++left;
                    } else if (inside(Width / 2.0, Width)) {
                        EXPECT_TRUE(pixelIs(target.get(), x, y, row.right));
                        ++right;
                    } else if (std::max(depth(centre, 0, 0, Width, Height), depth(sample, 0, 0, Width, Height)) <
                        -1.5) {
                        EXPECT_TRUE(pixelIs(target.get(), x, y, 0));
                        ++outside;
                    }
                }
            }
            EXPECT_GT(left, 150);
            EXPECT_GT(right, 150);
            EXPECT_GT(outside, 200);
            // With the nearest filter every pixel is the picture's or the
            // background: the edges are not blended.
            if (mode == InterpolationModeNearestNeighbor) {
                for (int y = 0; y < outerHeight; ++y) {
                    for (int x = 0; x < outerWidth; ++x) {
                        ARGB colour = 1;
                        ASSERT_EQ(GdipBitmapGetPixel(target.get(), x, y, &colour), Ok);
                        EXPECT_TRUE(colour == 0 || colour == row.left || colour == row.right)
                            << "at " << x << ", " << y << ": " << hex(colour);
                    }
                }
            }
        }
    }
}

} // namespace
