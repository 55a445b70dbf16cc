#pragma once

#include "codecs/codec.h"

namespace engine {

// Icon files (.ico): a directory of images, each a DIB (colour rows of 1, 4,
// 8, 24 or 32 bits per pixel followed by a 1-bit transparency mask, the
// header's height counting both) or a PNG file. Every entry of the directory
// is checked and sized from its own header; the largest picture, the
// deepest among equals, is decoded as 32bppARGB: a 32-bit picture whose
// fourth bytes carry alpha keeps them, any other takes its transparency from
// the mask (a set bit is a transparent pixel). The raw format is Icon, the
// resolution 96 dpi. The other sizes are not offered as frames. OutOfMemory,
// the interface's status for data it cannot make an image from, for an
// empty directory, an entry outside the file or an image that is not one.
GpStatus decodeIco(std::span<const std::uint8_t> file, std::unique_ptr<Bitmap>& result);

} // namespace engine
