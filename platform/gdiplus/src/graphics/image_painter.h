#pragma once

// Drawing an image through any affine mapping (rotations and shears
// included) with cairo, the engine's one scan converter for shapes that are
// not upright rectangles. Upright, unturned drawings go to the resampler
// (graphics/image_resampler.h), which is faster and exact for them; the two
// take the same sample for a pixel: the source point under the pixel's
// middle.
//
// Edges: the parallelogram the image lands on is antialiased (each edge
// pixel takes the share of its area the image covers), except with the
// nearest-neighbour filter, which keeps every pixel all image or all
// background. Pixels beyond the image's edges repeat the edge, so a turned
// image keeps solid borders.

#include "graphics/image_filter.h"

#include <gdiplus/flat_types.h>

#include <cairo.h>

namespace engine {

class PixelSurface;

struct ImagePlacement {
    // The part of the source drawn, in source pixels (pixel i spans i to
    // i + 1); positive width and height.
    GpRectF area{};
    // Source coordinates to device coordinates in which device pixel k
    // spans k to k + 1.
    cairo_matrix_t sourceToDevice{};
    // Added to device coordinates to decide which pixels the image covers:
    // 0.5 puts pixel centres at integers (the Default, HighSpeed and None
    // pixel offset modes), 0 at half-integers (Half and HighQuality).
    double coverageShift = 0.5;
    ImageFilter filter = ImageFilter::Bilinear;
};

// Draws `placement.area` of `source` onto `target`, source-over. The source
// is read before anything is written, so it may be the target itself. A
// mapping without an inverse draws nothing. OutOfMemory when memory for the
// drawing is exhausted; NotImplemented for an area wider or taller than
// cairo's image surfaces (32767 pixels).
GpStatus paintImage(PixelSurface& target, PixelSurface& source, const ImagePlacement& placement);

} // namespace engine
