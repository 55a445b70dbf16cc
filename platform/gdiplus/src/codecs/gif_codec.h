#pragma once

#include "codecs/codec.h"

namespace engine {

// GIF files through giflib. Decoding gives the first frame on the logical
// screen (grown to hold that frame where it reaches past it; later frames are
// cut to it) as an 8bppIndexed bitmap: the frame's colour table (the local
// one, else the global one, else the halftone palette) as the bitmap's
// palette, the transparent index of its graphic control extension as an entry
// of alpha 0, the screen outside the frame in the transparent index (else the
// background index), interlaced frames de-interlaced, raw format GIF, 96 dpi.
// Its frames run along the time dimension, one frame or several; a file of
// several keeps its bytes, and selecting frame n shows the screen as a viewer
// would after drawing frames 0 to n, each frame's transparent pixels leaving
// what was there and each frame disposed of before the next as it asks (kept,
// its place restored to the background the screen started with, or its place
// restored to what it covered). A selected frame is 8bppIndexed through its
// own colour table when every pixel of the screen is one of that table's
// colours (the usual case of frames sharing one table); otherwise, when
// earlier frames left colours its table lacks, the frame is 32bppARGB with the
// colours exact. Property items, where the file has them: FrameDelay (0x5100),
// LoopCount (0x5101), GlobalPalette (0x5102), IndexBackground (0x5103, with
// the global table) and IndexTransparent (0x5104, the first frame's). A frame
// cut short or larger than its bytes could describe ends the animation before
// it; anything malformed or truncated before the first frame answers
// OutOfMemory, the interface's status for data it cannot make an image from;
// so does a screen larger than the file's bytes could describe or than the
// engine holds.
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
