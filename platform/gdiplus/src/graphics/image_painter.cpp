#include "graphics/image_painter.h"

#include "core/failure.h"
#include "graphics/cairo_target.h"
#include "graphics/polygon_clip.h"
#include "image/color_math.h"
#include "image/pixel_surface.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <vector>

namespace engine {

namespace {

struct CairoPatternRelease {
    void operator()(cairo_pattern_t* pattern) const { cairo_pattern_destroy(pattern); }
};
using CairoPattern = std::unique_ptr<cairo_pattern_t, CairoPatternRelease>;

// Source pixels copied around the drawn area, so the filters near its edges
// weigh the image's own neighbouring pixels (the bicubic filter reaches two
// pixels out); beyond the image the edge repeats.
constexpr int FilterMargin = 3;

// Cut far-away vertices this far outside the target: no pixel's coverage
// changes, and cairo's fixed-point coordinates hold what is left.
constexpr double CutMargin = 2;

// Pixels of one tile side, bounding the copy a straight-alpha target needs.
constexpr int TileSide = 2048;

int clampToRange(double value, int low, int high)
{
    return static_cast<int>(std::clamp(value, static_cast<double>(low), static_cast<double>(high)));
}

cairo_filter_t cairoFilter(ImageFilter filter)
{
    switch (filter) {
    case ImageFilter::Nearest:
        return CAIRO_FILTER_NEAREST;
    case ImageFilter::Bicubic:
        // cairo's best filter is a cubic on enlargement and a prefiltered
        // reduction, the quality the bicubic modes ask for.
        return CAIRO_FILTER_BEST;
    case ImageFilter::Bilinear:
        break;
    }
    return CAIRO_FILTER_BILINEAR;
}

GpStatus statusOf(cairo_status_t status)
{
    if (status == CAIRO_STATUS_SUCCESS)
        return Ok;
    return fail(status == CAIRO_STATUS_NO_MEMORY ? OutOfMemory : GenericError);
}

} // namespace

GpStatus paintImage(PixelSurface& target, PixelSurface& source, const ImagePlacement& placement)
{
    const GpRectF& area = placement.area;
    cairo_matrix_t deviceToSource = placement.sourceToDevice;
    if (cairo_matrix_invert(&deviceToSource) != CAIRO_STATUS_SUCCESS)
        return Ok; // a flat mapping covers no area

    // The parallelogram the area lands on, in the coordinates that decide
    // coverage, cut near the target.
    const double left = area.X;
    const double top = area.Y;
    const double right = left + area.Width;
    const double bottom = top + area.Height;
    std::array<Point, 4> corners{Point{left, top}, Point{right, top}, Point{right, bottom}, Point{left, bottom}};
    for (Point& corner : corners) {
        cairo_matrix_transform_point(&placement.sourceToDevice, &corner.x, &corner.y);
        if (!std::isfinite(corner.x) || !std::isfinite(corner.y))
            return Ok; // an image mapped beyond every coordinate covers no pixel
        corner.x += placement.coverageShift;
        corner.y += placement.coverageShift;
    }
    const std::vector<Point> inside =
        clipPolygon(corners, -CutMargin, -CutMargin, target.width() + CutMargin, target.height() + CutMargin);
    if (inside.empty())
        return Ok;
    const Extent extent = extentOf(inside);
    const DeviceBox touched =
        intersect(DeviceBox{static_cast<int>(std::floor(extent.minimumX)) - 1,
                      static_cast<int>(std::floor(extent.minimumY)) - 1, static_cast<int>(std::ceil(extent.maximumX)) + 1,
                      static_cast<int>(std::ceil(extent.maximumY)) + 1},
            DeviceBox{0, 0, target.width(), target.height()});
    if (isEmpty(touched))
        return Ok;

    // A premultiplied copy of the area and its margin, made before anything
    // is drawn, so an image drawn onto itself reads its pixels as they were.
    const int copyLeft = clampToRange(std::floor(left) - FilterMargin, 0, source.width());
    const int copyTop = clampToRange(std::floor(top) - FilterMargin, 0, source.height());
    const int copyRight = clampToRange(std::ceil(right) + FilterMargin, 0, source.width());
    const int copyBottom = clampToRange(std::ceil(bottom) + FilterMargin, 0, source.height());
    const int copyWidth = copyRight - copyLeft;
    const int copyHeight = copyBottom - copyTop;
    if (copyWidth <= 0 || copyHeight <= 0)
        return Ok;
    if (copyWidth > CairoTarget::MaximumSide || copyHeight > CairoTarget::MaximumSide)
        return fail(NotImplemented);
    std::vector<std::uint32_t> copy(static_cast<std::size_t>(copyWidth) * static_cast<std::size_t>(copyHeight));
    for (int y = 0; y < copyHeight; ++y) {
        std::uint32_t* row = copy.data() + static_cast<std::size_t>(y) * copyWidth;
        source.readPixels(copyTop + y, copyLeft, copyWidth, row);
        for (int x = 0; x < copyWidth; ++x)
            row[x] = premultiply(row[x]);
    }
    CairoSurface image(cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(copy.data()), CAIRO_FORMAT_ARGB32, copyWidth, copyHeight, copyWidth * 4));
    ENGINE_PROPAGATE(statusOf(cairo_surface_status(image.get())));
    CairoPattern pattern(cairo_pattern_create_for_surface(image.get()));
    ENGINE_PROPAGATE(statusOf(cairo_pattern_status(pattern.get())));
    cairo_pattern_set_extend(pattern.get(), CAIRO_EXTEND_PAD);
    cairo_pattern_set_filter(pattern.get(), cairoFilter(placement.filter));

    for (int tileTop = touched.top; tileTop < touched.bottom; tileTop += TileSide) {
        for (int tileLeft = touched.left; tileLeft < touched.right; tileLeft += TileSide) {
            const DeviceBox tile{tileLeft, tileTop, std::min(tileLeft + TileSide, touched.right),
                std::min(tileTop + TileSide, touched.bottom)};
            // The pattern's matrix takes the tile's coordinates to the
            // copy's: back to device, back to source, then to the copy.
            cairo_matrix_t tileToCopy;
            cairo_matrix_init_translate(&tileToCopy, tile.left, tile.top);
            cairo_matrix_multiply(&tileToCopy, &tileToCopy, &deviceToSource);
            cairo_matrix_t sourceToCopy;
            cairo_matrix_init_translate(&sourceToCopy, -copyLeft, -copyTop);
            cairo_matrix_multiply(&tileToCopy, &tileToCopy, &sourceToCopy);
            cairo_pattern_set_matrix(pattern.get(), &tileToCopy);

            std::unique_ptr<CairoTarget> drawing;
            ENGINE_PROPAGATE(CairoTarget::create(target.canvas(tile), tile, drawing));
            cairo_t* context = drawing->context();
            cairo_set_antialias(
                context, placement.filter == ImageFilter::Nearest ? CAIRO_ANTIALIAS_NONE : CAIRO_ANTIALIAS_DEFAULT);
            cairo_set_operator(context, CAIRO_OPERATOR_OVER);
            cairo_set_source(context, pattern.get());
            for (const Point& point : inside)
                cairo_line_to(context, point.x - tile.left, point.y - tile.top);
            cairo_close_path(context);
            cairo_fill(context);
            ENGINE_PROPAGATE(drawing->finish());
        }
    }
    return Ok;
}

} // namespace engine
