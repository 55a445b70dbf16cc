/*
 * Tests per-pixel and locked access to bitmaps across the engine's pixel formats:
 * GdipBitmapSetPixel checked through pixelIs and pixelsAre, GdipBitmapLockBits and
 * GdipBitmapUnlockBits in the bitmap's own format, in other formats and into caller buffers, the
 * refusal of bad arguments and of a second lock, and GdipCloneBitmapArea(I). overMemory wraps a
 * test's own array so the exact bytes the engine stores can be inspected, and bytesText renders
 * bytes as text so a mismatch shows each one. Only one lock may be open on a bitmap, so tests
 * unlock before locking again, except where that refusal is the point.
 */
#include "engine_fixture.h"
#include "pixel_expectations.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

using raster_test::hex;
using raster_test::OwnedBitmap;
using raster_test::pixelIs;
using raster_test::pixelsAre;

class PixelAccess : public EngineTest { };

// Each byte becomes two upper-case hex digits and a space, so {0x40, 0x00} gives "40 00 ". The
// piece of 4 holds those three characters and the terminator, and ReadLocksConvertAsTheFormulasSay
// recovers a byte count as the text's length over 3.
std::string bytesText(const void* memory, std::size_t count)
{
    const auto* bytes = static_cast<const std::uint8_t*>(memory);
    std::string text;
    for (std::size_t index = 0; index < count; ++index) {
        char piece[4];
        std::snprintf(piece, sizeof piece, "%02X ", bytes[index]);
        text += piece;
    }
    return text;
}

// A bitmap over `memory` (rows `stride` apart) in `format`.
GpBitmap* overMemory(int width, int height, int stride, PixelFormat format, void* memory)
{
    GpBitmap* bitmap = nullptr;
    EXPECT_EQ(GdipCreateBitmapFromScan0(width, height, stride, format, static_cast<BYTE*>(memory), &bitmap), Ok);
    return bitmap;
}

// Indexed bitmaps read their palette entries and store the nearest entry's
// index in the pixel's bits.
TEST_F(PixelAccess, IndexedPixelsReadAndWriteThroughThePalette)
{
    // Worked: 0xFF909090 lies 0x6F from white and 0x90 from black per channel, so it stores index
    // 1 and reads white. At 4 bpp, x 1 is byte 0's low nibble and x 2 is byte 1's high nibble. At
    // 8 bpp, 0xFFCCCCCC is entry 212 (0xD4), and 0xFF986734 stores 161 (0xA1) and reads back
    // 0xFF996633.
    const struct {
        const char* why;
        PixelFormat format;
        int x;
        ARGB set;
        ARGB got;
        std::uint8_t firstBytes[2]; // the row's first bytes afterwards
    } cases[] = {
        {"1 bpp: white is index 1, the second bit", PixelFormat1bppIndexed, 1, 0xFFFFFFFF, 0xFFFFFFFF, {0x40, 0x00}},
        {"1 bpp: light gray becomes white", PixelFormat1bppIndexed, 0, 0xFF909090, 0xFFFFFFFF, {0x80, 0x00}},
        {"1 bpp: pixel 8 is the next byte's high bit", PixelFormat1bppIndexed, 8, 0xFFFFFFFF, 0xFFFFFFFF, {0x00, 0x80}},
        {"4 bpp: magenta is index 13 in the right nibble", PixelFormat4bppIndexed, 1, 0xFFFF00FF, 0xFFFF00FF,
            {0x0D, 0x00}},
        {"4 bpp: dark red is index 1 in the left nibble", PixelFormat4bppIndexed, 2, 0xFF800000, 0xFF800000,
            {0x00, 0x10}},
        {"8 bpp: a cube colour", PixelFormat8bppIndexed, 1, 0xFFCCCCCC, 0xFFCCCCCC, {0x00, 0xD4}},
        {"8 bpp: the nearest cube colour", PixelFormat8bppIndexed, 0, 0xFF986734, 0xFF996633, {0xA1, 0x00}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.why);
        // Two rows of stride 12; a width of 9 needs two bytes at 1 bpp and nine at 8 bpp. All
        // zeros is index 0, black in each standard palette.
        std::uint8_t memory[24] = {};
        OwnedBitmap bitmap(overMemory(9, 2, 12, row.format, memory));
        EXPECT_TRUE(pixelsAre(bitmap.get(), [](int, int) { return ARGB{0xFF000000}; })) << "index 0 is black";
        ASSERT_EQ(GdipBitmapSetPixel(bitmap.get(), row.x, 0, row.set), Ok);
        EXPECT_TRUE(pixelIs(bitmap.get(), row.x, 0, row.got));
        EXPECT_EQ(bytesText(memory, 2), bytesText(row.firstBytes, 2));
        // Row 1 starts 12 bytes in and must stay all zeros.
        EXPECT_EQ(bytesText(memory + 12, 12), "00 00 00 00 00 00 00 00 00 00 00 00 ") << "the next row untouched";
    }
}

struct Pixels3x2 {
    // Row-major: pixel (x, y) is colors[y * 3 + x].
    ARGB colors[6];
};

// Colours each format holds exactly, distinct per pixel.
struct FormatCase {
    PixelFormat format;
    Pixels3x2 pixels;
};

// Each colour survives its format unchanged. At 555, 0x84 narrows to 16 of 31 and reads back as
// 0x84. At 565, green has 6 bits, so its gray uses 0x7D there, where the 555 row uses 0x7B.
// ARGB1555 keeps only alpha 0 or 0xFF. In the premultiplied rows a fully transparent pixel is
// 0x00000000, since premultiplying erases its colour, while 0x80FF0000 and 0x80000080 survive
// scaling by 0x80 and back.
const FormatCase exactColours[] = {
    {PixelFormat1bppIndexed, {{0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF, 0xFF000000, 0xFF000000, 0xFFFFFFFF}}},
    {PixelFormat4bppIndexed, {{0xFF800000, 0xFF008000, 0xFF0000FF, 0xFFC0C0C0, 0xFFFFFF00, 0xFF008080}}},
    {PixelFormat8bppIndexed, {{0xFF003366, 0xFFCC9933, 0xFFFF0000, 0xFF808080, 0xFF00FFCC, 0xFF663300}}},
    {PixelFormat16bppGrayScale, {{0xFF000000, 0xFFFFFFFF, 0xFF808080, 0xFF121212, 0xFFEDEDED, 0xFF7F7F7F}}},
    {PixelFormat16bppRGB555, {{0xFF0884FF, 0xFF000000, 0xFFFFFFFF, 0xFF841008, 0xFF10FF84, 0xFF7B7B7B}}},
    {PixelFormat16bppRGB565, {{0xFF0882FF, 0xFF000000, 0xFFFFFFFF, 0xFF841008, 0xFF10FF84, 0xFF7B7D7B}}},
    {PixelFormat16bppARGB1555, {{0xFF0884FF, 0x00000000, 0xFFFFFFFF, 0x00841008, 0xFF10FF84, 0x007B7B7B}}},
    {PixelFormat24bppRGB, {{0xFF112233, 0xFF445566, 0xFF778899, 0xFFAABBCC, 0xFFDDEEFF, 0xFF010203}}},
    {PixelFormat32bppRGB, {{0xFF112233, 0xFF445566, 0xFF778899, 0xFFAABBCC, 0xFFDDEEFF, 0xFF010203}}},
    {PixelFormat32bppARGB, {{0x80112233, 0x01445566, 0xFF778899, 0x00AABBCC, 0x7FDDEEFF, 0xFE010203}}},
    {PixelFormat32bppPARGB, {{0xFF112233, 0x00000000, 0xFF778899, 0x80FF0000, 0xFFDDEEFF, 0x80000080}}},
    {PixelFormat48bppRGB, {{0xFF112233, 0xFF445566, 0xFF778899, 0xFFAABBCC, 0xFFDDEEFF, 0xFF010203}}},
    {PixelFormat64bppARGB, {{0x80112233, 0x01445566, 0xFF778899, 0x00AABBCC, 0x7FDDEEFF, 0xFE010203}}},
    {PixelFormat64bppPARGB, {{0x80112233, 0x01445566, 0xFF778899, 0x00000000, 0x7FDDEEFF, 0xFE010203}}},
};

// Every format: pixels set one by one read back; a lock in the bitmap's own
// format copied into a second bitmap through a write lock gives the same
// pixels; a lock as 32bppARGB reads the same colours GetPixel does; and a
// 32bppARGB write lock stores them as SetPixel does.
TEST_F(PixelAccess, EveryFormatRoundTripsThroughPixelsAndLocks)
{
    for (const FormatCase& row : exactColours) {
        SCOPED_TRACE(hex(static_cast<ARGB>(row.format)));
        auto expected = [&](int x, int y) { return row.pixels.colors[y * 3 + x]; };
        OwnedBitmap bitmap(3, 2, row.format);
        ASSERT_EQ(bitmap.status(), Ok);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
                ASSERT_EQ(GdipBitmapSetPixel(bitmap.get(), x, y, expected(x, y)), Ok);
        EXPECT_TRUE(pixelsAre(bitmap.get(), expected));

        BitmapData own{};
        ASSERT_EQ(GdipBitmapLockBits(bitmap.get(), nullptr, ImageLockModeRead, row.format, &own), Ok);
        EXPECT_EQ(own.Width, 3u);
        EXPECT_EQ(own.Height, 2u);
        EXPECT_EQ(own.PixelFormat, static_cast<INT>(row.format));
        // Bits 8 to 15 of a format value give its bits per pixel, so a row of 3 pixels takes (3 *
        // bpp + 7) / 8 bytes: 1 at 1 bpp, 2 at 4 bpp, 9 at 24 bpp and 18 at 48 bpp.
        const std::size_t rowBytes = (3 * ((row.format >> 8) & 0xFF) + 7) / 8;
        EXPECT_GE(own.Stride, static_cast<INT>(rowBytes));
        OwnedBitmap copy(3, 2, row.format);
        BitmapData target{};
        ASSERT_EQ(GdipBitmapLockBits(copy.get(), nullptr, ImageLockModeWrite, row.format, &target), Ok);
        // Only the pixel bytes of each row are copied, so the two locks may differ in stride and
        // padding.
        for (int y = 0; y < 2; ++y)
            std::memcpy(static_cast<std::uint8_t*>(target.Scan0) + y * target.Stride,
                static_cast<const std::uint8_t*>(own.Scan0) + y * own.Stride, rowBytes);
        EXPECT_EQ(GdipBitmapUnlockBits(copy.get(), &target), Ok);
        EXPECT_EQ(GdipBitmapUnlockBits(bitmap.get(), &own), Ok);
        EXPECT_TRUE(pixelsAre(copy.get(), expected)) << "copied through own-format locks";

        BitmapData argb{};
        ASSERT_EQ(GdipBitmapLockBits(bitmap.get(), nullptr, ImageLockModeRead, PixelFormat32bppARGB, &argb), Ok);
        EXPECT_EQ(argb.Stride, 12);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x) {
                ARGB value;
                std::memcpy(&value, static_cast<const std::uint8_t*>(argb.Scan0) + y * argb.Stride + 4 * x, 4);
                EXPECT_EQ(hex(value), hex(expected(x, y))) << "x " << x << ", y " << y;
            }
        EXPECT_EQ(GdipBitmapUnlockBits(bitmap.get(), &argb), Ok);

        OwnedBitmap written(3, 2, row.format);
        BitmapData source{};
        // The rows written here in 32bppARGB are converted into the bitmap's format on unlock, so
        // an indexed bitmap must find each colour's palette entry.
        ASSERT_EQ(GdipBitmapLockBits(written.get(), nullptr, ImageLockModeWrite, PixelFormat32bppARGB, &source), Ok);
        for (int y = 0; y < 2; ++y)
            std::memcpy(static_cast<std::uint8_t*>(source.Scan0) + y * source.Stride, &row.pixels.colors[y * 3], 12);
        EXPECT_EQ(GdipBitmapUnlockBits(written.get(), &source), Ok);
        EXPECT_TRUE(pixelsAre(written.get(), expected)) << "written through a 32bppARGB lock";
    }
}

// Conversions on lock, stated as bytes: premultiplying c * a / 255 rounded,
// channels narrowed to n bits as round(c * (2^n - 1) / 255), widened to 16
// bits as c * 257, and indexed formats taking the nearest palette entry.
TEST_F(PixelAccess, ReadLocksConvertAsTheFormulasSay)
{
    // In memory each pixel is B, G, R, A, so the first reads 11 22 33 80. Worked on that pixel: in
    // PARGB, 0x11 * 0x80 / 255 = 8.5 rounds to 09. 565 narrows 0x33, 0x22 and 0x11 to 6, 8 and 2,
    // stored as 6 << 11 | 8 << 5 | 2 = 0x3102, bytes 02 31. 1555 puts 6, 4 and 2 in five bits each
    // and sets the top bit for alpha 0x80, giving 0x9882.
    ARGB pixels[3] = {0x80332211, 0x00FFFFFF, 0xFF123456};
    OwnedBitmap bitmap(overMemory(3, 1, 12, PixelFormat32bppARGB, pixels));
    const struct {
        PixelFormat format;
        INT stride;
        const char* bytes;
    } cases[] = {
        {PixelFormat32bppPARGB, 12, "09 11 1A 80 00 00 00 00 56 34 12 FF "},
        {PixelFormat32bppRGB, 12, "11 22 33 FF FF FF FF FF 56 34 12 FF "},
        {PixelFormat24bppRGB, 12, "11 22 33 FF FF FF 56 34 12 "}, {PixelFormat16bppRGB565, 8, "02 31 FF FF AA 11 "},
        {PixelFormat16bppRGB555, 8, "82 18 FF 7F CA 08 "}, {PixelFormat16bppARGB1555, 8, "82 98 FF 7F CA 88 "},
        {PixelFormat48bppRGB, 20, "11 11 22 22 33 33 FF FF FF FF FF FF 56 56 34 34 12 12 "},
        {PixelFormat64bppARGB, 24, "11 11 22 22 33 33 80 80 FF FF FF FF FF FF 00 00 56 56 34 34 12 12 FF FF "},
        {PixelFormat64bppPARGB, 24, "91 08 22 11 B3 19 80 80 00 00 00 00 00 00 00 00 56 56 34 34 12 12 FF FF "},
        {PixelFormat8bppIndexed, 4, "52 0F 30 "}, // cube (33, 33, 00), white, cube (00, 33, 66)
        {PixelFormat4bppIndexed, 4, "0F 40 "},    // black, white, dark blue
        {PixelFormat1bppIndexed, 4, "40 "},       // black, white, black
    };
    // 48 and 64 bpp widen each channel by 257 first, 0x11 to 0x1111, and 64bppPARGB premultiplies
    // after that: 0x1111 * 0x8080 / 0xFFFF gives 0x0891. Each stride is the row's bytes rounded up
    // to a multiple of 4: 9 to 12, 6 to 8, 18 to 20, 3 to 4. The transparent white keeps its
    // colour in the formats without alpha and loses it only when premultiplied. At 8 bpp, 0x52 =
    // 82 = 40 + 36 + 6 is the cube's (0x33, 0x33, 0).
    for (const auto& row : cases) {
        SCOPED_TRACE(hex(static_cast<ARGB>(row.format)));
        BitmapData data{};
        ASSERT_EQ(GdipBitmapLockBits(bitmap.get(), nullptr, ImageLockModeRead, row.format, &data), Ok);
        EXPECT_EQ(data.Stride, row.stride);
        // Only the pixel bytes (length / 3) are compared, not the padding after them.
        EXPECT_EQ(bytesText(data.Scan0, std::strlen(row.bytes) / 3), row.bytes);
        EXPECT_EQ(GdipBitmapUnlockBits(bitmap.get(), &data), Ok);
    }
    // The lock converted into a separate buffer and left the bitmap's own memory as it was.
    EXPECT_EQ(hex(pixels[0]), hex(0x80332211)) << "read locks change nothing";
}

TEST_F(PixelAccess, WriteLocksConvertBackOnUnlock)
{
    const struct {
        const char* why;
        PixelFormat format;
        std::vector<std::uint8_t> bytes;
        ARGB first;
        ARGB second;
    } cases[] = {
        {"24 bpp reads opaque", PixelFormat24bppRGB, {0x11, 0x22, 0x33, 0x44, 0x55, 0x66}, 0xFF332211, 0xFF665544},
        {"premultiplied to straight: (c * 255 + a / 2) / a", PixelFormat32bppPARGB,
            {0x09, 0x11, 0x1A, 0x80, 0x00, 0x00, 0x00, 0x00}, 0x80342212, 0x00000000},
        {"565 widens each channel to nearest", PixelFormat16bppRGB565, {0x1F, 0x00, 0xE0, 0x07}, 0xFF0000FF,
            0xFF00FF00},
        {"8 bpp indices through the halftone palette", PixelFormat8bppIndexed, {0x0D, 0xA1}, 0xFFFF00FF, 0xFF996633},
        {"1 bpp bits", PixelFormat1bppIndexed, {0x40}, 0xFF000000, 0xFFFFFFFF},
        {"48 bpp rounds 16 bits to 8", PixelFormat48bppRGB,
            {0x80, 0x00, 0x7F, 0x00, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x01, 0x01}, 0xFFFF0000, 0xFF010000},
    };
    // Worked, premultiplied: 0x09 with alpha 0x80 gives (9 * 255 + 64) / 128 = 18, or 0x12, so the
    // PARGB bytes read earlier from 0x80332211 come back as 0x80342212, not the original. At 565,
    // 0x001F is full blue and 0x07E0 full green. 48 bpp reads each channel as a little-endian
    // 16-bit value in B, G, R order: R 0xFFFF gives 0xFF, B 0x0080 and G 0x007F both round to 0,
    // and R 0x0101 gives 1.
    for (const auto& row : cases) {
        SCOPED_TRACE(row.why);
        // A 32bppARGB bitmap written through a lock in another format: the buffer is filled in
        // `format` and converted back on unlock.
        OwnedBitmap bitmap(2, 1, PixelFormat32bppARGB);
        BitmapData data{};
        ASSERT_EQ(GdipBitmapLockBits(bitmap.get(), nullptr, ImageLockModeWrite, row.format, &data), Ok);
        std::memcpy(data.Scan0, row.bytes.data(), row.bytes.size());
        ASSERT_EQ(GdipBitmapUnlockBits(bitmap.get(), &data), Ok);
        EXPECT_TRUE(pixelIs(bitmap.get(), 0, 0, row.first));
        EXPECT_TRUE(pixelIs(bitmap.get(), 1, 0, row.second));
    }
}

// A lock of a sub-rectangle reaches exactly its pixels, read or written.
TEST_F(PixelAccess, SubRectanglesLeaveTheRestUntouched)
{
    // Each pixel is a gray of y * 0x10 + x, so (1, 2) is 0xFF212121 and no two pixels match.
    auto original = [](int x, int y) { return ARGB{0xFF000000u | static_cast<ARGB>(y * 0x10 + x) * 0x010101u}; };
    for (const PixelFormat format : {PixelFormat32bppARGB, PixelFormat24bppRGB, PixelFormat16bppRGB565}) {
        SCOPED_TRACE(hex(static_cast<ARGB>(format)));
        OwnedBitmap bitmap(5, 4, PixelFormat32bppARGB);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 5; ++x)
                ASSERT_EQ(GdipBitmapSetPixel(bitmap.get(), x, y, original(x, y)), Ok);
        const GpRect area{1, 2, 3, 1};
        BitmapData data{};
        // Read and write together, so the buffer starts as the area's pixels and is stored back on
        // unlock.
        ASSERT_EQ(GdipBitmapLockBits(bitmap.get(), &area, ImageLockModeRead | ImageLockModeWrite, format, &data), Ok);
        EXPECT_EQ(data.Width, 3u);
        EXPECT_EQ(data.Height, 1u);
        ARGB first[1] = {};
        // Copies the first pixel only in 32bppARGB, where its bytes form an ARGB value; the other
        // formats copy nothing.
        std::memcpy(first, data.Scan0, format == PixelFormat32bppARGB ? 4 : 0);
        if (format == PixelFormat32bppARGB) {
            EXPECT_EQ(hex(first[0]), hex(original(1, 2))) << "the lock starts at the area's corner";
        }
        const int bytesPerPixel = ((format >> 8) & 0xFF) / 8;
        // Three pixels of 4, 3 or 2 bytes are set to 0xFF, which is opaque white in each of the
        // three formats. Pixels outside the area must keep their values exactly, even where the
        // lock's format could not hold them.
        std::memset(data.Scan0, 0xFF, static_cast<std::size_t>(3 * bytesPerPixel));
        ASSERT_EQ(GdipBitmapUnlockBits(bitmap.get(), &data), Ok);
        EXPECT_TRUE(pixelsAre(bitmap.get(),
            [&](int x, int y) { return (y == 2 && x >= 1 && x <= 3) ? ARGB{0xFFFFFFFF} : original(x, y); }));
    }
}

// A lock in the bitmap's own format hands out the bitmap's memory: a change
// is there at once, even through a read lock.
TEST_F(PixelAccess, OwnFormatLocksExposeTheBitmapsMemory)
{
    // Row 1, column 1 is 8 + 4 bytes in, so the lock's Scan0 must be exactly &memory[1][1], with
    // the bitmap's own stride of 8.
    ARGB memory[2][2] = {{0xFF000001, 0xFF000002}, {0xFF000003, 0xFF000004}};
    OwnedBitmap bitmap(overMemory(2, 2, 8, PixelFormat32bppARGB, memory));
    const GpRect area{1, 1, 1, 1};
    BitmapData data{};
    ASSERT_EQ(GdipBitmapLockBits(bitmap.get(), &area, ImageLockModeRead, PixelFormat32bppARGB, &data), Ok);
    EXPECT_EQ(data.Scan0, static_cast<void*>(&memory[1][1]));
    EXPECT_EQ(data.Stride, 8);
    ASSERT_EQ(GdipBitmapUnlockBits(bitmap.get(), &data), Ok);
}

TEST_F(PixelAccess, UserBuffersAreUsedWithTheirStride)
{
    OwnedBitmap bitmap(2, 2, PixelFormat32bppARGB);
    const ARGB colors[4] = {0xFF112233, 0x80445566, 0xFF778899, 0x00AABBCC};
    for (int index = 0; index < 4; ++index)
        ASSERT_EQ(GdipBitmapSetPixel(bitmap.get(), index % 2, index / 2, colors[index]), Ok);

    // Two rows of 10 bytes: 6 of pixels at 24 bpp and 4 of padding, pre-filled with 0xEE to show
    // what the engine leaves.
    std::uint8_t buffer[2][10];
    std::memset(buffer, 0xEE, sizeof buffer);
    BitmapData data{};
    data.Scan0 = buffer;
    data.Stride = 10;
    ASSERT_EQ(GdipBitmapLockBits(
                  bitmap.get(), nullptr, ImageLockModeRead | ImageLockModeUserInputBuf, PixelFormat24bppRGB, &data),
        Ok);
    EXPECT_EQ(data.Scan0, static_cast<void*>(buffer));
    EXPECT_EQ(data.Stride, 10);
    // 24 bpp drops alpha without blending: 0x80445566 gives 66 55 44, and the transparent
    // 0x00AABBCC gives CC BB AA.
    EXPECT_EQ(bytesText(buffer, 20), "33 22 11 66 55 44 EE EE EE EE 99 88 77 CC BB AA EE EE EE EE ")
        << "the caller's padding stays";
    ASSERT_EQ(GdipBitmapUnlockBits(bitmap.get(), &data), Ok);

    // A written user buffer is stored on unlock, a bottom-up one too.
    ARGB source[2][2] = {{0xFF0000FF, 0xFF00FF00}, {0xFFFF0000, 0x80FFFFFF}};
    BitmapData write{};
    // Scan0 at the last row with a stride of -8 makes the buffer bottom-up: lock row 0 is
    // source[1] and row 1 is source[0], so pixel (x, y) ends as source[1 - y][x].
    write.Scan0 = source[1];
    write.Stride = -8;
    ASSERT_EQ(GdipBitmapLockBits(
                  bitmap.get(), nullptr, ImageLockModeWrite | ImageLockModeUserInputBuf, PixelFormat32bppARGB, &write),
        Ok);
    ASSERT_EQ(GdipBitmapUnlockBits(bitmap.get(), &write), Ok);
    EXPECT_TRUE(pixelsAre(bitmap.get(), [&](int x, int y) { return source[1 - y][x]; }));

    // A user buffer whose stride is shorter than a row, or none at all.
    BitmapData shortRows{};
    // A 24 bpp row of 2 pixels needs 6 bytes, more than the 4 given.
    shortRows.Scan0 = buffer;
    shortRows.Stride = 4;
    EXPECT_EQ(GdipBitmapLockBits(bitmap.get(), nullptr, ImageLockModeRead | ImageLockModeUserInputBuf,
                  PixelFormat24bppRGB, &shortRows),
        InvalidParameter);
    BitmapData noBuffer{};
    noBuffer.Stride = 8;
    EXPECT_EQ(GdipBitmapLockBits(bitmap.get(), nullptr, ImageLockModeRead | ImageLockModeUserInputBuf,
                  PixelFormat32bppARGB, &noBuffer),
        InvalidParameter);
}

TEST_F(PixelAccess, OneLockAtATime)
{
    OwnedBitmap bitmap(3, 2, PixelFormat32bppARGB);
    BitmapData first{};
    ASSERT_EQ(GdipBitmapLockBits(bitmap.get(), nullptr, ImageLockModeRead, PixelFormat24bppRGB, &first), Ok);
    BitmapData second{};
    // 77 is a marker that the refused lock must leave in place.
    second.Width = 77;
    EXPECT_EQ(GdipBitmapLockBits(bitmap.get(), nullptr, ImageLockModeRead, PixelFormat24bppRGB, &second), WrongState);
    EXPECT_EQ(second.Width, 77u) << "a refused lock writes nothing";
    BitmapData other = first;
    // Differs from the open lock's record only in Scan0. The unlock is refused and the lock stays
    // open, as the next unlock proves.
    other.Scan0 = &other;
    EXPECT_EQ(GdipBitmapUnlockBits(bitmap.get(), &other), InvalidParameter) << "not the lock's record";
    EXPECT_EQ(GdipBitmapUnlockBits(bitmap.get(), &first), Ok) << "the lock stayed open";
    EXPECT_EQ(GdipBitmapUnlockBits(bitmap.get(), &first), WrongState) << "no lock open any more";
    EXPECT_EQ(GdipBitmapLockBits(bitmap.get(), nullptr, ImageLockModeRead, PixelFormat24bppRGB, &second), Ok);
    EXPECT_EQ(GdipBitmapUnlockBits(bitmap.get(), &second), Ok);
}

// The routine writes the record and nothing after it.
TEST_F(PixelAccess, TheRecordIsNotWrittenPastItsSize)
{
    // 0xCD fills the record and the 64 bytes after it. After a lock and unlock in 64bppARGB every
    // guard byte must still be 0xCD, so no more than sizeof(BitmapData) bytes were written.
    struct Guarded {
        BitmapData data;
        std::uint8_t guard[64];
    } record;
    std::memset(&record, 0xCD, sizeof record);
    OwnedBitmap bitmap(2, 2, PixelFormat32bppARGB);
    ASSERT_EQ(GdipBitmapLockBits(bitmap.get(), nullptr, ImageLockModeRead, PixelFormat64bppARGB, &record.data), Ok);
    ASSERT_EQ(GdipBitmapUnlockBits(bitmap.get(), &record.data), Ok);
    for (std::uint8_t byte : record.guard)
        ASSERT_EQ(byte, 0xCD);
}

TEST_F(PixelAccess, LockArgumentsAreChecked)
{
    OwnedBitmap bitmap(4, 3, PixelFormat32bppARGB);
    GpBitmap* disposed = nullptr;
    // With no memory given, the engine supplies the pixels. The handle is deleted next, so a
    // disposed bitmap can be passed below.
    ASSERT_EQ(GdipCreateBitmapFromScan0(1, 1, 0, PixelFormat32bppARGB, nullptr, &disposed), Ok);
    ASSERT_EQ(GdipDisposeImage(disposed), Ok);
    GpSolidFill* brush = nullptr;
    ASSERT_EQ(GdipCreateSolidFill(0xFF000000, &brush), Ok);
    // 4 by 3: the last valid pixel is (3, 2).
    const GpRect whole{0, 0, 4, 3};
    const int intMax = std::numeric_limits<INT>::max();
    const struct {
        const char* why;
        GpBitmap* handle;
        GpRect area;
        UINT flags;
        PixelFormat format;
        GpStatus expected;
    } cases[] = {
        {"the whole bitmap", bitmap.get(), whole, ImageLockModeRead, PixelFormat32bppARGB, Ok},
        {"no mode bits at all", bitmap.get(), whole, 0, PixelFormat32bppARGB, Ok},
        {"one corner pixel", bitmap.get(), {3, 2, 1, 1}, ImageLockModeWrite, PixelFormat24bppRGB, Ok},
        {"null bitmap", nullptr, whole, ImageLockModeRead, PixelFormat32bppARGB, InvalidParameter},
        {"disposed bitmap", disposed, whole, ImageLockModeRead, PixelFormat32bppARGB, InvalidParameter},
        {"a brush", reinterpret_cast<GpBitmap*>(brush), whole, ImageLockModeRead, PixelFormat32bppARGB,
            InvalidParameter},
        {"an undocumented mode bit", bitmap.get(), whole, ImageLockModeRead | 0x8, PixelFormat32bppARGB,
            InvalidParameter},
        {"undefined format", bitmap.get(), whole, ImageLockModeRead, PixelFormatUndefined, InvalidParameter},
        {"a value that is no format", bitmap.get(), whole, ImageLockModeRead, 0x12345, InvalidParameter},
        {"CMYK", bitmap.get(), whole, ImageLockModeRead, PixelFormat32bppCMYK, InvalidParameter},
        {"past the right edge", bitmap.get(), {1, 0, 4, 3}, ImageLockModeRead, PixelFormat32bppARGB, InvalidParameter},
        {"past the bottom", bitmap.get(), {0, 1, 4, 3}, ImageLockModeRead, PixelFormat32bppARGB, InvalidParameter},
        {"negative corner", bitmap.get(), {-1, 0, 2, 2}, ImageLockModeRead, PixelFormat32bppARGB, InvalidParameter},
        {"empty", bitmap.get(), {0, 0, 0, 3}, ImageLockModeRead, PixelFormat32bppARGB, InvalidParameter},
        {"negative size", bitmap.get(), {2, 2, -1, -1}, ImageLockModeRead, PixelFormat32bppARGB, InvalidParameter},
        {"a right edge that overflows", bitmap.get(), {2, 0, intMax, 1}, ImageLockModeRead, PixelFormat32bppARGB,
            InvalidParameter},
    };
    // A rectangle reaching past the bitmap is refused: {1, 0, 4, 3} ends at x 5 of 4. {2, 0,
    // intMax, 1} overflows INT when its right edge 2 + intMax is computed and must still be
    // refused. Mode 0 is accepted, while 0x8 is none of the ImageLockMode bits.
    for (const auto& row : cases) {
        SCOPED_TRACE(row.why);
        BitmapData data{};
        // 99 is a marker that a refused lock must leave in the record.
        data.Width = 99;
        const GpStatus status = GdipBitmapLockBits(row.handle, &row.area, row.flags, row.format, &data);
        EXPECT_EQ(status, row.expected);
        // Each accepted lock is unlocked here; otherwise the next row would meet an open lock and
        // answer WrongState.
        if (status == Ok) {
            EXPECT_EQ(GdipBitmapUnlockBits(row.handle, &data), Ok);
        }
        else
            EXPECT_EQ(data.Width, 99u) << "a refusal leaves the record alone";
    }
    EXPECT_EQ(
        GdipBitmapLockBits(bitmap.get(), nullptr, ImageLockModeRead, PixelFormat32bppARGB, nullptr), InvalidParameter);
    BitmapData data{};
    EXPECT_EQ(GdipBitmapUnlockBits(bitmap.get(), nullptr), InvalidParameter);
    EXPECT_EQ(GdipBitmapUnlockBits(nullptr, &data), InvalidParameter);
    EXPECT_EQ(GdipBitmapUnlockBits(bitmap.get(), &data), WrongState) << "an unlock without a lock";
    EXPECT_EQ(GdipDeleteBrush(brush), Ok);
}

TEST_F(PixelAccess, AreaClonesCopyAndConvert)
{
    OwnedBitmap bitmap(4, 3, PixelFormat32bppARGB);
    // Seven colours repeat across the 12 pixels, one of them half-transparent.
    auto original = [](int x, int y) {
        const ARGB colors[] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF, 0xFF808080, 0xFF000000, 0x80CCCCCC};
        return colors[(y * 4 + x) % 7];
    };
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            ASSERT_EQ(GdipBitmapSetPixel(bitmap.get(), x, y, original(x, y)), Ok);
    // Only the horizontal 150 is checked, on every clone.
    ASSERT_EQ(GdipBitmapSetResolution(bitmap.get(), 150.0f, 72.0f), Ok);

    const struct {
        const char* why;
        PixelFormat format;
        std::function<ARGB(ARGB)> becomes;
    } cases[] = {
        {"its own format", PixelFormat32bppARGB, [](ARGB c) { return c; }},
        {"don't care keeps the own format", PixelFormatUndefined, [](ARGB c) { return c; }},
        {"24 bpp drops alpha", PixelFormat24bppRGB, [](ARGB c) { return c | 0xFF000000u; }},
        {"8 bpp: the nearest halftone entry", PixelFormat8bppIndexed,
            [](ARGB c) { return c == 0x80CCCCCCu ? ARGB{0xFFCCCCCC} : c; }},
        {"1 bpp: black or white", PixelFormat1bppIndexed,
            [](ARGB c) {
                return (c == 0xFFFFFFFFu || c == 0xFF808080u || c == 0x80CCCCCCu) ? ARGB{0xFFFFFFFF} : ARGB{0xFF000000};
            }},
    };
    // Worked, 1 bpp: 0xFF808080 is nearer white, as in the palette tests, and so is 0x80CCCCCC,
    // while pure red, green and blue are nearer black. At 8 bpp every opaque colour here is a
    // palette entry, and only the half-transparent gray changes, to 0xFFCCCCCC.
    for (const auto& row : cases) {
        SCOPED_TRACE(row.why);
        OwnedBitmap copy;
        // The area runs from (1, 1) and is 3 by 2, so copy pixel (x, y) is original(x + 1, y + 1).
        // PixelFormatUndefined keeps the source's 32bppARGB.
        ASSERT_EQ(GdipCloneBitmapAreaI(1, 1, 3, 2, row.format, bitmap.get(), copy.out()), Ok);
        UINT width = 0, height = 0;
        PixelFormat format = PixelFormatUndefined;
        REAL horizontal = 0;
        EXPECT_EQ(GdipGetImageWidth(copy.get(), &width), Ok);
        EXPECT_EQ(GdipGetImageHeight(copy.get(), &height), Ok);
        EXPECT_EQ(GdipGetImagePixelFormat(copy.get(), &format), Ok);
        EXPECT_EQ(GdipGetImageHorizontalResolution(copy.get(), &horizontal), Ok);
        EXPECT_EQ(width, 3u);
        EXPECT_EQ(height, 2u);
        EXPECT_EQ(format, row.format == PixelFormatUndefined ? PixelFormat32bppARGB : row.format);
        EXPECT_EQ(horizontal, 150.0f);
        EXPECT_TRUE(pixelsAre(copy.get(), [&](int x, int y) { return row.becomes(original(x + 1, y + 1)); }));
    }

    // Float areas round each value to the nearest whole pixel.
    OwnedBitmap rounded;
    // 0.4 becomes 0, 0.6 becomes 1, 1.5 becomes 2 and 1.4 becomes 1: a 2 by 1 area at (0, 1).
    ASSERT_EQ(GdipCloneBitmapArea(0.4f, 0.6f, 1.5f, 1.4f, PixelFormat32bppARGB, bitmap.get(), rounded.out()), Ok);
    UINT width = 0, height = 0;
    EXPECT_EQ(GdipGetImageWidth(rounded.get(), &width), Ok);
    EXPECT_EQ(GdipGetImageHeight(rounded.get(), &height), Ok);
    EXPECT_EQ(width, 2u);
    EXPECT_EQ(height, 1u);
    EXPECT_TRUE(pixelsAre(rounded.get(), [&](int x, int) { return original(x, 1); }));
}

TEST_F(PixelAccess, AreaCloneArgumentsAreChecked)
{
    OwnedBitmap bitmap(4, 3, PixelFormat24bppRGB);
    const int intMax = std::numeric_limits<INT>::max();
    const struct {
        const char* why;
        GpRect area;
        PixelFormat format;
        GpStatus expected;
    } cases[] = {
        {"the whole bitmap", {0, 0, 4, 3}, PixelFormat24bppRGB, Ok},
        {"one pixel, into 4 bpp", {3, 2, 1, 1}, PixelFormat4bppIndexed, Ok},
        {"past the right edge", {1, 0, 4, 1}, PixelFormat24bppRGB, InvalidParameter},
        {"past the bottom", {0, 2, 1, 2}, PixelFormat24bppRGB, InvalidParameter},
        {"negative corner", {0, -1, 1, 1}, PixelFormat24bppRGB, InvalidParameter},
        {"empty", {0, 0, 4, 0}, PixelFormat24bppRGB, InvalidParameter},
        {"a right edge that overflows", {1, 0, intMax, 1}, PixelFormat24bppRGB, InvalidParameter},
        {"a value that is no format", {0, 0, 1, 1}, 0x12345, InvalidParameter},
        {"CMYK is not kept", {0, 0, 1, 1}, PixelFormat32bppCMYK, NotImplemented},
    };
    // CMYK answers NotImplemented here, where the lock refused it with InvalidParameter. {1, 0,
    // intMax, 1} must be refused even though 1 + intMax overflows INT.
    for (const auto& row : cases) {
        SCOPED_TRACE(row.why);
        GpBitmap* copy = nullptr;
        EXPECT_EQ(GdipCloneBitmapAreaI(
                      row.area.X, row.area.Y, row.area.Width, row.area.Height, row.format, bitmap.get(), &copy),
            row.expected);
        // Any copy made is disposed, and a refusal must leave the pointer null.
        if (copy) {
            EXPECT_EQ(GdipDisposeImage(copy), Ok);
        }
        if (row.expected != Ok) {
            EXPECT_EQ(copy, nullptr);
        }
    }
    GpBitmap* copy = nullptr;
    EXPECT_EQ(GdipCloneBitmapAreaI(0, 0, 1, 1, PixelFormat24bppRGB, nullptr, &copy), InvalidParameter);
    EXPECT_EQ(GdipCloneBitmapAreaI(0, 0, 1, 1, PixelFormat24bppRGB, bitmap.get(), nullptr), InvalidParameter);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    EXPECT_EQ(GdipCloneBitmapArea(nan, 0, 1, 1, PixelFormat24bppRGB, bitmap.get(), &copy), InvalidParameter);
    EXPECT_EQ(GdipCloneBitmapArea(0, 0, infinity, 1, PixelFormat24bppRGB, bitmap.get(), &copy), InvalidParameter);
    EXPECT_EQ(GdipCloneBitmapArea(0, 0, 4.6f, 1, PixelFormat24bppRGB, bitmap.get(), &copy), InvalidParameter)
        << "4.6 rounds to 5, past the edge";
    // Every refused float clone has left `copy` null.
    EXPECT_EQ(copy, nullptr);
}

} // namespace
