#include "image/bitmap_lock.h"

#include "core/checked_size.h"
#include "core/failure.h"
#include "image/pixel_conversion.h"

#include <vector>

namespace engine {

namespace {

bool startsOnByte(const PixelFormatDescriptor& format, int left)
{
    return (static_cast<std::uint64_t>(left) * format.bitsPerPixel()) % 8 == 0;
}

} // namespace

GpStatus BitmapLock::begin(PixelSurface& surface, const GpRect& area, UINT flags, const PixelFormatDescriptor& format,
    BitmapData& data, std::unique_ptr<BitmapLock>& result)
{
    std::unique_ptr<BitmapLock> lock(new BitmapLock);
    lock->area_ = area;
    lock->flags_ = flags;
    lock->format_ = &format;
    // A lock in an indexed format speaks the bitmap's palette when it fits
    // the format, else the format's standard one.
    if (format.indexed())
        lock->palette_ = Palette::forConversion(surface.palette(), format.code);

    const std::uint64_t rowBytes = format.pixelBytes(static_cast<std::uint64_t>(area.Width));
    if (flags & ImageLockModeUserInputBuf) {
        const std::int64_t stride = data.Stride;
        const auto magnitude = static_cast<std::uint64_t>(stride < 0 ? -stride : stride);
        if (!data.Scan0 || magnitude < rowBytes)
            return fail(InvalidParameter);
        lock->scan0_ = static_cast<std::uint8_t*>(data.Scan0);
        lock->stride_ = static_cast<std::ptrdiff_t>(stride);
    } else if (format.code == surface.format().code && startsOnByte(format, area.X)) {
        // The caller works on the bitmap's own memory, as the interface
        // does for a lock that needs no conversion: changes are in place at
        // once, whatever the mode.
        const PixelSurface::Rows rows = surface.writablePixels();
        lock->scan0_ = rows.scan0 + area.Y * rows.stride +
            static_cast<std::ptrdiff_t>(static_cast<std::uint64_t>(area.X) * format.bitsPerPixel() / 8);
        lock->stride_ = rows.stride;
        lock->ownMemory_ = true;
    } else {
        // The area is inside a surface whose memory was within the block
        // limit, but a wider format can need more: checked here.
        const auto stride = paddedStride(static_cast<std::uint64_t>(area.Width), format.bitsPerPixel());
        const auto bytes = stride ? checkedMultiply(*stride, static_cast<std::uint64_t>(area.Height)) : std::nullopt;
        if (!bytes || *bytes > MaximumBlockBytes)
            return fail(OutOfMemory);
        lock->buffer_ = PixelBlock::allocate(static_cast<std::size_t>(*bytes));
        if (!lock->buffer_)
            return fail(OutOfMemory);
        lock->scan0_ = lock->buffer_.data();
        lock->stride_ = static_cast<std::ptrdiff_t>(*stride);
    }

    if ((flags & ImageLockModeRead) && !lock->ownMemory_) {
        const PixelRow bitmapLayout{surface.format(), surface.palette()};
        const PixelRow lockLayout{format, lock->palette_};
        std::vector<ARGB> scratch(static_cast<std::size_t>(area.Width));
        for (int y = 0; y < area.Height; ++y) {
            std::uint8_t* target = lock->scan0_ + y * lock->stride_;
            // Indexed rows are written a few bits at a time over what the
            // row holds: it starts from zeros so no stale bits remain.
            if (format.indexed() && !(flags & ImageLockModeUserInputBuf))
                std::fill_n(target, static_cast<std::size_t>(rowBytes), std::uint8_t{0});
            convertPixels(
                bitmapLayout, surface.readRow(area.Y + y), area.X, lockLayout, target, 0, area.Width, scratch.data());
        }
    }

    data.Width = static_cast<UINT>(area.Width);
    data.Height = static_cast<UINT>(area.Height);
    data.Stride = static_cast<INT>(lock->stride_);
    data.PixelFormat = static_cast<INT>(format.code);
    data.Scan0 = lock->scan0_;
    result = std::move(lock);
    return Ok;
}

bool BitmapLock::describes(const BitmapData& data) const
{
    return data.Scan0 == scan0_;
}

void BitmapLock::end(PixelSurface& surface) const
{
    if (!(flags_ & ImageLockModeWrite) || ownMemory_)
        return;
    const PixelRow bitmapLayout{surface.format(), surface.palette()};
    const PixelRow lockLayout{*format_, palette_};
    std::vector<ARGB> scratch(static_cast<std::size_t>(area_.Width));
    const PixelSurface::Rows rows = surface.writablePixels();
    for (int y = 0; y < area_.Height; ++y) {
        convertPixels(lockLayout, scan0_ + y * stride_, 0, bitmapLayout, rows.scan0 + (area_.Y + y) * rows.stride,
            area_.X, area_.Width, scratch.data());
    }
}

} // namespace engine
