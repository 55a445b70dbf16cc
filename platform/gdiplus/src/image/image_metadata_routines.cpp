// The flat routines of an image's frames, palette and property items.
// Shells over Image and Bitmap.

#include "core/boundary.h"
#include "image/bitmap.h"
#include "image/frame_dimension_ids.h"
#include "image/image_format_ids.h"

#include <gdiplus/flat_api.h>

#include <cstddef>
#include <cstring>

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

// Every image the engine holds so far is a single frame, which the interface
// files under the page dimension. Files of several frames bring their own
// dimensions and counts.

GpStatus GdipImageGetFrameDimensionsCount(GpImage* image, UINT* count)
{
    return engine::getProperty<Image>(image, count, [](const Image&) { return 1u; });
}

GpStatus GdipImageGetFrameDimensionsList(GpImage* image, GUID* dimensionIDs, UINT count)
{
    return withObject<Image>(image, [&](Image&) -> GpStatus {
        if (!dimensionIDs || count != 1)
            return refuse();
        dimensionIDs[0] = engine::frame_dimension::FrameDimensionPage;
        return Ok;
    });
}

// A missing dimension asks for the image's own, as the platform answers it.
GpStatus GdipImageGetFrameCount(GpImage* image, const GUID* dimensionID, UINT* count)
{
    return withObject<Image>(image, [&](Image&) -> GpStatus {
        if (!count || (dimensionID && !engine::sameGuid(*dimensionID, engine::frame_dimension::FrameDimensionPage)))
            return refuse();
        *count = 1;
        return Ok;
    });
}

// Selecting any page of a single frame keeps that frame, as the platform
// does for a bitmap made in memory.
GpStatus GdipImageSelectActiveFrame(GpImage* image, const GUID* dimensionID, UINT)
{
    return withObject<Image>(image, [&](Image&) -> GpStatus {
        if (!dimensionID || !engine::sameGuid(*dimensionID, engine::frame_dimension::FrameDimensionPage))
            return refuse();
        return Ok;
    });
}
