#pragma once

#include "picture_format.h"

#include <cstdint>
#include <string>
#include <vector>

namespace quillory {

using Bytes = std::vector<std::uint8_t>;

// A Windows colour value, 0x00BBGGRR: red in the low byte.
using ColorRef = std::uint32_t;

// Converts a Windows colour value to the platform's 0xAARRGGBB, replacing the
// top byte with `alpha`.
std::uint32_t ColorRefToArgb(ColorRef color, int alpha = 255);

// Renders the two-column chat background at width x height pixels and returns
// the bytes of a BMP file (32-bit ARGB, as the platform's BMP encoder writes it).
// Never fails outright: when no picture can be made (a size below 1, imaging
// not started, encoding failed) the result is empty. Needs imaging started.
Bytes RenderBackground(int width, int height, const std::string& leftFontName, const std::string& rightFontName,
    const std::string& leftText, const std::string& rightText, ColorRef leftTextColor, ColorRef rightTextColor,
    ColorRef leftBackgroundColor, ColorRef rightBackgroundColor);

// What rendering the background in a chosen file format produced.
struct EncodedPicture {
    // The whole file; empty when there is none.
    Bytes bytes;
    // Whether a picture was drawn at all. False when none could be made (a
    // size below 1 or beyond what one bitmap may hold, imaging not started).
    bool drawn = false;
    // When a picture was drawn but not encoded: why, naming the format and
    // the status the imaging engine answered. Empty on success.
    std::string failure;
};

// Renders the background exactly as RenderBackground does and encodes it in
// `format` through the imaging engine's encoder for it: BMP as
// RenderBackground writes it, JPEG at kJpegExportQuality, every other format
// with the encoder's own defaults. Bytes are returned only when the encoder
// succeeded and they begin with the format's own signature, so a caller never
// writes an empty or mislabelled file. Needs imaging started.
EncodedPicture RenderBackgroundAs(PictureFormat format, int width, int height, const std::string& leftFontName,
    const std::string& rightFontName, const std::string& leftText, const std::string& rightText, ColorRef leftTextColor,
    ColorRef rightTextColor, ColorRef leftBackgroundColor, ColorRef rightBackgroundColor);

} // namespace quillory
