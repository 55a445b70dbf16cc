#pragma once

#include "codecs/codec.h"
#include "codecs/encoder_parameters.h"

namespace engine {

// JPEG files through libjpeg, baseline or progressive. Colour, grey and
// ink (CMYK or YCCK) files decode to 24bppRGB with the file's resolution
// (96 dpi when it has none); inks become light by what each leaves of
// white, read as Photoshop stores them (inverted) when the file has Adobe's
// APP14 segment. An ICC profile in APP2 chunks becomes the ICCProfile
// property item, Exif in APP1 the items it holds. Anything malformed or
// truncated answers OutOfMemory, the interface's status for data it cannot
// make an image from.
GpStatus decodeJpeg(std::span<const std::uint8_t> file, std::unique_ptr<Bitmap>& result);

// Encodes `bitmap` as a baseline JFIF file through libjpeg, with the
// bitmap's resolution in dots per inch. Every stored format is written:
// grey formats as one grey channel, the others as colour from the pixels'
// straight values (alpha dropped, indexed ones through their palette).
// The parameters read are those the list below reports: Quality (one Long,
// 0 to 100, 75 when absent), Transformation (one Long, a quarter turn or a
// mirror, applied to the pixels before encoding, so it loses nothing
// whatever the picture's size), LuminanceTable and ChrominanceTable (64
// Shorts from 1 up, in row order, used as they are). A known parameter with
// another type, count or value is InvalidParameter; other categories are
// ignored.
GpStatus encodeJpegWithParameters(Bitmap& bitmap, const EncoderParameters* parameters, ByteSink& sink);
GpStatus encodeJpeg(Bitmap& bitmap, ByteSink& sink);

// The JPEG encoder's parameter list: Transformation, Quality, LuminanceTable,
// ChrominanceTable, in that order.
std::span<const ParameterDescription> jpegParameterList();

} // namespace engine
