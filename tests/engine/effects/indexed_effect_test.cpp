// Effects on an indexed bitmap with a palette of its own: regions that
// start inside a byte, pixels outside them keeping their indices, pixels
// inside matched against the bitmap's palette rather than the format's
// standard one.

#include "effect_fixture.h"

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace effect_test;

class IndexedEffect : public EngineTest { };

// Eight colours far from the standard 4-bit palette. Swapping red and blue
// turns 0 and 1, 2 and 3, 4 and 5 into each other; 6 and 7 turn into
// colours whose nearest entries are themselves. Adding 16 to every channel
// brings 0 nearest to 4, 1 to 5 and 6 to 0; the others stay.
struct EightColours {
    UINT flags = 0;
    UINT count = 8;
    ARGB entries[8] = {0xFF112233, 0xFF332211, 0xFF405060, 0xFF605040, 0xFF102040, 0xFF402010, 0xFF0A0B0C, 0xFFC08070};
};

ColorMatrix swappingRedAndBlue()
{
    ColorMatrix matrix{};
    matrix.m[0][2] = 1.0f;
    matrix.m[2][0] = 1.0f;
    matrix.m[1][1] = 1.0f;
    matrix.m[3][3] = 1.0f;
    return matrix;
}

std::string bytesInHex(const std::vector<std::uint8_t>& bytes)
{
    std::string text;
    char digits[8];
    for (std::uint8_t byte : bytes) {
        std::snprintf(digits, sizeof digits, "%02X ", byte);
        text += digits;
    }
    return text;
}

struct RegionCase {
    const char* why;
    std::function<EffectOwner()> effect;
    GpRect region;
    std::vector<std::uint8_t> after; // both rows of indices, 4 bytes each
};

// An 8 x 2 bitmap at 4 bits per pixel over our own bytes: indices 0 to 7 in
// the first row, 7 to 0 in the second.
TEST_F(IndexedEffect, RegionsInsideABytePickFromTheBitmapsOwnPalette)
{
    const std::vector<std::uint8_t> before = {0x01, 0x23, 0x45, 0x67, 0x76, 0x54, 0x32, 0x10};
    const RegionCase cases[] = {
        {"swapping red and blue from x = 1, both rows",
            [] { return effectWith(ids::ColorMatrixEffectGuid, swappingRedAndBlue()); }, {1, 0, 3, 2},
            {0x00, 0x32, 0x45, 0x67, 0x76, 0x45, 0x32, 0x10}},
        {"swapping red and blue from x = 3 to x = 6, first row",
            [] { return effectWith(ids::ColorMatrixEffectGuid, swappingRedAndBlue()); }, {3, 0, 4, 1},
            {0x01, 0x22, 0x54, 0x67, 0x76, 0x54, 0x32, 0x10}},
        {"brightness +16 from x = 3 to x = 6, both rows: nearest entries, not exact ones",
            [] {
                return effectWith(ids::BrightnessContrastEffectGuid, BrightnessContrastParams{16, 0});
            },
            {3, 0, 4, 2}, {0x01, 0x23, 0x45, 0x07, 0x76, 0x54, 0x32, 0x50}},
    };
    for (const RegionCase& row : cases) {
        SCOPED_TRACE(row.why);
        std::vector<std::uint8_t> indices = before;
        GpBitmap* created = nullptr;
        ASSERT_EQ(GdipCreateBitmapFromScan0(8, 2, 4, PixelFormat4bppIndexed, indices.data(), &created), Ok);
        BitmapOwner bitmap(created);
        const EightColours palette;
        ASSERT_EQ(GdipSetImagePalette(bitmap.get(), reinterpret_cast<const ColorPalette*>(&palette)), Ok);
        EffectOwner effect = row.effect();
        GpRect region = row.region;
        ASSERT_EQ(GdipBitmapApplyEffect(bitmap.get(), effect.get(), &region, FALSE, nullptr, nullptr), Ok);
        EXPECT_EQ(bytesInHex(indices), bytesInHex(row.after));
    }
}

} // namespace
