#include "image/bitmap.h"

#include "core/checked_size.h"
#include "core/failure.h"
#include "image/image_format_ids.h"

#include <cmath>
#include <cstring>

namespace engine {

namespace {

// Whether rows at `stride` from each other can hold `width` pixels each and
// be addressed. Rows shorter than a row of pixels would overlap their
// neighbours; the stride is also the only size of the caller's memory we
// know. The memory the rows span, from the first byte of the lowest row to
// the last byte of the highest, is held to the engine's own block limit, so
// that every offset into it fits the interface's 32-bit sizes: the most
// negative stride has no 32-bit magnitude at all, and rows spanning more
// would wrap any 32-bit offset computed from them.
bool callerRowsFit(INT width, INT height, INT stride, const PixelFormatDescriptor& format)
{
    const std::uint64_t rowBytes = format.pixelBytes(static_cast<std::uint64_t>(width));
    const std::int64_t signedStride = stride;
    const auto magnitude = static_cast<std::uint64_t>(signedStride < 0 ? -signedStride : signedStride);
    if (stride % 4 != 0 || magnitude < rowBytes || magnitude > MaximumBlockBytes)
        return false;
    const auto between = checkedMultiply(magnitude, static_cast<std::uint64_t>(height) - 1);
    const auto spanned = between ? checkedAdd(*between, rowBytes) : std::nullopt;
    return spanned && *spanned <= MaximumBlockBytes;
}

} // namespace

Bitmap::Bitmap(
    std::shared_ptr<PixelSurface> surface, const GUID& rawFormat, float horizontalResolution, float verticalResolution)
    : surface_(std::move(surface)),
      rawFormat_(rawFormat),
      horizontalResolution_(horizontalResolution),
      verticalResolution_(verticalResolution)
{
}

GpStatus Bitmap::create(
    INT width, INT height, INT stride, PixelFormat format, BYTE* scan0, std::unique_ptr<Bitmap>& result)
{
    if (width <= 0 || height <= 0)
        return fail(InvalidParameter);
    const PixelFormatDescriptor* descriptor = findPixelFormat(format);
    if (!descriptor || descriptor->code == PixelFormatUndefined)
        return fail(InvalidParameter);
    if (!descriptor->stored())
        return fail(NotImplemented);

    std::shared_ptr<PixelSurface> surface;
    if (!scan0) {
        ENGINE_PROPAGATE(PixelSurface::allocate(width, height, *descriptor, surface));
    } else {
        if (!callerRowsFit(width, height, stride, *descriptor))
            return fail(InvalidParameter);
        surface = PixelSurface::wrap(width, height, stride, *descriptor, scan0);
    }
    result =
        std::make_unique<Bitmap>(std::move(surface), image_format::MemoryBMP, DefaultResolution, DefaultResolution);
    return Ok;
}

GpStatus Bitmap::clone(std::unique_ptr<Image>& result) const
{
    std::shared_ptr<PixelSurface> copy;
    ENGINE_PROPAGATE(PixelSurface::allocate(width(), height(), surface_->format(), copy));
    const auto rowBytes = static_cast<std::size_t>(surface_->format().pixelBytes(static_cast<std::uint64_t>(width())));
    for (int y = 0; y < height(); ++y)
        std::memcpy(copy->overwriteRow(y).data(), surface_->readRow(y), rowBytes);
    result = std::make_unique<Bitmap>(std::move(copy), rawFormat_, horizontalResolution_, verticalResolution_);
    return Ok;
}

GpStatus Bitmap::setResolution(REAL horizontal, REAL vertical)
{
    if (!(horizontal > 0) || !(vertical > 0) || !std::isfinite(horizontal) || !std::isfinite(vertical))
        return fail(InvalidParameter);
    horizontalResolution_ = horizontal;
    verticalResolution_ = vertical;
    return Ok;
}

GpStatus Bitmap::getPixel(INT x, INT y, ARGB& color)
{
    if (x < 0 || y < 0 || x >= width() || y >= height())
        return fail(InvalidParameter);
    color = surface_->pixel(x, y);
    return Ok;
}

GpStatus Bitmap::setPixel(INT x, INT y, ARGB color)
{
    if (x < 0 || y < 0 || x >= width() || y >= height())
        return fail(InvalidParameter);
    surface_->setPixel(x, y, color);
    return Ok;
}

} // namespace engine
