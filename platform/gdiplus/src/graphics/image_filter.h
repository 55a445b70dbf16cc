#pragma once

// The filters images are drawn with, and which interpolation mode asks for
// which. The platform names eight modes; the engine has three filters:
//   NearestNeighbor                                        -> Nearest
//   Default, LowQuality, Bilinear, HighQualityBilinear     -> Bilinear
//   Bicubic, HighQualityBicubic, HighQuality               -> Bicubic
// Bilinear weighs the four nearest pixels. Bicubic is a cubic over the
// sixteen nearest (pixman's Mitchell-Netravali cubic for upright drawing,
// cairo's best filter under a turn), smoother than bilinear on
// enlargement; when an image is reduced it averages every source pixel
// under the device pixel (a box prefilter) instead of skipping pixels.

#include <gdiplus/flat_types.h>

namespace engine {

enum class ImageFilter { Nearest, Bilinear, Bicubic };

constexpr ImageFilter imageFilterFor(InterpolationMode mode)
{
    switch (mode) {
    case InterpolationModeNearestNeighbor:
        return ImageFilter::Nearest;
    case InterpolationModeBicubic:
    case InterpolationModeHighQualityBicubic:
    case InterpolationModeHighQuality:
        return ImageFilter::Bicubic;
    default:
        return ImageFilter::Bilinear;
    }
}

} // namespace engine
