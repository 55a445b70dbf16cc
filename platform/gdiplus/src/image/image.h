#pragma once

#include "core/object.h"
#include "image/frame_dimension_ids.h"
#include "image/property_items.h"

#include <gdiplus/flat_types.h>

#include <memory>

namespace engine {

// Base of everything behind an image handle: bitmaps now, metafiles later.
// Sizes are in pixels, resolutions in dots per inch.
class Image : public Object {
public:
    Image() { }

    virtual GpImageType type() const = 0;
    virtual int width() const = 0;
    virtual int height() const = 0;
    virtual PixelFormat pixelFormat() const = 0;
    // The format the image was decoded from; MemoryBMP for one made in memory.
    virtual GUID rawFormat() const = 0;
    virtual float horizontalResolution() const = 0;
    virtual float verticalResolution() const = 0;
    // ImageFlags bits describing the pixels and where they came from.
    virtual UINT flags() const = 0;

    // An independent copy with its own pixels; OutOfMemory when they cannot
    // be allocated, leaving `result` as it was.
    virtual GpStatus clone(std::unique_ptr<Image>& result) const = 0;

    // The frames of the image's page dimension: one for an image made in
    // memory or decoded from a file of one page, where selecting any index
    // keeps that frame, as the platform does for a bitmap made in memory.
    // For a file of several pages, selecting one makes its pixels the
    // image's, and an index past the last is InvalidParameter.
    virtual UINT pageCount() const { return 1; }
    virtual GpStatus selectPage(UINT) { return Ok; }
    // The one dimension those frames run along: pages, or time for an
    // animation.
    virtual GUID frameDimension() const { return frame_dimension::FrameDimensionPage; }

    // Property items: the metadata a decoder read from the file or a caller
    // set, which encoders that can hold them write back.
    PropertyItems& propertyItems() { return propertyItems_; }
    const PropertyItems& propertyItems() const { return propertyItems_; }

private:
    PropertyItems propertyItems_;
};

} // namespace engine
