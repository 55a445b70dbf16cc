#include "effects/effect_application.h"

#include "core/failure.h"
#include "image/pixel_format.h"

#include <algorithm>
#include <cstdint>

namespace engine {

namespace {

// The part of `region` inside a bitmap of `width` x `height`, or nothing.
std::optional<GpRect> clippedRegion(const GpRect* region, int width, int height)
{
    if (!region)
        return GpRect{0, 0, width, height};
    if (region->Width <= 0 || region->Height <= 0)
        return std::nullopt;
    // 64-bit edges: X + Width can exceed what an INT holds.
    const std::int64_t left = std::max<std::int64_t>(region->X, 0);
    const std::int64_t top = std::max<std::int64_t>(region->Y, 0);
    const std::int64_t right = std::min<std::int64_t>(std::int64_t{region->X} + region->Width, width);
    const std::int64_t bottom = std::min<std::int64_t>(std::int64_t{region->Y} + region->Height, height);
    if (left >= right || top >= bottom)
        return std::nullopt;
    return GpRect{
        static_cast<INT>(left), static_cast<INT>(top), static_cast<INT>(right - left), static_cast<INT>(bottom - top)};
}

} // namespace

GpStatus applyEffect(Bitmap& bitmap, const Effect& effect, const GpRect* region)
{
    const std::optional<GpRect> box = clippedRegion(region, bitmap.width(), bitmap.height());
    if (!box)
        return fail(InvalidParameter);
    PixelSurface& surface = bitmap.surface();
    const PixelFormatDescriptor& format = surface.format();
    const std::size_t offset = static_cast<std::size_t>(box->X) * format.bytesPerPixel();

    ArgbPixels pixels;
    pixels.left = box->X;
    pixels.top = box->Y;
    pixels.width = box->Width;
    pixels.height = box->Height;
    pixels.pixels.resize(static_cast<std::size_t>(box->Width) * box->Height);
    for (int y = 0; y < box->Height; ++y)
        loadRow(format, surface.row(box->Y + y) + offset, &pixels.at(0, y), box->Width);

    effect.apply(pixels);

    for (int y = 0; y < box->Height; ++y)
        storeRow(format, &pixels.at(0, y), surface.writableRow(box->Y + y).data() + offset, box->Width);
    return Ok;
}

} // namespace engine
