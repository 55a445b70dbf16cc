#include "effects/effect_application.h"

#include "core/failure.h"
#include "image/pixel_surface.h"

#include <algorithm>
#include <cstddef>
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
    // Pixels are read and written by column through the bitmap's own
    // palette: the pixels of the 1- and 4-bit formats do not start on byte
    // boundaries, and an indexed bitmap's colours are its palette's.
    PixelSurface& surface = bitmap.surface();
    ArgbPixels pixels;
    pixels.left = box->X;
    pixels.top = box->Y;
    pixels.width = box->Width;
    pixels.height = box->Height;
    pixels.pixels.resize(static_cast<std::size_t>(box->Width) * box->Height);
    for (int y = 0; y < box->Height; ++y)
        surface.readPixels(box->Y + y, box->X, box->Width, &pixels.at(0, y));

    effect.apply(pixels);

    for (int y = 0; y < box->Height; ++y)
        surface.writePixels(box->Y + y, box->X, box->Width, &pixels.at(0, y));
    return Ok;
}

} // namespace engine
