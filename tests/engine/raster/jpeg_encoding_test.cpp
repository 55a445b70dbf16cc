/*
 * Tests the engine's JPEG encoder through GdipSaveImageToStream. Each kind of stored pixel must be
 * written as the colour it shows, and indexed bitmaps through their own palette. Quality and
 * quantization tables must change the file size, resolution must land in the JFIF segment, the
 * transformation parameter must turn the output, and malformed parameters must be refused. fill
 * writes the source picture through a lock in the bitmap's own format. save and saveAtQuality
 * encode into a MemoryStream and return its bytes, which raster_test::decode reads back. within
 * then compares the result per channel with a tolerance, skipping pixels marked Unchecked, and
 * componentsOf reads the component count straight from the encoded bytes.
 */
#include "engine_fixture.h"
#include "memory_streams.h"
#include "pixel_expectations.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

namespace {

using raster_test::chrominanceCategory;
using raster_test::hex;
using raster_test::jpegEncoder;
using raster_test::luminanceCategory;
using raster_test::MemoryStream;
using raster_test::OwnedBitmap;
using raster_test::qualityCategory;
using raster_test::transformationCategory;

using Bytes = std::vector<std::uint8_t>;

class JpegEncoding : public EngineTest { };

// The parameter categories as the platform documents them.

// Writes each pixel's bytes in the bitmap's own format through a lock:
// `pixel(x, y, bytes)` fills one pixel (one byte for 8bpp indexed).
void fill(GpBitmap* bitmap, PixelFormat format, int width, int height,
    const std::function<void(int, int, std::uint8_t*)>& pixel)
{
    BitmapData data{};
    const GpRect all{0, 0, width, height};
    // Locked in the format the caller passes, which each caller gives as the bitmap's own, so the
    // bytes pixel writes are stored without conversion.
    ASSERT_EQ(GdipBitmapLockBits(bitmap, &all, ImageLockModeWrite, format, &data), Ok);
    // Bits 8 to 15 of a PixelFormat hold its bits per pixel; 24bppRGB gives 24 / 8 = 3 bytes, and
    // 8bppIndexed gives 1. Callers use only formats of whole bytes per pixel.
    const int bytes = static_cast<int>((format >> 8) & 0xFF) / 8;
    for (int y = 0; y < height; ++y) {
        // Each row starts at Scan0 plus y times Stride, since a row can be padded past width times
        // bytes.
        auto* row = static_cast<std::uint8_t*>(data.Scan0) + static_cast<std::ptrdiff_t>(y) * data.Stride;
        for (int x = 0; x < width; ++x)
            pixel(x, y, row + x * bytes);
    }
    // The writes reach the bitmap only once the lock is released.
    ASSERT_EQ(GdipBitmapUnlockBits(bitmap, &data), Ok);
}

// An EncoderParameters block of one parameter.
struct OneParameter {
    EncoderParameters list{};
    // EncoderParameters holds one Parameter inline, so a Count of 1 needs no extra storage. Only
    // the values pointer is kept, so the values must outlive the list.
    OneParameter(const GUID& category, ULONG type, ULONG count, void* values)
    {
        list.Count = 1;
        // EncoderParameter orders its fields as category, count, type and value, so count and type
        // are swapped from the constructor's order.
        list.Parameter[0] = EncoderParameter{category, count, type, values};
    }
};

Bytes save(GpImage* image, const EncoderParameters* parameters, GpStatus expected = Ok)
{
    MemoryStream stream;
    // The status is checked against the expected one, and the stream's bytes are returned even on
    // refusal, so callers can check that a refused save left the stream empty.
    EXPECT_EQ(GdipSaveImageToStream(image, stream.get(), &jpegEncoder, parameters), expected);
    return stream.contents();
}

Bytes saveAtQuality(GpImage* image, ULONG quality)
{
    // The pointer to the local quality stays valid because save runs before this function returns.
    OneParameter parameter(qualityCategory, EncoderParameterValueTypeLong, 1, &quality);
    return save(image, &parameter.list);
}

// Colour is kept at half resolution and smoothed across block edges when
// decoded, so beside a sharp colour edge it blends; checks skip there.
constexpr ARGB Unchecked = 0;

bool awayFromEdge(int coordinate)
{
    // The colour edge lies between 15 and 16; positions 14 to 17, two on each side, are skipped.
    return coordinate < 14 || coordinate > 17;
}

// Every pixel of `bitmap` within `tolerance` of `expected(x, y)` on each
// channel, except where that is Unchecked.
::testing::AssertionResult within(GpBitmap* bitmap, const std::function<ARGB(int, int)>& expected, int tolerance)
{
    UINT width = 0;
    UINT height = 0;
    GdipGetImageWidth(bitmap, &width);
    GdipGetImageHeight(bitmap, &height);
    // Tracks the largest difference over every pixel and channel, with its place, so a failure
    // reports the worst pixel rather than the first one.
    int worst = 0;
    std::string where;
    for (int y = 0; y < static_cast<int>(height); ++y) {
        for (int x = 0; x < static_cast<int>(width); ++x) {
            ARGB actual = 0;
            if (GdipBitmapGetPixel(bitmap, x, y, &actual) != Ok)
                return ::testing::AssertionFailure() << "GetPixel failed";
            const ARGB wanted = expected(x, y);
            if (wanted == Unchecked)
                continue;
            for (int shift : {24, 16, 8, 0}) {
                const int difference =
                    std::abs(static_cast<int>((actual >> shift) & 0xFF) - static_cast<int>((wanted >> shift) & 0xFF));
                if (difference > worst) {
                    worst = difference;
                    where = "at x " + std::to_string(x) + ", y " + std::to_string(y) + ": expected " + hex(wanted) +
                        ", actual " + hex(actual);
                }
            }
        }
    }
    // Passes only when even the worst channel difference is within tolerance.
    if (worst <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "a channel differs by " << worst << " " << where;
}

// The number of components the file's frame header declares.
int componentsOf(const Bytes& file)
{
    // Scans past the start marker for FF C0, C1 or C2, the baseline, extended and progressive
    // frame headers. The component count sits 9 bytes after the marker: 2 for the marker, 2 for
    // length, 1 for precision, 2 for height and 2 for width. The bound keeps that byte inside the
    // file.
    for (std::size_t at = 2; at + 9 < file.size(); ++at) {
        if (file[at] == 0xFF && (file[at + 1] == 0xC0 || file[at + 1] == 0xC1 || file[at + 1] == 0xC2))
            return file[at + 9];
    }
    // Zero when no frame header is found, which no case expects, so the check then fails.
    return 0;
}

struct FlatCase {
    const char* why;
    PixelFormat format;
    std::function<void(int, int, std::uint8_t*)> pixel;
    ARGB expected;
    // The number of components the encoded file should declare: 3 for colour, 1 for grey.
    int components;
};

// Every stored kind of pixel becomes the colour it shows, without its alpha:
// a flat colour comes back within 2 of each channel at quality 100.
TEST_F(JpegEncoding, FlatColoursOfEveryKindComeBackAtFullQuality)
{
    const FlatCase cases[] = {
        {"24bppRGB", PixelFormat24bppRGB,
            [](int, int, std::uint8_t* bytes) {
                // 24bppRGB stores blue, green, red in memory, so CC 66 33 is 0xFF3366CC.
                bytes[0] = 0xCC;
                bytes[1] = 0x66;
                bytes[2] = 0x33;
            },
            0xFF3366CC, 3},
        {"32bppARGB half transparent: the straight colour, opaque", PixelFormat32bppARGB,
            [](int, int, std::uint8_t* bytes) {
                // Alpha 0x80 is dropped: the straight colour is expected back fully opaque.
                const ARGB color = 0x803366CC;
                std::memcpy(bytes, &color, 4);
            },
            0xFF3366CC, 3},
        {"32bppPARGB half transparent: unpremultiplied", PixelFormat32bppPARGB,
            [](int, int, std::uint8_t* bytes) {
                // Unpremultiplying by alpha 0x80 roughly doubles each channel: 0x20, 0x40 and 0x60
                // become about 0x40, 0x80 and 0xC0, well within the tolerance of 2.
                const ARGB color = 0x80204060;
                std::memcpy(bytes, &color, 4);
            },
            0xFF4080C0, 3},
        {"16bppGrayScale: one grey channel", PixelFormat16bppGrayScale,
            [](int, int, std::uint8_t* bytes) {
                // A 16-bit grey of 0x9090 is expected as 8-bit 0x90, written as a single
                // component.
                const std::uint16_t gray = 0x9090;
                std::memcpy(bytes, &gray, 2);
            },
            0xFF909090, 1},
        {"16bppRGB565", PixelFormat16bppRGB565,
            [](int, int, std::uint8_t* bytes) {
                // All five red bits set expand to 0xFF red.
                const std::uint16_t color = 0xF800; // pure red
                std::memcpy(bytes, &color, 2);
            },
            0xFFFF0000, 3},
    };
    for (const FlatCase& test : cases) {
        SCOPED_TRACE(test.why);
        // 24x17 is not a multiple of the 8 or 16 pixel blocks, so partly filled blocks at the
        // right and bottom edges are exercised.
        OwnedBitmap bitmap(24, 17, test.format);
        ASSERT_EQ(bitmap.status(), Ok);
        fill(bitmap.get(), test.format, 24, 17, test.pixel);
        const Bytes file = saveAtQuality(bitmap.get(), 100);
        ASSERT_GT(file.size(), 4u);
        // Every JPEG file starts with the start-of-image marker FF D8.
        EXPECT_EQ(file[0], 0xFF);
        EXPECT_EQ(file[1], 0xD8);
        EXPECT_EQ(componentsOf(file), test.components);
        OwnedBitmap decoded;
        ASSERT_EQ(raster_test::decode(file, decoded), Ok);
        EXPECT_TRUE(within(
            decoded.get(), [&](int, int) { return test.expected; }, 2));
    }
}

// An indexed bitmap is written with its own palette's colours.
TEST_F(JpegEncoding, IndexedBitmapsShowTheirOwnPalette)
{
    OwnedBitmap bitmap(32, 16, PixelFormat8bppIndexed);
    ASSERT_EQ(bitmap.status(), Ok);
    // Laid out like ColorPalette, with room for exactly the two entries used.
    struct {
        UINT Flags;
        UINT Count;
        ARGB Entries[2];
    } palette{0, 2, {0xFF102030, 0xFFE0C0A0}};
    ASSERT_EQ(GdipSetImagePalette(bitmap.get(), reinterpret_cast<ColorPalette*>(&palette)), Ok);
    // Left half entry 0, right half entry 1.
    fill(bitmap.get(), PixelFormat8bppIndexed, 32, 16,
        [](int x, int, std::uint8_t* bytes) { bytes[0] = x < 16 ? 0 : 1; });
    OwnedBitmap decoded;
    ASSERT_EQ(raster_test::decode(saveAtQuality(bitmap.get(), 100), decoded), Ok);
    EXPECT_TRUE(within(
        decoded.get(), [](int x, int) { return awayFromEdge(x) ? (x < 16 ? 0xFF102030 : 0xFFE0C0A0) : Unchecked; }, 3));
}

void gradient(int x, int y, std::uint8_t* bytes)
{
    bytes[0] = 0x80;                             // blue
    // Steps of 8 across 32 pixels cover 0 to 248 on the green (down) and red (across) channels, in
    // memory order blue, green, red.
    bytes[1] = static_cast<std::uint8_t>(y * 8); // green
    bytes[2] = static_cast<std::uint8_t>(x * 8); // red
}

ARGB gradientColor(int x, int y)
{
    // The ARGB that gradient writes; for example, x 31 and y 2 give red 0xF8, green 0x10 and blue
    // 0x80, that is 0xFFF81080.
    return 0xFF000000u | static_cast<ARGB>(x * 8) << 16 | static_cast<ARGB>(y * 8) << 8 | 0x80;
}

// A smooth gradient survives the default quality closely; the default is
// the quality 75 the platform documents.
TEST_F(JpegEncoding, GradientAtTheDefaultQuality)
{
    OwnedBitmap bitmap(32, 32, PixelFormat24bppRGB);
    fill(bitmap.get(), PixelFormat24bppRGB, 32, 32, gradient);
    const Bytes defaults = save(bitmap.get(), nullptr);
    // The two files must be byte-identical, not just similar.
    EXPECT_EQ(defaults, saveAtQuality(bitmap.get(), 75)) << "no parameters means quality 75";
    OwnedBitmap decoded;
    ASSERT_EQ(raster_test::decode(defaults, decoded), Ok);
    // A tolerance of 12 leaves room for quality-75 loss on a smooth picture.
    EXPECT_TRUE(within(decoded.get(), gradientColor, 12));
}

// Lower quality gives a smaller file; quality 0 is allowed.
TEST_F(JpegEncoding, FilesShrinkWithQuality)
{
    OwnedBitmap bitmap(64, 64, PixelFormat24bppRGB);
    // A busy picture, so quantization has detail to take away.
    fill(bitmap.get(), PixelFormat24bppRGB, 64, 64, [](int x, int y, std::uint8_t* bytes) {
        // Channels of unrelated arithmetic give high-frequency detail, so each quality level
        // changes the file size.
        bytes[0] = static_cast<std::uint8_t>((x * 37 + y * 11) & 0xFF);
        bytes[1] = static_cast<std::uint8_t>((x * x + y * 5) & 0xFF);
        bytes[2] = static_cast<std::uint8_t>((x * y * 3) & 0xFF);
    });
    const std::size_t best = saveAtQuality(bitmap.get(), 100).size();
    const std::size_t usual = saveAtQuality(bitmap.get(), 75).size();
    const std::size_t poor = saveAtQuality(bitmap.get(), 10).size();
    const std::size_t worst = saveAtQuality(bitmap.get(), 0).size();
    EXPECT_GT(best, usual);
    EXPECT_GT(usual, poor);
    // Between quality 10 and 0 the sizes may tie, so only "not larger" is required there.
    EXPECT_GE(poor, worst);
    EXPECT_GT(worst, 0u);
}

TEST_F(JpegEncoding, ResolutionTravelsInTheFile)
{
    OwnedBitmap bitmap(8, 8, PixelFormat24bppRGB);
    // Different horizontal and vertical values, so swapped axes would show.
    ASSERT_EQ(GdipBitmapSetResolution(bitmap.get(), 150.0f, 300.0f), Ok);
    const Bytes file = save(bitmap.get(), nullptr);
    // The JFIF segment follows the start marker: units at 13, densities
    // big-endian at 14 and 16.
    ASSERT_GT(file.size(), 18u);
    // Byte offsets: start marker at 0, APP0 marker at 2, length at 4, "JFIF" and its terminator at
    // 6 to 10, version at 11, units at 13, densities at 14 and 16; the 5-byte compare includes the
    // terminator.
    EXPECT_EQ(std::memcmp(&file[6], "JFIF", 5), 0);
    EXPECT_EQ(file[13], 1) << "dots per inch";
    EXPECT_EQ(file[14] << 8 | file[15], 150);
    EXPECT_EQ(file[16] << 8 | file[17], 300);
    OwnedBitmap decoded;
    ASSERT_EQ(raster_test::decode(file, decoded), Ok);
    REAL horizontal = 0;
    REAL vertical = 0;
    EXPECT_EQ(GdipGetImageHorizontalResolution(decoded.get(), &horizontal), Ok);
    EXPECT_EQ(GdipGetImageVerticalResolution(decoded.get(), &vertical), Ok);
    // Whole-number densities survive the file exactly, so exact equality is expected.
    EXPECT_EQ(horizontal, 150.0f);
    EXPECT_EQ(vertical, 300.0f);
}

// A 32x16 picture, left half red and right half blue (each half whole
// 16x16 blocks, the unit of subsampled colour), turned as asked.
TEST_F(JpegEncoding, TransformationTurnsThePicture)
{
    const struct {
        const char* why;
        ULONG value;
        UINT width, height;
        ARGB (*expected)(int x, int y);
    } cases[] = {
        {"a quarter turn clockwise puts the left half on top", EncoderValueTransformRotate90, 16, 32,
            [](int, int y) -> ARGB { return awayFromEdge(y) ? (y < 16 ? 0xFFFF0000 : 0xFF0000FF) : Unchecked; }},
        {"a half turn swaps the halves", EncoderValueTransformRotate180, 32, 16,
            [](int x, int) -> ARGB { return awayFromEdge(x) ? (x < 16 ? 0xFF0000FF : 0xFFFF0000) : Unchecked; }},
        {"three quarters puts the left half below", EncoderValueTransformRotate270, 16, 32,
            [](int, int y) -> ARGB { return awayFromEdge(y) ? (y < 16 ? 0xFF0000FF : 0xFFFF0000) : Unchecked; }},
        {"a horizontal flip mirrors the columns", EncoderValueTransformFlipHorizontal, 32, 16,
            [](int x, int) -> ARGB { return awayFromEdge(x) ? (x < 16 ? 0xFF0000FF : 0xFFFF0000) : Unchecked; }},
        {"a vertical flip keeps these halves", EncoderValueTransformFlipVertical, 32, 16,
            [](int x, int) -> ARGB { return awayFromEdge(x) ? (x < 16 ? 0xFFFF0000 : 0xFF0000FF) : Unchecked; }},
    };
    // Distinct resolutions, so the test can see whether a turn swaps them.
    OwnedBitmap bitmap(32, 16, PixelFormat24bppRGB);
    ASSERT_EQ(GdipBitmapSetResolution(bitmap.get(), 100.0f, 200.0f), Ok);
    // In blue, green, red byte order the left half is pure red and the right half pure blue.
    fill(bitmap.get(), PixelFormat24bppRGB, 32, 16, [](int x, int, std::uint8_t* bytes) {
        bytes[0] = x < 16 ? 0x00 : 0xFF;
        bytes[1] = 0x00;
        bytes[2] = x < 16 ? 0xFF : 0x00;
    });
    for (const auto& test : cases) {
        SCOPED_TRACE(test.why);
        ULONG value = test.value;
        OneParameter parameter(transformationCategory, EncoderParameterValueTypeLong, 1, &value);
        OwnedBitmap decoded;
        ASSERT_EQ(raster_test::decode(save(bitmap.get(), &parameter.list), decoded), Ok);
        UINT width = 0;
        UINT height = 0;
        EXPECT_EQ(GdipGetImageWidth(decoded.get(), &width), Ok);
        EXPECT_EQ(GdipGetImageHeight(decoded.get(), &height), Ok);
        EXPECT_EQ(width, test.width);
        EXPECT_EQ(height, test.height);
        REAL horizontal = 0;
        EXPECT_EQ(GdipGetImageHorizontalResolution(decoded.get(), &horizontal), Ok);
        // A width of 16 means a quarter turn, which swaps the axes, so the horizontal resolution
        // becomes the old vertical 200.
        EXPECT_EQ(horizontal, test.width == 16 ? 200.0f : 100.0f) << "the resolutions turn with the axes";
        // At the default quality each flat half comes back within a few steps.
        EXPECT_TRUE(within(decoded.get(), test.expected, 4));
    }
    // The transformation applies only to the encoded file; pixel 0,0 of the source is still the
    // red of the left half.
    EXPECT_TRUE(raster_test::pixelIs(bitmap.get(), 0, 0, 0xFFFF0000)) << "the bitmap itself is not turned";
}

// Tables of steps replace the quality's: all ones keep a flat picture
// exact, and a coarse luminance table makes a smaller file.
TEST_F(JpegEncoding, QuantizationTablesAreUsed)
{
    OwnedBitmap bitmap(32, 32, PixelFormat24bppRGB);
    fill(bitmap.get(), PixelFormat24bppRGB, 32, 32, gradient);
    // Steps of 1 keep almost every coefficient, while steps of 200 discard most of them.
    std::uint16_t fine[64];
    std::uint16_t coarse[64];
    std::fill(std::begin(fine), std::end(fine), std::uint16_t{1});
    std::fill(std::begin(coarse), std::end(coarse), std::uint16_t{200});
    OneParameter fineLuminance(luminanceCategory, EncoderParameterValueTypeShort, 64, fine);
    OneParameter coarseLuminance(luminanceCategory, EncoderParameterValueTypeShort, 64, coarse);
    OneParameter coarseChrominance(chrominanceCategory, EncoderParameterValueTypeShort, 64, coarse);
    const Bytes precise = save(bitmap.get(), &fineLuminance.list);
    // A coarse table for either luminance or chrominance must give a smaller file than the fine
    // luminance table.
    EXPECT_GT(precise.size(), save(bitmap.get(), &coarseLuminance.list).size());
    EXPECT_GT(precise.size(), save(bitmap.get(), &coarseChrominance.list).size());
}

// A known parameter with the wrong type, count or value refuses the save
// and writes nothing; an unknown category is ignored.
TEST_F(JpegEncoding, BadParametersAreRefused)
{
    // Shared by several cases; each case's type and count decide how much of it is read.
    ULONG values[2] = {50, 60};
    ULONG tooHigh = 101;
    // Valid values from other enumerations, so the transformation must be checked against the
    // turns and flips only.
    ULONG notATurn = EncoderValueRenderProgressive;
    ULONG frame = EncoderValueMultiFrame;
    std::uint16_t shortTable[63] = {};
    std::fill(std::begin(shortTable), std::end(shortTable), std::uint16_t{4});
    std::uint16_t zeroStep[64] = {};
    std::uint16_t wideStep[64] = {};
    // 256 is one past the largest step the cases accept.
    std::fill(std::begin(wideStep), std::end(wideStep), std::uint16_t{256});
    // A category the encoder does not know; it is expected to be ignored and the save to succeed.
    const GUID unknown{0x12345678, 0x1234, 0x1234, {1, 2, 3, 4, 5, 6, 7, 8}};
    const struct {
        const char* why;
        GUID category;
        ULONG type;
        ULONG count;
        void* values;
        GpStatus expected;
    } cases[] = {
        {"quality as a range", qualityCategory, EncoderParameterValueTypeLongRange, 1, values, InvalidParameter},
        {"quality as a Short", qualityCategory, EncoderParameterValueTypeShort, 1, values, InvalidParameter},
        {"two qualities", qualityCategory, EncoderParameterValueTypeLong, 2, values, InvalidParameter},
        {"no quality value", qualityCategory, EncoderParameterValueTypeLong, 0, values, InvalidParameter},
        {"quality without its value", qualityCategory, EncoderParameterValueTypeLong, 1, nullptr, InvalidParameter},
        {"quality above 100", qualityCategory, EncoderParameterValueTypeLong, 1, &tooHigh, InvalidParameter},
        {"a render method as a turn", transformationCategory, EncoderParameterValueTypeLong, 1, &notATurn,
            InvalidParameter},
        {"a save flag as a turn", transformationCategory, EncoderParameterValueTypeLong, 1, &frame, InvalidParameter},
        {"a turn as a Byte", transformationCategory, EncoderParameterValueTypeByte, 1, values, InvalidParameter},
        {"63 steps", luminanceCategory, EncoderParameterValueTypeShort, 63, shortTable, InvalidParameter},
        {"a zero step", chrominanceCategory, EncoderParameterValueTypeShort, 64, zeroStep, InvalidParameter},
        {"a step past 255", luminanceCategory, EncoderParameterValueTypeShort, 64, wideStep, InvalidParameter},
        {"steps as Longs", luminanceCategory, EncoderParameterValueTypeLong, 64, values, InvalidParameter},
        {"an unknown category", unknown, EncoderParameterValueTypeLong, 1, values, Ok},
    };
    OwnedBitmap bitmap(8, 8, PixelFormat24bppRGB);
    for (const auto& test : cases) {
        SCOPED_TRACE(test.why);
        OneParameter parameter(test.category, test.type, test.count, test.values);
        const Bytes file = save(bitmap.get(), &parameter.list, test.expected);
        // A refused save must leave the stream empty, and an accepted one must write a file.
        EXPECT_EQ(file.empty(), test.expected != Ok);
    }
}

// Of two parameters of one category, the later counts; an empty list is
// the defaults.
TEST_F(JpegEncoding, ParameterListsOfSeveralEntries)
{
    OwnedBitmap bitmap(32, 32, PixelFormat24bppRGB);
    fill(bitmap.get(), PixelFormat24bppRGB, 32, 32, gradient);
    // Laid out like EncoderParameters but with two inline entries, which is why it is cast when
    // passed.
    struct {
        UINT Count;
        EncoderParameter Parameter[2];
    } two{};
    ULONG low = 5;
    ULONG high = 95;
    two.Count = 2;
    two.Parameter[0] = EncoderParameter{qualityCategory, 1, EncoderParameterValueTypeLong, &low};
    two.Parameter[1] = EncoderParameter{qualityCategory, 1, EncoderParameterValueTypeLong, &high};
    // The later quality, 95, decides; the file must be byte-identical to a save at 95.
    EXPECT_EQ(save(bitmap.get(), reinterpret_cast<EncoderParameters*>(&two)), saveAtQuality(bitmap.get(), 95));
    EncoderParameters none{};
    // A list with a Count of 0 must give the same bytes as passing no list.
    EXPECT_EQ(save(bitmap.get(), &none), save(bitmap.get(), nullptr));
}

} // namespace
