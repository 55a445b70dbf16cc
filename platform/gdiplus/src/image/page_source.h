#pragma once

#include "image/frame_dimension_ids.h"

#include <gdiplus/flat_types.h>

#include <memory>

namespace engine {

class Bitmap;

// The frames of a file an image was decoded from, for a format that holds
// several: the pages of a TIFF file, the frames of an animated GIF. The
// source keeps the file's bytes, not the frames' pixels: a frame is decoded
// only when it is selected, reading that frame's data.
class PageSource {
public:
    virtual ~PageSource() = default;

    // How many frames the file holds; at least 2.
    virtual UINT count() const = 0;

    // The dimension the frames run along: pages of a document unless the
    // format says otherwise (time, for an animation).
    virtual GUID dimension() const { return frame_dimension::FrameDimensionPage; }

    // Decodes frame `index` (below count()) as a bitmap of its own; the
    // decoder's failure status otherwise, leaving `result` as it was.
    virtual GpStatus decode(UINT index, std::unique_ptr<Bitmap>& result) const = 0;
};

} // namespace engine
