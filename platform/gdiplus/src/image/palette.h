#pragma once

// The colour table of an indexed bitmap: the interface's ColorPalette
// (Flags, Count, Entries) held as a value.

#include <gdiplus/flat_types.h>

#include <cstdint>
#include <vector>

namespace engine {

struct Palette {
    UINT flags = 0;            // PaletteFlags bits
    std::vector<ARGB> entries; // at most 256

    // The palette a new bitmap of an indexed format starts with; empty for
    // any other format.
    //   1 bpp: black, white (GrayScale).
    //   4 bpp: the sixteen system colours in their usual order: black, the
    //          seven dark colours (0x80 channels: red, green, yellow, blue,
    //          magenta, cyan) and gray 0x808080, silver 0xC0C0C0, then the
    //          full colours red, lime, yellow, blue, magenta, cyan, white.
    //   8 bpp: the halftone palette (Halftone): the same sixteen system
    //          colours, 24 entries of opaque black held for system colours,
    //          and the 6 x 6 x 6 colour cube of channel levels 0x00, 0x33,
    //          0x66, 0x99, 0xCC, 0xFF from index 40, red varying slowest and
    //          blue fastest.
    static Palette standard(PixelFormat format);

    // The palette colours converted into the indexed format `format` are
    // matched against: `own` (a bitmap's palette, which a bitmap of any
    // format may be given) when it fits the format (not empty, at most one
    // entry per index value), else the format's standard palette.
    static Palette forConversion(const Palette& own, PixelFormat format);

    // The index of the entry nearest `color` (the smallest sum of squared
    // channel differences, alpha included; the lowest index among equals),
    // among the first `limit` entries: a palette may hold more entries than
    // a 1 or 4 bpp pixel can index, and those are never chosen. The palette
    // must not be empty.
    std::uint8_t nearestIndex(ARGB color, std::size_t limit = 256) const;

    // The entry at `index`, or opaque black for an index past the end (a
    // pixel written by a caller with a shorter palette set later).
    ARGB color(unsigned index) const { return index < entries.size() ? entries[index] : 0xFF000000u; }

    bool operator==(const Palette&) const = default;
};

} // namespace engine
