#pragma once

// cairo drawing on one box of a canvas, in the cairo format that matches the
// canvas's alpha model. Premultiplied rows going down in memory are drawn in
// place as CAIRO_FORMAT_ARGB32. Every other canvas is drawn through a copy of
// the box: straight ARGB premultiplied into ARGB32, opaque RGB as
// CAIRO_FORMAT_RGB24, bottom-up premultiplied rows copied as they are. When
// the drawing ends, exactly the pixels the drawing changed go back, in the
// canvas's own model; a pixel cairo did not touch keeps its bytes, so a
// translucent straight pixel never makes a lossy round trip through
// premultiplied form.

#include "graphics/coverage.h"
#include "image/canvas.h"

#include <gdiplus/flat_types.h>

#include <cairo.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace engine {

struct CairoSurfaceRelease {
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
struct CairoContextRelease {
    void operator()(cairo_t* context) const { cairo_destroy(context); }
};
using CairoSurface = std::unique_ptr<cairo_surface_t, CairoSurfaceRelease>;
using CairoContext = std::unique_ptr<cairo_t, CairoContextRelease>;

class CairoTarget {
public:
    // The largest box side cairo's image surfaces take.
    static constexpr int MaximumSide = 32767;

    // A target over `box` (inside the canvas, at most MaximumSide on each
    // side). Surface coordinate (0, 0) is the top-left corner of the box's
    // top-left pixel; pixels are unit squares. OutOfMemory when cairo cannot
    // make its objects, GenericError for any other cairo failure; throws
    // std::bad_alloc when the copy cannot be made.
    static GpStatus create(const Canvas& canvas, const DeviceBox& box, std::unique_ptr<CairoTarget>& result);

    cairo_t* context() const { return context_.get(); }

    // Ends the drawing: a copy's changed pixels go back into the canvas.
    // Returns the status of cairo's drawing (a failure leaves the canvas as
    // it was for a copy).
    GpStatus finish();

private:
    CairoTarget(const Canvas& canvas, const DeviceBox& box) : canvas_(canvas), box_(box) { }

    bool drawsInPlace() const;

    Canvas canvas_;
    DeviceBox box_;
    std::vector<std::uint32_t> copy_;   // the drawing, for a canvas drawn through a copy
    std::vector<std::uint32_t> before_; // the copy as it was made, to find the changed pixels
    CairoSurface surface_;
    CairoContext context_;
};

} // namespace engine
