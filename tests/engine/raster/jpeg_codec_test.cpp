/*
 * Writes small JPEG files in memory with libjpeg and checks what the engine's decoder makes of
 * them. It checks colours, pixel format, raw format and resolution for colour, grey, progressive,
 * CMYK and YCCK files. Truncated or garbage files must be refused with OutOfMemory, and an
 * embedded ICC profile must come back as a property item. writeJpeg and writeKind each build a
 * 16x8 picture whose two 8-column halves are flat. near compares a decoded pixel to its target per
 * channel with a slack of 3, so lossy coding does not fail the checks. Most loads go through
 * GdipLoadImageFromStream; the profile test calls engine::decodeJpeg to reach the bitmap's
 * property items.
 */
#include "codecs/jpeg_codec.h"
#include "engine_fixture.h"
#include "image/bitmap.h"
#include "jpeg_file_writer.h"
#include "memory_streams.h"
#include "pixel_expectations.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <jpeglib.h>

namespace {

using raster_test::expectLoadRefused;
using raster_test::hex;
using raster_test::MemoryStream;
using raster_test::OwnedBitmap;

using Bytes = std::vector<std::uint8_t>;

class JpegCodec : public EngineTest { };

// A 16x8 JPEG written by libjpeg at full quality without chroma
// subsampling: the left 8 columns one colour, the right 8 another, so each
// 8x8 block is flat and decodes to within a step or two of its colour.
Bytes writeJpeg(bool gray, UINT8 densityUnit, UINT16 xDensity, UINT16 yDensity)
{
    // One component for grey and three for colour, matched by the libjpeg colour space the input
    // rows are written in.
    raster_test::JpegFileWriter jpeg(16, 8, gray ? 1 : 3, gray ? JCS_GRAYSCALE : JCS_RGB);
    jpeg_set_quality(&jpeg.info, 100, TRUE);
    jpeg.withoutSubsampling();
    // JFIF density units: 0 gives only an aspect ratio, 1 is dots per inch, 2 is dots per
    // centimetre.
    jpeg.info.density_unit = densityUnit;
    jpeg.info.X_density = xDensity;
    jpeg.info.Y_density = yDensity;
    jpeg.start();
    // Sized for three components even for grey, where only the first 16 samples are used. Every
    // line of the picture is the same, so this one row serves all of them.
    std::vector<JSAMPLE> row(16 * 3);
    for (int x = 0; x < 16; ++x) {
        const bool left = x < 8;
        if (gray) {
            // Grey halves 0x20 and 0xD0 decode to 0xFF202020 and 0xFFD0D0D0.
            row[x] = left ? 0x20 : 0xD0;
        } else {
            // Left half pure red, right half R 0x00 G 0x80 B 0xFF, which the cases expect back as
            // 0xFF0080FF.
            row[3 * x] = left ? 0xFF : 0x00;
            row[3 * x + 1] = left ? 0x00 : 0x80;
            row[3 * x + 2] = left ? 0x00 : 0xFF;
        }
    }
    // The callback returns the same row for every line index, since all eight lines are identical.
    return jpeg.finish([&](int) { return row.data(); });
}

::testing::AssertionResult near(ARGB actual, ARGB expected)
{
    // Shifts 24, 16, 8 and 0 pick out alpha, red, green and blue. For example, 0xFFFC0002 against
    // 0xFFFF0000 differs by -3 in red and 2 in blue, both within the slack, so it passes.
    for (int shift : {24, 16, 8, 0}) {
        const int difference =
            static_cast<int>((actual >> shift) & 0xFF) - static_cast<int>((expected >> shift) & 0xFF);
        if (difference > 3 || difference < -3)
            return ::testing::AssertionFailure() << "expected about " << hex(expected) << ", actual " << hex(actual);
    }
    return ::testing::AssertionSuccess();
}

TEST_F(JpegCodec, DecodesColourAndGrayFilesWithTheirResolution)
{
    const struct {
        const char* why;
        bool gray;
        UINT8 unit;
        UINT16 x;
        UINT16 y;
        ARGB left;
        ARGB right;
        REAL dpiX;
        REAL dpiY;
    } cases[] = {
        {"colour, dots per inch", false, 1, 300, 150, 0xFFFF0000, 0xFF0080FF, 300, 150},
        {"gray, dots per centimetre", true, 2, 100, 100, 0xFF202020, 0xFFD0D0D0, 254, 254},
        {"no unit: only an aspect ratio", false, 0, 1, 1, 0xFFFF0000, 0xFF0080FF, 96, 96},
    };
    // The raw-format GUID the decoder is expected to report for every JPEG, compared byte for
    // byte.
    const GUID jpeg{0xB96B3CAE, 0x0728, 0x11D3, {0x9D, 0x7B, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};
    for (const auto& row : cases) {
        SCOPED_TRACE(row.why);
        MemoryStream stream(writeJpeg(row.gray, row.unit, row.x, row.y));
        OwnedBitmap bitmap;
        ASSERT_EQ(GdipLoadImageFromStream(stream.get(), bitmap.out()), Ok);
        PixelFormat format = PixelFormatUndefined;
        GUID raw{};
        REAL dpiX = 0, dpiY = 0;
        EXPECT_EQ(GdipGetImagePixelFormat(bitmap.get(), &format), Ok);
        EXPECT_EQ(GdipGetImageRawFormat(bitmap.get(), &raw), Ok);
        EXPECT_EQ(GdipGetImageHorizontalResolution(bitmap.get(), &dpiX), Ok);
        EXPECT_EQ(GdipGetImageVerticalResolution(bitmap.get(), &dpiY), Ok);
        // Grey files are also expected as 24bppRGB. Comparing through hex makes a failure print
        // both formats readably.
        EXPECT_EQ(hex(format), hex(PixelFormat24bppRGB));
        EXPECT_EQ(0, std::memcmp(&raw, &jpeg, sizeof raw));
        EXPECT_NEAR(dpiX, row.dpiX, 0.01);
        EXPECT_NEAR(dpiY, row.dpiY, 0.01);
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 16; ++x) {
                ARGB actual = 0;
                ASSERT_EQ(GdipBitmapGetPixel(bitmap.get(), x, y, &actual), Ok);
                EXPECT_TRUE(near(actual, x < 8 ? row.left : row.right)) << "at x " << x << ", y " << y;
            }
        }
    }
}

TEST_F(JpegCodec, MalformedFilesFailWithoutAnImage)
{
    const Bytes whole = writeJpeg(false, 1, 96, 96);
    // The whole file cut to its first 20 bytes: it keeps the start of the headers but ends well
    // before any image data.
    Bytes headerOnly(whole.begin(), whole.begin() + 20);
    const struct {
        const char* why;
        Bytes file;
    } cases[] = {
        {"the start marker alone", {0xFF, 0xD8}},
        {"garbage after the start marker", {0xFF, 0xD8, 'n', 'o', 't', ' ', 'a', ' ', 'j', 'p', 'e', 'g'}},
        {"cut off inside the headers", headerOnly},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.why);
        // Each malformed file must fail to load with OutOfMemory rather than yield a partial
        // image.
        expectLoadRefused(row.file, OutOfMemory);
    }
}

// How a 16x8 file of the kinds the decoder meets is written: its left
// half red, its right half the grey of black ink at 0x80.
enum class Kind { Progressive, AdobeCmyk, PlainCmyk, Ycck };

Bytes writeKind(Kind kind, const Bytes& profile = {})
{
    // Every kind except Progressive stores four ink components.
    const bool ink = kind != Kind::Progressive;
    raster_test::JpegFileWriter jpeg(16, 8, ink ? 4 : 3, ink ? JCS_CMYK : JCS_RGB);
    jpeg_set_quality(&jpeg.info, 100, TRUE);
    if (kind == Kind::Progressive)
        jpeg_simple_progression(&jpeg.info);
    // Setting the YCCK colour space makes libjpeg convert the CMYK input rows to YCCK as it
    // writes.
    if (kind == Kind::Ycck)
        jpeg_set_colorspace(&jpeg.info, JCS_YCCK);
    // libjpeg marks every CMYK file with Adobe's segment; a plain one has
    // none.
    if (kind == Kind::PlainCmyk)
        jpeg.info.write_Adobe_marker = FALSE;
    jpeg.withoutSubsampling();
    jpeg.start();
    // The profile is written after start(), because libjpeg accepts extra markers only once
    // compression has begun. jpeg_write_icc_profile splits a long profile into several APP2
    // chunks.
    if (!profile.empty())
        jpeg_write_icc_profile(&jpeg.info, profile.data(), static_cast<unsigned int>(profile.size()));
    // Inks stored as amounts (plain) or inverted as Photoshop stores them
    // (with Adobe's segment).
    const bool inverted = kind == Kind::AdobeCmyk || kind == Kind::Ycck;
    // For example, the red half's inks C 0, M 0xFF, Y 0xFF, K 0 are stored inverted as 0xFF, 0x00,
    // 0x00, 0xFF.
    auto stored = [&](JSAMPLE amount) { return static_cast<JSAMPLE>(inverted ? 255 - amount : amount); };
    std::vector<JSAMPLE> row(16 * 4);
    for (int x = 0; x < 16; ++x) {
        const bool left = x < 8;
        // The pixel stride follows input_components, 3 for progressive and 4 for ink, so the 16*4
        // row fits either.
        JSAMPLE* pixel = row.data() + x * jpeg.info.input_components;
        if (!ink) {
            // The progressive right half is written directly as 0x7F grey, the same colour the ink
            // files should decode to.
            pixel[0] = left ? 0xFF : 0x7F;
            pixel[1] = left ? 0x00 : 0x7F;
            pixel[2] = left ? 0x00 : 0x7F;
            continue;
        }
        pixel[0] = stored(0);
        pixel[1] = stored(left ? 0xFF : 0);
        pixel[2] = stored(left ? 0xFF : 0);
        // Black ink at 0x80 leaves 255 - 128 = 127 (0x7F) of white on each channel.
        pixel[3] = stored(left ? 0 : 0x80);
    }
    return jpeg.finish([&](int) { return row.data(); });
}

// Progressive and ink files decode to 24bppRGB: red stays red, black ink at
// 0x80 leaves 0x7F of white, each channel within 3 of that.
TEST_F(JpegCodec, DecodesProgressiveAndInkFiles)
{
    const struct {
        const char* why;
        Kind kind;
    } cases[] = {
        {"progressive", Kind::Progressive},
        {"CMYK inverted, with Adobe's segment", Kind::AdobeCmyk},
        {"CMYK as amounts of ink, without it", Kind::PlainCmyk},
        {"YCCK", Kind::Ycck},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.why);
        MemoryStream stream(writeKind(row.kind));
        OwnedBitmap bitmap;
        ASSERT_EQ(GdipLoadImageFromStream(stream.get(), bitmap.out()), Ok);
        PixelFormat format = PixelFormatUndefined;
        EXPECT_EQ(GdipGetImagePixelFormat(bitmap.get(), &format), Ok);
        EXPECT_EQ(hex(format), hex(PixelFormat24bppRGB));
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 16; ++x) {
                ARGB actual = 0;
                ASSERT_EQ(GdipBitmapGetPixel(bitmap.get(), x, y, &actual), Ok);
                EXPECT_TRUE(near(actual, x < 8 ? 0xFFFF0000 : 0xFF7F7F7F)) << "at x " << x << ", y " << y;
            }
        }
    }
}

// An ICC profile in APP2 chunks comes back whole as property item 0x8773,
// also when it takes more than one chunk (65519 bytes each).
TEST_F(JpegCodec, EmbeddedProfileBecomesAPropertyItem)
{
    // 300 bytes fit in one APP2 chunk; 70000 exceeds 65519, so it needs two chunks that the
    // decoder must join.
    for (const std::size_t length : {std::size_t{300}, std::size_t{70000}}) {
        SCOPED_TRACE(length);
        Bytes profile(length);
        for (std::size_t at = 0; at < length; ++at)
            profile[at] = static_cast<std::uint8_t>(at * 7 + at / 251);
        std::unique_ptr<engine::Bitmap> bitmap;
        // Decoded through engine::decodeJpeg so the bitmap's property items can be read directly.
        ASSERT_EQ(engine::decodeJpeg(writeKind(Kind::Progressive, profile), bitmap), Ok);
        const engine::StoredProperty* property = bitmap->propertyItems().find(0x8773);
        ASSERT_NE(property, nullptr);
        // The profile is stored as raw bytes of the Undefined property type and must equal the
        // written profile exactly.
        EXPECT_EQ(property->type, PropertyTagTypeUndefined);
        EXPECT_TRUE(property->value == profile);
    }
    std::unique_ptr<engine::Bitmap> bitmap;
    ASSERT_EQ(engine::decodeJpeg(writeKind(Kind::Progressive), bitmap), Ok);
    // A file without a profile must yield no 0x8773 item at all.
    EXPECT_EQ(bitmap->propertyItems().find(0x8773), nullptr);
}

} // namespace
