// The flat routines of an image's frames, palette and property items.
// Shells over Image and Bitmap.

#include "core/boundary.h"
#include "image/bitmap.h"
#include "image/frame_dimension_ids.h"
#include "image/image_format_ids.h"

#include <gdiplus/flat_api.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

using engine::Bitmap;
using engine::Image;
using engine::refuse;
using engine::withObject;

namespace {

// Bytes of a ColorPalette record holding `count` entries.
INT paletteBytes(std::size_t count)
{
    return static_cast<INT>(offsetof(ColorPalette, Entries) + count * sizeof(ARGB));
}

} // namespace

GpStatus GdipGetImagePaletteSize(GpImage* image, INT* size)
{
    return withObject<Bitmap>(image, [&](Bitmap& found) -> GpStatus {
        if (!size)
            return refuse();
        *size = paletteBytes(found.palette().entries.size());
        return Ok;
    });
}

// The caller's record is written no further than `size` bytes, which must
// hold the whole palette.
GpStatus GdipGetImagePalette(GpImage* image, ColorPalette* palette, INT size)
{
    return withObject<Bitmap>(image, [&](Bitmap& found) -> GpStatus {
        const engine::Palette& own = found.palette();
        if (!palette || size < paletteBytes(own.entries.size()))
            return refuse();
        palette->Flags = own.flags;
        palette->Count = static_cast<UINT>(own.entries.size());
        if (!own.entries.empty())
            std::memcpy(palette->Entries, own.entries.data(), own.entries.size() * sizeof(ARGB));
        return Ok;
    });
}

GpStatus GdipSetImagePalette(GpImage* image, const ColorPalette* palette)
{
    return withObject<Bitmap>(image, [&](Bitmap& found) { return palette ? found.setPalette(*palette) : refuse(); });
}

// Every image the engine holds has its frames along one dimension: pages
// for most (one page for an image made in memory), time for an animation.

GpStatus GdipImageGetFrameDimensionsCount(GpImage* image, UINT* count)
{
    return engine::getProperty<Image>(image, count, [](const Image&) { return 1u; });
}

GpStatus GdipImageGetFrameDimensionsList(GpImage* image, GUID* dimensionIDs, UINT count)
{
    return withObject<Image>(image, [&](Image& found) -> GpStatus {
        if (!dimensionIDs || count != 1)
            return refuse();
        dimensionIDs[0] = found.frameDimension();
        return Ok;
    });
}

// A missing dimension asks for the image's own, as the platform answers it.
GpStatus GdipImageGetFrameCount(GpImage* image, const GUID* dimensionID, UINT* count)
{
    return withObject<Image>(image, [&](Image& found) -> GpStatus {
        if (!count || (dimensionID && !engine::sameGuid(*dimensionID, found.frameDimension())))
            return refuse();
        *count = found.pageCount();
        return Ok;
    });
}

GpStatus GdipImageSelectActiveFrame(GpImage* image, const GUID* dimensionID, UINT frameIndex)
{
    return withObject<Image>(image, [&](Image& found) -> GpStatus {
        if (!dimensionID || !engine::sameGuid(*dimensionID, found.frameDimension()))
            return refuse();
        return found.selectPage(frameIndex);
    });
}

// Property items. Each buffer is filled only when its size is exactly the
// size the matching size routine reports, so a caller's sum that is short
// is refused before anything is written.

GpStatus GdipGetPropertyCount(GpImage* image, UINT* numberOfProperties)
{
    return engine::getProperty<Image>(
        image, numberOfProperties, [](const Image& found) { return static_cast<UINT>(found.propertyItems().count()); });
}

GpStatus GdipGetPropertyIdList(GpImage* image, UINT numberOfProperties, PROPID* list)
{
    return withObject<Image>(image, [&](Image& found) -> GpStatus {
        const engine::PropertyItems& items = found.propertyItems();
        if (!list || numberOfProperties != items.count())
            return refuse();
        for (const engine::StoredProperty& property : items.items())
            *list++ = property.id;
        return Ok;
    });
}

GpStatus GdipGetPropertyItemSize(GpImage* image, PROPID propertyId, UINT* size)
{
    return withObject<Image>(image, [&](Image& found) -> GpStatus {
        if (!size)
            return refuse();
        const engine::StoredProperty* property = found.propertyItems().find(propertyId);
        if (!property)
            return engine::fail(PropertyNotFound);
        *size = static_cast<UINT>(engine::PropertyItems::itemBytes(*property));
        return Ok;
    });
}

GpStatus GdipGetPropertyItem(GpImage* image, PROPID propertyId, UINT propertySize, PropertyItem* buffer)
{
    return withObject<Image>(image, [&](Image& found) -> GpStatus {
        if (!buffer)
            return refuse();
        const engine::StoredProperty* property = found.propertyItems().find(propertyId);
        if (!property)
            return engine::fail(PropertyNotFound);
        if (propertySize != engine::PropertyItems::itemBytes(*property))
            return refuse();
        engine::PropertyItems::writeItem(*property, buffer);
        return Ok;
    });
}

GpStatus GdipGetPropertySize(GpImage* image, UINT* totalBufferSize, UINT* numProperties)
{
    return withObject<Image>(image, [&](Image& found) -> GpStatus {
        const engine::PropertyItems& items = found.propertyItems();
        if (!totalBufferSize || !numProperties)
            return refuse();
        const std::uint64_t total = items.totalBytes();
        // A total a UINT cannot count could never be asked for exactly.
        if (total > std::numeric_limits<UINT>::max())
            return engine::fail(ValueOverflow);
        *totalBufferSize = static_cast<UINT>(total);
        *numProperties = static_cast<UINT>(items.count());
        return Ok;
    });
}

GpStatus GdipGetAllPropertyItems(GpImage* image, UINT totalBufferSize, UINT numProperties, PropertyItem* allItems)
{
    return withObject<Image>(image, [&](Image& found) -> GpStatus {
        const engine::PropertyItems& items = found.propertyItems();
        if (!allItems || numProperties != items.count() || totalBufferSize != items.totalBytes())
            return refuse();
        items.writeAll(allItems);
        return Ok;
    });
}

GpStatus GdipSetPropertyItem(GpImage* image, const PropertyItem* item)
{
    return withObject<Image>(image, [&](Image& found) { return item ? found.propertyItems().set(*item) : refuse(); });
}

GpStatus GdipRemovePropertyItem(GpImage* image, PROPID propertyId)
{
    return withObject<Image>(image, [&](Image& found) { return found.propertyItems().remove(propertyId); });
}
