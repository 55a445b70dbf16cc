#pragma once

#include "codecs/codec.h"

namespace engine {

// PNG files through libpng, every colour type, bit depth and interlacing.
// Decoded formats: palette files become 1bppIndexed (1 bit), 4bppIndexed (2
// and 4 bits) or 8bppIndexed with their palette, a tRNS chunk giving the
// entries' alpha; 16-bit RGB becomes 48bppRGB and 16-bit RGB with alpha or
// a transparent colour 64bppARGB; every other file 32bppARGB when it has
// alpha or a transparent colour and 24bppRGB otherwise. A gAMA chunk brings
// the samples to sRGB unless the file carries an ICC profile, which is left
// to colour management. The resolution comes from pHYs in pixels per metre
// (96 dpi without one or with an unknown unit). Property items: Gamma
// (100000 over the file's gamma times 100000), WhitePoint and
// PrimaryChromaticities from cHRM, SRGBRenderingIntent, ICCProfile with
// ICCProfileDescriptor (the profile's name), PixelUnit and
// PixelPerUnitX/Y from pHYs, and the text keywords Title, Author,
// Description, Copyright and Software as ImageTitle, Artist,
// ImageDescription, Copyright and SoftwareUsed in UTF-8. Anything
// malformed, or a file whose compressed data could not hold the picture it
// declares, answers OutOfMemory, the interface's status for data it cannot
// make an image from.
GpStatus decodePng(std::span<const std::uint8_t> file, std::unique_ptr<Bitmap>& result);

// Writes indexed bitmaps as palette files of their own depth (with tRNS
// when an entry has alpha), 48bppRGB, 64bppARGB and 64bppPARGB (straight)
// as 16-bit colour, 16bppGrayScale as 16-bit grey, formats with alpha as
// 8-bit RGBA and the rest as 8-bit RGB. pHYs holds the bitmap's resolution;
// the ICC profile (or else the sRGB rendering intent) and the text items
// above are written back. Gamma and chromaticities are not: decoded pixels
// already had the gamma applied. GenericError when the library fails.
GpStatus encodePng(Bitmap& bitmap, ByteSink& sink);

} // namespace engine
