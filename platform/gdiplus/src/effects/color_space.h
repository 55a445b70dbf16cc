#pragma once

// Conversions between 8-bit RGB and hue, saturation, lightness, for the
// effects that turn hues.

#include <gdiplus/flat_types.h>

namespace engine {

struct HueSaturationLightness {
    double hue = 0;        // degrees, 0 through 360, red at 0, green at 120, blue at 240
    double saturation = 0; // 0 through 1
    double lightness = 0;  // 0 through 1
};

HueSaturationLightness toHueSaturationLightness(ARGB color);

// The colour with the alpha of `alpha` (the top byte of an ARGB).
ARGB fromHueSaturationLightness(const HueSaturationLightness& color, ARGB alpha);

} // namespace engine
