#pragma once

#include "image/property_items.h"

#include <libexif/exif-data.h>

#include <cstdint>
#include <span>
#include <vector>

namespace engine {

// The Exif block of a JPEG file's APP1 segment, read and written through
// libexif. Property items take the tag of their entry and its type; values are
// turned into little-endian order whatever the block's byte order.

// Adds an item for every entry of the block's main, Exif and GPS directories
// to `items`, replacing items of the same id. A thumbnail the block carries
// (a JPEG stream its second directory points to) becomes the items
// ThumbnailData (0x501B, its bytes), ThumbnailFormat (0x5012, 1 for JPEG) and
// those of its directory's entries that describe it: ThumbnailImageWidth and
// ThumbnailImageHeight (0x5020, 0x5021), ThumbnailCompression (0x5023),
// ThumbnailResolutionX, ThumbnailResolutionY and ThumbnailResolutionUnit
// (0x502D, 0x502E, 0x5030). A block that does not start
// with "Exif\0\0" or that libexif cannot read adds nothing: a damaged Exif
// block never makes a picture unreadable.
void readExifProperties(std::span<const std::uint8_t> block, PropertyItems& items);

// The APP1 payload ("Exif\0\0" and the block) holding the items an Exif
// block can carry: the descriptive TIFF tags, the Exif tags and the GPS tags.
// Tags describing the layout of the pixels (sizes, strips, compression) and
// the interface's own tags (0x5000 to 0x5FFF) are left out, as they belong to
// the file being written rather than to the picture. `block` is empty when
// no item is left or the block would not fit in one segment (65533 bytes).
void writeExifBlock(const PropertyItems& items, std::vector<std::uint8_t>& block);

// Turns every libexif option off. By default libexif drops the tags it does
// not know and adds, removes or rewrites entries to make a block complete by
// its own rules; a block read into property items, or written from them,
// must hold exactly its own entries.
void clearExifOptions(ExifData* data);

} // namespace engine
