#include "graphics/shape_painter.h"

#include "core/failure.h"
#include "graphics/cairo_target.h"
#include "graphics/compositor.h"
#include "graphics/polygon_clip.h"
#include "image/color_math.h"
#include "image/pixel_surface.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

namespace engine {

namespace {

// Whether an edge in centre coordinates lies on a boundary between pixels
// (centre coordinate k + 0.5), so no pixel is partly covered across it. An
// infinite edge lies past every pixel.
bool onPixelBoundary(double edge)
{
    if (!std::isfinite(edge))
        return true;
    const double boundary = edge + 0.5;
    return boundary == std::floor(boundary);
}

// A margin around the target in centre coordinates: far enough that no
// pixel's coverage changes when a shape is cut there, near enough that
// cairo's 24.8 fixed-point coordinates hold every vertex.
constexpr double CutMargin = 2;

} // namespace

ShapePainter::ShapePainter(PixelSurface& target, const AffineTransform& mapping, bool antialias)
    : target_(target),
      mapping_(mapping),
      antialias_(antialias)
{
}

DeviceBox ShapePainter::bounds() const
{
    return DeviceBox{0, 0, target_.width(), target_.height()};
}

GpStatus ShapePainter::fillRectangle(const GpRectF& rectangle, ARGB color)
{
    if (alphaOf(color) == 0)
        return Ok;
    if (mapping_.keepsRectanglesUpright()) {
        const Edges edges = deviceEdges(rectangle);
        if (suitsCompositor(edges))
            return fillOnCompositor(edges, color);
    }
    return fillOnCairo(rectangle, color);
}

ShapePainter::Edges ShapePainter::deviceEdges(const GpRectF& rectangle) const
{
    // Only the non-zero elements take part, so an infinite rectangle meets
    // no zero element (which would make NaN of it).
    const double x = rectangle.X;
    const double y = rectangle.Y;
    const double right = x + rectangle.Width;
    const double bottom = y + rectangle.Height;
    const bool swapsAxes = !mapping_.isAxisAligned();
    const double horizontalScale = swapsAxes ? mapping_.m21 : mapping_.m11;
    const double verticalScale = swapsAxes ? mapping_.m12 : mapping_.m22;
    const double fromX = horizontalScale * (swapsAxes ? y : x) + mapping_.dx;
    const double toX = horizontalScale * (swapsAxes ? bottom : right) + mapping_.dx;
    const double fromY = verticalScale * (swapsAxes ? x : y) + mapping_.dy;
    const double toY = verticalScale * (swapsAxes ? right : bottom) + mapping_.dy;
    return Edges{std::min(fromX, toX), std::min(fromY, toY), std::max(fromX, toX), std::max(fromY, toY)};
}

bool ShapePainter::suitsCompositor(const Edges& edges) const
{
    if (!antialias_)
        return true;
    return onPixelBoundary(edges.left) && onPixelBoundary(edges.top) && onPixelBoundary(edges.right) &&
        onPixelBoundary(edges.bottom);
}

GpStatus ShapePainter::fillOnCompositor(const Edges& edges, ARGB color)
{
    // An infinite edge meeting an infinite size gives NaN: nothing is covered.
    if (std::isnan(edges.left) || std::isnan(edges.right) || std::isnan(edges.top) || std::isnan(edges.bottom))
        return Ok;
    const DeviceBox box = intersect(DeviceBox{firstCentreAtOrAfter(edges.left), firstCentreAtOrAfter(edges.top),
                                        firstCentreAtOrAfter(edges.right), firstCentreAtOrAfter(edges.bottom)},
        bounds());
    if (isEmpty(box))
        return Ok;
    if (alphaOf(color) == 255 && target_.deferOpaqueFill(box, color))
        return Ok;
    fillSolid(target_.canvas(box), box, color);
    return Ok;
}

GpStatus ShapePainter::fillOnCairo(const GpRectF& rectangle, ARGB color)
{
    // A mapping without an inverse flattens every shape onto a line or a
    // point: no area, no pixel.
    AffineTransform inverse = mapping_;
    if (!mapping_.isInvertible() || inverse.invert() != Ok)
        return Ok;

    // The world rectangle is first cut to the world region that maps onto
    // the target and its margin, so infinite and huge rectangles become
    // finite ones before any vertex is mapped.
    const double regionLeft = -CutMargin;
    const double regionTop = -CutMargin;
    const double regionRight = target_.width() + CutMargin;
    const double regionBottom = target_.height() + CutMargin;
    const std::array<Point, 4> region{Point{regionLeft, regionTop}, Point{regionRight, regionTop},
        Point{regionRight, regionBottom}, Point{regionLeft, regionBottom}};
    std::array<Point, 4> regionInWorld{};
    std::transform(region.begin(), region.end(), regionInWorld.begin(),
        [&](const Point& corner) { return inverse.apply(corner); });
    const Extent reach = extentOf(regionInWorld);
    const double worldLeft = std::max<double>(rectangle.X, reach.minimumX);
    const double worldTop = std::max<double>(rectangle.Y, reach.minimumY);
    const double worldRight = std::min(static_cast<double>(rectangle.X) + rectangle.Width, reach.maximumX);
    const double worldBottom = std::min(static_cast<double>(rectangle.Y) + rectangle.Height, reach.maximumY);
    if (!(worldLeft < worldRight) || !(worldTop < worldBottom))
        return Ok;

    const std::array<Point, 4> corners{mapping_.apply(Point{worldLeft, worldTop}),
        mapping_.apply(Point{worldRight, worldTop}), mapping_.apply(Point{worldRight, worldBottom}),
        mapping_.apply(Point{worldLeft, worldBottom})};
    return fillPolygonOnCairo(corners, color);
}

GpStatus ShapePainter::fillPolygonOnCairo(std::span<const Point> polygon, ARGB color)
{
    const std::vector<Point> inside =
        clipPolygon(polygon, -CutMargin, -CutMargin, target_.width() + CutMargin, target_.height() + CutMargin);
    if (inside.empty())
        return Ok;
    const Extent extent = extentOf(inside);
    // Pixel k spans k - 0.5 to k + 0.5; one more pixel each side is spare.
    const DeviceBox touched =
        intersect(DeviceBox{static_cast<int>(std::floor(extent.minimumX)) - 1,
                      static_cast<int>(std::floor(extent.minimumY)) - 1, static_cast<int>(std::ceil(extent.maximumX)) + 2,
                      static_cast<int>(std::ceil(extent.maximumY)) + 2},
            bounds());
    if (isEmpty(touched))
        return Ok;

    for (int tileTop = touched.top; tileTop < touched.bottom; tileTop += TileSide) {
        for (int tileLeft = touched.left; tileLeft < touched.right; tileLeft += TileSide) {
            const DeviceBox tile{tileLeft, tileTop, std::min(tileLeft + TileSide, touched.right),
                std::min(tileTop + TileSide, touched.bottom)};
            std::unique_ptr<CairoTarget> target;
            ENGINE_PROPAGATE(CairoTarget::create(target_.canvas(tile), tile, target));
            cairo_t* context = target->context();
            cairo_set_antialias(context, antialias_ ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
            cairo_set_operator(context, CAIRO_OPERATOR_OVER);
            cairo_set_fill_rule(context, CAIRO_FILL_RULE_WINDING);
            cairo_set_source_rgba(
                context, redOf(color) / 255.0, greenOf(color) / 255.0, blueOf(color) / 255.0, alphaOf(color) / 255.0);
            // Centre coordinates to cairo's, where a pixel is the unit square
            // from its index: the centre of pixel k is at k + 0.5.
            for (const Point& point : inside)
                cairo_line_to(context, point.x + 0.5 - tile.left, point.y + 0.5 - tile.top);
            cairo_close_path(context);
            cairo_fill(context);
            ENGINE_PROPAGATE(target->finish());
        }
    }
    return Ok;
}

} // namespace engine
