/*
 * Checks conversions between engine bitmaps and the platform's GDI objects: packed DIBs, DIB
 * sections, device-dependent bitmaps with palettes, icons and resources, and the arguments each
 * entry point refuses. A shared table of 3 x 2 cases from dibCases() feeds both DIB tests.
 * dibInfo() turns a case into a header followed by its masks or colour table, and rowsInOrder()
 * lays out the pixel rows for either orientation. Results are read back with pixelsAre() and
 * pixelIs() and compared against the six colours in Six. GDI objects a test creates are deleted or
 * destroyed before it ends.
 */
#include "engine_fixture.h"
#include "pixel_expectations.h"

#include <win32/win32.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

using raster_test::hex;
using raster_test::OwnedBitmap;
using raster_test::pixelIs;
using raster_test::pixelsAre;

class GdiBitmap : public EngineTest { };

// Six colours, one for each pixel of a 3 x 2 picture, so that swapped
// channels, mirrored columns and flipped rows all show.
constexpr ARGB Six[6] = {0xFF102030, 0xFF405060, 0xFF708090, 0xFFA0B0C0, 0xFFD0E0F0, 0xFF123456};

// A BITMAPINFO with room for masks and a colour table.
struct DibInfo {
    BITMAPINFOHEADER header{};
    // 256 words hold the largest colour table an 8-bit index can reach, or the three masks
    // BI_BITFIELDS reads straight after the header.
    std::uint32_t tail[256]{};

    // The cast works because header sits at offset zero and its 40-byte size is a multiple of
    // four. Tail therefore follows with no padding, where BITMAPINFO keeps its masks and colour
    // table.
    const BITMAPINFO* info() const { return reinterpret_cast<const BITMAPINFO*>(this); }
};

// One row of the DIB table. The bit count and compression go into the header and tail follows it.
// Rows are the two pixel rows as stored, expected holds the six colours in row-major order from
// the top, and format is the pixel format the engine must choose.
struct DibCase {
    const char* why;
    WORD bitCount;
    DWORD compression;
    std::vector<std::uint32_t> tail;               // masks, then colours, as the header places them
    std::array<std::vector<std::uint8_t>, 2> rows; // top row first, each padded to 4 bytes
    std::array<ARGB, 6> expected;
    PixelFormat format;
};

// Builds the header for the fixed width of 3; a negative height such as -2 gives a top-down DIB
// and 2 gives a bottom-up one.
DibInfo dibInfo(const DibCase& row, LONG height)
{
    DibInfo info;
    info.header.biSize = sizeof(BITMAPINFOHEADER);
    info.header.biWidth = 3;
    info.header.biHeight = height;
    info.header.biPlanes = 1;
    info.header.biBitCount = row.bitCount;
    info.header.biCompression = row.compression;
    // Only indexed cases report their table length in biClrUsed; for 16 and 32 bits the tail holds
    // masks and biClrUsed stays 0. The 8-bit case has five colours, so biClrUsed is 5, and the
    // palette test expects five entries.
    if (row.bitCount <= 8)
        info.header.biClrUsed = static_cast<DWORD>(row.tail.size());
    if (!row.tail.empty())
        std::memcpy(info.tail, row.tail.data(), row.tail.size() * sizeof(std::uint32_t));
    return info;
}

std::vector<std::uint8_t> rowsInOrder(const DibCase& row, bool topDown)
{
    // A bottom-up DIB stores its last row first, so in that order rows[1] comes before rows[0];
    // with only two rows, that swap is the whole reordering.
    std::vector<std::uint8_t> bits = topDown ? row.rows[0] : row.rows[1];
    const std::vector<std::uint8_t>& second = topDown ? row.rows[1] : row.rows[0];
    bits.insert(bits.end(), second.begin(), second.end());
    return bits;
}

std::uint32_t quad(ARGB colour)
{
    // Drops the alpha byte, so in memory 0xFF102030 becomes the bytes 30 20 10 00. These are the
    // blue, green, red and zero reserved bytes of an RGBQUAD table entry.
    return colour & 0x00FFFFFF;
}

const std::vector<DibCase>& dibCases()
{
    // In the 1-bit case, 0x80 sets only the first pixel, giving Six[3], Six[0], Six[0], and 0x60
    // sets the second and third. In 5-5-5 the word 0x4100 holds red 16 and green 8, which read as
    // 0x84 and 0x42. The 4-4-4 word 0x0880 gives 0x88 in red and green. With the masks swapped,
    // the word 0x302010 has red in its low byte, so it still reads as Six[0].
    static const std::vector<DibCase> cases = {
        {"1 bit: two colours", 1, BI_RGB, {quad(Six[0]), quad(Six[3])}, {{{0x80, 0, 0, 0}, {0x60, 0, 0, 0}}},
            {Six[3], Six[0], Six[0], Six[0], Six[3], Six[3]}, PixelFormat1bppIndexed},
        {"4 bits: six colours", 4, BI_RGB,
            {quad(Six[0]), quad(Six[1]), quad(Six[2]), quad(Six[3]), quad(Six[4]), quad(Six[5])},
            {{{0x01, 0x20, 0, 0}, {0x34, 0x50, 0, 0}}}, {Six[0], Six[1], Six[2], Six[3], Six[4], Six[5]},
            PixelFormat4bppIndexed},
        {"8 bits: indices reversed, one past the table reads black", 8, BI_RGB,
            {quad(Six[0]), quad(Six[1]), quad(Six[2]), quad(Six[3]), quad(Six[4])}, {{{4, 3, 2, 0}, {1, 0, 9, 0}}},
            {Six[4], Six[3], Six[2], Six[1], Six[0], 0xFF000000}, PixelFormat8bppIndexed},
        {"16 bits, 5-5-5 by default", 16, BI_RGB, {},
            {{{0x00, 0x7C, 0xE0, 0x03, 0x1F, 0x00, 0, 0}, {0x00, 0x41, 0x08, 0x02, 0xFF, 0x7F, 0, 0}}},
            {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFF844200, 0xFF008442, 0xFFFFFFFF}, PixelFormat16bppRGB555},
        {"16 bits, 5-6-5 masks", 16, BI_BITFIELDS, {0xF800, 0x07E0, 0x001F},
            {{{0x00, 0xF8, 0xE0, 0x07, 0x1F, 0x00, 0, 0}, {0x00, 0x82, 0x08, 0x04, 0xFF, 0xFF, 0, 0}}},
            {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFF844100, 0xFF008242, 0xFFFFFFFF}, PixelFormat16bppRGB565},
        {"16 bits, 4-4-4 masks have no format of their own", 16, BI_BITFIELDS, {0x0F00, 0x00F0, 0x000F},
            {{{0x00, 0x0F, 0xF0, 0x00, 0x0F, 0x00, 0, 0}, {0x80, 0x08, 0x88, 0x00, 0xFF, 0x0F, 0, 0}}},
            {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFF888800, 0xFF008888, 0xFFFFFFFF}, PixelFormat32bppRGB},
        {"24 bits", 24, BI_RGB, {},
            {{{0x30, 0x20, 0x10, 0x60, 0x50, 0x40, 0x90, 0x80, 0x70, 0, 0, 0},
                {0xC0, 0xB0, 0xA0, 0xF0, 0xE0, 0xD0, 0x56, 0x34, 0x12, 0, 0, 0}}},
            {Six[0], Six[1], Six[2], Six[3], Six[4], Six[5]}, PixelFormat24bppRGB},
        {"32 bits: the fourth byte is no alpha", 32, BI_RGB, {},
            {{{0x30, 0x20, 0x10, 0x7F, 0x60, 0x50, 0x40, 0x00, 0x90, 0x80, 0x70, 0x01},
                {0xC0, 0xB0, 0xA0, 0x7F, 0xF0, 0xE0, 0xD0, 0x00, 0x56, 0x34, 0x12, 0xFF}}},
            {Six[0], Six[1], Six[2], Six[3], Six[4], Six[5]}, PixelFormat32bppRGB},
        {"32 bits, red and blue masks swapped", 32, BI_BITFIELDS, {0x0000FF, 0x00FF00, 0xFF0000},
            {{{0x10, 0x20, 0x30, 0, 0x40, 0x50, 0x60, 0, 0x70, 0x80, 0x90, 0},
                {0xA0, 0xB0, 0xC0, 0, 0xD0, 0xE0, 0xF0, 0, 0x12, 0x34, 0x56, 0}}},
            {Six[0], Six[1], Six[2], Six[3], Six[4], Six[5]}, PixelFormat32bppRGB},
    };
    return cases;
}

TEST_F(GdiBitmap, DibsOfEveryBitCountInBothOrientations)
{
    for (const DibCase& row : dibCases()) {
        for (const bool topDown : {true, false}) {
            SCOPED_TRACE(std::string(row.why) + (topDown ? ", top-down" : ", bottom-up"));
            // Each case runs twice, with heights -2 and 2, and must give the same pixels and
            // format either way.
            const DibInfo info = dibInfo(row, topDown ? -2 : 2);
            std::vector<std::uint8_t> bits = rowsInOrder(row, topDown);
            OwnedBitmap bitmap;
            ASSERT_EQ(GdipCreateBitmapFromGdiDib(info.info(), bits.data(), bitmap.out()), Ok);
            PixelFormat format = 0;
            ASSERT_EQ(GdipGetImagePixelFormat(bitmap.get(), &format), Ok);
            EXPECT_EQ(format, row.format);
            EXPECT_TRUE(pixelsAre(bitmap.get(), [&](int x, int y) { return row.expected[y * 3 + x]; }));
            // The bitmap keeps a copy: the caller's memory may go.
            std::memset(bits.data(), 0xAB, bits.size());
            EXPECT_TRUE(pixelIs(bitmap.get(), 0, 0, row.expected[0]));
        }
    }
}

TEST_F(GdiBitmap, IndexedDibKeepsItsColourTableAsThePalette)
{
    // Index 2 of the table is the 8-bit case, with its five-colour table and out-of-range index 9;
    // reordering dibCases() changes what this test reads.
    const DibCase& eightBits = dibCases()[2];
    const DibInfo info = dibInfo(eightBits, 2);
    std::vector<std::uint8_t> bits = rowsInOrder(eightBits, false);
    OwnedBitmap bitmap;
    ASSERT_EQ(GdipCreateBitmapFromGdiDib(info.info(), bits.data(), bitmap.out()), Ok);
    INT size = 0;
    ASSERT_EQ(GdipGetImagePaletteSize(bitmap.get(), &size), Ok);
    // The size is the ColorPalette header up to Entries plus one ARGB per colour; index 9 in the
    // pixels does not lengthen the palette past the five colours given.
    ASSERT_EQ(size, static_cast<INT>(offsetof(ColorPalette, Entries) + 5 * sizeof(ARGB))) << "biClrUsed colours";
    std::vector<std::uint8_t> record(static_cast<std::size_t>(size));
    auto* palette = reinterpret_cast<ColorPalette*>(record.data());
    ASSERT_EQ(GdipGetImagePalette(bitmap.get(), palette, size), Ok);
    ASSERT_EQ(palette->Count, 5u);
    for (UINT index = 0; index < 5; ++index)
        EXPECT_EQ(hex(palette->Entries[index]), hex(Six[index])) << index;
}

TEST_F(GdiBitmap, DibSectionsReadBackThroughHbitmap)
{
    for (const DibCase& row : dibCases()) {
        for (const bool topDown : {true, false}) {
            SCOPED_TRACE(std::string(row.why) + (topDown ? ", top-down" : ", bottom-up"));
            const DibInfo info = dibInfo(row, topDown ? -2 : 2);
            const std::vector<std::uint8_t> bits = rowsInOrder(row, topDown);
            void* sectionBits = nullptr;
            // With a null device context and DIB_RGB_COLORS, the tail is read as RGB colours, and
            // the section's own pixel memory is returned in sectionBits.
            const HBITMAP section = CreateDIBSection(nullptr, info.info(), DIB_RGB_COLORS, &sectionBits, nullptr, 0);
            ASSERT_NE(section, nullptr);
            // The rows go into the section's memory in the orientation its header declares, which
            // is the order rowsInOrder produced.
            std::memcpy(sectionBits, bits.data(), bits.size());
            OwnedBitmap bitmap;
            // A palette given with a DIB section changes nothing: the section
            // has its own colours.
            const HPALETTE unused = reinterpret_cast<HPALETTE>(std::uintptr_t{0xDEADBEE4});
            ASSERT_EQ(GdipCreateBitmapFromHBITMAP(section, unused, bitmap.out()), Ok);
            EXPECT_TRUE(pixelsAre(bitmap.get(), [&](int x, int y) { return row.expected[y * 3 + x]; }));
            PixelFormat format = 0;
            ASSERT_EQ(GdipGetImagePixelFormat(bitmap.get(), &format), Ok);
            EXPECT_EQ(format, row.format);
            // Only indexed sections carry a colour table. The palette size must be the
            // ColorPalette header plus one entry per tail colour, for example five for the 8-bit
            // case.
            if (row.bitCount <= 8) {
                INT paletteBytes = 0;
                ASSERT_EQ(GdipGetImagePaletteSize(bitmap.get(), &paletteBytes), Ok);
                EXPECT_EQ(
                    paletteBytes, static_cast<INT>(offsetof(ColorPalette, Entries) + row.tail.size() * sizeof(ARGB)))
                    << "the palette is the section's colour table";
            }
            EXPECT_EQ(DeleteObject(section), TRUE);
            EXPECT_TRUE(pixelIs(bitmap.get(), 2, 1, row.expected[5])) << "the bitmap outlives the section";
        }
    }
}

TEST_F(GdiBitmap, HbitmapIsABottomUpDibSectionOfThirtyTwoBits)
{
    // Each of the six pixels is set from Six in row-major order, so index 4 lands at x 1, y 1.
    OwnedBitmap bitmap(3, 2);
    for (int index = 0; index < 6; ++index)
        ASSERT_EQ(GdipBitmapSetPixel(bitmap.get(), index % 3, index / 3, Six[index]), Ok);
    HBITMAP made = nullptr;
    // All the pixels are opaque, so the 0xFF00FF00 background passed here never shows in the
    // result.
    ASSERT_EQ(GdipCreateHBITMAPFromBitmap(bitmap.get(), &made, 0xFF00FF00), Ok);
    ASSERT_NE(made, nullptr);
    DIBSECTION section{};
    // GetObjectW fills a whole DIBSECTION only for a DIB section, so this size check is what shows
    // the handle is one.
    ASSERT_EQ(GetObjectW(made, sizeof section, &section), static_cast<int>(sizeof section));
    EXPECT_EQ(section.dsBm.bmWidth, 3);
    EXPECT_EQ(section.dsBm.bmHeight, 2);
    EXPECT_EQ(section.dsBm.bmBitsPixel, 32);
    // 12 bytes per row is three 4-byte pixels with no padding.
    EXPECT_EQ(section.dsBm.bmWidthBytes, 12);
    EXPECT_EQ(section.dsBmih.biHeight, 2) << "bottom-up rows";
    std::uint32_t memory[6];
    std::memcpy(memory, section.dsBm.bmBits, sizeof memory);
    // Memory starts with the bottom row, so Six[3] to Six[5] come before Six[0] to Six[2]; each
    // word equals the pixel's ARGB value, alpha 0xFF included.
    const std::uint32_t expected[6] = {Six[3], Six[4], Six[5], Six[0], Six[1], Six[2]};
    for (int index = 0; index < 6; ++index)
        EXPECT_EQ(hex(memory[index]), hex(expected[index])) << index;

    OwnedBitmap back;
    // A DIB section needs no palette, so null is accepted here, unlike the device-dependent 8-bit
    // bitmap in a later test.
    ASSERT_EQ(GdipCreateBitmapFromHBITMAP(made, nullptr, back.out()), Ok);
    PixelFormat format = 0;
    ASSERT_EQ(GdipGetImagePixelFormat(back.get(), &format), Ok);
    EXPECT_EQ(format, PixelFormat32bppRGB) << "a DIB's fourth byte is not read as alpha";
    EXPECT_TRUE(pixelsAre(back.get(), [](int x, int y) { return Six[y * 3 + x]; }));
    EXPECT_EQ(DeleteObject(made), TRUE);
}

TEST_F(GdiBitmap, TranslucentPixelsAreBlendedOntoTheBackground)
{
    struct Case {
        const char* why;
        ARGB background;
        ARGB expected[4];
    };
    // The pixels are opaque, half-transparent red, fully transparent, and white at alpha 0x40.
    const ARGB pixels[4] = {0xFF102030, 0x80FF0000, 0x00000000, 0x40FFFFFF};
    // The expected values follow straight-alpha compositing of each pixel over the background. On
    // opaque blue, 0x80FF0000 gives red 0xFF x 0x80 / 0xFF = 0x80 and blue 0xFF x 0x7F / 0xFF =
    // 0x7F. Over 0x80000000 the same pixel gets alpha 0x80 + 0x80 x 0x7F / 0xFF, about 0xC0. Its
    // red coverage of 0x80 spread over that alpha reads 0xFF x 0x80 / 0xC0 = 0xAA.
    const Case cases[] = {
        {"opaque blue", 0xFF0000FF, {0xFF102030, 0xFF80007F, 0xFF0000FF, 0xFF4040FF}},
        {"transparent: the pixels as they are", 0x00000000, {0xFF102030, 0x80FF0000, 0x00000000, 0x40FFFFFF}},
        {"half-transparent black", 0x80000000, {0xFF102030, 0xC0AA0000, 0x80000000, 0xA0666666}},
    };
    OwnedBitmap bitmap(4, 1);
    for (int x = 0; x < 4; ++x)
        ASSERT_EQ(GdipBitmapSetPixel(bitmap.get(), x, 0, pixels[x]), Ok);
    for (const Case& row : cases) {
        SCOPED_TRACE(row.why);
        HBITMAP made = nullptr;
        ASSERT_EQ(GdipCreateHBITMAPFromBitmap(bitmap.get(), &made, row.background), Ok);
        BITMAP record{};
        // The BITMAP record's bmBits points at the pixels; a 4 x 1 bitmap has one row, so row
        // order does not matter here.
        ASSERT_EQ(GetObjectW(made, sizeof record, &record), static_cast<int>(sizeof record));
        std::uint32_t memory[4];
        std::memcpy(memory, record.bmBits, sizeof memory);
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(hex(memory[x]), hex(row.expected[x])) << x;
        EXPECT_EQ(DeleteObject(made), TRUE);
    }
}

TEST_F(GdiBitmap, DeviceDependentBitmapsTakeTheirColoursFromThePalette)
{
    // CreateBitmap rows are padded to an even number of bytes, so each 3-pixel row takes four
    // bytes and the zeros at positions 3 and 7 are padding.
    const std::uint8_t indices[8] = {5, 4, 3, 0, 2, 1, 0, 0};
    const HBITMAP eightBits = CreateBitmap(3, 2, 1, 8, indices);
    ASSERT_NE(eightBits, nullptr);
    // LOGPALETTE declares one entry, and more[5] extends it to hold six.
    struct {
        LOGPALETTE palette;
        PALETTEENTRY more[5];
    } logical{};
    logical.palette.palVersion = 0x300;
    logical.palette.palNumEntries = 6;
    PALETTEENTRY* entries = logical.palette.palPalEntry;
    for (int index = 0; index < 6; ++index) {
        // PALETTEENTRY takes red, green and blue in that order, so the bytes come from ARGB bits
        // 16, 8 and 0.
        entries[index] = PALETTEENTRY{
            static_cast<BYTE>(Six[index] >> 16), static_cast<BYTE>(Six[index] >> 8), static_cast<BYTE>(Six[index]), 0};
    }
    const HPALETTE palette = CreatePalette(&logical.palette);
    ASSERT_NE(palette, nullptr);
    OwnedBitmap bitmap;
    ASSERT_EQ(GdipCreateBitmapFromHBITMAP(eightBits, palette, bitmap.out()), Ok);
    // The indices 5, 4, 3 and then 2, 1, 0 map the pixels to Six in reverse order.
    EXPECT_TRUE(pixelsAre(bitmap.get(), [](int x, int y) { return Six[5 - (y * 3 + x)]; }));
    INT paletteBytes = 0;
    ASSERT_EQ(GdipGetImagePaletteSize(bitmap.get(), &paletteBytes), Ok);
    EXPECT_EQ(paletteBytes, static_cast<INT>(offsetof(ColorPalette, Entries) + 6 * sizeof(ARGB)))
        << "the bitmap's palette is the GDI palette's six entries";

    // A 4-bit bitmap takes as many entries as its indices reach.
    const std::uint8_t nibbles[4] = {0xF0, 0x10, 0x23, 0x40};
    // Each row is two bytes: 0xF0 and 0x10 give indices 15, 0, 1, and 0x23 and 0x40 give 2, 3, 4;
    // index 15 lies past the palette's six entries.
    const HBITMAP fourBits = CreateBitmap(3, 2, 1, 4, nibbles);
    OwnedBitmap fromFourBits;
    ASSERT_EQ(GdipCreateBitmapFromHBITMAP(fourBits, palette, fromFourBits.out()), Ok);
    PixelFormat format = 0;
    ASSERT_EQ(GdipGetImagePixelFormat(fromFourBits.get(), &format), Ok);
    EXPECT_EQ(format, PixelFormat4bppIndexed);
    const ARGB expectedFour[6] = {0xFF000000, Six[0], Six[1], Six[2], Six[3], Six[4]};
    EXPECT_TRUE(pixelsAre(fromFourBits.get(), [&](int x, int y) { return expectedFour[y * 3 + x]; }))
        << "an index past the palette reads as opaque black";
    EXPECT_EQ(DeleteObject(fourBits), TRUE);

    OwnedBitmap withoutPalette;
    EXPECT_EQ(GdipCreateBitmapFromHBITMAP(eightBits, nullptr, withoutPalette.out()), InvalidParameter)
        << "indices mean nothing without a palette";
    EXPECT_EQ(withoutPalette.get(), nullptr);

    // A monochrome bitmap is black and white with or without one.
    const std::uint8_t bits[4] = {0xA0, 0x00, 0x40, 0x00};
    // Rows are two bytes each: 0xA0 sets pixels 0 and 2 of the top row and 0x40 sets pixel 1 of
    // the bottom row; a set bit reads white and a clear bit black.
    const HBITMAP monochrome = CreateBitmap(3, 2, 1, 1, bits);
    OwnedBitmap blackAndWhite;
    ASSERT_EQ(GdipCreateBitmapFromHBITMAP(monochrome, nullptr, blackAndWhite.out()), Ok);
    const ARGB expected[6] = {0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF, 0xFF000000};
    EXPECT_TRUE(pixelsAre(blackAndWhite.get(), [&](int x, int y) { return expected[y * 3 + x]; }));
    for (const HGDIOBJ object : {HGDIOBJ(eightBits), HGDIOBJ(monochrome), HGDIOBJ(palette)})
        EXPECT_EQ(DeleteObject(object), TRUE);
}

TEST_F(GdiBitmap, IconsRoundTripWithTheirAlpha)
{
    // The alphas cover opaque, half, zero and the smallest non-zero value, so the mask must tell
    // 0x00 from 0x01. The transparent 0x00708090 must also keep its colour through the round trip,
    // as the final comparison expects.
    const ARGB pixels[6] = {0xFF102030, 0x80405060, 0x00708090, 0x01A0B0C0, 0xFFD0E0F0, 0x00000000};
    OwnedBitmap bitmap(3, 2);
    for (int index = 0; index < 6; ++index)
        ASSERT_EQ(GdipBitmapSetPixel(bitmap.get(), index % 3, index / 3, pixels[index]), Ok);
    HICON icon = nullptr;
    ASSERT_EQ(GdipCreateHICONFromBitmap(bitmap.get(), &icon), Ok);
    ASSERT_NE(icon, nullptr);

    // The mask marks exactly the wholly transparent pixels.
    ICONINFO parts{};
    // GetIconInfo hands back bitmaps the caller owns, which is why the mask and colour bitmaps are
    // deleted below.
    ASSERT_EQ(GetIconInfo(icon, &parts), TRUE);
    EXPECT_EQ(parts.fIcon, TRUE);
    ASSERT_NE(parts.hbmColor, nullptr);
    DIBSECTION mask{};
    ASSERT_EQ(GetObjectW(parts.hbmMask, sizeof mask, &mask), static_cast<int>(sizeof mask));
    EXPECT_EQ(mask.dsBm.bmBitsPixel, 1);
    const auto* maskRows = static_cast<const std::uint8_t*>(mask.dsBm.bmBits);
    // Bit 0x20 is a row's third pixel, counting from the most significant bit. Both rows carry
    // only that bit, so the check holds whichever row order the mask uses.
    EXPECT_EQ(hex(maskRows[0]), hex(0x20)) << "top row: the third pixel";
    EXPECT_EQ(hex(maskRows[mask.dsBm.bmWidthBytes]), hex(0x20)) << "bottom row: the third pixel";
    EXPECT_EQ(DeleteObject(parts.hbmMask), TRUE);
    EXPECT_EQ(DeleteObject(parts.hbmColor), TRUE);

    OwnedBitmap back;
    ASSERT_EQ(GdipCreateBitmapFromHICON(icon, back.out()), Ok);
    PixelFormat format = 0;
    ASSERT_EQ(GdipGetImagePixelFormat(back.get(), &format), Ok);
    // Icon pixels come back as 32bppARGB, not the 32bppRGB a DIB section gives.
    EXPECT_EQ(format, PixelFormat32bppARGB);
    EXPECT_TRUE(pixelsAre(back.get(), [&](int x, int y) { return pixels[y * 3 + x]; }));
    EXPECT_EQ(DestroyIcon(icon), TRUE);
}

TEST_F(GdiBitmap, IconWithoutAlphaTakesItFromTheMask)
{
    // Colours with every top byte zero: the mask decides.
    const std::uint32_t colours[6] = {0x102030, 0x405060, 0x708090, 0xA0B0C0, 0xD0E0F0, 0x123456};
    // 32-bit rows of three pixels are already an even 12 bytes, so colours needs no padding.
    const HBITMAP colour = CreateBitmap(3, 2, 1, 32, colours);
    // Each mask row takes two bytes: 0x40 marks the second pixel of the top row and 0xA0 the first
    // and third of the bottom row. Those pixels come back with alpha 0 and their colour kept, and
    // the rest come back opaque.
    const std::uint8_t maskBits[4] = {0x40, 0x00, 0xA0, 0x00};
    const HBITMAP mask = CreateBitmap(3, 2, 1, 1, maskBits);
    // ICONINFO order is fIcon, hotspot x, hotspot y, mask, then colour.
    ICONINFO info{TRUE, 0, 0, mask, colour};
    const HICON icon = CreateIconIndirect(&info);
    ASSERT_NE(icon, nullptr);
    OwnedBitmap bitmap;
    ASSERT_EQ(GdipCreateBitmapFromHICON(icon, bitmap.out()), Ok);
    const ARGB expected[6] = {0xFF102030, 0x00405060, 0xFF708090, 0x00A0B0C0, 0xFFD0E0F0, 0x00123456};
    EXPECT_TRUE(pixelsAre(bitmap.get(), [&](int x, int y) { return expected[y * 3 + x]; }));
    EXPECT_EQ(DestroyIcon(icon), TRUE);
    EXPECT_EQ(DeleteObject(colour), TRUE);
    EXPECT_EQ(DeleteObject(mask), TRUE);
}

TEST_F(GdiBitmap, MonochromeIconIsBlackAndWhiteWhereItsAndMaskIsClear)
{
    // AND half above the XOR half: a 3 x 2 icon.
    const std::uint8_t halves[8] = {0x20, 0x00, 0x80, 0x00, 0x60, 0x00, 0xA0, 0x00};
    // The mask bitmap is 3 x 4: rows 0x20 and 0x80 form the AND half, and 0x60 and 0xA0 the XOR
    // half. Where the AND bit is clear, the XOR bit picks white for 1 and black for 0. The two
    // pixels with the AND bit set both have XOR 1, and both come back as 0x00FFFFFF.
    const HBITMAP mask = CreateBitmap(3, 4, 1, 1, halves);
    // With a null colour bitmap the icon is monochrome and takes both halves from the mask.
    ICONINFO info{TRUE, 0, 0, mask, nullptr};
    const HICON icon = CreateIconIndirect(&info);
    ASSERT_NE(icon, nullptr);
    OwnedBitmap bitmap;
    ASSERT_EQ(GdipCreateBitmapFromHICON(icon, bitmap.out()), Ok);
    const ARGB expected[6] = {0xFF000000, 0xFFFFFFFF, 0x00FFFFFF, 0x00FFFFFF, 0xFF000000, 0xFFFFFFFF};
    EXPECT_TRUE(pixelsAre(bitmap.get(), [&](int x, int y) { return expected[y * 3 + x]; }));
    EXPECT_EQ(DestroyIcon(icon), TRUE);
    EXPECT_EQ(DeleteObject(mask), TRUE);
}

TEST_F(GdiBitmap, NoModuleHoldsABitmapResource)
{
    const WCHAR name[] = {'L', 'O', 'G', 'O', 0};
    // Pre-set to a non-null value so the check below shows that a failure writes null into the
    // output.
    GpBitmap* bitmap = reinterpret_cast<GpBitmap*>(std::uintptr_t{0x1234});
    EXPECT_EQ(GdipCreateBitmapFromResource(nullptr, name, &bitmap), InvalidParameter);
    EXPECT_EQ(bitmap, nullptr) << "no stale handle is left behind";
    const HINSTANCE module = reinterpret_cast<HINSTANCE>(std::uintptr_t{0x400000});
    // A module handle no call here loaded is refused just as null is, for both a named and a
    // numbered resource.
    EXPECT_EQ(GdipCreateBitmapFromResource(module, name, &bitmap), InvalidParameter);
    // A numbered resource: the number in the low word, zeros above.
    EXPECT_EQ(GdipCreateBitmapFromResource(module, reinterpret_cast<const WCHAR*>(std::uintptr_t{101}), &bitmap),
        InvalidParameter);
    EXPECT_EQ(GdipCreateBitmapFromResource(module, name, nullptr), InvalidParameter);
}

TEST_F(GdiBitmap, DibArgumentsThatAreRefused)
{
    struct Case {
        const char* why;
        // Each case starts from a valid 3 x 2, 24-bit header and applies one change, so the
        // refusal can come only from that field.
        void (*change)(DibInfo&);
    };
    const Case cases[] = {
        {"zero width", [](DibInfo& i) { i.header.biWidth = 0; }},
        {"zero height", [](DibInfo& i) { i.header.biHeight = 0; }},
        {"the most negative height", [](DibInfo& i) { i.header.biHeight = INT32_MIN; }},
        {"two planes", [](DibInfo& i) { i.header.biPlanes = 2; }},
        {"two bits", [](DibInfo& i) { i.header.biBitCount = 2; }},
        {"a core header", [](DibInfo& i) { i.header.biSize = 12; }},
        {"a header size no version has", [](DibInfo& i) { i.header.biSize = 64; }},
        {"run-length pixels", [](DibInfo& i) { i.header.biCompression = BI_RLE8; }},
        {"PNG pixels", [](DibInfo& i) { i.header.biCompression = BI_PNG; }},
        {"masks on 24 bits", [](DibInfo& i) { i.header.biCompression = BI_BITFIELDS; }},
        {"an image size smaller than the pixels", [](DibInfo& i) { i.header.biSizeImage = 11; }},
        {"pixels over 2^31 - 1 bytes",
            [](DibInfo& i) {
                // 0x8000 pixels of 3 bytes make 98,304 bytes a row, and 0x8000 rows make
                // 3,221,225,472 bytes, past 2^31 - 1 even though each factor fits.
                i.header.biWidth = 0x8000;
                i.header.biHeight = 0x8000;
            }},
        {"a row over 2^31 - 1 bytes", [](DibInfo& i) { i.header.biWidth = 0x7FFFFFFF; }},
    };
    // 64 bytes cover the 24 a valid 3 x 2, 24-bit image needs, so no refusal comes from the pixel
    // memory.
    std::vector<std::uint8_t> bits(64);
    for (const Case& row : cases) {
        DibInfo info;
        info.header.biSize = sizeof(BITMAPINFOHEADER);
        info.header.biWidth = 3;
        info.header.biHeight = 2;
        info.header.biPlanes = 1;
        info.header.biBitCount = 24;
        row.change(info);
        OwnedBitmap bitmap;
        EXPECT_EQ(GdipCreateBitmapFromGdiDib(info.info(), bits.data(), bitmap.out()), InvalidParameter) << row.why;
        EXPECT_EQ(bitmap.get(), nullptr) << row.why;
    }
    struct MaskCase {
        const char* why;
        WORD bitCount;
        std::uint32_t masks[3];
        DWORD coloursUsed;
    };
    // Each mask set breaks one rule: a zero green mask, green bits that are not contiguous, red
    // overlapping green, or a red mask above bit 15 on a 16-bit DIB.
    const MaskCase masks[] = {
        {"an empty mask", 16, {0xF800, 0, 0x001F}, 0},
        {"a mask with a gap", 32, {0xFF0000, 0x00F0F0, 0x0000FF}, 0},
        {"overlapping masks", 32, {0xFFFF00, 0x00FF00, 0x0000FF}, 0},
        {"a 16-bit mask past 16 bits", 16, {0x1F0000, 0x07E0, 0x001F}, 0},
    };
    for (const MaskCase& row : masks) {
        DibInfo info;
        info.header.biSize = sizeof(BITMAPINFOHEADER);
        info.header.biWidth = 3;
        info.header.biHeight = 2;
        info.header.biPlanes = 1;
        info.header.biBitCount = row.bitCount;
        info.header.biCompression = BI_BITFIELDS;
        // The three masks go straight after the header, where BI_BITFIELDS reads them.
        std::memcpy(info.tail, row.masks, sizeof row.masks);
        OwnedBitmap bitmap;
        EXPECT_EQ(GdipCreateBitmapFromGdiDib(info.info(), bits.data(), bitmap.out()), InvalidParameter) << row.why;
    }
    DibInfo tooManyColours;
    // Fields in order: size, width 3, height 2, one plane, 4 bits, BI_RGB, then biClrUsed 17, one
    // more than the 16 colours a 4-bit index can reach.
    tooManyColours.header = {sizeof(BITMAPINFOHEADER), 3, 2, 1, 4, BI_RGB, 0, 0, 0, 17, 0};
    OwnedBitmap refused;
    EXPECT_EQ(GdipCreateBitmapFromGdiDib(tooManyColours.info(), bits.data(), refused.out()), InvalidParameter)
        << "more colours than 4 bits index";

    DibInfo good;
    // A valid header, so each call below fails only for its null argument: header, pixels or
    // output.
    good.header = {sizeof(BITMAPINFOHEADER), 3, 2, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    OwnedBitmap unused;
    EXPECT_EQ(GdipCreateBitmapFromGdiDib(nullptr, bits.data(), unused.out()), InvalidParameter);
    EXPECT_EQ(GdipCreateBitmapFromGdiDib(good.info(), nullptr, unused.out()), InvalidParameter);
    EXPECT_EQ(GdipCreateBitmapFromGdiDib(good.info(), bits.data(), nullptr), InvalidParameter);
}

TEST_F(GdiBitmap, HandlesThatAreRefused)
{
    OwnedBitmap bitmap(2, 2);
    // Deleting the bitmap at once leaves a handle value that no longer names an object.
    const HBITMAP staleBitmap = CreateBitmap(2, 2, 1, 32, nullptr);
    ASSERT_EQ(DeleteObject(staleBitmap), TRUE);
    struct {
        LOGPALETTE palette;
    } logical{{0x300, 1, {{1, 2, 3, 0}}}};
    const HPALETTE palette = CreatePalette(&logical.palette);
    // A 2 x 4 mask with no colour bitmap gives a 2 x 2 monochrome icon. The same ICONINFO makes a
    // second icon, which is destroyed at once.
    const HBITMAP mask = CreateBitmap(2, 4, 1, 1, nullptr);
    ICONINFO info{TRUE, 0, 0, mask, nullptr};
    const HICON icon = CreateIconIndirect(&info);
    const HICON staleIcon = CreateIconIndirect(&info);
    ASSERT_EQ(DestroyIcon(staleIcon), TRUE);
    const HBITMAP madeUp = reinterpret_cast<HBITMAP>(std::uintptr_t{0xDEADBEE4});

    struct BitmapCase {
        const char* why;
        HBITMAP handle;
    };
    // Each handle is of the wrong kind or no longer live, including the engine's own bitmap
    // pointer cast to HBITMAP, and each refusal must leave the output null.
    const BitmapCase bitmaps[] = {
        {"null", nullptr},
        {"deleted", staleBitmap},
        {"made up", madeUp},
        {"a palette", reinterpret_cast<HBITMAP>(palette)},
        {"an icon", reinterpret_cast<HBITMAP>(icon)},
        {"an engine bitmap", reinterpret_cast<HBITMAP>(bitmap.get())},
    };
    for (const BitmapCase& row : bitmaps) {
        OwnedBitmap made;
        EXPECT_EQ(GdipCreateBitmapFromHBITMAP(row.handle, nullptr, made.out()), InvalidParameter) << row.why;
        EXPECT_EQ(made.get(), nullptr) << row.why;
    }
    struct IconCase {
        const char* why;
        HICON handle;
    };
    const IconCase icons[] = {
        {"null", nullptr},
        {"destroyed", staleIcon},
        {"a bitmap", reinterpret_cast<HICON>(mask)},
        {"made up", reinterpret_cast<HICON>(madeUp)},
    };
    for (const IconCase& row : icons) {
        OwnedBitmap made;
        EXPECT_EQ(GdipCreateBitmapFromHICON(row.handle, made.out()), InvalidParameter) << row.why;
        EXPECT_EQ(made.get(), nullptr) << row.why;
    }
    OwnedBitmap made;
    // A valid handle with a null output pointer is refused.
    EXPECT_EQ(GdipCreateBitmapFromHBITMAP(mask, nullptr, nullptr), InvalidParameter);
    EXPECT_EQ(GdipCreateBitmapFromHICON(icon, nullptr), InvalidParameter);

    HBITMAP hbitmap = nullptr;
    HICON hicon = nullptr;
    GpBitmap* disposed = nullptr;
    // Disposing the bitmap right after creating it leaves a pointer to an image that no longer
    // exists.
    ASSERT_EQ(GdipCreateBitmapFromScan0(1, 1, 0, PixelFormat32bppARGB, nullptr, &disposed), Ok);
    ASSERT_EQ(GdipDisposeImage(disposed), Ok);
    // Null, disposed and a GDI palette handle are each refused as an engine bitmap by both
    // conversions.
    for (GpBitmap* refused : {static_cast<GpBitmap*>(nullptr), disposed, reinterpret_cast<GpBitmap*>(palette)}) {
        EXPECT_EQ(GdipCreateHBITMAPFromBitmap(refused, &hbitmap, 0), InvalidParameter);
        EXPECT_EQ(GdipCreateHICONFromBitmap(refused, &hicon), InvalidParameter);
    }
    EXPECT_EQ(GdipCreateHBITMAPFromBitmap(bitmap.get(), nullptr, 0), InvalidParameter);
    EXPECT_EQ(GdipCreateHICONFromBitmap(bitmap.get(), nullptr), InvalidParameter);
    // Every call above failed, so the outputs still hold the null they started with.
    EXPECT_EQ(hbitmap, nullptr);
    EXPECT_EQ(hicon, nullptr);

    EXPECT_EQ(DestroyIcon(icon), TRUE);
    EXPECT_EQ(DeleteObject(mask), TRUE);
    EXPECT_EQ(DeleteObject(palette), TRUE);
}

} // namespace
