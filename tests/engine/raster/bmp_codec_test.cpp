/*
 * Tests the BMP encoder and decoder, saving with GdipSaveImageToStream and bmpEncoder and loading
 * through raster_test::decode, GdipLoadImageFromFile and GdipLoadImageFromStream. Small helpers
 * read little-endian fields out of encoded bytes. BmpParts and assemble build test files from a
 * header size, dimensions, bit depth, compression, masks or palette and pixel bytes, and
 * withColourCount and withPlanes patch single header fields afterward. Encoding tests check
 * headers and pixel bytes field by field; decoding tests compare format, resolution and every
 * pixel against tables, and expectLoadRefused checks malformed files. Round trips and a
 * file-against-stream comparison tie both directions together.
 */
#include "engine_fixture.h"
#include "memory_streams.h"
#include "pixel_expectations.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <initializer_list>
#include <vector>

namespace {

using raster_test::bmpEncoder;
using raster_test::decode;
using raster_test::expectLoadRefused;
using raster_test::hex;
using raster_test::MemoryStream;
using raster_test::OwnedBitmap;
using raster_test::pixelsAre;

using Bytes = std::vector<std::uint8_t>;

// Empty fixture: every TEST_F here gets EngineTest's setup and teardown.
class BmpCodec : public EngineTest { };

// Reads a little-endian 32-bit value; offset + 3 must lie inside bytes. The top byte is widened to
// uint32 before its shift, since a promoted int holding 0xFF shifted by 24 would not fit a signed
// int.
std::uint32_t u32At(const Bytes& bytes, std::size_t offset)
{
    return bytes[offset] | bytes[offset + 1] << 8 | bytes[offset + 2] << 16 |
        static_cast<std::uint32_t>(bytes[offset + 3]) << 24;
}

// Little-endian 16-bit read; offset + 1 must lie inside bytes.
std::uint16_t u16At(const Bytes& bytes, std::size_t offset)
{
    return static_cast<std::uint16_t>(bytes[offset] | bytes[offset + 1] << 8);
}

// Sets pixels in row-major order: value i goes to (i % width, i / width). A failing ASSERT_EQ
// returns from this helper only; the calling test carries on.
void setPixels(GpBitmap* bitmap, int width, std::initializer_list<ARGB> pixels)
{
    int index = 0;
    for (ARGB pixel : pixels) {
        ASSERT_EQ(GdipBitmapSetPixel(bitmap, index % width, index / width, pixel), Ok);
        ++index;
    }
}

// Saves bitmap as BMP into a fresh memory stream and returns its bytes. A function returning a
// value cannot use ASSERT_EQ, so a failed save is recorded and whatever the stream holds is
// returned.
Bytes encode(GpBitmap* bitmap)
{
    MemoryStream stream;
    EXPECT_EQ(GdipSaveImageToStream(bitmap, stream.get(), &bmpEncoder, nullptr), Ok);
    return stream.contents();
}

// Three by two, every pixel distinct, alpha included: a row swap, a flip or
// a lost alpha byte all show.
constexpr ARGB sample[6] = {0xFFFF0000, 0x8000FF00, 0x000000FF, //
    0xFF112233, 0xC0445566, 0x01778899};

TEST_F(BmpCodec, HeaderFieldByField)
{
    OwnedBitmap bitmap(3, 2);
    setPixels(bitmap.get(), 3, {sample[0], sample[1], sample[2], sample[3], sample[4], sample[5]});
    const Bytes file = encode(bitmap.get());
    // 14 file-header bytes and 40 info-header bytes, plus 3 × 2 pixels of 4 bytes: 78, the bfSize
    // checked next.
    ASSERT_EQ(file.size(), 54u + 3 * 4 * 2);

    EXPECT_EQ(file[0], 'B');
    EXPECT_EQ(file[1], 'M');
    EXPECT_EQ(u32At(file, 2), 78u) << "bfSize";
    EXPECT_EQ(u16At(file, 6), 0u) << "bfReserved1";
    EXPECT_EQ(u16At(file, 8), 0u) << "bfReserved2";
    EXPECT_EQ(u32At(file, 10), 54u) << "bfOffBits";
    EXPECT_EQ(u32At(file, 14), 40u) << "biSize: BITMAPINFOHEADER";
    EXPECT_EQ(u32At(file, 18), 3u) << "biWidth";
    EXPECT_EQ(u32At(file, 22), 2u) << "biHeight positive: rows bottom-up";
    EXPECT_EQ(u16At(file, 26), 1u) << "biPlanes";
    EXPECT_EQ(u16At(file, 28), 32u) << "biBitCount";
    EXPECT_EQ(u32At(file, 30), 0u) << "biCompression BI_RGB";
    EXPECT_EQ(u32At(file, 34), 24u) << "biSizeImage";
    // 96 dpi is 96 / 0.0254 ≈ 3779.5 pixels per metre, written as 3780.
    EXPECT_EQ(u32At(file, 38), 3780u) << "biXPelsPerMeter for 96 dpi";
    EXPECT_EQ(u32At(file, 42), 3780u) << "biYPelsPerMeter for 96 dpi";
    EXPECT_EQ(u32At(file, 46), 0u) << "biClrUsed";
    EXPECT_EQ(u32At(file, 50), 0u) << "biClrImportant";

    // The bottom row comes first; each pixel is B, G, R, A.
    const ARGB rowsInFile[6] = {sample[3], sample[4], sample[5], sample[0], sample[1], sample[2]};
    // Bytes B, G, R, A read little-endian rebuild the ARGB value, so each file pixel compares
    // directly with the ARGB it came from.
    for (int index = 0; index < 6; ++index)
        EXPECT_EQ(hex(u32At(file, 54 + 4 * index)), hex(rowsInFile[index])) << "pixel " << index << " of the file";
}

TEST_F(BmpCodec, TwentyFourBitRowsArePaddedWithZeros)
{
    OwnedBitmap bitmap(3, 2, PixelFormat24bppRGB);
    setPixels(bitmap.get(), 3, {0xFF010203, 0xFF040506, 0xFF070809, 0xFF0A0B0C, 0xFF0D0E0F, 0xFF101112});
    const Bytes file = encode(bitmap.get());
    // 3 pixels of 3 bytes make 9 bytes a row, padded to 12; two rows give 24, which biSizeImage
    // also reports.
    ASSERT_EQ(file.size(), 54u + 12 * 2);
    EXPECT_EQ(u16At(file, 28), 24u);
    EXPECT_EQ(u32At(file, 34), 24u);
    const Bytes pixels(file.begin() + 54, file.end());
    // The bottom row comes first; each row is three pixels as B, G, R followed by three zero
    // bytes.
    const Bytes expected = {0x0C, 0x0B, 0x0A, 0x0F, 0x0E, 0x0D, 0x12, 0x11, 0x10, 0, 0, 0, 0x03, 0x02, 0x01, 0x06, 0x05,
        0x04, 0x09, 0x08, 0x07, 0, 0, 0};
    EXPECT_EQ(pixels, expected);
}

TEST_F(BmpCodec, PremultipliedPixelsAreWrittenStraight)
{
    OwnedBitmap bitmap(1, 1, PixelFormat32bppPARGB);
    setPixels(bitmap.get(), 1, {0x80FF0000});
    const Bytes file = encode(bitmap.get());
    // One 32-bit pixel: 54 + 4 = 58 bytes, and the stored colour comes out with full red at alpha
    // 0x80, not premultiplied.
    ASSERT_EQ(file.size(), 58u);
    EXPECT_EQ(hex(u32At(file, 54)), hex(0x80FF0000));
}

TEST_F(BmpCodec, ResolutionBecomesPixelsPerMetre)
{
    OwnedBitmap bitmap(1, 1);
    ASSERT_EQ(GdipBitmapSetResolution(bitmap.get(), 300.0f, 72.0f), Ok);
    const Bytes file = encode(bitmap.get());
    // 300 dpi / 0.0254 ≈ 11811.02 is written as 11811; 72 dpi gives 2834.6, written as 2835.
    EXPECT_EQ(u32At(file, 38), 11811u);
    EXPECT_EQ(u32At(file, 42), 2835u);
}

TEST_F(BmpCodec, WritesFromTheCurrentPositionWithoutTruncating)
{
    OwnedBitmap bitmap(1, 1);
    setPixels(bitmap.get(), 1, {0xFFABCDEF});
    // A stream already holding 100 bytes of 0xEE, positioned at 3: the 58-byte file must overwrite
    // bytes 3 to 60 and nothing else.
    MemoryStream stream(Bytes(100, 0xEE));
    stream.seek(3);
    ASSERT_EQ(GdipSaveImageToStream(bitmap.get(), stream.get(), &bmpEncoder, nullptr), Ok);
    EXPECT_EQ(stream.position(), 3u + 58u) << "left just after the written bytes";
    const Bytes contents = stream.contents();
    // The stream keeps its length of 100; byte 61, just after the file, must still hold 0xEE.
    ASSERT_EQ(contents.size(), 100u) << "nothing cut off";
    EXPECT_EQ(contents[2], 0xEE);
    EXPECT_EQ(contents[3], 'B');
    EXPECT_EQ(hex(u32At(contents, 3 + 54)), hex(0xFFABCDEF));
    EXPECT_EQ(contents[61], 0xEE);
}

TEST_F(BmpCodec, RoundTripKeepsEveryPixel)
{
    struct RoundTrip {
        PixelFormat written;
        PixelFormat read; // how the platform reads the file back
        int width;
        int height;
    };
    // 231 is an odd width, and 5 pixels at 24 bits make 15-byte rows padded to 16, so padding is
    // exercised both ways.
    const RoundTrip cases[] = {
        {PixelFormat32bppARGB, PixelFormat32bppRGB, 3, 2},
        {PixelFormat32bppARGB, PixelFormat32bppRGB, 231, 5},
        {PixelFormat24bppRGB, PixelFormat24bppRGB, 5, 3},
        {PixelFormat32bppRGB, PixelFormat32bppRGB, 2, 7},
    };
    for (const RoundTrip& row : cases) {
        SCOPED_TRACE(testing::Message() << row.width << "x" << row.height << " " << hex(row.written));
        OwnedBitmap bitmap(row.width, row.height, row.written);
        // colourAt is always opaque, so reading back as 32bppRGB loses nothing and every pixel
        // must match; x × 37 varies red, y × 91 green and x ^ y blue.
        auto colourAt = [](int x, int y) {
            return 0xFF000000u | (x * 37 % 256) << 16 | (y * 91 % 256) << 8 | ((x ^ y) & 0xFF);
        };
        for (int y = 0; y < row.height; ++y)
            for (int x = 0; x < row.width; ++x)
                ASSERT_EQ(GdipBitmapSetPixel(bitmap.get(), x, y, colourAt(x, y)), Ok);
        OwnedBitmap decoded;
        ASSERT_EQ(decode(encode(bitmap.get()), decoded), Ok);
        PixelFormat format = PixelFormatUndefined;
        EXPECT_EQ(GdipGetImagePixelFormat(decoded.get(), &format), Ok);
        EXPECT_EQ(hex(format), hex(row.read));
        EXPECT_TRUE(pixelsAre(decoded.get(), colourAt));
        GUID raw{};
        const GUID bmp{0xB96B3CAB, 0x0728, 0x11D3, {0x9D, 0x7B, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};
        EXPECT_EQ(GdipGetImageRawFormat(decoded.get(), &raw), Ok);
        EXPECT_EQ(0, std::memcmp(&raw, &bmp, sizeof raw)) << "a decoded file reports its format";
        REAL dpi = 0;
        EXPECT_EQ(GdipGetImageHorizontalResolution(decoded.get(), &dpi), Ok);
        // The encoder writes 3780 pixels per metre, and 3780 × 0.0254 = 96.012, so the decoded
        // resolution sits slightly above 96.
        EXPECT_NEAR(dpi, 3780 * 0.0254, 1e-3) << "the file's resolution";
    }
}

// Column backgrounds are kept as a description until rows are needed; the
// encoder must write the described rows and the drawn-on rows alike.
TEST_F(BmpCodec, EncodesColumnBackgroundsWithDrawingOnSomeRows)
{
    // 231 × 5: two fills split the columns at 115 and stop at 230, leaving column 230 transparent,
    // and a black strip covers x 100 to 129 on row 2 only.
    OwnedBitmap bitmap(231, 5);
    GpGraphics* graphics = nullptr;
    GpSolidFill* brush = nullptr;
    ASSERT_EQ(GdipGetImageGraphicsContext(bitmap.get(), &graphics), Ok);
    ASSERT_EQ(GdipCreateSolidFill(0xFFFF7D7D, &brush), Ok);
    EXPECT_EQ(GdipFillRectangle(graphics, brush, 0, 0, 115, 5), Ok);
    EXPECT_EQ(GdipSetSolidFillColor(brush, 0xFFB7FF9B), Ok);
    EXPECT_EQ(GdipFillRectangle(graphics, brush, 115, 0, 115, 5), Ok);
    EXPECT_EQ(GdipSetSolidFillColor(brush, 0xFF000000), Ok);
    EXPECT_EQ(GdipFillRectangle(graphics, brush, 100, 2, 30, 1), Ok);
    EXPECT_EQ(GdipDeleteBrush(brush), Ok);
    EXPECT_EQ(GdipDeleteGraphics(graphics), Ok);
    auto expected = [](int x, int y) -> ARGB {
        if (y == 2 && x >= 100 && x < 130)
            return 0xFF000000;
        if (x < 115)
            return 0xFFFF7D7D;
        return x < 230 ? 0xFFB7FF9B : 0x00000000;
    };
    const Bytes file = encode(bitmap.get());
    ASSERT_EQ(file.size(), 54u + 231 * 4 * 5);
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 231; ++x) {
            // Rows are stored bottom-up, so image row y is file row 4 - y, each of 231 pixels of 4
            // bytes after the 54-byte header.
            const ARGB written = u32At(file, 54 + 4 * ((4 - y) * 231 + x));
            ASSERT_EQ(hex(written), hex(expected(x, y))) << "at x " << x << ", y " << y;
        }
    }
    EXPECT_TRUE(pixelsAre(bitmap.get(), expected)) << "and the pixels read the same after encoding";
}

TEST_F(BmpCodec, ThirtyTwoBitFilesKeepTheirFourthByteAsRgb)
{
    // The pixel's alpha 0x40 goes into the file's fourth byte. The decoder reads 32-bit BI_RGB as
    // opaque RGB, yet saving the decoded image must reproduce the file byte for byte, so that byte
    // survives the decode.
    OwnedBitmap bitmap(1, 1);
    setPixels(bitmap.get(), 1, {0x40123456});
    const Bytes file = encode(bitmap.get());
    OwnedBitmap decoded;
    ASSERT_EQ(decode(file, decoded), Ok);
    EXPECT_TRUE(pixelsAre(decoded.get(), [](int, int) { return 0xFF123456u; })) << "no alpha in a BI_RGB file";
    MemoryStream again;
    ASSERT_EQ(GdipSaveImageToStream(decoded.get(), again.get(), &bmpEncoder, nullptr), Ok);
    EXPECT_EQ(again.contents(), file) << "the fourth byte is still there when written again";
}

// A BMP file assembled from its parts, for the decoder's variants.
struct BmpParts {
    // The defaults describe a 1 × 1, 24-bit, uncompressed file with a 40-byte info header.
    std::uint32_t headerSize = 40;
    std::int32_t width = 1;
    std::int32_t height = 1;
    std::uint16_t bitCount = 24;
    // The biCompression value; 0 is BI_RGB, and the cases below also use 1, 2, 3, 4 and 6.
    std::uint32_t compression = 0;
    Bytes afterHeader; // masks or palette
    Bytes pixels;
};

// Builds the file in order: a 14-byte file header, a zeroed info header of headerSize bytes,
// afterHeader, then pixels. A 12-byte header gets 16-bit width, height, planes and bit count; any
// other size gets the 32-bit layout plus compression. Every later field stays zero, including
// resolution and biClrUsed.
Bytes assemble(const BmpParts& parts)
{
    Bytes file(14 + parts.headerSize, 0);
    auto put32 = [&](std::size_t at, std::uint32_t value) {
        for (int index = 0; index < 4; ++index)
            file[at + index] = static_cast<std::uint8_t>(value >> (8 * index));
    };
    auto put16 = [&](std::size_t at, std::uint16_t value) {
        file[at] = static_cast<std::uint8_t>(value);
        file[at + 1] = static_cast<std::uint8_t>(value >> 8);
    };
    file[0] = 'B';
    file[1] = 'M';
    put32(14, parts.headerSize);
    if (parts.headerSize == 12) {
        // Width and height are cut to 16 bits for the core header, so core-header cases must use
        // values that fit.
        put16(18, static_cast<std::uint16_t>(parts.width));
        put16(20, static_cast<std::uint16_t>(parts.height));
        put16(22, 1);
        put16(24, parts.bitCount);
    } else {
        put32(18, static_cast<std::uint32_t>(parts.width));
        put32(22, static_cast<std::uint32_t>(parts.height));
        put16(26, 1);
        put16(28, parts.bitCount);
        put32(30, parts.compression);
    }
    file.insert(file.end(), parts.afterHeader.begin(), parts.afterHeader.end());
    // bfOffBits is written once afterHeader is in, so pixels start right after the masks or
    // palette.
    put32(10, static_cast<std::uint32_t>(file.size()));
    file.insert(file.end(), parts.pixels.begin(), parts.pixels.end());
    // bfSize is written last, when the whole file's length is known.
    put32(2, static_cast<std::uint32_t>(file.size()));
    return file;
}

// The file with biClrUsed set to `count`.
Bytes withColourCount(Bytes file, std::uint32_t count)
{
    // biClrUsed sits at offset 46, 32 bytes into the info header, so this applies only to headers
    // of 40 bytes or more.
    for (int index = 0; index < 4; ++index)
        file[46 + index] = static_cast<std::uint8_t>(count >> (8 * index));
    return file;
}

// Patches biPlanes at offset 26, which holds it only in headers of 40 bytes or more.
Bytes withPlanes(Bytes file, std::uint16_t planes)
{
    file[26] = static_cast<std::uint8_t>(planes);
    file[27] = static_cast<std::uint8_t>(planes >> 8);
    return file;
}

// A decoder table row: the parts to assemble, the format and width the decoded bitmap must report,
// and its pixels.
struct DecodeCase {
    const char* why;
    BmpParts parts;
    PixelFormat format;
    int width;
    std::vector<ARGB> pixels; // row by row, top first
};

TEST_F(BmpCodec, DecodesTheLayoutsFilesUse)
{
    // Worked rows: in 24-bit bottom-up, each 2-pixel row of 6 bytes pads to 8, the first stored
    // row is the bottom, and bytes 1, 2, 3 read as B, G, R, giving 0xFF030201 at (0, 1). In the
    // 4-4-4-4 row the pixel is 0x8F3C: mask 0x0F00 gives red 0xF, 0x00F0 green 3, 0x000F blue 0xC
    // and 0xF000 alpha 8, scaled to 0xFF, 0x33, 0xCC and 0x88.
    const DecodeCase cases[] = {
        {"24-bit bottom-up", {40, 2, 2, 24, 0, {}, {1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0}},
            PixelFormat24bppRGB, 2, {0xFF090807, 0xFF0C0B0A, 0xFF030201, 0xFF060504}},
        {"24-bit top-down", {40, 2, -2, 24, 0, {}, {1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0}},
            PixelFormat24bppRGB, 2, {0xFF030201, 0xFF060504, 0xFF090807, 0xFF0C0B0A}},
        {"core header", {12, 1, 1, 24, 0, {}, {0x10, 0x20, 0x30, 0}}, PixelFormat24bppRGB, 1, {0xFF302010}},
        {"32-bit BI_RGB reads as RGB", {40, 1, 1, 32, 0, {}, {0x10, 0x20, 0x30, 0x40}}, PixelFormat32bppRGB, 1,
            {0xFF302010}},
        {"32-bit bit fields with alpha",
            {40, 1, 1, 32, 6, {0, 0, 0xFF, 0, 0, 0xFF, 0, 0, 0xFF, 0, 0, 0, 0, 0, 0, 0xFF}, {0x10, 0x20, 0x30, 0x40}},
            PixelFormat32bppARGB, 1, {0x40302010}},
        {"32-bit bit fields in another order",
            {40, 1, 1, 32, 3, {0xFF, 0, 0, 0, 0, 0xFF, 0, 0, 0, 0, 0xFF, 0}, {0x10, 0x20, 0x30, 0x40}},
            PixelFormat32bppRGB, 1, {0xFF102030}},
        {"16-bit default 5-5-5", {40, 2, 1, 16, 0, {}, {0x00, 0x7C, 0x1F, 0x00}}, PixelFormat16bppRGB555, 2,
            {0xFFFF0000, 0xFF0000FF}},
        {"16-bit 5-6-5 fields",
            {40, 1, 1, 16, 3, {0x00, 0xF8, 0, 0, 0xE0, 0x07, 0, 0, 0x1F, 0, 0, 0}, {0xE0, 0x07, 0, 0}},
            PixelFormat16bppRGB565, 1, {0xFF00FF00}},
        {"8-bit palette, an index past it reads black",
            {40, 3, 1, 8, 0, {0x00, 0x00, 0xFF, 0, 0xFF, 0x00, 0x00, 0}, {0, 1, 5, 0}}, PixelFormat8bppIndexed, 3,
            {0xFFFF0000, 0xFF0000FF, 0xFF000000}},
        {"1-bit across a byte boundary",
            {40, 9, 1, 1, 0, {0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0}, {0b10100000, 0b10000000, 0, 0}}, PixelFormat1bppIndexed,
            9,
            {0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF, 0xFF000000, 0xFF000000, 0xFF000000, 0xFF000000, 0xFF000000,
                0xFFFFFFFF}},
        {"4-bit, high nibble first", {40, 2, 1, 4, 0, {1, 2, 3, 0, 4, 5, 6, 0}, {0x10, 0, 0, 0}},
            PixelFormat4bppIndexed, 2, {0xFF060504, 0xFF030201}},
        {"core header, 8-bit with three-byte palette entries", {12, 3, 1, 8, 0, {1, 2, 3, 4, 5, 6}, {1, 0, 1, 0}},
            PixelFormat8bppIndexed, 3, {0xFF060504, 0xFF030201, 0xFF060504}},
        {"core header, 4-bit top row last",
            {12, 1, 2, 4, 0, {0x10, 0x20, 0x30, 0x40, 0x50, 0x60}, {0x10, 0, 0, 0, 0, 0, 0, 0}}, PixelFormat4bppIndexed,
            1, {0xFF302010, 0xFF605040}},
        {"8-bit top-down", {40, 1, -2, 8, 0, {0, 0, 0xFF, 0, 0xFF, 0, 0, 0}, {1, 0, 0, 0, 0, 0, 0, 0}},
            PixelFormat8bppIndexed, 1, {0xFF0000FF, 0xFFFF0000}},
        {"16-bit 5-5-5 fields",
            {40, 1, 1, 16, 3, {0x00, 0x7C, 0, 0, 0xE0, 0x03, 0, 0, 0x1F, 0, 0, 0}, {0x1F, 0x00, 0, 0}},
            PixelFormat16bppRGB555, 1, {0xFF0000FF}},
        {"16-bit 4-4-4-4 fields with alpha",
            {40, 1, 1, 16, 6, {0x00, 0x0F, 0, 0, 0xF0, 0, 0, 0, 0x0F, 0, 0, 0, 0, 0xF0, 0, 0}, {0x3C, 0x8F, 0, 0}},
            PixelFormat32bppARGB, 1, {0x88FF33CC}},
        {"32-bit 10-10-10 fields",
            {40, 1, 1, 32, 3, {0, 0, 0xF0, 0x3F, 0, 0xFC, 0x0F, 0, 0xFF, 0x03, 0, 0}, {0xFF, 0x03, 0, 0x00}},
            PixelFormat32bppRGB, 1, {0xFF0000FF}},
    };
    // More of the rows above: the 8-bit palette is two BGR0 entries, red then blue, and index 5
    // lies past them. The 1-bit row spans bytes 10100000 and 1, so its 9 pixels are white, black,
    // white, five blacks and white. The other-order row's masks put red in the low byte, so bytes
    // 10 20 30 read as 0xFF102030.
    for (const DecodeCase& row : cases) {
        SCOPED_TRACE(row.why);
        OwnedBitmap bitmap;
        ASSERT_EQ(decode(assemble(row.parts), bitmap), Ok);
        PixelFormat format = PixelFormatUndefined;
        UINT width = 0;
        EXPECT_EQ(GdipGetImagePixelFormat(bitmap.get(), &format), Ok);
        EXPECT_EQ(GdipGetImageWidth(bitmap.get(), &width), Ok);
        EXPECT_EQ(hex(format), hex(row.format));
        EXPECT_EQ(width, static_cast<UINT>(row.width));
        EXPECT_TRUE(pixelsAre(bitmap.get(), [&](int x, int y) { return row.pixels[y * row.width + x]; }));
    }

    // Version 4 headers carry their masks inside the header.
    BmpParts withMasks{108, 1, 1, 32, 3, {}, {0x10, 0x20, 0x30, 0x40}};
    // The 108-byte header's masks follow its first 40 bytes, at file offset 54; assemble left them
    // zero, so red, green, blue and alpha masks are copied in afterward.
    Bytes file = assemble(withMasks);
    const std::uint32_t masks[4] = {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000};
    std::memcpy(file.data() + 14 + 40, masks, sizeof masks);
    OwnedBitmap bitmap;
    ASSERT_EQ(decode(file, bitmap), Ok);
    // With alpha mask 0xFF000000 the fourth byte 0x40 becomes alpha, so the pixel reads
    // 0x40302010.
    EXPECT_TRUE(pixelsAre(bitmap.get(), [](int, int) { return 0x40302010u; }));
}

TEST_F(BmpCodec, MalformedFilesFailWithoutAnImage)
{
    // 4 × 4 × 4 = 64 pixel bytes, with the last byte cut off.
    Bytes truncated = assemble({40, 4, 4, 32, 0, {}, Bytes(4 * 4 * 4, 0x55)});
    truncated.resize(truncated.size() - 1);
    Bytes hugeHeader = assemble({40, 1, 1, 24, 0, {}, {0, 0, 0, 0}});
    // biSize's low byte is raised from 40 to 255, a header longer than the whole file.
    hugeHeader[14] = 0xFF; // biSize far past the end
    Bytes farPixels = assemble({40, 1, 1, 24, 0, {}, {0, 0, 0, 0}});
    // Offset 13 is bfOffBits' top byte, so 0x7F there puts the pixels near 2^31 bytes into a file
    // of a few dozen.
    farPixels[13] = 0x7F; // bfOffBits past the end
    // Size claims by number: 40000 × 40000 at 4 bytes is 6.4 billion bytes, and INT32_MAX columns
    // at 1 bit need 268,435,456 bytes per row; both files hold 4 pixel bytes. A colour count of
    // 200 calls for 800 palette bytes where 4 follow the header.
    const struct {
        const char* why;
        Bytes file;
        GpStatus expected;
    } cases[] = {
        {"empty", {}, OutOfMemory},
        {"only the signature", {'B', 'M'}, OutOfMemory},
        {"a file header alone", {'B', 'M', 14, 0, 0, 0, 0, 0, 0, 0, 14, 0, 0, 0}, OutOfMemory},
        {"garbage", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'}, OutOfMemory},
        {"truncated pixels", truncated, OutOfMemory},
        {"an info header longer than the file", hugeHeader, OutOfMemory},
        {"pixels past the end", farPixels, OutOfMemory},
        {"zero width", assemble({40, 0, 1, 24, 0, {}, {0, 0, 0, 0}}), OutOfMemory},
        {"zero height", assemble({40, 1, 0, 24, 0, {}, {}}), OutOfMemory},
        {"the most negative height", assemble({40, 1, INT32_MIN, 24, 0, {}, {0, 0, 0, 0}}), OutOfMemory},
        {"seven bits per pixel", assemble({40, 1, 1, 7, 0, {}, {0, 0, 0, 0}}), OutOfMemory},
        {"bit fields on 24 bits", assemble({40, 1, 1, 24, 3, {}, {0, 0, 0, 0}}), OutOfMemory},
        {"a palette file without a palette", assemble({40, 1, 1, 8, 0, {}, {0, 0, 0, 0}}), OutOfMemory},
        {"a 40000 by 40000 picture claimed by a tiny file", assemble({40, 40000, 40000, 32, 0, {}, {0, 0, 0, 0}}),
            OutOfMemory},
        {"8-bit run-length coding on a 4-bit file", assemble({40, 1, 1, 4, 1, Bytes(64, 0), {0, 1}}), OutOfMemory},
        {"4-bit run-length coding on an 8-bit file", assemble({40, 1, 1, 8, 2, Bytes(1024, 0), {0, 1}}), OutOfMemory},
        {"run-length coding top-down", assemble({40, 1, -1, 8, 1, Bytes(1024, 0), {0, 1}}), OutOfMemory},
        {"run-length coding without a byte of data", assemble({40, 1, 1, 8, 1, Bytes(1024, 0), {}}), OutOfMemory},
        {"a 30000 by 30000 run-length picture coded as one end mark",
            assemble({40, 30000, 30000, 8, 1, Bytes(1024, 0), {0, 1}}), OutOfMemory},
        {"bit fields whose masks are missing", assemble({40, 1, 1, 32, 3, {}, {}}), OutOfMemory},
        {"16 bits in a core header, which knows no such depth", assemble({12, 1, 1, 16, 3, {}, {0, 0, 0, 0}}),
            OutOfMemory},
        {"a colour count past the file", withColourCount(assemble({40, 1, 1, 8, 0, {}, {0, 0, 0, 0}}), 200),
            OutOfMemory},
        {"a 1-bit picture of 2^31 columns in a tiny file",
            assemble({40, INT32_MAX, 1, 1, 0, {0, 0, 0, 0}, {0, 0, 0, 0}}), OutOfMemory},
        {"JPEG-compressed", assemble({40, 1, 1, 24, 4, {}, {0, 0, 0, 0}}), OutOfMemory},
        {"two planes", withPlanes(assemble({40, 1, 1, 24, 0, {}, {0, 0, 0, 0}}), 2), OutOfMemory},
    };
    // Every malformed file in the table is refused with OutOfMemory.
    for (const auto& row : cases) {
        SCOPED_TRACE(row.why);
        expectLoadRefused(row.file, row.expected);
    }
}

// Run-length coded files: encoded runs, absolute runs, end of line, delta
// and end of bitmap, with runs past the row's end cut there and data past
// the picture's top ignored.
TEST_F(BmpCodec, DecodesRunLengthCodedFiles)
{
    // Index 0 black, 1 red, 2 blue.
    const Bytes palette = {0, 0, 0, 0, 0, 0, 0xFF, 0, 0xFF, 0, 0, 0};
    constexpr ARGB black = 0xFF000000, red = 0xFFFF0000, blue = 0xFF0000FF;
    // Trace of the first row, decoded bottom row first: 3 1 is three reds; 0 3 is an absolute run
    // of indices 2, 1, 2 plus a pad byte, of which only the first fits, at x 3; 0 0 ends the line;
    // 0 2 1 0 moves one right; 2 2 paints blues at x 1 and 2; 0 1 ends the bitmap. That leaves the
    // top row black, blue, blue, black.
    const DecodeCase cases[] = {
        {"8-bit: a run, an absolute run cut at the row's end, end of line, delta, end of bitmap",
            {40, 4, 2, 8, 1, palette, {3, 1, 0, 3, 2, 1, 2, 0, 0, 0, 0, 2, 1, 0, 2, 2, 0, 1}}, PixelFormat8bppIndexed,
            4, {black, blue, blue, black, red, red, red, blue}},
        {"4-bit: a run of alternating nibbles, an absolute run cut at the row's end",
            {40, 5, 1, 4, 2, palette, {3, 0x12, 0, 3, 0x21, 0x20, 0, 1}}, PixelFormat4bppIndexed, 5,
            {red, blue, red, blue, red}},
        {"4-bit: an odd absolute run is padded to whole words",
            {40, 4, 1, 4, 2, palette, {0, 3, 0x12, 0x10, 1, 0x22, 0, 1}}, PixelFormat4bppIndexed, 4,
            {red, blue, red, blue}},
        {"a delta past the picture's top ends it", {40, 1, 2, 8, 1, palette, {1, 1, 0, 2, 0, 5, 1, 2}},
            PixelFormat8bppIndexed, 1, {black, red}},
        {"a delta past the row's end stops at the edge", {40, 2, 1, 8, 1, palette, {0, 2, 200, 0, 1, 1, 0, 1}},
            PixelFormat8bppIndexed, 2, {black, black}},
        {"an absolute run longer than the data writes nothing", {40, 2, 1, 8, 1, palette, {0, 4, 1}},
            PixelFormat8bppIndexed, 2, {black, black}},
        {"runs after the last line are ignored", {40, 1, 1, 8, 1, palette, {0, 0, 1, 1, 1, 1}}, PixelFormat8bppIndexed,
            1, {black}},
        {"a run of more pixels than the row holds", {40, 3, 1, 8, 1, palette, {255, 2, 0, 1}}, PixelFormat8bppIndexed,
            3, {blue, blue, blue}},
    };
    // In the other rows: a 4-bit run repeats its byte's two nibbles in turn, so 3 0x12 gives 1, 2,
    // 1. The delta 0 2 0 5 climbs five rows in a 2-row picture, so the run after it never lands.
    // 255 2 asks 255 blues of a 3-pixel row, and 3 are kept.
    for (const DecodeCase& row : cases) {
        SCOPED_TRACE(row.why);
        OwnedBitmap bitmap;
        ASSERT_EQ(decode(assemble(row.parts), bitmap), Ok);
        PixelFormat format = PixelFormatUndefined;
        EXPECT_EQ(GdipGetImagePixelFormat(bitmap.get(), &format), Ok);
        EXPECT_EQ(hex(format), hex(row.format));
        EXPECT_TRUE(pixelsAre(bitmap.get(), [&](int x, int y) { return row.pixels[y * row.width + x]; }));
    }
}

// Version 4 and 5 headers hold an alpha mask: such files read with alpha.
TEST_F(BmpCodec, AnAlphaMaskInTheHeaderGivesAlpha)
{
    const struct {
        const char* why;
        std::uint32_t headerSize;
        std::uint16_t bitCount;
        std::uint32_t masks[4];
        Bytes pixels;
        ARGB expected[2];
    } cases[] = {
        {"version 5, 32-bit", 124, 32, {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000},
            {0x10, 0x20, 0x30, 0x40, 0x11, 0x22, 0x33, 0x00}, {0x40302010, 0x00332211}},
        {"version 4, 16-bit 1-5-5-5", 108, 16, {0x7C00, 0x03E0, 0x001F, 0x8000}, {0x1F, 0x80, 0x1F, 0x00},
            {0xFF0000FF, 0x000000FF}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.why);
        // Compression 3 with the four masks copied to offset 54 inside the longer header; the two
        // pixels follow the full header.
        Bytes file = assemble({row.headerSize, 2, 1, row.bitCount, 3, {}, row.pixels});
        std::memcpy(file.data() + 14 + 40, row.masks, sizeof row.masks);
        OwnedBitmap bitmap;
        ASSERT_EQ(decode(file, bitmap), Ok);
        PixelFormat format = PixelFormatUndefined;
        EXPECT_EQ(GdipGetImagePixelFormat(bitmap.get(), &format), Ok);
        EXPECT_EQ(hex(format), hex(PixelFormat32bppARGB));
        EXPECT_TRUE(pixelsAre(bitmap.get(), [&](int x, int) { return row.expected[x]; }));
    }
}

TEST_F(BmpCodec, ResolutionComesFromPixelsPerMetre)
{
    // 2835 × 0.0254 ≈ 72.009 and 11811 × 0.0254 ≈ 299.9994; zero and negative pixels-per-metre
    // fall back to 96 dpi, each axis on its own.
    const struct {
        std::int32_t horizontal;
        std::int32_t vertical;
        REAL dpiX;
        REAL dpiY;
    } cases[] = {
        {2835, 11811, 72.009f, 299.9994f},
        {0, 0, 96.0f, 96.0f},
        {-5, 3780, 96.0f, 96.012f},
    };
    for (const auto& row : cases) {
        Bytes file = assemble({40, 1, 1, 24, 0, {}, {0, 0, 0, 0}});
        // Overwrites assemble's zero pixels-per-metre fields at offsets 38 and 42.
        std::memcpy(file.data() + 38, &row.horizontal, 4);
        std::memcpy(file.data() + 42, &row.vertical, 4);
        OwnedBitmap bitmap;
        ASSERT_EQ(decode(file, bitmap), Ok);
        REAL dpiX = 0, dpiY = 0;
        EXPECT_EQ(GdipGetImageHorizontalResolution(bitmap.get(), &dpiX), Ok);
        EXPECT_EQ(GdipGetImageVerticalResolution(bitmap.get(), &dpiY), Ok);
        EXPECT_NEAR(dpiX, row.dpiX, 1e-3) << row.horizontal;
        EXPECT_NEAR(dpiY, row.dpiY, 1e-3) << row.vertical;
    }
}

// Every pixel format the encoder takes goes through a file and back: the
// depth written, the format read, and every pixel as the original reads
// (alpha aside, which a BI_RGB file does not carry).
TEST_F(BmpCodec, EveryPixelFormatRoundTrips)
{
    // 16-bit and 64-bit formats are written at 32 bits and 48-bit RGB at 24; only the indexed
    // formats keep their own depth and a palette.
    const struct {
        PixelFormat written;
        unsigned bitCount;
        PixelFormat read;
    } cases[] = {
        {PixelFormat1bppIndexed, 1, PixelFormat1bppIndexed},
        {PixelFormat4bppIndexed, 4, PixelFormat4bppIndexed},
        {PixelFormat8bppIndexed, 8, PixelFormat8bppIndexed},
        {PixelFormat16bppRGB555, 32, PixelFormat32bppRGB},
        {PixelFormat16bppRGB565, 32, PixelFormat32bppRGB},
        {PixelFormat16bppARGB1555, 32, PixelFormat32bppRGB},
        {PixelFormat24bppRGB, 24, PixelFormat24bppRGB},
        {PixelFormat32bppRGB, 32, PixelFormat32bppRGB},
        {PixelFormat32bppARGB, 32, PixelFormat32bppRGB},
        {PixelFormat32bppPARGB, 32, PixelFormat32bppRGB},
        {PixelFormat48bppRGB, 24, PixelFormat24bppRGB},
        {PixelFormat64bppARGB, 32, PixelFormat32bppRGB},
        {PixelFormat64bppPARGB, 32, PixelFormat32bppRGB},
    };
    constexpr int width = 5, height = 3;
    for (const auto& row : cases) {
        SCOPED_TRACE(hex(row.written));
        // Bits per pixel, taken from bits 8 to 15 of the format value.
        const int bits = static_cast<int>((row.written >> 8) & 0xFF);
        // Rows rounded up to whole 32-bit words: 5 pixels at 4 bits is 20 bits, one word, 4 bytes;
        // at 48 bits, 240 bits round up to 8 words, 32 bytes.
        const int stride = (width * bits + 31) / 32 * 4;
        Bytes pixels(static_cast<std::size_t>(stride) * height);
        for (std::size_t index = 0; index < pixels.size(); ++index)
            pixels[index] = static_cast<std::uint8_t>(index * 53 + 7);
        OwnedBitmap bitmap;
        ASSERT_EQ(GdipCreateBitmapFromScan0(width, height, stride, row.written, pixels.data(), bitmap.out()), Ok);
        const Bytes file = encode(bitmap.get());
        ASSERT_GE(file.size(), 54u);
        EXPECT_EQ(u16At(file, 28), row.bitCount);
        // Indexed depths carry 2^bitCount palette entries of 4 bytes, so at 4 bits 16 entries put
        // pixels at 54 + 64 = 118.
        const std::uint32_t colours = row.bitCount <= 8 ? 1u << row.bitCount : 0;
        EXPECT_EQ(u32At(file, 46), colours) << "biClrUsed";
        EXPECT_EQ(u32At(file, 10), 54u + 4 * colours) << "bfOffBits after the palette";
        OwnedBitmap decoded;
        ASSERT_EQ(decode(file, decoded), Ok);
        PixelFormat format = PixelFormatUndefined;
        EXPECT_EQ(GdipGetImagePixelFormat(decoded.get(), &format), Ok);
        EXPECT_EQ(hex(format), hex(row.read));
        EXPECT_TRUE(pixelsAre(decoded.get(), [&](int x, int y) {
            ARGB original = 0;
            EXPECT_EQ(GdipBitmapGetPixel(bitmap.get(), x, y, &original), Ok);
            // The original's colour with alpha forced opaque, since a BI_RGB file keeps none.
            return original | 0xFF000000u;
        }));
    }
}

TEST_F(BmpCodec, IndexedBitmapsAreWrittenWithTheirOwnPalette)
{
    // High nibble first: 0x1B puts index 1 at x 0 and index 11 at x 1, and row 1, 0xB1, swaps
    // them, so index 1 lies on the diagonal.
    Bytes indices = {0x1B, 0, 0, 0, 0xB1, 0, 0, 0}; // 2 x 2, 4 bpp
    OwnedBitmap bitmap;
    ASSERT_EQ(GdipCreateBitmapFromScan0(2, 2, 4, PixelFormat4bppIndexed, indices.data(), bitmap.out()), Ok);
    // Room for a ColorPalette and 15 more entries, 16 in all, aligned as a ColorPalette.
    alignas(ColorPalette) std::uint8_t storage[sizeof(ColorPalette) + 15 * sizeof(ARGB)] = {};
    auto* palette = reinterpret_cast<ColorPalette*>(storage);
    palette->Count = 16;
    for (UINT index = 0; index < 16; ++index)
        palette->Entries[index] = 0x80000000u | index * 0x000F0D0Bu;
    ASSERT_EQ(GdipSetImagePalette(bitmap.get(), palette), Ok);
    const Bytes file = encode(bitmap.get());
    // 54 header bytes, 16 palette entries of 4 bytes, then 2 rows of 4 bytes.
    ASSERT_EQ(file.size(), 54u + 64 + 8);
    EXPECT_EQ(hex(u32At(file, 54 + 4 * 11)), hex(11 * 0x000F0D0Bu)) << "entry 11, its alpha dropped";
    EXPECT_EQ(Bytes(file.begin() + 54 + 64, file.end()), (Bytes{0xB1, 0, 0, 0, 0x1B, 0, 0, 0})) << "bottom row first";
    OwnedBitmap decoded;
    ASSERT_EQ(decode(file, decoded), Ok);
    EXPECT_TRUE(pixelsAre(decoded.get(), [](int x, int y) {
        // The decoded palette reads opaque, so each expected entry carries alpha 0xFF in place of
        // 0x80.
        const ARGB first = 0xFF000000u | 1 * 0x000F0D0Bu, eleventh = 0xFF000000u | 11 * 0x000F0D0Bu;
        return (x == y) ? first : eleventh;
    }));
}

TEST_F(BmpCodec, SixteenBitGreyIsRefusedBeforeAnythingIsWritten)
{
    OwnedBitmap bitmap(2, 2, PixelFormat16bppGrayScale);
    ASSERT_EQ(bitmap.status(), Ok);
    MemoryStream stream;
    // The format is refused with the stream still empty: not even a header has been written.
    EXPECT_EQ(GdipSaveImageToStream(bitmap.get(), stream.get(), &bmpEncoder, nullptr), InvalidParameter);
    EXPECT_TRUE(stream.contents().empty());
}

// A stream is decoded row by row straight into the bitmap where it can be,
// a file always whole; both give the same picture, and the stream is left at
// its end either way. The files cover both ways of the stream: rows copied
// as stored (bottom-up, top-down, padded, indexed, 16-bit) and rows the
// whole-file decoding converts or expands (run lengths, other masks).
TEST_F(BmpCodec, AStreamAndAFileDecodeAlike)
{
    const Bytes palette = {0, 0, 0, 0, 0, 0, 0xFF, 0, 0xFF, 0, 0, 0};
    Bytes pixels32(5 * 3 * 4);
    for (std::size_t at = 0; at < pixels32.size(); ++at)
        pixels32[at] = static_cast<std::uint8_t>(at * 37 + 11);
    const struct {
        const char* why;
        Bytes file;
    } cases[] = {
        {"32-bit bottom-up", assemble({40, 5, 3, 32, 0, {}, pixels32})},
        {"32-bit top-down", assemble({40, 5, -3, 32, 0, {}, pixels32})},
        {"24-bit rows padded to four bytes",
            assemble({40, 3, 2, 24, 0, {}, Bytes(pixels32.begin(), pixels32.begin() + 24)})},
        {"8-bit with a palette", assemble({40, 3, 2, 8, 0, palette, {0, 1, 2, 0, 2, 1, 0, 0}})},
        {"16-bit 5-6-5",
            assemble({40, 1, 1, 16, 3, {0x00, 0xF8, 0, 0, 0xE0, 0x07, 0, 0, 0x1F, 0, 0, 0}, {0xE0, 0x07, 0, 0}})},
        {"8-bit run lengths",
            assemble({40, 4, 2, 8, 1, palette, {3, 1, 0, 3, 2, 1, 2, 0, 0, 0, 0, 2, 1, 0, 2, 2, 0, 1}})},
        {"32-bit fields in another order",
            assemble({40, 1, 1, 32, 3, {0xFF, 0, 0, 0, 0, 0xFF, 0, 0, 0, 0, 0xFF, 0}, {0x10, 0x20, 0x30, 0x40}})},
    };
    // The process id in the name keeps separate test processes from sharing the temporary file,
    // which is removed at the end of the test.
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("quillory-bmp-" + std::to_string(::getpid()) + ".bmp");
    // GdipLoadImageFromFile takes WCHAR, so the path goes through u16string and a cast of its
    // characters.
    const std::u16string name = path.u16string();
    for (const auto& row : cases) {
        SCOPED_TRACE(row.why);
        // Bytes after the picture, which neither way reads as pixels.
        Bytes file = row.file;
        // The three 0xEE bytes put the stream's end past the picture; the position check below
        // needs the load to read through them.
        file.insert(file.end(), {0xEE, 0xEE, 0xEE});
        // The temporary ofstream writes the file and closes at the end of the statement, before
        // the load opens it.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
        OwnedBitmap fromFile;
        ASSERT_EQ(GdipLoadImageFromFile(
                      reinterpret_cast<const WCHAR*>(name.c_str()), reinterpret_cast<GpImage**>(fromFile.out())),
            Ok);
        MemoryStream stream(file);
        OwnedBitmap fromStream;
        ASSERT_EQ(GdipLoadImageFromStream(stream.get(), reinterpret_cast<GpImage**>(fromStream.out())), Ok);
        ULARGE_INTEGER position{};
        // A zero seek from the current position reports where the load left the stream.
        ASSERT_EQ(stream.get()->lpVtbl->Seek(stream.get(), LARGE_INTEGER{}, STREAM_SEEK_CUR, &position), S_OK);
        EXPECT_EQ(position.QuadPart, file.size()) << "the stream is read to its end";

        PixelFormat formats[2] = {};
        UINT widths[2] = {}, heights[2] = {};
        GpBitmap* bitmaps[2] = {fromFile.get(), fromStream.get()};
        for (int at = 0; at < 2; ++at) {
            EXPECT_EQ(GdipGetImagePixelFormat(bitmaps[at], &formats[at]), Ok);
            EXPECT_EQ(GdipGetImageWidth(bitmaps[at], &widths[at]), Ok);
            EXPECT_EQ(GdipGetImageHeight(bitmaps[at], &heights[at]), Ok);
        }
        // The file decode is the reference: the stream's format, size and every pixel must match
        // it.
        EXPECT_EQ(hex(formats[1]), hex(formats[0]));
        ASSERT_EQ(widths[1], widths[0]);
        ASSERT_EQ(heights[1], heights[0]);
        EXPECT_TRUE(pixelsAre(fromStream.get(), [&](int x, int y) {
            ARGB expected = 0;
            GdipBitmapGetPixel(fromFile.get(), x, y, &expected);
            return expected;
        }));
    }
    std::filesystem::remove(path);
}

// A stream read from the middle starts the picture there; one cut short in
// its pixels is refused as a whole file would be.
TEST_F(BmpCodec, AStreamIsDecodedFromItsPositionAndRefusedWhenCutShort)
{
    // 1 × 2 bottom-up: the first stored pixel, bytes 0x10 0x20 0x30, is the bottom row and reads
    // 0xFF302010; the top row reads 0xFF605040.
    const Bytes picture = assemble({40, 1, 2, 32, 0, {}, {0x10, 0x20, 0x30, 0, 0x40, 0x50, 0x60, 0}});
    Bytes prefixed = {'x', 'y', 'z'};
    prefixed.insert(prefixed.end(), picture.begin(), picture.end());
    MemoryStream stream(prefixed);
    LARGE_INTEGER skip{};
    skip.QuadPart = 3;
    // The load starts at offset 3, where the BM signature follows the three prefix bytes.
    ASSERT_EQ(stream.get()->lpVtbl->Seek(stream.get(), skip, STREAM_SEEK_SET, nullptr), S_OK);
    OwnedBitmap bitmap;
    ASSERT_EQ(GdipLoadImageFromStream(stream.get(), reinterpret_cast<GpImage**>(bitmap.out())), Ok);
    EXPECT_TRUE(pixelsAre(bitmap.get(), [](int, int y) { return y == 0 ? 0xFF605040u : 0xFF302010u; }));

    Bytes cut = picture;
    // One byte cut from the last pixel row makes the load refuse the picture.
    cut.resize(cut.size() - 1);
    expectLoadRefused(cut, OutOfMemory);
}

} // namespace
