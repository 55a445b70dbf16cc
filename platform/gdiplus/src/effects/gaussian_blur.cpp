#include "effects/gaussian_blur.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace engine {

ChannelPlane ChannelPlane::fromPixels(const ArgbPixels& pixels, bool premultiply)
{
    ChannelPlane plane;
    plane.width = pixels.width;
    plane.height = pixels.height;
    plane.values.resize(pixels.pixels.size() * 4);
    float* out = plane.values.data();
    for (const ARGB pixel : pixels.pixels) {
        const float alpha = static_cast<float>(pixel >> 24);
        const float scale = premultiply ? alpha / 255.0f : 1.0f;
        out[0] = static_cast<float>((pixel >> 16) & 0xFF) * scale;
        out[1] = static_cast<float>((pixel >> 8) & 0xFF) * scale;
        out[2] = static_cast<float>(pixel & 0xFF) * scale;
        out[3] = alpha;
        out += 4;
    }
    return plane;
}

void ChannelPlane::toPixels(ArgbPixels& pixels, bool premultiplied) const
{
    const auto byte = [](float value) { return static_cast<ARGB>(std::lround(std::clamp(value, 0.0f, 255.0f))); };
    const float* in = values.data();
    for (ARGB& pixel : pixels.pixels) {
        const ARGB alpha = byte(in[3]);
        float scale = 1.0f;
        if (premultiplied)
            scale = alpha == 0 ? 0.0f : 255.0f / in[3];
        pixel = alpha << 24 | byte(in[0] * scale) << 16 | byte(in[1] * scale) << 8 | byte(in[2] * scale);
        in += 4;
    }
}

namespace {

// Half-widths of three boxes whose combined variance is sigma squared.
std::array<int, 3> boxHalfWidths(double sigma)
{
    constexpr int boxes = 3;
    const double ideal = std::sqrt(12.0 * sigma * sigma / boxes + 1.0);
    int lower = static_cast<int>(std::floor(ideal));
    if (lower % 2 == 0)
        --lower;
    const int upper = lower + 2;
    const double lowerCount =
        (12.0 * sigma * sigma - boxes * lower * lower - 4.0 * boxes * lower - 3.0 * boxes) / (-4.0 * lower - 4.0);
    const int lowerBoxes = static_cast<int>(std::lround(lowerCount));
    std::array<int, 3> halves{};
    for (int box = 0; box < boxes; ++box)
        halves[box] = ((box < lowerBoxes ? lower : upper) - 1) / 2;
    return halves;
}

// Replaces each of `count` positions of a line (`lanes` floats each) by the
// mean of the 2 * half + 1 positions around it, positions past either end
// repeating the end. One running sum per lane: the cost is the same for any
// half-width.
class BoxAverager {
public:
    void average(float* line, int count, int lanes, int half)
    {
        if (half <= 0 || count <= 0)
            return;
        source_.assign(line, line + static_cast<std::size_t>(count) * lanes);
        sums_.assign(lanes, 0.0);
        const auto position = [&](int index) {
            return source_.data() + static_cast<std::size_t>(std::clamp(index, 0, count - 1)) * lanes;
        };
        // The window around position 0: the first value repeated half + 1
        // times, the values after it, and the last repeated for what the
        // window reaches past the end.
        const int inside = std::min(half, count - 1);
        const int pastEnd = half - inside;
        for (int lane = 0; lane < lanes; ++lane) {
            double sum = (half + 1.0) * position(0)[lane] + pastEnd * static_cast<double>(position(count - 1)[lane]);
            for (int index = 1; index <= inside; ++index)
                sum += position(index)[lane];
            sums_[lane] = sum;
        }
        const double scale = 1.0 / (2.0 * half + 1.0);
        for (int index = 0; index < count; ++index) {
            float* out = line + static_cast<std::size_t>(index) * lanes;
            const float* entering = position(index + half + 1);
            const float* leaving = position(index - half);
            for (int lane = 0; lane < lanes; ++lane) {
                out[lane] = static_cast<float>(sums_[lane] * scale);
                sums_[lane] += static_cast<double>(entering[lane]) - leaving[lane];
            }
        }
    }

private:
    std::vector<float> source_;
    std::vector<double> sums_;
};

// Columns are blurred this many at a time, gathered into one buffer, so
// the vertical passes read memory in rows rather than one pixel a row.
constexpr int StripColumns = 16;

} // namespace

void gaussianBlur(ChannelPlane& plane, float radius)
{
    if (!(radius > 0.0f) || plane.width <= 0 || plane.height <= 0)
        return;
    const std::array<int, 3> halves = boxHalfWidths(radius / 3.0);
    BoxAverager averager;
    const std::size_t rowFloats = static_cast<std::size_t>(plane.width) * 4;
    for (int y = 0; y < plane.height; ++y) {
        for (const int half : halves)
            averager.average(plane.values.data() + y * rowFloats, plane.width, 4, half);
    }
    std::vector<float> strip;
    for (int left = 0; left < plane.width; left += StripColumns) {
        const int columns = std::min(StripColumns, plane.width - left);
        const int lanes = columns * 4;
        strip.resize(static_cast<std::size_t>(plane.height) * lanes);
        for (int y = 0; y < plane.height; ++y) {
            const float* from = plane.values.data() + y * rowFloats + left * 4;
            std::copy(from, from + lanes, strip.data() + static_cast<std::size_t>(y) * lanes);
        }
        for (const int half : halves)
            averager.average(strip.data(), plane.height, lanes, half);
        for (int y = 0; y < plane.height; ++y) {
            const float* from = strip.data() + static_cast<std::size_t>(y) * lanes;
            std::copy(from, from + lanes, plane.values.data() + y * rowFloats + left * 4);
        }
    }
}

} // namespace engine
