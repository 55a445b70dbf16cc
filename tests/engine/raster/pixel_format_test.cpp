/*
 * Checks the pixel format descriptors and the conversions between packed pixels in memory and ARGB
 * values. It covers where each channel lands when a single pixel is stored, which properties a
 * descriptor reports for its code, and whether rows survive a storeRow then loadRow round trip. It
 * also checks that the bulk premultiplied row read agrees with unpremultiply on every alpha and
 * channel pair. Each test looks a descriptor up by code and compares results as hex or byte text,
 * so a failure prints the values involved.
 */
#include "image/pixel_format.h"

#include "image/color_math.h"

#include "pixel_expectations.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace engine {
namespace {

using raster_test::hex;

// Writes each byte as two uppercase hex digits and a space, so comparing two such strings shows
// every differing byte in the failure message; piece holds two digits, the space and the
// terminator.
std::string bytesText(const std::uint8_t* bytes, std::size_t count)
{
    std::string text;
    for (std::size_t index = 0; index < count; ++index) {
        char piece[4];
        std::snprintf(piece, sizeof piece, "%02X ", bytes[index]);
        text += piece;
    }
    return text;
}

struct LayoutCase {
    PixelFormat format;
    ARGB color;
    std::vector<std::uint8_t> bytes; // the pixel in memory order
};

// Where each channel lands in memory, with distinct channel values so that
// a swap shows.
TEST(PixelFormat, ChannelsLandWhereTheFormatSays)
{
    // For example, 16bppRGB555 red 0xFFFF0000 packs to 0x1F << 10 = 0x7C00, stored low byte first
    // as 00 7C; in the 64bpp row, alpha 0x80 widens to 0x8080 by repeating the byte.
    const LayoutCase cases[] = {
        {PixelFormat32bppARGB, 0x80112233, {0x33, 0x22, 0x11, 0x80}},
        {PixelFormat32bppPARGB, 0xFFFF8000, {0x00, 0x80, 0xFF, 0xFF}},
        {PixelFormat32bppRGB, 0x80112233, {0x33, 0x22, 0x11, 0xFF}},
        {PixelFormat24bppRGB, 0xFF112233, {0x33, 0x22, 0x11}},
        {PixelFormat16bppRGB555, 0xFFFF0000, {0x00, 0x7C}},
        {PixelFormat16bppRGB555, 0xFF0000FF, {0x1F, 0x00}},
        {PixelFormat16bppRGB565, 0xFF00FF00, {0xE0, 0x07}},
        {PixelFormat16bppARGB1555, 0xFFFF0000, {0x00, 0xFC}},
        {PixelFormat16bppGrayScale, 0xFFFFFFFF, {0xFF, 0xFF}},
        {PixelFormat48bppRGB, 0xFFFF0000, {0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF}},
        {PixelFormat64bppARGB, 0x800000FF, {0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x80, 0x80}},
    };
    for (const LayoutCase& row : cases) {
        const PixelFormatDescriptor* format = findPixelFormat(row.format);
        ASSERT_NE(format, nullptr);
        SCOPED_TRACE(format->name);
        ASSERT_EQ(format->bytesPerPixel(), row.bytes.size());
        // Eight bytes fit the widest format here (64bpp); only the first bytesPerPixel bytes are
        // compared.
        std::uint8_t pixel[8] = {};
        storePixel(*format, pixel, row.color);
        EXPECT_EQ(bytesText(pixel, row.bytes.size()), bytesText(row.bytes.data(), row.bytes.size()));
    }
}

TEST(PixelFormat, DescriptorsReadTheirPropertiesFromTheCode)
{
    const PixelFormatDescriptor& argb = pixelFormat(PixelFormat32bppARGB);
    EXPECT_EQ(argb.bitsPerPixel(), 32u);
    EXPECT_TRUE(argb.hasAlpha());
    EXPECT_FALSE(argb.premultiplied());
    EXPECT_TRUE(pixelFormat(PixelFormat64bppPARGB).premultiplied());
    EXPECT_TRUE(pixelFormat(PixelFormat48bppRGB).extended());
    EXPECT_TRUE(pixelFormat(PixelFormat4bppIndexed).indexed());
    EXPECT_TRUE(pixelFormat(PixelFormat4bppIndexed).stored()) << "indexed bitmaps are kept with their palette";
    EXPECT_FALSE(pixelFormat(PixelFormat32bppCMYK).stored());
    // A code that equals no descriptor's code yields null rather than a near match.
    EXPECT_EQ(findPixelFormat(0x0026200B), nullptr) << "a code must match a format exactly";
}

// Opaque colours whose channels a format can hold come back exactly.
TEST(PixelFormat, OpaqueColoursRoundTripExactly)
{
    const ARGB colours[] = {0xFF000000, 0xFFFFFFFF, 0xFF123456, 0xFFFEDCBA, 0xFF7F8081};
    for (PixelFormat code : {PixelFormat24bppRGB, PixelFormat32bppRGB, PixelFormat32bppARGB, PixelFormat32bppPARGB,
             PixelFormat48bppRGB, PixelFormat64bppARGB, PixelFormat64bppPARGB}) {
        const PixelFormatDescriptor& format = pixelFormat(code);
        SCOPED_TRACE(format.name);
        // The row is sized as colour count times bytesPerPixel, so each format packs the same five
        // colours.
        std::vector<std::uint8_t> row(std::size(colours) * format.bytesPerPixel());
        std::vector<ARGB> back(std::size(colours));
        storeRow(format, colours, row.data(), static_cast<int>(std::size(colours)));
        loadRow(format, row.data(), back.data(), static_cast<int>(back.size()));
        for (std::size_t index = 0; index < back.size(); ++index)
            EXPECT_EQ(hex(back[index]), hex(colours[index]));
    }
}

// Every 5- and 6-bit value widens to 8 bits and narrows back to itself.
TEST(PixelFormat, SixteenBitChannelsRoundTripThroughEightBits)
{
    const PixelFormatDescriptor& format = pixelFormat(PixelFormat16bppRGB565);
    // Stepping by 7 samples 9363 words (0, 7, …, 65534); each word is split into low then high
    // byte, the little-endian order the layout table shows.
    for (std::uint32_t word = 0; word < 0x10000; word += 7) {
        const std::uint8_t pixel[2] = {static_cast<std::uint8_t>(word), static_cast<std::uint8_t>(word >> 8)};
        const ARGB color = loadPixel(format, pixel);
        std::uint8_t back[2] = {};
        storePixel(format, back, color);
        // ASSERT stops at the first word that fails, and hex(color) shows what it decoded to.
        ASSERT_EQ(bytesText(back, 2), bytesText(pixel, 2)) << hex(color);
    }
}

// The bulk premultiplied read divides by multiplying with a reciprocal; it
// must agree with the plain division for every alpha and channel value,
// including channels above alpha (which saturate).
TEST(PixelFormat, PremultipliedRowsReadAsThePlainDivisionGives)
{
    const PixelFormatDescriptor& format = pixelFormat(PixelFormat32bppPARGB);
    std::vector<ARGB> pixels;
    for (std::uint32_t alpha = 0; alpha < 256; ++alpha)
        for (std::uint32_t channel = 0; channel < 256; ++channel)
            pixels.push_back(makeArgb(alpha, channel, 255 - channel, channel / 2));
    std::vector<ARGB> read(pixels.size());
    // The ARGB values are read as raw bytes, relying on the 32bpp PARGB layout matching a
    // little-endian ARGB word (blue first, alpha last).
    loadRow(format, reinterpret_cast<const std::uint8_t*>(pixels.data()), read.data(), static_cast<int>(read.size()));
    int mismatches = 0;
    // Reporting stops after eight mismatches so a systematic error does not flood the log with
    // 65536 failures.
    for (std::size_t index = 0; index < pixels.size() && mismatches < 8; ++index) {
        if (read[index] != unpremultiply(pixels[index])) {
            ++mismatches;
            ADD_FAILURE() << hex(pixels[index]) << ": expected " << hex(unpremultiply(pixels[index])) << ", actual "
                          << hex(read[index]);
        }
    }
}

} // namespace
} // namespace engine
