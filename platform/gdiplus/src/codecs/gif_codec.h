#pragma once

#include "codecs/codec.h"

namespace engine {

// GIF files through giflib. Decoding gives an 8bppIndexed bitmap of the
// logical screen (grown to hold the first frame where that frame reaches
// past it) with the first frame's pixels, its colour table (the local one,
// else the global one, else the halftone palette) as the bitmap's palette,
// the transparent index of its graphic control extension as an entry of
// alpha 0, the screen outside the frame in the transparent index (else the
// background index), interlaced frames de-interlaced, raw format GIF, 96
// dpi. Anything malformed or truncated answers OutOfMemory, the interface's
// status for data it cannot make an image from; so does a screen or frame
// larger than the file's bytes could describe or than the engine holds.
GpStatus decodeGif(std::span<const std::uint8_t> file, std::unique_ptr<Bitmap>& result);

// Writes a GIF89a image of one frame, 8 bits per pixel. An 8bppIndexed
// bitmap keeps its indices and palette; any other bitmap is written with the
// exact colours it uses when they are 256 or fewer, else with 256 colours
// chosen by median cut (no dithering). Pixels of alpha below 0x80 become the
// one transparent index; the others are written opaque. ValueOverflow for a
// bitmap wider or taller than the format's 65535; GenericError when the
// library fails to encode.
GpStatus encodeGif(Bitmap& bitmap, ByteSink& sink);

} // namespace engine
