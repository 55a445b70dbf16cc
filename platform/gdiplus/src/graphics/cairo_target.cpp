/*
 * Gives cairo a drawing context over one box of a canvas. create points a cairo image surface
 * either straight at the canvas rows or at a premultiplied copy of the box, and keeps a second
 * copy as it was made. Callers draw through context() and must then call finish. finish flushes
 * cairo, releases the context and surface, and writes back only the pixels that differ from that
 * snapshot, converting them to the canvas's alpha model. Any cairo error is reported as
 * OutOfMemory or GenericError.
 */
#include "graphics/cairo_target.h"

#include "core/failure.h"
#include "image/color_math.h"

#include <cassert>
#include <cstddef>

namespace engine {

namespace {

GpStatus statusOf(cairo_status_t status)
{
    if (status == CAIRO_STATUS_SUCCESS)
        return Ok;
    // Only cairo's out-of-memory status gets its own code; every other cairo failure becomes
    // GenericError.
    return fail(status == CAIRO_STATUS_NO_MEMORY ? OutOfMemory : GenericError);
}

} // namespace

bool CairoTarget::drawsInPlace() const
{
    // A negative stride means the rows go up in memory. Such a canvas, like every straight or
    // opaque one, is drawn through a copy.
    return canvas_.model == AlphaModel::Premultiplied && canvas_.stride > 0;
}

GpStatus CairoTarget::create(const Canvas& canvas, const DeviceBox& box, std::unique_ptr<CairoTarget>& result)
{
    // These are asserts only, so the caller must clip the box to the canvas beforehand.
    assert(!isEmpty(box) && box.left >= 0 && box.top >= 0 && box.right <= canvas.width && box.bottom <= canvas.height);
    const int width = box.right - box.left;
    const int height = box.bottom - box.top;
    assert(width <= MaximumSide && height <= MaximumSide);

    // The target is made with new because its constructor is private, which std::make_unique
    // cannot reach.
    std::unique_ptr<CairoTarget> target(new CairoTarget(canvas, box));
    unsigned char* data = nullptr;
    int stride = 0;
    cairo_format_t format = CAIRO_FORMAT_ARGB32;
    if (target->drawsInPlace()) {
        // The surface starts at the box's top-left pixel and keeps the canvas stride, so cairo
        // writes straight into the canvas rows.
        data = reinterpret_cast<unsigned char*>(canvas.row(box.top) + box.left);
        stride = static_cast<int>(canvas.stride);
    } else {
        // The copy is packed: each row holds width pixels, a stride of width * 4 bytes.
        const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
        target->copy_.resize(count);
        for (int row = 0; row < height; ++row) {
            const std::uint32_t* from = canvas.row(box.top + row) + box.left;
            std::uint32_t* to = target->copy_.data() + static_cast<std::size_t>(row) * width;
            for (int column = 0; column < width; ++column)
                to[column] = canvas.model == AlphaModel::Straight ? premultiply(from[column]) : from[column];
        }
        // The snapshot is taken after the conversion, so finish compares values in the same form.
        target->before_ = target->copy_;
        // RGB24 tells cairo that the top byte carries no alpha.
        if (canvas.model == AlphaModel::Opaque)
            format = CAIRO_FORMAT_RGB24;
        data = reinterpret_cast<unsigned char*>(target->copy_.data());
        stride = width * 4;
    }
    target->surface_.reset(cairo_image_surface_create_for_data(data, format, width, height, stride));
    ENGINE_PROPAGATE(statusOf(cairo_surface_status(target->surface_.get())));
    target->context_.reset(cairo_create(target->surface_.get()));
    ENGINE_PROPAGATE(statusOf(cairo_status(target->context_.get())));
    // result is set only once both cairo objects are good. A failure above frees the target and
    // the copy, and leaves result alone.
    result = std::move(target);
    return Ok;
}

GpStatus CairoTarget::finish()
{
    // The status is read before the context is destroyed, because it cannot be asked for
    // afterwards.
    const GpStatus status = statusOf(cairo_status(context_.get()));
    // The flush makes cairo complete its writes into the memory that the comparison reads.
    cairo_surface_flush(surface_.get());
    context_.reset();
    surface_.reset();
    // A failed drawing stops here, before any pixel of a copy goes back.
    ENGINE_PROPAGATE(status);
    // In place, cairo has already written into the canvas.
    if (drawsInPlace())
        return Ok;
    const int width = box_.right - box_.left;
    const int height = box_.bottom - box_.top;
    for (int row = 0; row < height; ++row) {
        const std::size_t offset = static_cast<std::size_t>(row) * width;
        const std::uint32_t* drawn = copy_.data() + offset;
        const std::uint32_t* original = before_.data() + offset;
        std::uint32_t* pixels = canvas_.row(box_.top + row) + box_.left;
        for (int column = 0; column < width; ++column) {
            // Only pixels whose premultiplied value changed are converted back.
            if (drawn[column] == original[column])
                continue;
            switch (canvas_.model) {
            case AlphaModel::Straight:
                pixels[column] = unpremultiply(drawn[column]);
                break;
            case AlphaModel::Premultiplied:
                pixels[column] = drawn[column];
                break;
            case AlphaModel::Opaque:
                // cairo leaves whatever its arithmetic gives in the unused
                // byte of RGB24; the engine's opaque pixels carry 0xFF there.
                pixels[column] = drawn[column] | 0xFF000000u;
                break;
            }
        }
    }
    return Ok;
}

} // namespace engine
