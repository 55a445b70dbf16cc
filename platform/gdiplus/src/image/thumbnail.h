#pragma once

// Thumbnails made by scaling an image. (A thumbnail a file carries inside
// it is not read yet; every image is scaled.)

#include <gdiplus/flat_types.h>

#include <memory>

namespace engine {

class Bitmap;

// The side a thumbnail takes when the caller asks for 0: the platform's
// system-defined size.
inline constexpr UINT DefaultThumbnailSide = 120;

// A new 32bppPARGB bitmap of `width` x `height` pixels (0 for either: the
// default side) showing the whole of `source`, stretched to that size
// whatever the source's proportions. Each thumbnail pixel is the average of
// the source's pixels under it, weighted by how much of each it covers: a
// reduction averages, an enlargement by a whole factor repeats each pixel.
// The thumbnail has the resolution of a bitmap made in memory.
// `abort` (may be null) is asked before each row; when it answers true
// the work stops with Aborted. InvalidParameter for a side beyond the
// interface's signed sizes; OutOfMemory when the pixels cannot be
// allocated. Nothing is made on failure.
GpStatus makeThumbnail(Bitmap& source, UINT width, UINT height, GetThumbnailImageAbort abort, void* abortData,
    std::unique_ptr<Bitmap>& result);

} // namespace engine
