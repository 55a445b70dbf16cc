/*
 * Tests the PNG decoder and encoder from both ends. Small files, either stated as bytes or built
 * here by libpng through writePng, are decoded through the flat Gdip functions or directly with
 * engine::decodePng. The resulting pixel format, pixels, palette, resolution and property items
 * are then compared with stated values. The round trips create a bitmap, fill it, encode it into a
 * memory stream or MemorySink and decode the bytes again, comparing colours and, where the format
 * is kept, raw row bytes. PngFile is filled positionally in the case tables, so its field order is
 * part of those tables.
 */
#include "codecs/memory_sink.h"
#include "codecs/png_codec.h"
#include "engine_fixture.h"
#include "image/bitmap.h"
#include "memory_streams.h"
#include "pixel_expectations.h"

#include <lcms2.h>
#include <png.h>

#include <csetjmp>
#include <cstring>
#include <functional>
#include <optional>
#include <vector>

namespace {

using raster_test::decode;
using raster_test::expectLoadRefused;
using raster_test::hex;
using raster_test::MemoryStream;
using raster_test::OwnedBitmap;
using raster_test::pixelsAre;

using Bytes = std::vector<std::uint8_t>;

// Every test below runs as a TEST_F on the EngineTest fixture, whichever API it calls.
class PngCodec : public EngineTest { };

// 2x2, 8-bit RGBA: opaque red, half-transparent green; opaque blue,
// transparent white.
const Bytes rgbaPng = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44, 0x52,
    0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x02, 0x08, 0x06, 0x00, 0x00, 0x00, 0x72, 0xB6, 0x0D, 0x24, 0x00, 0x00,
    0x00, 0x15, 0x49, 0x44, 0x41, 0x54, 0x78, 0xDA, 0x63, 0xF8, 0xCF, 0xC0, 0xF0, 0x1F, 0x08, 0x1B, 0x18, 0x80, 0x34,
    0x08, 0x30, 0x00, 0x00, 0x43, 0xD3, 0x08, 0x79, 0x78, 0xCE, 0x21, 0xCC, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E,
    0x44, 0xAE, 0x42, 0x60, 0x82};

// 3x1, 8-bit RGB: 112233, 445566, 778899.
const Bytes rgbPng = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44, 0x52,
    0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x01, 0x08, 0x02, 0x00, 0x00, 0x00, 0x94, 0x82, 0x83, 0xE3, 0x00, 0x00,
    0x00, 0x12, 0x49, 0x44, 0x41, 0x54, 0x78, 0xDA, 0x63, 0x10, 0x54, 0x32, 0x76, 0x09, 0x4D, 0x2B, 0xEF, 0x98, 0x09,
    0x00, 0x0A, 0xFF, 0x02, 0xFE, 0x1F, 0x5A, 0x0D, 0x28, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42,
    0x60, 0x82};

// Each case decodes one of the byte files above and checks the reported pixel format, that the raw
// format equals the identifier in png, and every pixel.
TEST_F(PngCodec, DecodesTinyFiles)
{
    const struct {
        const char* why;
        const Bytes& file;
        PixelFormat format;
        int width;
        // Expected colours in row-major order, so the pixel at x, y sits at y * width + x; for the
        // 3x1 file that is indices 0 to 2 on row 0.
        std::vector<ARGB> pixels;
    } cases[] = {
        {"with alpha", rgbaPng, PixelFormat32bppARGB, 2, {0xFFFF0000, 0x8000FF00, 0xFF0000FF, 0x00FFFFFF}},
        {"without alpha", rgbPng, PixelFormat24bppRGB, 3, {0xFF112233, 0xFF445566, 0xFF778899}},
    };
    // Compared with the bitmap's raw format by memcmp, so every field, including the eight
    // trailing bytes in their order, must match.
    const GUID png{0xB96B3CAF, 0x0728, 0x11D3, {0x9D, 0x7B, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};
    for (const auto& row : cases) {
        SCOPED_TRACE(row.why);
        OwnedBitmap bitmap;
        ASSERT_EQ(decode(row.file, bitmap), Ok);
        PixelFormat format = PixelFormatUndefined;
        GUID raw{};
        EXPECT_EQ(GdipGetImagePixelFormat(bitmap.get(), &format), Ok);
        EXPECT_EQ(GdipGetImageRawFormat(bitmap.get(), &raw), Ok);
        EXPECT_EQ(hex(format), hex(row.format));
        EXPECT_EQ(0, std::memcmp(&raw, &png, sizeof raw));
        EXPECT_TRUE(pixelsAre(bitmap.get(), [&](int x, int y) { return row.pixels[y * row.width + x]; }));
    }
}

// Each written format gets its own bitmap, set pixel by pixel, saved with the PNG encoder into a
// stream and decoded back; the colours must come back exactly.
TEST_F(PngCodec, RoundTripIsLossless)
{
    for (const PixelFormat written : {PixelFormat32bppARGB, PixelFormat24bppRGB}) {
        SCOPED_TRACE(hex(written));
        OwnedBitmap bitmap(5, 3, written);
        auto colourAt = [&](int x, int y) {
            // Alpha varies only for the ARGB format, and the 24-bit bitmap is given opaque
            // colours. The largest alpha, at x 4, y 2, is 40 * 4 + 3 * 2 + 1 = 167, so the shifted
            // value never spills out of its byte; red reaches 200, green 160 and blue 6.
            const ARGB alpha =
                written == PixelFormat32bppARGB ? static_cast<ARGB>(40 * x + 3 * y + 1) << 24 : 0xFF000000u;
            return alpha | static_cast<ARGB>(x * 50) << 16 | static_cast<ARGB>(y * 80) << 8 | static_cast<ARGB>(x + y);
        };
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x)
                ASSERT_EQ(GdipBitmapSetPixel(bitmap.get(), x, y, colourAt(x, y)), Ok);
        MemoryStream stream;
        // raster_test::pngEncoder selects the encoder; no encoder parameters are passed.
        ASSERT_EQ(GdipSaveImageToStream(bitmap.get(), stream.get(), &raster_test::pngEncoder, nullptr), Ok);
        OwnedBitmap decoded;
        ASSERT_EQ(decode(stream.contents(), decoded), Ok);
        EXPECT_TRUE(pixelsAre(decoded.get(), colourAt));
    }
}

// Each damaged file must be refused, and expectLoadRefused is told to expect the OutOfMemory
// status for all four kinds of damage.
TEST_F(PngCodec, MalformedFilesFailWithoutAnImage)
{
    Bytes truncated(rgbaPng.begin(), rgbaPng.begin() + 50);
    Bytes badChecksum = rgbaPng;
    badChecksum[30] ^= 0x01; // inside the header chunk's CRC
    Bytes hugeSize = rgbPng;
    hugeSize[16] = 0x7F; // width 2^31 - 2^24 or so, with a CRC that no longer matches
    const struct {
        const char* why;
        Bytes file;
    } cases[] = {
        {"the signature alone", Bytes(rgbaPng.begin(), rgbaPng.begin() + 8)},
        {"truncated", truncated},
        {"a corrupted header checksum", badChecksum},
        {"an absurd width", hugeSize},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.why);
        expectLoadRefused(row.file, OutOfMemory);
    }
}

// A PNG file written by libpng itself from rows packed as the format
// stores them (16-bit samples big-endian), so the decoder is checked
// against files it did not write.
struct PngFile {
    // The defaults describe a single 8-bit RGB pixel; cases fill the fields positionally, in this
    // declaration order.
    int width = 1;
    int height = 1;
    int bitDepth = 8;
    int colourType = PNG_COLOR_TYPE_RGB;
    bool interlaced = false;
    // Pixel bytes of all rows back to back, without the per-row filter byte, which libpng adds
    // itself; writePng splits them into height rows of equal length.
    Bytes rows;
    // Empty means no PLTE chunk is set.
    std::vector<png_color> palette = {};
    // Alpha for the leading palette entries; when this is empty and transparentColour is unset, no
    // tRNS chunk is written.
    Bytes paletteAlpha = {};
    // The single transparent level or colour for grey and RGB files, written into the same tRNS
    // chunk.
    std::optional<png_color_16> transparentColour = {};
    // Chunks besides the pixels, set on the info before it is written.
    std::function<void(png_structp, png_infop)> extra = {};
};

// Builds the file in memory: the write callback appends every block libpng produces to file, so
// the returned bytes hold the whole PNG from signature to end chunk.
Bytes writePng(const PngFile& picture)
{
    Bytes file;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // With no error function given, libpng reports an error by jumping back here. The structs are
    // then freed, a test failure is recorded and an empty byte vector is returned.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        ADD_FAILURE() << "libpng refused the test's file";
        return {};
    }
    // The callback captures nothing, so it converts to the plain function pointer libpng needs;
    // the target vector reaches it through the io pointer. No flush function is passed.
    png_set_write_fn(
        png, &file,
        [](png_structp writer, png_bytep data, png_size_t count) {
            auto* target = static_cast<Bytes*>(png_get_io_ptr(writer));
            target->insert(target->end(), data, data + count);
        },
        nullptr);
    // Interlacing is Adam7 only when asked for; compression and filtering stay at libpng's
    // defaults.
    png_set_IHDR(png, info, static_cast<png_uint_32>(picture.width), static_cast<png_uint_32>(picture.height),
        picture.bitDepth, picture.colourType, picture.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
        PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!picture.palette.empty())
        png_set_PLTE(png, info, picture.palette.data(), static_cast<int>(picture.palette.size()));
    // One tRNS chunk carries either palette alpha or a transparent colour, and the unset part is
    // passed as null. The default-constructed colour is passed only when transparentColour holds a
    // value.
    if (!picture.paletteAlpha.empty() || picture.transparentColour) {
        png_color_16 colour = picture.transparentColour.value_or(png_color_16{});
        png_set_tRNS(png, info,
            picture.paletteAlpha.empty() ? nullptr : const_cast<png_bytep>(picture.paletteAlpha.data()),
            static_cast<int>(picture.paletteAlpha.size()), picture.transparentColour ? &colour : nullptr);
    }
    // Runs before png_write_info, so the chunks it sets are written with the info ahead of the
    // image data.
    if (picture.extra)
        picture.extra(png, info);
    png_write_info(png, info);
    // Every row is taken to be equally long. For the interlaced 2-bit palette case, 6 bytes over 3
    // rows gives 2 bytes a row, since 5 pixels at 2 bits round up to 2 bytes.
    const std::size_t rowBytes = picture.rows.size() / static_cast<std::size_t>(picture.height);
    std::vector<png_bytep> rows;
    for (int y = 0; y < picture.height; ++y)
        rows.push_back(const_cast<png_bytep>(picture.rows.data()) + static_cast<std::size_t>(y) * rowBytes);
    // png_write_image writes every interlace pass itself, so whole rows are given here rather than
    // rows per pass.
    png_write_image(png, rows.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return file;
}

// Only gray is set, the field libpng reads for a grey file's transparent level; the colour fields
// stay zero.
png_color_16 grey(png_uint_16 level)
{
    png_color_16 colour{};
    colour.gray = level;
    return colour;
}

// Sets the three colour fields read for an RGB file's transparent colour; gray stays zero.
png_color_16 rgb(png_uint_16 red, png_uint_16 green, png_uint_16 blue)
{
    png_color_16 colour{};
    colour.red = red;
    colour.green = green;
    colour.blue = blue;
    return colour;
}

// Every colour type and bit depth, with the format a file of it decodes to
// and its pixels, row by row.
TEST_F(PngCodec, DecodesEveryColourTypeAndDepth)
{
    // Indices 0 to 3 are black, red, green and blue, shared by the 2-bit palette cases.
    const std::vector<png_color> fourColours = {{0, 0, 0}, {0xFF, 0, 0}, {0, 0xFF, 0}, {0, 0, 0xFF}};
    const struct {
        const char* why;
        PngFile file;
        PixelFormat format;
        // Worked examples: the 2-bit grey byte 0x1B splits into 0, 1, 2 and 3, scaled by 0x55 to
        // 00, 55, AA and FF. A 16-bit sample keeps its high byte, so 0x1234 reads as 0x12. The
        // 2-bit palette byte 0xE4 gives indices 3, 2, 1 and 0, and only index 1 takes the 0x80
        // alpha.
        std::vector<ARGB> pixels;
    } cases[] = {
        {"grey, 1 bit", {4, 1, 1, PNG_COLOR_TYPE_GRAY, false, {0xA0}}, PixelFormat24bppRGB,
            {0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF, 0xFF000000}},
        {"grey, 2 bits", {4, 1, 2, PNG_COLOR_TYPE_GRAY, false, {0x1B}}, PixelFormat24bppRGB,
            {0xFF000000, 0xFF555555, 0xFFAAAAAA, 0xFFFFFFFF}},
        {"grey, 4 bits", {2, 1, 4, PNG_COLOR_TYPE_GRAY, false, {0x3C}}, PixelFormat24bppRGB, {0xFF333333, 0xFFCCCCCC}},
        {"grey, 8 bits", {2, 1, 8, PNG_COLOR_TYPE_GRAY, false, {0x12, 0xFE}}, PixelFormat24bppRGB,
            {0xFF121212, 0xFFFEFEFE}},
        {"grey, 16 bits", {2, 1, 16, PNG_COLOR_TYPE_GRAY, false, {0x12, 0x34, 0x80, 0x7F}}, PixelFormat24bppRGB,
            {0xFF121212, 0xFF808080}},
        {"grey with a transparent level", {2, 1, 8, PNG_COLOR_TYPE_GRAY, false, {0x12, 0xFE}, {}, {}, grey(0x12)},
            PixelFormat32bppARGB, {0x00121212, 0xFFFEFEFE}},
        {"grey and alpha, 8 bits", {2, 1, 8, PNG_COLOR_TYPE_GRAY_ALPHA, false, {0x40, 0x80, 0xFF, 0xFF}},
            PixelFormat32bppARGB, {0x80404040, 0xFFFFFFFF}},
        {"grey and alpha, 16 bits", {1, 1, 16, PNG_COLOR_TYPE_GRAY_ALPHA, false, {0x40, 0x00, 0x80, 0x00}},
            PixelFormat32bppARGB, {0x80404040}},
        {"palette, 1 bit", {3, 1, 1, PNG_COLOR_TYPE_PALETTE, false, {0x40}, {{0xFF, 0, 0}, {0, 0, 0xFF}}},
            PixelFormat1bppIndexed, {0xFFFF0000, 0xFF0000FF, 0xFFFF0000}},
        {"palette, 2 bits, with alpha", {4, 1, 2, PNG_COLOR_TYPE_PALETTE, false, {0xE4}, fourColours, {0xFF, 0x80}},
            PixelFormat4bppIndexed, {0xFF0000FF, 0xFF00FF00, 0x80FF0000, 0xFF000000}},
        {"palette, 4 bits", {2, 1, 4, PNG_COLOR_TYPE_PALETTE, false, {0x10}, {{0x11, 0x22, 0x33}, {0x44, 0x55, 0x66}}},
            PixelFormat4bppIndexed, {0xFF445566, 0xFF112233}},
        {"palette, 8 bits, with alpha",
            {2, 1, 8, PNG_COLOR_TYPE_PALETTE, false, {0x00, 0x01}, {{0xAA, 0xBB, 0xCC}, {0xDD, 0xEE, 0xFF}}, {0x00}},
            PixelFormat8bppIndexed, {0x00AABBCC, 0xFFDDEEFF}},
        {"colour, 8 bits, with a transparent colour",
            {2, 1, 8, PNG_COLOR_TYPE_RGB, false, {10, 20, 30, 40, 50, 60}, {}, {}, rgb(10, 20, 30)},
            PixelFormat32bppARGB, {0x000A141E, 0xFF28323C}},
        {"colour, 16 bits", {1, 1, 16, PNG_COLOR_TYPE_RGB, false, {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC}},
            PixelFormat48bppRGB, {0xFF12569A}},
        {"colour, 16 bits, with a transparent colour",
            {2, 1, 16, PNG_COLOR_TYPE_RGB, false, {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0, 0, 0, 0, 0, 0}, {}, {},
                rgb(0, 0, 0)},
            PixelFormat64bppARGB, {0xFF12569A, 0x00000000}},
        {"colour and alpha, 8 bits", {1, 1, 8, PNG_COLOR_TYPE_RGB_ALPHA, false, {1, 2, 3, 4}}, PixelFormat32bppARGB,
            {0x04010203}},
        {"colour and alpha, 16 bits", {1, 1, 16, PNG_COLOR_TYPE_RGB_ALPHA, false, {0xFF, 0xFF, 0, 0, 0, 0, 0x80, 0x80}},
            PixelFormat64bppARGB, {0x80FF0000}},
        {"interlaced colour",
            {3, 3, 8, PNG_COLOR_TYPE_RGB, true,
                {0, 0, 7, 40, 0, 7, 80, 0, 7, 0, 60, 7, 40, 60, 7, 80, 60, 7, 0, 120, 7, 40, 120, 7, 80, 120, 7}},
            PixelFormat24bppRGB,
            {0xFF000007, 0xFF280007, 0xFF500007, 0xFF003C07, 0xFF283C07, 0xFF503C07, 0xFF007807, 0xFF287807,
                0xFF507807}},
        // Indices (x + y) % 4 over 5 columns: every pass of the interlace
        // writes some of them.
        {"interlaced palette, 2 bits",
            {5, 3, 2, PNG_COLOR_TYPE_PALETTE, true, {0x1B, 0x00, 0x6C, 0x40, 0xB1, 0x80}, fourColours},
            PixelFormat4bppIndexed,
            {0xFF000000, 0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFF000000, 0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFF000000,
                0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFF000000, 0xFFFF0000, 0xFF00FF00}},
    };
    // Each case's file is written by libpng, decoded through the flat API and checked for format
    // and every pixel.
    for (const auto& row : cases) {
        SCOPED_TRACE(row.why);
        OwnedBitmap bitmap;
        ASSERT_EQ(decode(writePng(row.file), bitmap), Ok);
        PixelFormat format = PixelFormatUndefined;
        EXPECT_EQ(GdipGetImagePixelFormat(bitmap.get(), &format), Ok);
        EXPECT_EQ(hex(format), hex(row.format));
        EXPECT_TRUE(pixelsAre(bitmap.get(), [&](int x, int y) { return row.pixels[y * row.file.width + x]; }));
    }
}

// A palette file's colours, alpha included, become the bitmap's palette.
TEST_F(PngCodec, PaletteFilesKeepTheirPalette)
{
    OwnedBitmap bitmap;
    // Three entries, but tRNS alpha for only the first two: entry 1 takes 0x33 and entry 2, past
    // the end of the tRNS list, is opaque. The pixels use indices 0 and 2 only, yet all three
    // entries must appear.
    ASSERT_EQ(decode(writePng({2, 1, 8, PNG_COLOR_TYPE_PALETTE, false, {0x00, 0x02},
                         {{0x10, 0x20, 0x30}, {0x40, 0x50, 0x60}, {0x70, 0x80, 0x90}}, {0xFF, 0x33}}),
                  bitmap),
        Ok);
    // The palette size is in bytes; a buffer of that size is then read as a ColorPalette with its
    // trailing entries.
    INT size = 0;
    ASSERT_EQ(GdipGetImagePaletteSize(bitmap.get(), &size), Ok);
    std::vector<std::uint8_t> buffer(static_cast<std::size_t>(size));
    auto* palette = reinterpret_cast<ColorPalette*>(buffer.data());
    ASSERT_EQ(GdipGetImagePalette(bitmap.get(), palette, size), Ok);
    ASSERT_EQ(palette->Count, 3u);
    // Must be set for this file, whose entry 1 has alpha 0x33.
    EXPECT_EQ(palette->Flags & PaletteFlagsHasAlpha, UINT{PaletteFlagsHasAlpha});
    EXPECT_EQ(hex(palette->Entries[0]), hex(0xFF102030));
    EXPECT_EQ(hex(palette->Entries[1]), hex(0x33405060));
    EXPECT_EQ(hex(palette->Entries[2]), hex(0xFF708090));
}

// pHYs counts whole pixels per metre, so a resolution comes back within
// half of one, in dots per inch.
constexpr float HalfPixelPerMetre = 0.0127f;

// pHYs in pixels per metre gives the resolution in dots per inch; without
// the metre as its unit the resolution stays 96.
TEST_F(PngCodec, ResolutionComesFromPhys)
{
    const struct {
        const char* why;
        png_uint_32 perUnitX;
        png_uint_32 perUnitY;
        int unit;
        float dpiX;
        float dpiY;
    } cases[] = {
        {"300 by 150 dpi", 11811, 5906, PNG_RESOLUTION_METER, 300.0f, 150.0f},
        {"an aspect ratio only", 11811, 5906, PNG_RESOLUTION_UNKNOWN, 96.0f, 96.0f},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.why);
        PngFile file{2, 1, 8, PNG_COLOR_TYPE_GRAY, false, {0, 0}};
        // Captures row by reference; writePng calls the lambda within the same iteration, so row
        // is still alive.
        file.extra = [&](png_structp png, png_infop info) {
            png_set_pHYs(png, info, row.perUnitX, row.perUnitY, row.unit);
        };
        OwnedBitmap bitmap;
        ASSERT_EQ(decode(writePng(file), bitmap), Ok);
        REAL x = 0;
        REAL y = 0;
        EXPECT_EQ(GdipGetImageHorizontalResolution(bitmap.get(), &x), Ok);
        EXPECT_EQ(GdipGetImageVerticalResolution(bitmap.get(), &y), Ok);
        // 11811 pixels per metre times 0.0254 metres per inch is 299.999 dpi, and 5906 gives
        // 150.012. Both are within the tolerance, which is half of 0.0254, the change in dpi that
        // one whole pixel per metre makes.
        EXPECT_NEAR(x, row.dpiX, HalfPixelPerMetre);
        EXPECT_NEAR(y, row.dpiY, HalfPixelPerMetre);
    }
}

// Decodes with engine::decodePng instead of the flat API, to reach the Bitmap's property store; a
// failed status is recorded, and callers check the pointer with ASSERT_TRUE before using it.
std::unique_ptr<engine::Bitmap> decodeDirectly(const Bytes& file)
{
    std::unique_ptr<engine::Bitmap> bitmap;
    EXPECT_EQ(engine::decodePng(file, bitmap), Ok);
    return bitmap;
}

// Returns the raw bytes of the item with id, or an empty vector when it is absent, so a missing
// item fails the comparison instead of dereferencing null; a present item must also carry the
// expected type.
Bytes valueOf(const engine::Bitmap& bitmap, PROPID id, WORD type)
{
    const engine::StoredProperty* property = bitmap.propertyItems().find(id);
    if (!property)
        return {};
    EXPECT_EQ(property->type, type) << "tag " << hex(id);
    return property->value;
}

// Chunks describing the picture become property items.
TEST_F(PngCodec, ChunksBecomePropertyItems)
{
    // One 8-bit RGB pixel; only the chunks set in extra matter here.
    PngFile file{1, 1, 8, PNG_COLOR_TYPE_RGB, false, {1, 2, 3}};
    file.extra = [](png_structp png, png_infop info) {
        // Gamma 0.45455 in fixed point; the item expected below is the rational 100000 over 45455,
        // its reciprocal, about 2.2.
        png_set_gAMA_fixed(png, info, 45455);
        // Chromaticities in units of 1/100000: white point x and y, then red, green and blue x and
        // y, each expected back as a rational over 100000.
        png_set_cHRM_fixed(png, info, 31270, 32900, 64000, 33000, 30000, 60000, 15000, 6000);
        png_set_pHYs(png, info, 3780, 3780, PNG_RESOLUTION_METER);
        png_text texts[2]{};
        texts[0].compression = PNG_TEXT_COMPRESSION_NONE;
        texts[0].key = const_cast<char*>("Title");
        // Latin-1 bytes, as tEXt stores them; the item must come back as UTF-8, C3 A9, followed by
        // a closing zero.
        texts[0].text = const_cast<char*>("Caf\xE9");
        texts[0].text_length = 4;
        // Compressed, so the decoder must inflate zTXt as well as read plain tEXt.
        texts[1].compression = PNG_TEXT_COMPRESSION_zTXt;
        texts[1].key = const_cast<char*>("Author");
        texts[1].text = const_cast<char*>("Ann");
        texts[1].text_length = 3;
        png_set_text(png, info, texts, 2);
    };
    const auto bitmap = decodeDirectly(writePng(file));
    ASSERT_TRUE(bitmap);
    // Packs each 32-bit value little-endian, so 100000 becomes A0 86 01 00.
    auto rationals = [](std::initializer_list<std::uint32_t> values) {
        Bytes bytes;
        for (std::uint32_t value : values)
            for (int shift = 0; shift < 32; shift += 8)
                bytes.push_back(static_cast<std::uint8_t>(value >> shift));
        return bytes;
    };
    EXPECT_EQ(valueOf(*bitmap, 0x0301, PropertyTagTypeRational), rationals({100000, 45455}));
    EXPECT_EQ(valueOf(*bitmap, 0x013E, PropertyTagTypeRational), rationals({31270, 100000, 32900, 100000}));
    EXPECT_EQ(valueOf(*bitmap, 0x013F, PropertyTagTypeRational),
        rationals({64000, 100000, 33000, 100000, 30000, 100000, 60000, 100000, 15000, 100000, 6000, 100000}));
    // The byte item holds 1, the value of PNG_RESOLUTION_METER set above, and the long item holds
    // 3780 little-endian, as C4 0E 00 00.
    EXPECT_EQ(valueOf(*bitmap, 0x5110, PropertyTagTypeByte), Bytes{1});
    EXPECT_EQ(valueOf(*bitmap, 0x5111, PropertyTagTypeLong), (Bytes{0xC4, 0x0E, 0, 0}));
    EXPECT_EQ(valueOf(*bitmap, 0x0320, PropertyTagTypeASCII), (Bytes{'C', 'a', 'f', 0xC3, 0xA9, 0}));
    EXPECT_EQ(valueOf(*bitmap, 0x013B, PropertyTagTypeASCII), (Bytes{'A', 'n', 'n', 0}));
}

// Writes every byte of every row through overwriteRow as 37 * at + 101 * y + 5, kept to its low
// byte; for example, byte 2 of row 1 gets 74 + 101 + 5 = 180. Neighbouring bytes and rows
// therefore differ whatever the format's layout.
void fillPattern(engine::Bitmap& bitmap)
{
    engine::PixelSurface& surface = bitmap.surface();
    for (int y = 0; y < surface.height(); ++y) {
        std::span<std::uint8_t> row = surface.overwriteRow(y);
        for (std::size_t at = 0; at < row.size(); ++at)
            row[at] = static_cast<std::uint8_t>(37 * at + 101 * y + 5);
    }
}

// Every stored format saved and loaded again: the same pixels, in the
// decoded format the file's kind gives, compared in the pixels' own bits
// where the format is kept.
TEST_F(PngCodec, EveryFormatSurvivesARoundTrip)
{
    const struct {
        PixelFormat written;
        PixelFormat decoded;
    } cases[] = {
        {PixelFormat1bppIndexed, PixelFormat1bppIndexed},
        {PixelFormat4bppIndexed, PixelFormat4bppIndexed},
        {PixelFormat8bppIndexed, PixelFormat8bppIndexed},
        {PixelFormat16bppGrayScale, PixelFormat24bppRGB},
        {PixelFormat16bppRGB555, PixelFormat24bppRGB},
        {PixelFormat16bppRGB565, PixelFormat24bppRGB},
        {PixelFormat16bppARGB1555, PixelFormat32bppARGB},
        {PixelFormat24bppRGB, PixelFormat24bppRGB},
        {PixelFormat32bppRGB, PixelFormat24bppRGB},
        {PixelFormat32bppARGB, PixelFormat32bppARGB},
        {PixelFormat32bppPARGB, PixelFormat32bppARGB},
        {PixelFormat48bppRGB, PixelFormat48bppRGB},
        {PixelFormat64bppARGB, PixelFormat64bppARGB},
        {PixelFormat64bppPARGB, PixelFormat64bppARGB},
    };
    // For each format: create a 7x3 bitmap, fill it with the pattern, encode it into a MemorySink
    // and decode it, then compare the format, the resolution, every colour and, for kept
    // non-indexed formats, the raw row bytes.
    for (const auto& row : cases) {
        SCOPED_TRACE(hex(row.written));
        std::unique_ptr<engine::Bitmap> bitmap;
        ASSERT_EQ(engine::Bitmap::create(7, 3, 0, row.written, nullptr, bitmap), Ok);
        fillPattern(*bitmap);
        if (row.written == PixelFormat8bppIndexed) {
            // A palette of its own, one entry translucent, shorter than the
            // indices the pattern uses: those read as opaque black.
            engine::Palette palette;
            palette.entries = {0xFF102030, 0x80405060, 0xFFFFFFFF};
            bitmap->surface().setPalette(palette);
        }
        // 150 and 72 dpi go through pHYs as whole pixels per metre, so they come back only within
        // HalfPixelPerMetre.
        bitmap->setResolution(150.0f, 72.0f);
        engine::MemorySink sink;
        ASSERT_EQ(engine::encodePng(*bitmap, sink), Ok);
        const auto decoded = decodeDirectly(sink.bytes());
        ASSERT_TRUE(decoded);
        EXPECT_EQ(hex(decoded->pixelFormat()), hex(row.decoded));
        EXPECT_NEAR(decoded->horizontalResolution(), 150.0f, HalfPixelPerMetre);
        EXPECT_NEAR(decoded->verticalResolution(), 72.0f, HalfPixelPerMetre);
        for (int y = 0; y < 3; ++y) {
            for (int x = 0; x < 7; ++x) {
                ARGB before = 0;
                ARGB after = 0;
                ASSERT_EQ(bitmap->getPixel(x, y, before), Ok);
                ASSERT_EQ(decoded->getPixel(x, y, after), Ok);
                EXPECT_EQ(hex(after), hex(before)) << "at " << x << ", " << y;
            }
        }
        // Raw bytes are compared only when the decoded format equals the written one and is not
        // indexed; in every other case the colour comparison above is the whole check.
        if (row.written == row.decoded && !engine::pixelFormat(row.written).indexed()) {
            for (int y = 0; y < 3; ++y) {
                // The source surface's rowBytes is used for both rows, which holds because width
                // and format are the same on both sides.
                const std::size_t bytes = bitmap->surface().rowBytes();
                EXPECT_EQ(0, std::memcmp(bitmap->surface().row(y), decoded->surface().row(y), bytes)) << "row " << y;
            }
        }
    }
}

// A profile, its name and the text items are written back.
TEST_F(PngCodec, ProfileAndTextsAreWrittenBack)
{
    std::unique_ptr<engine::Bitmap> bitmap;
    ASSERT_EQ(engine::Bitmap::create(2, 2, 0, PixelFormat24bppRGB, nullptr, bitmap), Ok);
    // A real profile, as Little CMS writes it.
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    // cmsSaveProfileToMem is called twice: first with a null buffer to learn the length, then to
    // fill a buffer of that length. The profile handle is closed once its bytes are copied.
    cmsUInt32Number length = 0;
    ASSERT_TRUE(cmsSaveProfileToMem(srgb, nullptr, &length));
    Bytes profile(length);
    ASSERT_TRUE(cmsSaveProfileToMem(srgb, profile.data(), &length));
    cmsCloseProfile(srgb);
    // The profile and two ASCII items go straight into the property store; each ASCII value
    // carries its closing zero.
    bitmap->propertyItems().set(engine::StoredProperty{0x8773, PropertyTagTypeUndefined, profile});
    bitmap->propertyItems().set(engine::StoredProperty{0x0302, PropertyTagTypeASCII, {'M', 'i', 'n', 'e', 0}});
    bitmap->propertyItems().set(engine::StoredProperty{0x0131, PropertyTagTypeASCII, {'Q', 0}});
    engine::MemorySink sink;
    ASSERT_EQ(engine::encodePng(*bitmap, sink), Ok);
    const auto decoded = decodeDirectly(sink.bytes());
    ASSERT_TRUE(decoded);
    // Each item must come back with the same type and the same bytes, the profile byte for byte.
    EXPECT_EQ(valueOf(*decoded, 0x0131, PropertyTagTypeASCII), (Bytes{'Q', 0}));
    EXPECT_EQ(valueOf(*decoded, 0x8773, PropertyTagTypeUndefined), profile);
    EXPECT_EQ(valueOf(*decoded, 0x0302, PropertyTagTypeASCII), (Bytes{'M', 'i', 'n', 'e', 0}));
}

} // namespace
