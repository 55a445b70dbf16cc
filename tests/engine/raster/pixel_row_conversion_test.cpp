// The whole-row conversions are vector code with their own arithmetic; each
// must give, for every pixel, what the plain per-pixel formula gives. Rows
// come from a fixed seed with the alpha values where rounding and shortcuts
// differ (0, 1, 254, 255) mixed in, at odd widths so the vector tails run,
// and at byte offsets that leave the pixels unaligned.

#include "image/color_math.h"
#include "image/pixel_conversion.h"

#include "pixel_expectations.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace engine {
namespace {

using raster_test::hex;

// `count` colours from a fixed seed; every fourth takes one of the alpha
// values that need care, the rest any alpha.
std::vector<ARGB> randomColors(int count, std::uint32_t seed)
{
    constexpr std::uint32_t specialAlphas[] = {0x00, 0x01, 0xFE, 0xFF};
    std::mt19937 generator(seed);
    std::vector<ARGB> colors(static_cast<std::size_t>(count));
    for (int index = 0; index < count; ++index) {
        ARGB color = generator();
        if (index % 4 == 1)
            color = (color & 0x00FFFFFFu) | (specialAlphas[(generator() >> 8) % 4] << 24);
        colors[static_cast<std::size_t>(index)] = color;
    }
    return colors;
}

// Widths around the vector lengths (4, 8, 16 pixels) and a long row.
constexpr int Widths[] = {1, 3, 4, 5, 7, 8, 9, 15, 16, 17, 31, 33, 63, 255, 1001};
// Byte offsets of the rows inside their buffers.
constexpr int Offsets[] = {0, 1, 3};

// A row's bytes placed at `offset` inside a larger buffer.
struct PlacedRow {
    std::vector<std::uint8_t> buffer;
    int offset;
    std::uint8_t* data() { return buffer.data() + offset; }
};

PlacedRow placed(const void* bytes, std::size_t size, int offset)
{
    PlacedRow row{std::vector<std::uint8_t>(size + static_cast<std::size_t>(offset) + 4, 0xCD), offset};
    std::memcpy(row.data(), bytes, size);
    return row;
}

ARGB argbAt(const std::uint8_t* row, int x)
{
    ARGB color;
    std::memcpy(&color, row + 4 * x, 4);
    return color;
}

using RowFunction = void (*)(const std::uint8_t*, std::uint8_t*, int);

// Runs a 32-bit to 32-bit row function on random rows and compares every
// pixel with `expected`, and checks no byte past the row was written.
void expectRowsMatch(RowFunction convert, ARGB (*expected)(ARGB), std::uint32_t seed)
{
    for (const int width : Widths) {
        for (const int offset : Offsets) {
            const std::vector<ARGB> colors = randomColors(width, seed + static_cast<std::uint32_t>(width));
            PlacedRow source = placed(colors.data(), colors.size() * 4, offset);
            PlacedRow target =
                placed(std::vector<std::uint8_t>(colors.size() * 4, 0xCD).data(), colors.size() * 4, (offset + 1) % 4);
            convert(source.data(), target.data(), width);
            int mismatches = 0;
            for (int x = 0; x < width && mismatches < 4; ++x) {
                if (argbAt(target.data(), x) != expected(colors[static_cast<std::size_t>(x)])) {
                    ++mismatches;
                    ADD_FAILURE() << "width " << width << ", offset " << offset << ", x " << x << ": from "
                                  << hex(colors[static_cast<std::size_t>(x)]) << " expected "
                                  << hex(expected(colors[static_cast<std::size_t>(x)])) << ", actual "
                                  << hex(argbAt(target.data(), x));
                }
            }
            for (int index = 0; index < 4; ++index)
                EXPECT_EQ(target.data()[width * 4 + index], 0xCD) << "width " << width << ": byte past the row";
        }
    }
}

TEST(PixelRowConversion, PremultiplyingRowsMatchesEachPixel)
{
    expectRowsMatch(
        premultiplyRow, [](ARGB color) { return premultiply(color); }, 17);
}

TEST(PixelRowConversion, UnpremultiplyingRowsMatchesEachPixel)
{
    expectRowsMatch(
        unpremultiplyRow, [](ARGB color) { return unpremultiply(color); }, 29);
}

// Every alpha with every channel value, in each channel position, through
// both row functions in one long row.
TEST(PixelRowConversion, EveryAlphaAndChannelPairMatchesThePlainFormulas)
{
    std::vector<ARGB> colors;
    for (std::uint32_t alpha = 0; alpha < 256; ++alpha)
        for (std::uint32_t channel = 0; channel < 256; ++channel)
            colors.push_back(makeArgb(alpha, channel, (channel * 7 + 3) & 0xFF, 255 - channel));
    std::vector<ARGB> premultiplied(colors.size());
    std::vector<ARGB> straight(colors.size());
    const auto count = static_cast<int>(colors.size());
    premultiplyRow(reinterpret_cast<const std::uint8_t*>(colors.data()),
        reinterpret_cast<std::uint8_t*>(premultiplied.data()), count);
    unpremultiplyRow(
        reinterpret_cast<const std::uint8_t*>(colors.data()), reinterpret_cast<std::uint8_t*>(straight.data()), count);
    int mismatches = 0;
    for (std::size_t index = 0; index < colors.size() && mismatches < 8; ++index) {
        if (premultiplied[index] != premultiply(colors[index])) {
            ++mismatches;
            ADD_FAILURE() << "premultiplying " << hex(colors[index]) << ": expected " << hex(premultiply(colors[index]))
                          << ", actual " << hex(premultiplied[index]);
        }
        if (straight[index] != unpremultiply(colors[index])) {
            ++mismatches;
            ADD_FAILURE() << "unpremultiplying " << hex(colors[index]) << ": expected "
                          << hex(unpremultiply(colors[index])) << ", actual " << hex(straight[index]);
        }
    }
}

// 24-bit rows are B, G, R bytes: packing drops alpha, unpacking makes the
// pixel opaque.
TEST(PixelRowConversion, Rgb24RowsMatchEachPixel)
{
    for (const int width : Widths) {
        for (const int offset : Offsets) {
            const std::vector<ARGB> colors = randomColors(width, 41 + static_cast<std::uint32_t>(width));
            const auto bytes = static_cast<std::size_t>(width) * 3;
            PlacedRow source = placed(colors.data(), colors.size() * 4, offset);
            PlacedRow packed = placed(std::vector<std::uint8_t>(bytes, 0xCD).data(), bytes, (offset + 2) % 4);
            packRgb24Row(source.data(), packed.data(), width);
            std::string mismatch;
            for (int x = 0; x < width && mismatch.empty(); ++x) {
                const ARGB color = colors[static_cast<std::size_t>(x)];
                const std::uint8_t* pixel = packed.data() + 3 * x;
                if (pixel[0] != blueOf(color) || pixel[1] != greenOf(color) || pixel[2] != redOf(color))
                    mismatch = "packing x " + std::to_string(x) + " of " + hex(color);
            }
            EXPECT_EQ(mismatch, "") << "width " << width << ", offset " << offset;
            EXPECT_EQ(packed.data()[bytes], 0xCD) << "width " << width << ": byte past the packed row";

            PlacedRow unpacked = placed(colors.data(), colors.size() * 4, (offset + 1) % 4);
            unpackRgb24Row(packed.data(), unpacked.data(), width);
            for (int x = 0; x < width && mismatch.empty(); ++x) {
                const ARGB color = colors[static_cast<std::size_t>(x)];
                if (argbAt(unpacked.data(), x) != (color | 0xFF000000u))
                    mismatch = "unpacking x " + std::to_string(x) + " of " + hex(color) + " gave " +
                        hex(argbAt(unpacked.data(), x));
            }
            EXPECT_EQ(mismatch, "") << "width " << width << ", offset " << offset;
            EXPECT_EQ(unpacked.data()[width * 4], 0xCD) << "width " << width << ": byte past the unpacked row";
        }
    }
}

// Stated bytes for a short row, so a fault common to the row function and
// the per-pixel formula still shows.
TEST(PixelRowConversion, KnownPixels)
{
    const ARGB straight[] = {0x80112233, 0x00ABCDEF, 0xFF123456, 0x01FFFFFF, 0xFE808080};
    const ARGB premultipliedExpected[] = {0x8009111A, 0x00000000, 0xFF123456, 0x01010101, 0xFE7F7F7F};
    ARGB premultiplied[5];
    premultiplyRow(reinterpret_cast<const std::uint8_t*>(straight), reinterpret_cast<std::uint8_t*>(premultiplied), 5);
    for (int x = 0; x < 5; ++x)
        EXPECT_EQ(hex(premultiplied[x]), hex(premultipliedExpected[x])) << "x " << x;

    const ARGB premultipliedSource[] = {0x8009111A, 0x00ABCDEF, 0x01010000, 0x02010203, 0xFE7F7F7F};
    const ARGB straightExpected[] = {0x80122234, 0x00000000, 0x01FF0000, 0x0280FFFF, 0xFE808080};
    ARGB read[5];
    unpremultiplyRow(
        reinterpret_cast<const std::uint8_t*>(premultipliedSource), reinterpret_cast<std::uint8_t*>(read), 5);
    for (int x = 0; x < 5; ++x)
        EXPECT_EQ(hex(read[x]), hex(straightExpected[x])) << "x " << x;
}

} // namespace
} // namespace engine
