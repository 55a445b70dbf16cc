// The effects that act on hue: tint, and hue, saturation and lightness.

#include "effects/color_space.h"
#include "effects/effect_catalog.h"
#include "effects/record_effect.h"

#include <algorithm>
#include <cmath>

namespace engine {

// Hue in degrees from the largest channel and the spread between largest and smallest; pure red
// 0xFFFF0000 gives highest 1, lowest 0, lightness 0.5, chroma 1, saturation 1 / (1 - 0) = 1,
// sector 0, hue 0.
HueSaturationLightness toHueSaturationLightness(ARGB color)
{
    const double red = ((color >> 16) & 0xFF) / 255.0;
    const double green = ((color >> 8) & 0xFF) / 255.0;
    const double blue = (color & 0xFF) / 255.0;
    const double highest = std::max({red, green, blue});
    const double lowest = std::min({red, green, blue});
    HueSaturationLightness result;
    result.lightness = (highest + lowest) / 2.0;
    const double chroma = highest - lowest;
    if (chroma <= 0.0)
        return result;
    result.saturation = chroma / (1.0 - std::abs(2.0 * result.lightness - 1.0));
    double sector = 0;
    // Adding 6 before fmod keeps red-led hues where blue exceeds green in [0, 6): green 0, blue
    // 0.5, chroma 1 gives 5.5, hue 330.
    if (highest == red)
        sector = std::fmod((green - blue) / chroma + 6.0, 6.0);
    else if (highest == green)
        sector = (blue - red) / chroma + 2.0;
    else
        sector = (red - green) / chroma + 4.0;
    result.hue = sector * 60.0;
    return result;
}

ARGB fromHueSaturationLightness(const HueSaturationLightness& color, ARGB alpha)
{
    const double lightness = std::clamp(color.lightness, 0.0, 1.0);
    const double saturation = std::clamp(color.saturation, 0.0, 1.0);
    const double chroma = (1.0 - std::abs(2.0 * lightness - 1.0)) * saturation;
    // The inner fmod can be negative, so 360 is added and fmod taken again: hue -30 becomes 330,
    // then 5.5 sectors.
    const double hue = std::fmod(std::fmod(color.hue, 360.0) + 360.0, 360.0) / 60.0;
    const double second = chroma * (1.0 - std::abs(std::fmod(hue, 2.0) - 1.0));
    double red = 0, green = 0, blue = 0;
    // The sector's whole part picks which channel carries chroma and which the second value; 5.x
    // falls to the default case.
    switch (static_cast<int>(hue)) {
    case 0:
        red = chroma, green = second;
        break;
    case 1:
        red = second, green = chroma;
        break;
    case 2:
        green = chroma, blue = second;
        break;
    case 3:
        green = second, blue = chroma;
        break;
    case 4:
        red = second, blue = chroma;
        break;
    default:
        red = chroma, blue = second;
        break;
    }
    // Adding base to every channel makes the mean of largest and smallest equal the lightness.
    const double base = lightness - chroma / 2.0;
    const auto byte = [&](double channel) {
        return static_cast<ARGB>(std::lround(std::clamp((channel + base) * 255.0, 0.0, 255.0)));
    };
    // Only the top byte of `alpha` is kept, so callers can pass a whole pixel.
    return (alpha & 0xFF000000u) | byte(red) << 16 | byte(green) << 8 | byte(blue);
}

namespace {

// Both ends are inclusive.
bool within(INT value, INT lowest, INT highest)
{
    return value >= lowest && value <= highest;
}

class HueSaturationLightnessEffect final : public RecordEffect<HueSaturationLightnessParams> {
public:
    // All levels zero leave the picture unchanged.
    HueSaturationLightnessEffect() : RecordEffect({0, 0, 0}) { }

    // The hue turns by hueLevel degrees; saturation -100 leaves gray and 100
    // doubles it; lightness -100 gives black and 100 white, values between
    // moving each pixel's lightness that part of the way.
    void apply(ArgbPixels& pixels) const override
    {
        const HueSaturationLightnessParams& levels = record();
        // Zero levels skip the per-pixel conversion entirely.
        if (levels.hueLevel == 0 && levels.saturationLevel == 0 && levels.lightnessLevel == 0)
            return;
        const double lightnessShare = levels.lightnessLevel / 100.0;
        for (ARGB& pixel : pixels.pixels) {
            HueSaturationLightness color = toHueSaturationLightness(pixel);
            color.hue += levels.hueLevel;
            // Results above 1 are clamped when converting back: saturation 0.6 at level 100
            // becomes 1.2, then 1.
            color.saturation *= 1.0 + levels.saturationLevel / 100.0;
            // Lightness 0.4 at level 50 becomes 0.4 + 0.6 * 0.5 = 0.7; at level -50, 0.4 - 0.2 =
            // 0.2.
            color.lightness +=
                lightnessShare >= 0 ? (1.0 - color.lightness) * lightnessShare : color.lightness * lightnessShare;
            // Passing the original pixel keeps its alpha.
            pixel = fromHueSaturationLightness(color, pixel);
        }
    }

private:
    bool accepts(const HueSaturationLightnessParams& record) const override
    {
        return within(record.hueLevel, -180, 180) && within(record.saturationLevel, -100, 100) &&
            within(record.lightnessLevel, -100, 100);
    }
};

class TintEffect final : public RecordEffect<TintParams> {
public:
    TintEffect() : RecordEffect({0, 0}) { }

    // The tint's hue is measured from blue, clockwise toward cyan and green,
    // counter-clockwise toward magenta and red. Its pure colour, less its
    // own gray, is added to every pixel in the share `amount` gives:
    // positive strengthens that hue, negative adds its opposite.
    void apply(ArgbPixels& pixels) const override
    {
        if (record().amount == 0)
            return;
        // Hue 0 maps to 240 (blue), 60 to 180 (cyan), -60 to 300 (magenta); the alpha argument is
        // unused in the shift.
        const ARGB pure = fromHueSaturationLightness({240.0 - record().hue, 1.0, 0.5}, 0);
        const double red = (pure >> 16) & 0xFF;
        const double green = (pure >> 8) & 0xFF;
        const double blue = pure & 0xFF;
        // Weighted luma; pure blue gives gray 29.07, so amount 100 shifts red and green by -29.07
        // and blue by 225.93.
        const double gray = 0.299 * red + 0.587 * green + 0.114 * blue;
        const double share = record().amount / 100.0;
        const double shift[3] = {(red - gray) * share, (green - gray) * share, (blue - gray) * share};
        for (ARGB& pixel : pixels.pixels) {
            ARGB result = pixel & 0xFF000000u;
            for (int channel = 0; channel < 3; ++channel) {
                // Shifts of 16, 8 and 0 select red, green and blue, matching the order of `shift`.
                const int bit = 16 - 8 * channel;
                const double value = ((pixel >> bit) & 0xFF) + shift[channel];
                result |= static_cast<ARGB>(std::lround(std::clamp(value, 0.0, 255.0))) << bit;
            }
            pixel = result;
        }
    }

private:
    bool accepts(const TintParams& record) const override
    {
        return within(record.hue, -180, 180) && within(record.amount, -100, 100);
    }
};

} // namespace

template <> std::unique_ptr<Effect> makeEffectFor<HueSaturationLightnessParams>()
{
    return std::make_unique<HueSaturationLightnessEffect>();
}

template <> std::unique_ptr<Effect> makeEffectFor<TintParams>()
{
    return std::make_unique<TintEffect>();
}

} // namespace engine
