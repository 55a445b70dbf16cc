/*
 * Scales a whole bitmap into a new 32bppPARGB bitmap by area averaging. coverageAlong works out,
 * once per axis, which source pixels each thumbnail column or row overlaps and by what fraction.
 * makeThumbnail then builds each thumbnail row from every source row it covers, weighting each
 * premultiplied source pixel by its row fraction times its column fraction, and rounds the four
 * channel sums into the row. The result is handed over only after every row is written.
 */
#include "image/thumbnail.h"

#include "core/failure.h"
#include "image/bitmap.h"
#include "image/color_math.h"
#include "image/pixel_surface.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace engine {

namespace {

// Which source pixels along one axis each thumbnail pixel covers, and how
// much of each: thumbnail pixel i spans [i * scale, (i + 1) * scale) of the
// source.
struct Coverage {
    int first = 0;
    std::vector<double> weights; // for source pixels first, first + 1, ...
};

// For source 3 and target 2 the scale is 1.5, so pixel 0 takes source pixels 0 and 1 at 1/1.5 and
// 0.5/1.5 (0.667 and 0.333), and pixel 1 takes pixels 1 and 2 at 0.333 and 0.667. For source 2 and
// target 4 the scale is 0.5, so each thumbnail pixel takes one source pixel at weight 1, which is
// why an enlargement repeats pixels.
std::vector<Coverage> coverageAlong(int sourceSize, int targetSize)
{
    const double scale = static_cast<double>(sourceSize) / targetSize;
    std::vector<Coverage> result(static_cast<std::size_t>(targetSize));
    for (int index = 0; index < targetSize; ++index) {
        const double start = index * scale;
        const double end = std::min((index + 1) * scale, static_cast<double>(sourceSize));
        Coverage& coverage = result[static_cast<std::size_t>(index)];
        // Clamped so that a start rounding up to sourceSize still names the last pixel.
        coverage.first = std::min(static_cast<int>(std::floor(start)), sourceSize - 1);
        for (int pixel = coverage.first; pixel < sourceSize && pixel < end; ++pixel) {
            const double overlap = std::min(end, pixel + 1.0) - std::max(start, static_cast<double>(pixel));
            coverage.weights.push_back(overlap / scale);
        }
    }
    return result;
}

std::uint32_t channelAt(ARGB color, int shift)
{
    return (color >> shift) & 0xFF;
}

} // namespace

GpStatus makeThumbnail(Bitmap& source, UINT width, UINT height, GetThumbnailImageAbort abort, void* abortData,
    std::unique_ptr<Bitmap>& result)
{
    if (width == 0)
        width = DefaultThumbnailSide;
    if (height == 0)
        height = DefaultThumbnailSide;
    constexpr auto largest = static_cast<UINT>(std::numeric_limits<INT>::max());
    // The sides are used as int from here on, so anything above INT's maximum is refused before
    // the bitmap is made.
    if (width > largest || height > largest)
        return fail(InvalidParameter);
    const int targetWidth = static_cast<int>(width);
    const int targetHeight = static_cast<int>(height);
    std::unique_ptr<Bitmap> thumbnail;
    ENGINE_PROPAGATE(Bitmap::create(targetWidth, targetHeight, 0, PixelFormat32bppPARGB, nullptr, thumbnail));

    PixelSurface& from = source.surface();
    PixelSurface& to = thumbnail->surface();
    const std::vector<Coverage> columns = coverageAlong(from.width(), targetWidth);
    const std::vector<Coverage> rows = coverageAlong(from.height(), targetHeight);
    // Sums are taken premultiplied, so a transparent pixel's colour adds
    // nothing to its neighbours.
    std::vector<ARGB> sourceRow(static_cast<std::size_t>(from.width()));
    // Four running sums for each thumbnail column. Channel 0 is the ARGB value's low byte, so the
    // packed result keeps ARGB's order.
    std::vector<double> sums(static_cast<std::size_t>(targetWidth) * 4);
    for (int y = 0; y < targetHeight; ++y) {
        // Stopping here destroys the half-made thumbnail and leaves result untouched.
        if (abort && abort(abortData))
            return fail(Aborted);
        std::fill(sums.begin(), sums.end(), 0.0);
        const Coverage& rowCoverage = rows[static_cast<std::size_t>(y)];
        for (std::size_t down = 0; down < rowCoverage.weights.size(); ++down) {
            from.readPixels(rowCoverage.first + static_cast<int>(down), 0, from.width(), sourceRow.data());
            const double rowWeight = rowCoverage.weights[down];
            for (int x = 0; x < targetWidth; ++x) {
                const Coverage& columnCoverage = columns[static_cast<std::size_t>(x)];
                double* sum = &sums[static_cast<std::size_t>(x) * 4];
                for (std::size_t across = 0; across < columnCoverage.weights.size(); ++across) {
                    const ARGB premultiplied =
                        premultiply(sourceRow[static_cast<std::size_t>(columnCoverage.first) + across]);
                    const double weight = rowWeight * columnCoverage.weights[across];
                    for (int channel = 0; channel < 4; ++channel)
                        sum[channel] += weight * channelAt(premultiplied, 8 * channel);
                }
            }
        }
        std::span<std::uint8_t> target = to.overwriteRow(y);
        for (int x = 0; x < targetWidth; ++x) {
            const double* sum = &sums[static_cast<std::size_t>(x) * 4];
            std::uint32_t pixel = 0;
            for (int channel = 0; channel < 4; ++channel) {
                // A pixel's weights add up to about one, so each sum stays near 0 to 255, and the
                // clamp absorbs rounding past either end.
                const auto value = static_cast<std::uint32_t>(std::clamp(std::lround(sum[channel]), 0L, 255L));
                pixel |= value << (8 * channel);
            }
            // The thumbnail's bytes are premultiplied B, G, R, A.
            std::memcpy(target.data() + static_cast<std::size_t>(x) * 4, &pixel, 4);
        }
    }
    result = std::move(thumbnail);
    return Ok;
}

} // namespace engine
