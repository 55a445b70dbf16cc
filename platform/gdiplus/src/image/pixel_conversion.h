#pragma once

// Runs of pixels of any kept format, the indexed ones through their
// palette, to and from straight ARGB, and from one format to another.
// Pixels are addressed by their column inside a row, since the pixels of
// the 1- and 4-bit formats do not start on byte boundaries.

#include "image/palette.h"
#include "image/pixel_format.h"

#include <gdiplus/flat_types.h>

#include <cstdint>

namespace engine {

// Whole rows between the common 32-bit formats and 24bppRGB, the bulk of
// locks, clones and codecs. Each gives exactly what converting pixel by
// pixel with image/color_math.h gives; they are written as plain loops
// without per-pixel branches so the compiler turns them into vector code.
// Pointers need no alignment; source and target must not overlap.

// Straight ARGB to premultiplied: premultiply() on each pixel.
void premultiplyRow(const std::uint8_t* source, std::uint8_t* target, int count);

// Premultiplied to straight ARGB: unpremultiply() on each pixel.
void unpremultiplyRow(const std::uint8_t* source, std::uint8_t* target, int count);

// ARGB to 24bppRGB bytes (B, G, R), alpha dropped.
void packRgb24Row(const std::uint8_t* source, std::uint8_t* target, int count);

// 24bppRGB bytes to opaque ARGB.
void unpackRgb24Row(const std::uint8_t* source, std::uint8_t* target, int count);

// A row of pixels in a format, with the palette an indexed format reads
// through (ignored otherwise).
struct PixelRow {
    const PixelFormatDescriptor& format;
    const Palette& palette;
};

// Pixels left <= x < left + count of `row` to straight ARGB.
void readPixels(const PixelRow& layout, const std::uint8_t* row, int left, int count, ARGB* target);

// Straight ARGB into pixels left <= x < left + count of `row`; the bits of
// the row's other pixels are kept. An indexed format takes the nearest
// palette entry (the palette must not be empty).
void writePixels(const PixelRow& layout, std::uint8_t* row, int left, int count, const ARGB* source);

// Converts pixels sourceLeft.. of `source` into pixels targetLeft.. of
// `target`. `scratch` holds at least `count` ARGB values; it is used when
// neither side is 32bppARGB in memory aligned for it. Equal formats (and
// palettes) starting on byte boundaries are copied as bytes.
void convertPixels(const PixelRow& sourceLayout, const std::uint8_t* source, int sourceLeft,
    const PixelRow& targetLayout, std::uint8_t* target, int targetLeft, int count, ARGB* scratch);

} // namespace engine
