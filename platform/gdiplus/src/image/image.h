#pragma once

#include "codecs/stream_reference.h"
#include "core/object.h"
#include "image/frame_dimension_ids.h"
#include "image/property_items.h"

#include <gdiplus/flat_types.h>

#include <memory>

namespace engine {

class MultiFrameSave;

// Base of everything behind an image handle: bitmaps now, metafiles later.
// Sizes are in pixels, resolutions in dots per inch.
class Image : public Object {
public:
    // Both out of line, where the save an image may own is a complete type.
    Image();
    // Ends a multi-frame save still in progress (see MultiFrameSave), then
    // releases the stream the image was loaded from.
    ~Image() override;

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

    // The save of several frames this image began and has not ended; null
    // when none is in progress. A clone begins with none.
    std::unique_ptr<MultiFrameSave>& multiFrameSave() { return multiFrameSave_; }

    // Keeps a reference to the stream the image was loaded from for as long
    // as the image lives, as the platform requires a caller to keep that
    // stream alive; the engine itself never reads it again. A clone holds
    // none: it never reads the stream either.
    void holdStream(IStream* stream) { sourceStream_ = StreamReference(stream); }

private:
    PropertyItems propertyItems_;
    StreamReference sourceStream_;
    // Last, so it ends first: a save ends before anything else of the image.
    std::unique_ptr<MultiFrameSave> multiFrameSave_;
};

} // namespace engine
