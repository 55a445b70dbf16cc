#pragma once

#include "codecs/codec.h"

#include <cstdint>
#include <span>

namespace engine {

// TIFF files through libtiff.
//
// Decoding reads the first page (directory) of the file; a file of several
// keeps its bytes with the bitmap, whose page frames decode each page when
// it is selected, as the first one is decoded here. Strips holding one
// sample plane are read row by row into the bitmap in the format the page
// describes: 1-bit black-and-white pages as 1bppIndexed (black, white for
// min-is-black; white, black for min-is-white), 4- and 8-bit grey as 4- and
// 8bppIndexed with a palette of greys, 1-, 4- and 8-bit palette pages as the
// indexed format of their depth with the page's colour map, 8-bit RGB as
// 24bppRGB, 8-bit RGB with an extra sample as 32bppARGB (32bppPARGB when the
// sample is associated alpha). Every other page libtiff reads (tiles, other
// depths, planes apart, YCbCr, CMYK, CIE L*a*b*) is read through libtiff's
// RGBA reader as 24bppRGB, or 32bppARGB when it carries alpha. The raw
// format is TIFF and the resolution comes from XResolution, YResolution and
// ResolutionUnit (96 dpi when absent). The page's tags, with those of its
// Exif and GPS directories, are its property items (codecs/tiff_properties.h);
// each page decoded carries its own. A file libtiff cannot read, a
// truncated strip, a page larger than the engine holds or than the file's
// compressed data could describe answers OutOfMemory, the interface's status
// for data it cannot make an image from, before anything is allocated.
GpStatus decodeTiff(std::span<const std::uint8_t> file, std::unique_ptr<Bitmap>& result);

// Writes one page. The parameters read are those the list below reports:
// Compression (one Long: EncoderValueCompressionLZW, the default, CCITT3,
// CCITT4, Rle or None) and ColorDepth (one Long: 1, 4, 8, 24 or 32 bits per
// pixel; by default the bitmap's own depth for 1, 4 and 8bppIndexed, 32 for
// formats with alpha, 24 otherwise). Depths 1, 4 and 8 write a palette page
// with the bitmap's palette when the bitmap is of that depth, otherwise the
// pixels as the nearest entries of the depth's standard palette. The CCITT
// and Rle compressions apply to 1-bit pages only: they choose depth 1 when
// none is given and refuse any other with InvalidParameter; the page is then
// written black-and-white (min-is-black when entry 0 is the darker one),
// the palette's colours themselves are not kept. 24 writes RGB, 32 RGB with
// unassociated alpha. Resolution is written in dots per inch. The bitmap's
// descriptive items (text tags, Orientation, ICC profile) become the page's
// tags and its Exif and GPS items directories of their own; a page added by
// SaveAdd carries its own image's items. A known
// parameter with another type, count or value is InvalidParameter; other
// categories are ignored. SaveFlag must be one Long as well; with the value
// MultiFrame a save writes this page as the first of a file of several
// (codecs/tiff_frame_writer.h, driven by codecs/multi_frame_save.h), whose
// further pages come through SaveAdd. GenericError when libtiff fails.
GpStatus encodeTiffWithParameters(Bitmap& bitmap, const EncoderParameters* parameters, ByteSink& sink);
GpStatus encodeTiff(Bitmap& bitmap, ByteSink& sink);

// The TIFF encoder's parameter list: Compression, ColorDepth, SaveFlag.
std::span<const ParameterDescription> tiffParameterList();

} // namespace engine
