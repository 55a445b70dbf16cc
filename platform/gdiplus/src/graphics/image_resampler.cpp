#include "graphics/image_resampler.h"

#include "core/failure.h"
#include "image/color_math.h"
#include "image/pixel_surface.h"

#include <pixman.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

namespace engine {

namespace {

struct PixmanImageRelease {
    void operator()(pixman_image_t* image) const { pixman_image_unref(image); }
};
using PixmanImage = std::unique_ptr<pixman_image_t, PixmanImageRelease>;

constexpr int FixedPointLimit = 32767;

struct FilterParametersRelease {
    void operator()(pixman_fixed_t* parameters) const { std::free(parameters); }
};

// Sets the bicubic filter on `image` for a mapping that takes `scaleX` by
// `scaleY` source pixels into one device pixel: a Mitchell-Netravali cubic, and on
// reduction a box the size of the device pixel before it, so every source
// pixel under the device pixel counts. False when memory is exhausted.
bool setBicubicFilter(pixman_image_t* image, double scaleX, double scaleY)
{
    const auto sampling = [](double scale) { return scale > 1 ? PIXMAN_KERNEL_BOX : PIXMAN_KERNEL_IMPULSE; };
    int count = 0;
    std::unique_ptr<pixman_fixed_t, FilterParametersRelease> parameters(pixman_filter_create_separable_convolution(
        &count, pixman_double_to_fixed(std::max(scaleX, 1.0)), pixman_double_to_fixed(std::max(scaleY, 1.0)),
        PIXMAN_KERNEL_CUBIC, PIXMAN_KERNEL_CUBIC, sampling(scaleX), sampling(scaleY), 4, 4));
    return parameters && pixman_image_set_filter(image, PIXMAN_FILTER_SEPARABLE_CONVOLUTION, parameters.get(), count);
}

int clampToRange(double value, int low, int high)
{
    return static_cast<int>(std::clamp(value, static_cast<double>(low), static_cast<double>(high)));
}

} // namespace

GpStatus resample(PixelSurface& source, const ResampleMapping& mapping, const DeviceBox& box,
    InterpolationMode interpolation, ResampledPixels& result)
{
    const int width = box.right - box.left;
    const int height = box.bottom - box.top;
    if (width > FixedPointLimit || height > FixedPointLimit)
        return fail(NotImplemented);
    PixelBlock output = PixelBlock::allocateZeroed(static_cast<std::size_t>(width) * height * 4);
    if (!output)
        return fail(OutOfMemory);

    // The part of the source the filter can reach: the source rectangle and
    // one pixel around it for the bilinear neighbours (the bicubic filter
    // reaches two, and on reduction a device pixel's width more), inside
    // the image.
    const GpRectF& rect = mapping.source;
    const ImageFilter filter = imageFilterFor(interpolation);
    const double scaleX = rect.Width / mapping.destinationWidth;
    const double scaleY = rect.Height / mapping.destinationHeight;
    const double margin =
        filter == ImageFilter::Bicubic ? 2 + std::ceil(std::max(std::fabs(scaleX), std::fabs(scaleY))) : 1;
    const int copyLeft = clampToRange(std::floor(rect.X) - margin, 0, source.width());
    const int copyTop = clampToRange(std::floor(rect.Y) - margin, 0, source.height());
    const int copyRight = clampToRange(std::ceil(static_cast<double>(rect.X) + rect.Width) + margin, 0, source.width());
    const int copyBottom =
        clampToRange(std::ceil(static_cast<double>(rect.Y) + rect.Height) + margin, 0, source.height());
    const int copyWidth = copyRight - copyLeft;
    const int copyHeight = copyBottom - copyTop;
    if (copyWidth > FixedPointLimit || copyHeight > FixedPointLimit)
        return fail(NotImplemented);

    if (copyWidth > 0 && copyHeight > 0) {
        PixelBlock copy = PixelBlock::allocate(static_cast<std::size_t>(copyWidth) * copyHeight * 4);
        if (!copy)
            return fail(OutOfMemory);
        for (int y = 0; y < copyHeight; ++y) {
            auto* row = reinterpret_cast<ARGB*>(copy.data()) + static_cast<std::size_t>(y) * copyWidth;
            source.readPixels(copyTop + y, copyLeft, copyWidth, row);
            for (int x = 0; x < copyWidth; ++x)
                row[x] = premultiply(row[x]);
        }

        PixmanImage from(pixman_image_create_bits(
            PIXMAN_a8r8g8b8, copyWidth, copyHeight, reinterpret_cast<std::uint32_t*>(copy.data()), copyWidth * 4));
        PixmanImage to(pixman_image_create_bits(
            PIXMAN_a8r8g8b8, width, height, reinterpret_cast<std::uint32_t*>(output.data()), width * 4));
        if (!from || !to)
            return fail(OutOfMemory);

        // The filter samples the copy at M * (i + 0.5) for output pixel i,
        // which is device pixel box.left + i; that pixel's middle,
        // box.left + i + 0.5, maps to rect.X + (box.left + i + 0.5 -
        // destinationLeft) * scale in the source, less the copy's origin.
        const double offsetX = rect.X - copyLeft + (box.left - mapping.destinationLeft) * scaleX;
        const double offsetY = rect.Y - copyTop + (box.top - mapping.destinationTop) * scaleY;
        if (std::fabs(offsetX) + std::fabs(scaleX) * width > FixedPointLimit ||
            std::fabs(offsetY) + std::fabs(scaleY) * height > FixedPointLimit)
            return fail(NotImplemented);
        pixman_transform_t transform;
        pixman_transform_init_identity(&transform);
        transform.matrix[0][0] = pixman_double_to_fixed(scaleX);
        transform.matrix[0][2] = pixman_double_to_fixed(offsetX);
        transform.matrix[1][1] = pixman_double_to_fixed(scaleY);
        transform.matrix[1][2] = pixman_double_to_fixed(offsetY);
        pixman_image_set_transform(from.get(), &transform);
        if (filter == ImageFilter::Bicubic) {
            if (!setBicubicFilter(from.get(), std::fabs(scaleX), std::fabs(scaleY)))
                return fail(OutOfMemory);
        } else {
            pixman_image_set_filter(from.get(),
                filter == ImageFilter::Nearest ? PIXMAN_FILTER_NEAREST : PIXMAN_FILTER_BILINEAR, nullptr, 0);
        }
        pixman_image_set_repeat(from.get(), PIXMAN_REPEAT_PAD);
        pixman_image_composite32(PIXMAN_OP_SRC, from.get(), nullptr, to.get(), 0, 0, 0, 0, 0, 0, width, height);
    }

    result.block_ = std::move(output);
    result.width_ = width;
    return Ok;
}

} // namespace engine
