// Blur and sharpen, both built on the Gaussian of gaussian_blur.h.

#include "effects/effect_catalog.h"
#include "effects/gaussian_blur.h"
#include "effects/record_effect.h"

#include <cmath>

namespace engine {

namespace {

bool validRadius(float radius)
{
    return std::isfinite(radius) && radius >= 0.0f && radius <= 255.0f;
}

class BlurEffect final : public RecordEffect<BlurParams> {
public:
    BlurEffect() : RecordEffect({0.0f, FALSE}) { }

    // Blurred premultiplied, so a transparent pixel's colour, which shows
    // nowhere, does not bleed into its neighbours. Applied in place the
    // bitmap keeps its size, so expandEdge is kept but changes nothing.
    void apply(ArgbPixels& pixels) const override
    {
        if (record().radius <= 0.0f)
            return;
        ChannelPlane plane = ChannelPlane::fromPixels(pixels, true);
        gaussianBlur(plane, record().radius);
        plane.toPixels(pixels, true);
    }

private:
    bool accepts(const BlurParams& record) const override { return validRadius(record.radius); }
};

class SharpenEffect final : public RecordEffect<SharpenParams> {
public:
    SharpenEffect() : RecordEffect({0.0f, 0.0f}) { }

    // An unsharp mask: each colour channel moves away from its blurred
    // value by `amount` percent of the difference; alpha stays.
    void apply(ArgbPixels& pixels) const override
    {
        if (record().radius <= 0.0f || record().amount <= 0.0f)
            return;
        ChannelPlane plane = ChannelPlane::fromPixels(pixels, false);
        ChannelPlane blurred = plane;
        gaussianBlur(blurred, record().radius);
        const float share = record().amount / 100.0f;
        for (std::size_t index = 0; index < plane.values.size(); index += 4) {
            for (std::size_t channel = 0; channel < 3; ++channel) {
                float& value = plane.values[index + channel];
                value += share * (value - blurred.values[index + channel]);
            }
        }
        plane.toPixels(pixels, false);
    }

private:
    bool accepts(const SharpenParams& record) const override
    {
        return validRadius(record.radius) && std::isfinite(record.amount) && record.amount >= 0.0f &&
            record.amount <= 100.0f;
    }
};

} // namespace

template <> std::unique_ptr<Effect> makeEffectFor<BlurParams>()
{
    return std::make_unique<BlurEffect>();
}

template <> std::unique_ptr<Effect> makeEffectFor<SharpenParams>()
{
    return std::make_unique<SharpenEffect>();
}

} // namespace engine
