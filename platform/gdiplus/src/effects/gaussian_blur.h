#pragma once

// A Gaussian blur in time linear in the pixels whatever its radius: three
// box averages in each direction, each a running sum, approximate the
// Gaussian (the sum of three uniform distributions is already close to a
// normal one). Box widths follow the usual rule for n boxes that together
// have the Gaussian's variance. Edges repeat the outermost pixel, so a
// uniform picture stays uniform and the average is kept.

#include "effects/argb_pixels.h"

#include <vector>

namespace engine {

// Four floats per pixel, row after row, in whatever channel model the caller
// chose (premultiplied for a blur, straight for sharpening).
struct ChannelPlane {
    int width = 0;
    int height = 0;
    std::vector<float> values; // red, green, blue, alpha per pixel

    static ChannelPlane fromPixels(const ArgbPixels& pixels, bool premultiply);
    // Writes the plane back as 8-bit channels, rounded and clamped; a
    // premultiplied plane is divided by its alpha first.
    void toPixels(ArgbPixels& pixels, bool premultiplied) const;
};

// The Gaussian whose kernel radius is `radius` pixels (three standard
// deviations): every pixel is blurred with its neighbours within it.
void gaussianBlur(ChannelPlane& plane, float radius);

} // namespace engine
