// The flat routines of an image's frames, palette and property items.
// Shells over Image and Bitmap.

#include "core/boundary.h"
#include "image/bitmap.h"

#include <gdiplus/flat_api.h>

#include <cstddef>
#include <cstring>

using engine::Bitmap;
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
