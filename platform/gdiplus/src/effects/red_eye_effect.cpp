// Red-eye correction: inside the caller's areas, the red a pupil reflects is
// taken out of every pixel where red outweighs both other channels.

#include "core/failure.h"
#include "effects/effect_catalog.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

namespace engine {

namespace {

class RedEyeCorrectionEffect final : public Effect {
public:
    // The record, then the areas right after it, as GetEffectParameters
    // writes them.
    UINT parameterSize() const override
    {
        return static_cast<UINT>(sizeof(RedEyeCorrectionParams) + areas_.size() * sizeof(RECT));
    }

    GpStatus setParameters(const void* parameters, UINT size) override
    {
        if (size != sizeof(RedEyeCorrectionParams))
            return fail(InvalidParameter);
        RedEyeCorrectionParams record;
        std::memcpy(&record, parameters, sizeof record);
        // The areas are written back after the record, so their count is
        // bounded by what a 32-bit size can describe.
        constexpr UINT mostAreas = (std::numeric_limits<UINT>::max() - sizeof(RedEyeCorrectionParams)) / sizeof(RECT);
        if (record.numberOfAreas > mostAreas || (record.numberOfAreas > 0 && !record.areas))
            return fail(InvalidParameter);
        std::vector<RECT> areas(record.areas, record.areas + record.numberOfAreas);
        for (const RECT& area : areas) {
            if (area.right < area.left || area.bottom < area.top)
                return fail(InvalidParameter);
        }
        areas_ = std::move(areas);
        return Ok;
    }

    void writeParameters(void* parameters) const override
    {
        auto* bytes = static_cast<std::uint8_t*>(parameters);
        RedEyeCorrectionParams record{static_cast<UINT>(areas_.size()), nullptr};
        if (!areas_.empty()) {
            record.areas = reinterpret_cast<RECT*>(bytes + sizeof record);
            std::memcpy(bytes + sizeof record, areas_.data(), areas_.size() * sizeof(RECT));
        }
        std::memcpy(bytes, &record, sizeof record);
    }

    // Areas are in the bitmap's coordinates, right and bottom exclusive;
    // only their part inside the rectangle being changed is touched.
    void apply(ArgbPixels& pixels) const override
    {
        for (const RECT& area : areas_) {
            const long long left = std::max<long long>(area.left, pixels.left);
            const long long top = std::max<long long>(area.top, pixels.top);
            const long long right = std::min<long long>(area.right, static_cast<long long>(pixels.left) + pixels.width);
            const long long bottom =
                std::min<long long>(area.bottom, static_cast<long long>(pixels.top) + pixels.height);
            for (long long y = top; y < bottom; ++y) {
                for (long long x = left; x < right; ++x)
                    correct(pixels.at(static_cast<int>(x - pixels.left), static_cast<int>(y - pixels.top)));
            }
        }
    }

private:
    // Red above both green and blue comes down to their mean.
    static void correct(ARGB& pixel)
    {
        const ARGB red = (pixel >> 16) & 0xFF;
        const ARGB green = (pixel >> 8) & 0xFF;
        const ARGB blue = pixel & 0xFF;
        if (red > green && red > blue)
            pixel = (pixel & 0xFF00FFFFu) | ((green + blue + 1) / 2) << 16;
    }

    std::vector<RECT> areas_;
};

} // namespace

template <> std::unique_ptr<Effect> makeEffectFor<RedEyeCorrectionParams>()
{
    return std::make_unique<RedEyeCorrectionEffect>();
}

} // namespace engine
