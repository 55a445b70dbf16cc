#pragma once

#include "image/property_items.h"

#include <tiffio.h>

namespace engine {

// A TIFF page's tags as property items and back, through libtiff.

// Adds an item for every tag of the current directory of `tiff` that
// libtiff reads, then for every tag of the Exif and GPS directories the page
// points to, each directory's items in ascending tag order as the format
// stores them. Items take the tag's id and type; values are little-endian.
// The layout tags are reported as the file holds them (sizes, samples,
// compression, strips or tiles with their offsets and byte counts), as they
// describe the file the picture came from; the pointers to the Exif and GPS
// directories are not, their tags being items of their own. Rationals come
// back from libtiff as floating point and are given as the nearest fraction.
// Reading the sub-directories leaves `tiff` on them: call this last. A tag
// libtiff cannot read is left out and never fails the picture.
void readTiffProperties(TIFF* tiff, PropertyItems& items);

// Writes the items of the Exif tags (0x829A, 0x829D, 0x8822 to 0x8832,
// 0x9000 to 0x92FF, 0xA000 to 0xA4FF) and of the GPS tags (0x0000 to
// 0x001F) that libtiff knows, with the type it knows them by, as an Exif
// and a GPS directory of the file. Must come before anything of the page is
// set: it leaves `tiff` on a new, empty page directory. `exifOffset` and
// `gpsOffset` receive where each directory went, 0 for none. False when
// libtiff fails to write.
bool writeTiffSubdirectories(
    TIFF* tiff, const PropertyItems& items, std::uint64_t& exifOffset, std::uint64_t& gpsOffset);

// Sets the page's descriptive tags from the items that hold them: the text
// tags (DocumentName, ImageDescription, Make, Model, PageName, Software,
// DateTime, Artist, HostComputer, Copyright) as ASCII items, Orientation (a
// Short from 1 to 8; top-left otherwise) and the ICC profile. The tags the
// encoder decides itself (sizes, samples, compression, photometric
// interpretation, strips, resolution) are never taken from items. False when
// libtiff refuses a value.
bool setTiffDescriptiveTags(TIFF* tiff, const PropertyItems& items);

} // namespace engine
