#include "image/pixel_surface.h"

#include "core/checked_size.h"
#include "core/failure.h"
#include "image/pixel_conversion.h"
#include "image/pixel_span.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <new>

namespace engine {

GpStatus PixelSurface::allocate(
    int width, int height, const PixelFormatDescriptor& format, std::shared_ptr<PixelSurface>& result)
{
    assert(width > 0 && height > 0 && format.stored());
    const auto stride = paddedStride(static_cast<std::uint64_t>(width), format.bitsPerPixel());
    const auto bytes = stride ? checkedMultiply(*stride, static_cast<std::uint64_t>(height)) : std::nullopt;
    if (!bytes || *bytes > MaximumBlockBytes)
        return fail(OutOfMemory);

    std::shared_ptr<PixelSurface> surface(new PixelSurface);
    surface->width_ = width;
    surface->height_ = height;
    surface->stride_ = static_cast<std::ptrdiff_t>(*stride);
    surface->format_ = &format;
    surface->block_ = PixelBlock::allocate(static_cast<std::size_t>(*bytes));
    if (!surface->block_)
        return fail(OutOfMemory);
    surface->scan0_ = surface->block_.data();
    surface->memoryZero_ = surface->block_.isZeroed();
    // Zero bytes are transparent black or black in every stored format, so
    // one zero span describes a new surface of any format; only 32-bit
    // surfaces ever describe other colours.
    surface->columns_.push_back(ColumnSpan{0, width, 0});
    surface->rowWritten_.assign(static_cast<std::size_t>(height), false);
    surface->palette_ = Palette::standard(format.code);
    result = std::move(surface);
    return Ok;
}

std::shared_ptr<PixelSurface> PixelSurface::wrap(
    int width, int height, std::ptrdiff_t stride, const PixelFormatDescriptor& format, std::uint8_t* scan0)
{
    std::shared_ptr<PixelSurface> surface(new PixelSurface);
    surface->width_ = width;
    surface->height_ = height;
    surface->stride_ = stride;
    surface->format_ = &format;
    surface->scan0_ = scan0;
    surface->palette_ = Palette::standard(format.code);
    return surface;
}

bool PixelSurface::drawsDirectly() const
{
    const PixelFormat code = format_->code;
    const bool thirtyTwoBit =
        code == PixelFormat32bppARGB || code == PixelFormat32bppPARGB || code == PixelFormat32bppRGB;
    // A caller's memory need not be aligned for 32-bit access; then it is
    // drawn through a working copy like any other format.
    return thirtyTwoBit && reinterpret_cast<std::uintptr_t>(scan0_) % 4 == 0;
}

void PixelSurface::writeColumns(int top, int bottom)
{
    if (columns_.empty())
        return;
    const bool allZero = columns_.size() == 1 && columns_[0].pixel == 0;
    const std::uint32_t* described = (allZero && memoryZero_) ? nullptr : describedRow();
    const std::size_t bytes = rowBytes();
    // Writing the last described row ends the description (and its
    // bookkeeping), so the walk stops there.
    for (int y = top; y < bottom && !columns_.empty(); ++y) {
        if (rowWritten_[y])
            continue;
        if (described)
            std::memcpy(ownRow(y), described, bytes);
        markRowWritten(y);
    }
}

void PixelSurface::markRowWritten(int y)
{
    if (columns_.empty() || rowWritten_[y])
        return;
    rowWritten_[y] = true;
    ++rowsWritten_;
    if (rowsWritten_ == height_) {
        columns_.clear();
        rowWritten_.clear();
        rowWritten_.shrink_to_fit();
        describedRow_.clear();
        describedRow_.shrink_to_fit();
        describedRowCurrent_ = false;
        rowsWritten_ = 0;
        memoryZero_ = false;
    }
}

const std::uint8_t* PixelSurface::row(int y)
{
    settle();
    writeColumns(y, y + 1);
    return ownRow(y);
}

std::span<std::uint8_t> PixelSurface::writableRow(int y)
{
    settle();
    writeColumns(y, y + 1);
    return {ownRow(y), rowBytes()};
}

std::span<std::uint8_t> PixelSurface::overwriteRow(int y)
{
    settle();
    markRowWritten(y);
    return {ownRow(y), rowBytes()};
}

PixelSurface::Rows PixelSurface::writablePixels()
{
    settle();
    writeAllColumns();
    return {scan0_, stride_};
}

std::size_t PixelSurface::rowBytes() const
{
    return static_cast<std::size_t>(format_->pixelBytes(static_cast<std::uint64_t>(width_)));
}

const std::uint8_t* PixelSurface::readRow(int y)
{
    settle();
    if (columns_.empty() || rowWritten_[y])
        return ownRow(y);
    return reinterpret_cast<const std::uint8_t*>(describedRow());
}

const std::uint32_t* PixelSurface::describedRow()
{
    if (!describedRowCurrent_) {
        // Spans are only ever edited on 32-bit surfaces, whose stride is
        // exactly the width; in other formats the one zero span stands for
        // a row of zero bytes as long as the stride.
        describedRow_.assign(static_cast<std::size_t>(stride_) / 4, 0);
        for (const ColumnSpan& span : columns_)
            if (span.pixel != 0)
                storePixelSpan(
                    describedRow_.data() + span.left, static_cast<std::size_t>(span.right - span.left), span.pixel);
        describedRowCurrent_ = true;
    }
    return describedRow_.data();
}

void PixelSurface::setPalette(Palette palette)
{
    // Drawing in progress was converted with the old colours; it is
    // settled with them before they change.
    settle();
    palette_ = std::move(palette);
}

ARGB PixelSurface::pixel(int x, int y)
{
    ARGB color = 0;
    engine::readPixels({*format_, palette_}, row(y), x, 1, &color);
    return color;
}

void PixelSurface::setPixel(int x, int y, ARGB color)
{
    engine::writePixels({*format_, palette_}, writableRow(y).data(), x, 1, &color);
}

void PixelSurface::readPixels(int y, int left, int count, ARGB* target)
{
    engine::readPixels({*format_, palette_}, readRow(y), left, count, target);
}

void PixelSurface::writePixels(int y, int left, int count, const ARGB* source)
{
    engine::writePixels({*format_, palette_}, writableRow(y).data(), left, count, source);
}

Canvas PixelSurface::canvas()
{
    writeAllColumns();
    return currentCanvas();
}

Canvas PixelSurface::canvas(const DeviceBox& rows)
{
    writeColumns(std::max(rows.top, 0), std::min(rows.bottom, height_));
    return currentCanvas();
}

Canvas PixelSurface::currentCanvas()
{
    Canvas canvas;
    canvas.width = width_;
    canvas.height = height_;
    if (drawsDirectly()) {
        canvas.pixels = scan0_;
        canvas.stride = stride_;
        switch (format_->code) {
        case PixelFormat32bppPARGB:
            canvas.model = AlphaModel::Premultiplied;
            break;
        case PixelFormat32bppRGB:
            canvas.model = AlphaModel::Opaque;
            break;
        default:
            canvas.model = AlphaModel::Straight;
            break;
        }
        return canvas;
    }
    const std::size_t rowBytes = static_cast<std::size_t>(width_) * 4;
    if (!working_) {
        // The working copy is made from every row.
        writeAllColumns();
        // The size is below the own pixels' (at most 4 bytes per pixel of a
        // 16-bit format: twice) and was checked when they were made.
        working_ = PixelBlock::allocate(rowBytes * static_cast<std::size_t>(height_));
        if (!working_)
            throw std::bad_alloc();
        for (int y = 0; y < height_; ++y)
            engine::readPixels(
                {*format_, palette_}, ownRow(y), 0, width_, reinterpret_cast<ARGB*>(working_.data() + y * rowBytes));
    }
    canvas.pixels = working_.data();
    canvas.stride = static_cast<std::ptrdiff_t>(rowBytes);
    canvas.model = AlphaModel::Straight;
    return canvas;
}

bool PixelSurface::deferOpaqueFill(const DeviceBox& box, ARGB color)
{
    // The description must still hold for every row to be edited, and only
    // 32-bit pixels take a colour as it is.
    if (!drawsDirectly() || columns_.empty() || rowsWritten_ > 0 || box.top > 0 || box.bottom < height_ ||
        box.left >= box.right)
        return false;
    if (columns_.size() + 2 > ColumnSpanLimit) {
        writeAllColumns();
        return false;
    }
    // An opaque colour is the same 32-bit pixel in every direct model.
    std::vector<ColumnSpan> edited;
    edited.reserve(columns_.size() + 2);
    for (const ColumnSpan& span : columns_) {
        if (span.right <= box.left || span.left >= box.right) {
            edited.push_back(span);
            continue;
        }
        if (span.left < box.left)
            edited.push_back(ColumnSpan{span.left, box.left, span.pixel});
        if (span.right > box.right)
            edited.push_back(ColumnSpan{box.right, span.right, span.pixel});
    }
    edited.push_back(ColumnSpan{box.left, box.right, color});
    std::sort(edited.begin(), edited.end(), [](const ColumnSpan& a, const ColumnSpan& b) { return a.left < b.left; });
    columns_ = std::move(edited);
    describedRowCurrent_ = false;
    return true;
}

void PixelSurface::settle()
{
    if (!working_)
        return;
    const std::size_t rowBytes = static_cast<std::size_t>(width_) * 4;
    for (int y = 0; y < height_; ++y)
        engine::writePixels(
            {*format_, palette_}, ownRow(y), 0, width_, reinterpret_cast<const ARGB*>(working_.data() + y * rowBytes));
    working_ = PixelBlock{};
}

} // namespace engine
