// The colour matrix effect: every pixel, as a row vector of its channels in
// 0..1 with a 1 appended, multiplied by the caller's 5 x 5 matrix.

#include "effects/effect_catalog.h"
#include "effects/record_effect.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

ColorMatrix identityMatrix()
{
    ColorMatrix matrix{};
    for (int index = 0; index < 5; ++index)
        matrix.m[index][index] = 1.0f;
    return matrix;
}

class ColorMatrixEffect final : public RecordEffect<ColorMatrix> {
public:
    ColorMatrixEffect() : RecordEffect(identityMatrix()) { }

    // Straight (not premultiplied) channels in the order red, green, blue,
    // alpha, as the matrix's rows and columns are ordered.
    void apply(ArgbPixels& pixels) const override
    {
        const auto& m = record().m;
        for (ARGB& pixel : pixels.pixels) {
            const float in[4] = {((pixel >> 16) & 0xFF) / 255.0f, ((pixel >> 8) & 0xFF) / 255.0f,
                (pixel & 0xFF) / 255.0f, (pixel >> 24) / 255.0f};
            ARGB out[4];
            for (int column = 0; column < 4; ++column) {
                float value = m[4][column];
                for (int row = 0; row < 4; ++row)
                    value += in[row] * m[row][column];
                out[column] = static_cast<ARGB>(std::lround(std::clamp(value * 255.0f, 0.0f, 255.0f)));
            }
            pixel = out[3] << 24 | out[0] << 16 | out[1] << 8 | out[2];
        }
    }

private:
    // No range is documented; only a value that is no number (infinite or
    // NaN) is refused, as it has no colour to give.
    bool accepts(const ColorMatrix& matrix) const override
    {
        return std::all_of(&matrix.m[0][0], &matrix.m[0][0] + 25, [](float value) { return std::isfinite(value); });
    }
};

} // namespace

template <> std::unique_ptr<Effect> makeEffectFor<ColorMatrix>()
{
    return std::make_unique<ColorMatrixEffect>();
}

} // namespace engine
