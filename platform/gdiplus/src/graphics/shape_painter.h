#pragma once

// Which drawing goes to the engine's own compositor and which to cairo.
//
// The compositor draws what it draws exactly and fast: a solid fill whose
// device shape is a rectangle with horizontal and vertical edges (a world
// and page mapping without rotation or shear: translations, scales,
// mirrorings and quarter turns), either aliased, or antialiased with every
// edge on a pixel boundary, where coverage is 0 or 1 and antialiasing
// changes nothing. It covers exactly the pixels whose centres lie inside,
// left and top edges included, right and bottom excluded, in the bitmap's
// own alpha model, and an opaque fill over whole columns of a new bitmap
// only edits the bitmap's description. Glyph masks (Graphics::blendCoverage)
// and images (pixman, through the resampler) are blended by the compositor
// too. Every other shape goes to cairo, the one scan converter: rotated and
// sheared fills, antialiased fills with an edge inside a pixel, and, as they
// come, paths, pens, curves and clipping to regions and paths. cairo draws
// in device space into the bitmap's own memory in the matching cairo format
// (see CairoTarget); its aliased rule is the compositor's (a pixel is
// covered when its centre is inside, left and top edges included), its
// antialiased coverage is the area inside each pixel.
//
// Both paths take the same pixel centres from the mapping they are given:
// world coordinates to "centre coordinates", in which the centre of device
// pixel (x, y) lies at (x, y). For the pixel offset modes Default,
// HighSpeed and None that is device space itself (pixel (0, 0) spans -0.5
// to 0.5); for Half and HighQuality it is device space moved by half a
// pixel up and left (pixel (0, 0) spans 0 to 1). So an aliased rectangle
// from 0.5 to 2.5 covers pixels 1 and 2 in the first modes and pixels 0 and
// 1 in the second; antialiased, a rectangle from 0 to 2 has half-covered
// pixels 0 and 2 in the first modes and two crisp pixels in the second.

#include "geometry/affine_transform.h"
#include "graphics/coverage.h"

#include <gdiplus/flat_types.h>

#include <span>

namespace engine {

class PixelSurface;

class ShapePainter {
public:
    // Cairo draws a large shape in tiles of at most this many pixels a side,
    // bounding the copy a straight-alpha target needs.
    static constexpr int TileSide = 2048;

    // Paints on `target` through `mapping`, world to centre coordinates.
    ShapePainter(PixelSurface& target, const AffineTransform& mapping, bool antialias);

    // Fills the world rectangle (positive, not NaN width and height) with the
    // straight colour `color`, source-over. An infinite rectangle covers the
    // whole target. OutOfMemory when memory for the drawing is exhausted.
    GpStatus fillRectangle(const GpRectF& rectangle, ARGB color);

private:
    // The device rectangle of a mapping that keeps rectangles upright, as
    // left, top, right, bottom centre coordinates.
    struct Edges {
        double left, top, right, bottom;
    };
    Edges deviceEdges(const GpRectF& rectangle) const;
    bool suitsCompositor(const Edges& edges) const;
    GpStatus fillOnCompositor(const Edges& edges, ARGB color);
    GpStatus fillOnCairo(const GpRectF& rectangle, ARGB color);
    GpStatus fillPolygonOnCairo(std::span<const Point> polygon, ARGB color);
    DeviceBox bounds() const;

    PixelSurface& target_;
    AffineTransform mapping_;
    bool antialias_;
};

} // namespace engine
