#include "image/bitmap.h"

#include "core/checked_size.h"
#include "core/failure.h"
#include "core/enumerations.h"
#include "image/image_format_ids.h"
#include "image/pixel_conversion.h"

#include <cmath>
#include <cstring>
#include <vector>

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

bool inside(const GpRect& area, int width, int height)
{
    const std::int64_t right = std::int64_t{area.X} + area.Width;
    const std::int64_t bottom = std::int64_t{area.Y} + area.Height;
    return area.X >= 0 && area.Y >= 0 && area.Width > 0 && area.Height > 0 && right <= width && bottom <= height;
}

// The descriptor of a format a bitmap or a lock can be in, or null.
const PixelFormatDescriptor* keptFormat(PixelFormat code)
{
    const PixelFormatDescriptor* descriptor = findPixelFormat(code);
    if (!descriptor || descriptor->code == PixelFormatUndefined || !descriptor->stored())
        return nullptr;
    return descriptor;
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
    copy->setPalette(surface_->palette());
    const auto rowBytes = static_cast<std::size_t>(surface_->format().pixelBytes(static_cast<std::uint64_t>(width())));
    for (int y = 0; y < height(); ++y)
        std::memcpy(copy->overwriteRow(y).data(), surface_->readRow(y), rowBytes);
    auto bitmap = std::make_unique<Bitmap>(std::move(copy), rawFormat_, horizontalResolution_, verticalResolution_);
    // A clone is the same picture, metadata included.
    bitmap->propertyItems() = propertyItems();
    bitmap->pages_ = pages_;
    bitmap->frameDimension_ = frameDimension_;
    result = std::move(bitmap);
    return Ok;
}

UINT Bitmap::pageCount() const
{
    return pages_ ? pages_->count() : 1;
}

GpStatus Bitmap::selectPage(UINT index)
{
    if (!pages_)
        return Image::selectPage(index);
    if (index >= pages_->count())
        return fail(InvalidParameter);
    if (lock_)
        return fail(WrongState);
    std::unique_ptr<Bitmap> page;
    ENGINE_PROPAGATE(pages_->decode(index, page));
    replaceSurface(page->surface_, page->horizontalResolution_, page->verticalResolution_);
    // A page with metadata of its own (a TIFF page's tags) shows it; frames
    // without any (an animation's) keep what the file says of them all.
    if (!page->propertyItems().empty())
        propertyItems() = std::move(page->propertyItems());
    return Ok;
}

GpStatus Bitmap::cloneArea(const GpRect& area, PixelFormat format, std::unique_ptr<Bitmap>& result)
{
    const PixelFormatDescriptor* target =
        format == PixelFormatUndefined ? &surface_->format() : findPixelFormat(format);
    if (!target || target->code == PixelFormatUndefined || !inside(area, width(), height()))
        return fail(InvalidParameter);
    if (!target->stored())
        return fail(NotImplemented);

    std::shared_ptr<PixelSurface> copy;
    ENGINE_PROPAGATE(PixelSurface::allocate(area.Width, area.Height, *target, copy));
    if (target->indexed())
        copy->setPalette(Palette::forConversion(surface_->palette(), target->code));
    const PixelRow sourceLayout{surface_->format(), surface_->palette()};
    const PixelRow targetLayout{*target, copy->palette()};
    std::vector<ARGB> scratch(static_cast<std::size_t>(area.Width));
    const bool bitsShared = target->indexed() && target->bitsPerPixel() < 8;
    for (int y = 0; y < area.Height; ++y) {
        // Pixels of fewer than 8 bits are written into the bits of their
        // byte, so their rows must hold their current (zero) bytes first.
        std::uint8_t* row = bitsShared ? copy->writableRow(y).data() : copy->overwriteRow(y).data();
        convertPixels(
            sourceLayout, surface_->readRow(area.Y + y), area.X, targetLayout, row, 0, area.Width, scratch.data());
    }
    result = std::make_unique<Bitmap>(std::move(copy), rawFormat_, horizontalResolution_, verticalResolution_);
    return Ok;
}

GpStatus Bitmap::setPalette(const ColorPalette& palette)
{
    if (palette.Count == 0 || palette.Count > 256)
        return fail(InvalidParameter);
    Palette kept;
    kept.flags = palette.Flags;
    kept.entries.assign(palette.Entries, palette.Entries + palette.Count);
    surface_->setPalette(std::move(kept));
    return Ok;
}

UINT Bitmap::flags() const
{
    const PixelFormatDescriptor& format = surface_->format();
    UINT flags = ImageFlagsNone;
    // A palette's entries are ARGB colours, so an indexed bitmap can hold
    // alpha as much as a format with an alpha channel.
    if (format.hasAlpha() || format.indexed())
        flags |= ImageFlagsHasAlpha;
    // A decoded image says what its file stored: its colour space and a
    // pixel size of its own. A bitmap made in memory claims neither.
    if (std::memcmp(&rawFormat_, &image_format::MemoryBMP, sizeof(GUID)) != 0) {
        flags |= format.gray ? ImageFlagsColorSpaceGRAY : ImageFlagsColorSpaceRGB;
        flags |= ImageFlagsHasRealPixelSize;
    }
    return flags;
}

GpStatus Bitmap::lockBits(const GpRect* area, UINT flags, PixelFormat format, BitmapData& data)
{
    if (!hasOnlyDocumentedBits<enumeration::ImageLockMode>(static_cast<INT>(flags)))
        return fail(InvalidParameter);
    const PixelFormatDescriptor* descriptor = keptFormat(format);
    const GpRect whole{0, 0, width(), height()};
    const GpRect& locked = area ? *area : whole;
    if (!descriptor || !inside(locked, width(), height()))
        return fail(InvalidParameter);
    if (lock_)
        return fail(WrongState);
    return BitmapLock::begin(*surface_, locked, flags, *descriptor, data, lock_);
}

GpStatus Bitmap::unlockBits(const BitmapData& data)
{
    if (!lock_)
        return fail(WrongState);
    if (!lock_->describes(data))
        return fail(InvalidParameter);
    lock_->end(*surface_);
    lock_.reset();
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
