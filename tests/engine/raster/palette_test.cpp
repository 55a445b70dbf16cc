/*
 * Checks engine::Palette: the standard palettes of the 1, 4 and 8 bpp indexed formats,
 * nearestIndex with and without a limit on the entries searched, forConversion's choice between a
 * bitmap's own palette and the standard one, and how readPixels and writePixels place indices
 * inside a byte. Every expectation is written out as entries, indices or bytes.
 */
#include "image/palette.h"
#include "image/pixel_conversion.h"

#include "pixel_expectations.h"

#include <gtest/gtest.h>

#include <vector>

namespace engine {
namespace {

using raster_test::hex;

TEST(Palette, StandardPalettesOfTheIndexedFormats)
{
    const Palette one = Palette::standard(PixelFormat1bppIndexed);
    EXPECT_EQ(one.flags, static_cast<UINT>(PaletteFlagsGrayScale));
    EXPECT_EQ(one.entries, (std::vector<ARGB>{0xFF000000, 0xFFFFFFFF}));

    const std::vector<ARGB> system = {0xFF000000, 0xFF800000, 0xFF008000, 0xFF808000, 0xFF000080, 0xFF800080,
        0xFF008080, 0xFF808080, 0xFFC0C0C0, 0xFFFF0000, 0xFF00FF00, 0xFFFFFF00, 0xFF0000FF, 0xFFFF00FF, 0xFF00FFFF,
        0xFFFFFFFF};
    const Palette four = Palette::standard(PixelFormat4bppIndexed);
    EXPECT_EQ(four.flags, 0u);
    EXPECT_EQ(four.entries, system);

    // Indices 0, 13 and 15 match the system palette's. The cube entries checked from 40 on follow
    // 40 + 36r + 6g + b, with each step worth 0x33: 161 = 40 + 108 + 12 + 1 is (0x99, 0x66, 0x33).
    const Palette eight = Palette::standard(PixelFormat8bppIndexed);
    EXPECT_EQ(eight.flags, static_cast<UINT>(PaletteFlagsHalftone));
    ASSERT_EQ(eight.entries.size(), 256u);
    const struct {
        unsigned index;
        ARGB color;
    } cases[] = {
        {0, 0xFF000000},
        {13, 0xFFFF00FF},
        {15, 0xFFFFFFFF},
        {16, 0xFF000000},
        {39, 0xFF000000},
        {40, 0xFF000000},
        {41, 0xFF000033},
        {46, 0xFF003300},
        {76, 0xFF330000},
        {161, 0xFF996633},
        {212, 0xFFCCCCCC},
        {255, 0xFFFFFFFF},
    };
    for (const auto& row : cases)
        EXPECT_EQ(hex(eight.entries[row.index]), hex(row.color)) << "entry " << row.index;

    // A format without indices gets no entries.
    EXPECT_TRUE(Palette::standard(PixelFormat32bppARGB).entries.empty());
}

TEST(Palette, NearestEntry)
{
    // 0xFF808080 is 0x7F from white and 0x80 from black in each channel, so it goes to white, and
    // 0xFF7F7F7F goes to black. Pure red differs from black in one channel and from white in two.
    // Red sits both at system index 9 and at cube index 220, and the lower index wins.
    const struct {
        const char* why;
        PixelFormat format;
        ARGB color;
        unsigned index;
    } cases[] = {
        {"mid gray just above half is nearer white", PixelFormat1bppIndexed, 0xFF808080, 1},
        {"mid gray just below half is nearer black", PixelFormat1bppIndexed, 0xFF7F7F7F, 0},
        {"pure red is nearer black than white", PixelFormat1bppIndexed, 0xFFFF0000, 0},
        {"an exact system colour", PixelFormat4bppIndexed, 0xFFFF00FF, 13},
        {"silver", PixelFormat4bppIndexed, 0xFFC8C8C8, 8},
        {"an exact cube colour", PixelFormat8bppIndexed, 0xFFCCCCCC, 212},
        {"equal entries: the lowest index (system red before the cube's)", PixelFormat8bppIndexed, 0xFFFF0000, 9},
        {"near a cube colour", PixelFormat8bppIndexed, 0xFF986734, 161},
        {"transparent is far from every opaque entry but black is nearest", PixelFormat8bppIndexed, 0x00000000, 0},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.why);
        EXPECT_EQ(Palette::standard(row.format).nearestIndex(row.color), row.index);
    }
}

TEST(Palette, AMatchNeverPicksAnEntryThePixelCannotIndex)
{
    // A 4 bpp bitmap may be given all 256 entries of an 8 bpp palette; an
    // index of 17 would be stored as 1.
    const Palette eight = Palette::standard(PixelFormat8bppIndexed);
    // Entry 200 lies only in the cube part; with a limit of 16 the search must pick among entries
    // 0 to 15 instead.
    const ARGB cubeOnly = eight.entries[200];
    ASSERT_EQ(eight.nearestIndex(cubeOnly), 200u);
    EXPECT_LT(eight.nearestIndex(cubeOnly, 16), 16u);
    EXPECT_EQ(eight.nearestIndex(0xFFFF00FF, 16), 13u) << "an exact match among the first entries is still found";
}

TEST(Palette, ConversionUsesTheBitmapsPaletteWhenItFits)
{
    // Two entries fit both one bit and eight, so the bitmap's own palette is kept. 256 entries
    // exceed one bit's two, and an empty palette has nothing, so both fall back to the target
    // format's standard palette.
    Palette own;
    own.entries = {0xFF0000FF, 0xFF00FF00};
    EXPECT_EQ(Palette::forConversion(own, PixelFormat1bppIndexed), own);
    EXPECT_EQ(Palette::forConversion(own, PixelFormat8bppIndexed), own);
    EXPECT_EQ(Palette::forConversion(Palette::standard(PixelFormat8bppIndexed), PixelFormat1bppIndexed),
        Palette::standard(PixelFormat1bppIndexed))
        << "256 entries do not fit one bit";
    EXPECT_EQ(Palette::forConversion(Palette{}, PixelFormat4bppIndexed), Palette::standard(PixelFormat4bppIndexed));
}

TEST(PixelConversion, IndexedPixelsSitInTheirBits)
{
    const Palette gray = Palette::standard(PixelFormat1bppIndexed);
    // Pixels run from the high bit down: 0xA5 is 1010 0101, giving white, black, white, black,
    // black, white, black, white, and pixel 8 is 0x80's high bit, white.
    const std::uint8_t oneBit[] = {0xA5, 0x80};
    ARGB read[9] = {};
    readPixels({pixelFormat(PixelFormat1bppIndexed), gray}, oneBit, 0, 9, read);
    const ARGB w = 0xFFFFFFFF, b = 0xFF000000;
    const ARGB expectedOne[9] = {w, b, w, b, b, w, b, w, w};
    for (int x = 0; x < 9; ++x)
        EXPECT_EQ(hex(read[x]), hex(expectedOne[x])) << "x " << x;

    const Palette system = Palette::standard(PixelFormat4bppIndexed);
    const std::uint8_t fourBit[] = {0x9D, 0x3F};
    // Starting at x 1, pixels 1, 2 and 3 are the nibbles D, 3 and F: entries 13, 3 and 15.
    readPixels({pixelFormat(PixelFormat4bppIndexed), system}, fourBit, 1, 3, read);
    EXPECT_EQ(hex(read[0]), hex(0xFFFF00FF)) << "the right pixel of a byte is its low nibble";
    EXPECT_EQ(hex(read[1]), hex(0xFF808000));
    EXPECT_EQ(hex(read[2]), hex(0xFFFFFFFF));

    // Writing one pixel keeps every other bit of its byte.
    const struct {
        PixelFormat format;
        int x;
        ARGB color;
        std::uint8_t before[2];
        std::uint8_t after[2];
    } cases[] = {
        {PixelFormat1bppIndexed, 3, 0xFFFFFFFF, {0x00, 0x00}, {0x10, 0x00}},
        {PixelFormat1bppIndexed, 8, 0xFF000000, {0xFF, 0xFF}, {0xFF, 0x7F}},
        {PixelFormat4bppIndexed, 0, 0xFF0000FF, {0xFF, 0xFF}, {0xCF, 0xFF}},
        {PixelFormat4bppIndexed, 3, 0xFF800000, {0x00, 0xF0}, {0x00, 0xF1}},
    };
    // Worked: x 3 at 1 bpp is bit 3 from the top, 0x10, and x 8 clears the second byte's high bit,
    // turning 0xFF into 0x7F. Blue is system entry 12, so x 0 at 4 bpp sets the high nibble,
    // turning 0xFF into 0xCF. Dark red is entry 1, and x 3 is the second byte's low nibble,
    // turning 0xF0 into 0xF1.
    for (const auto& row : cases) {
        std::uint8_t bytes[2] = {row.before[0], row.before[1]};
        const Palette palette = Palette::standard(row.format);
        writePixels({pixelFormat(row.format), palette}, bytes, row.x, 1, &row.color);
        EXPECT_EQ(bytes[0], row.after[0]) << "x " << row.x;
        EXPECT_EQ(bytes[1], row.after[1]) << "x " << row.x;
    }
}

} // namespace
} // namespace engine
