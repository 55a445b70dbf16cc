/*
 * Builds the palettes that new indexed bitmaps start with, chooses which palette a conversion into
 * an indexed format matches against, and finds the nearest entry for a colour. standard() fills
 * the tables. forConversion() falls back to standard() whenever a bitmap's own palette cannot be
 * indexed by the target format. nearestIndex() is the per-colour search that writers of indexed
 * pixels rely on.
 */
#include "image/palette.h"

#include "image/color_math.h"

#include <algorithm>
#include <array>
#include <cassert>

namespace engine {

namespace {

constexpr std::array<ARGB, 16> systemColors = {
    0xFF000000,
    0xFF800000,
    0xFF008000,
    0xFF808000,
    0xFF000080,
    0xFF800080,
    0xFF008080,
    0xFF808080,
    0xFFC0C0C0,
    0xFFFF0000,
    0xFF00FF00,
    0xFFFFFF00,
    0xFF0000FF,
    0xFFFF00FF,
    0xFF00FFFF,
    0xFFFFFFFF,
};

// Where the colour cube starts in the halftone palette.
constexpr unsigned CubeStart = 40;

} // namespace

Palette Palette::standard(PixelFormat format)
{
    Palette palette;
    switch (format) {
    case PixelFormat1bppIndexed:
        palette.flags = PaletteFlagsGrayScale;
        palette.entries = {0xFF000000, 0xFFFFFFFF};
        break;
    case PixelFormat4bppIndexed:
        palette.entries.assign(systemColors.begin(), systemColors.end());
        break;
    case PixelFormat8bppIndexed:
        palette.flags = PaletteFlagsHalftone;
        palette.entries.assign(systemColors.begin(), systemColors.end());
        // Indices 16 to 39 are padded with opaque black so that the cube begins at CubeStart,
        // giving 16 + 24 + 216 = 256 entries in all.
        palette.entries.resize(CubeStart, 0xFF000000);
        for (std::uint32_t red = 0; red < 6; ++red)
            for (std::uint32_t green = 0; green < 6; ++green)
                for (std::uint32_t blue = 0; blue < 6; ++blue)
                    palette.entries.push_back(makeArgb(255, red * 0x33, green * 0x33, blue * 0x33));
        break;
    default:
        break;
    }
    return palette;
}

Palette Palette::forConversion(const Palette& own, PixelFormat format)
{
    // The format code's second byte is its bits per pixel (8 for 8bppIndexed, so up to 256 own
    // entries fit). A format of more than 8 bits always gets its standard palette.
    const unsigned bits = (static_cast<std::uint32_t>(format) >> 8) & 0xFF;
    if (!own.entries.empty() && bits <= 8 && own.entries.size() <= (std::size_t{1} << bits))
        return own;
    return standard(format);
}

std::uint8_t Palette::nearestIndex(ARGB color, std::size_t limit) const
{
    assert(!entries.empty());
    auto difference = [](std::uint32_t a, std::uint32_t b) {
        const int delta = static_cast<int>(a) - static_cast<int>(b);
        return static_cast<std::uint32_t>(delta * delta);
    };
    // No real sum reaches this start (the largest is 4 * 255 * 255 = 260100), so the first entry
    // always takes the lead.
    std::uint32_t best = 0xFFFFFFFFu;
    std::size_t bestIndex = 0;
    const std::size_t searched = std::min(entries.size(), limit);
    for (std::size_t index = 0; index < searched; ++index) {
        const ARGB entry = entries[index];
        const std::uint32_t distance = difference(alphaOf(color), alphaOf(entry)) +
            difference(redOf(color), redOf(entry)) + difference(greenOf(color), greenOf(entry)) +
            difference(blueOf(color), blueOf(entry));
        if (distance < best) {
            best = distance;
            bestIndex = index;
            // An exact match cannot be beaten, so the search stops early.
            if (distance == 0)
                break;
        }
    }
    return static_cast<std::uint8_t>(bestIndex);
}

} // namespace engine
