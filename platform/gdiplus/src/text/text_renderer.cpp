/*
 * Draws a laid-out text onto a Graphics whose world-to-device mapping is a finite, positive,
 * axis-aligned scale plus translation. placeGlyphs turns each visible cluster's glyphs into device
 * pens in quarter-pixel steps. drawTextLayout fetches each glyph's coverage from the glyph cache
 * for that quarter-pixel phase and blends it, clipped to the layout box unless NoClip is set. It
 * then adds underline and strikeout strokes per line from the first face's design metrics. Device
 * coordinates all pass through roundToPixel, so any float layout lands in a range the blender's
 * int arithmetic holds.
 */
#include "text/text_renderer.h"

#include "core/failure.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine::text {

namespace {

// Far enough out to mean "no limit" for any target while leaving room for
// the blender's own arithmetic.
constexpr int Far = std::numeric_limits<int>::max() / 4;

// Rounds a device coordinate, clamped to where pixel arithmetic stays in
// range: a caller's layout may lie anywhere a float reaches.
int roundToPixel(double value)
{
    if (std::isnan(value))
        return 0;
    // Clamping before lround keeps the result inside int: with Far at 536870911, a coordinate of
    // 1e12 becomes 536870911.
    return static_cast<int>(std::lround(std::clamp(value, double(-Far), double(Far))));
}

// Draws a horizontal stroke of `thickness` device pixels (at least one)
// whose centre is `centre` below the baseline, under a line's visible text.
// Drawn in tiles of one small mask, so a very long line needs no mask as
// wide as itself.
void drawStroke(Graphics& graphics, const PlacedLine& line, float emSize, float centre, float thickness,
    const Graphics::Affine& mapping, int baseline, ARGB color, const DeviceBox& limit)
{
    // A line with no visible width gets no stroke at all.
    if (line.line.visibleWidth <= 0)
        return;
    int left = std::max(limit.left, roundToPixel(mapping.m11 * line.x + mapping.dx));
    int right =
        std::min(limit.right, roundToPixel(mapping.m11 * (line.x + line.line.visibleWidth * emSize) + mapping.dx));
    // A stroke thinner than half a pixel would round to zero rows; it is kept at one.
    int height = std::max(1, roundToPixel(thickness));
    // This is the row of the stroke's upper edge: a centre of 3.4 and a height of 2 give baseline
    // + round(2.4), which is baseline + 2.
    int top = baseline + roundToPixel(centre - static_cast<float>(height) / 2);
    constexpr int tile = 256;
    // One opaque tile serves every step; the last step is narrowed to what is left of the line.
    std::vector<std::uint8_t> solid(static_cast<std::size_t>(tile) * height, 255);
    for (int x = left; x < right; x += tile) {
        CoverageMask mask{solid.data(), tile, std::min(tile, right - x), height};
        graphics.blendCoverage(mask, x, top, color, limit);
    }
}

} // namespace

bool isDrawableMapping(const Graphics::Affine& mapping)
{
    bool finite = std::isfinite(mapping.m11) && std::isfinite(mapping.m22) && std::isfinite(mapping.dx) &&
        std::isfinite(mapping.dy);
    // Rotation, shear and mirroring fail here, since the pen, stroke and clip arithmetic use only
    // m11, m22, dx and dy.
    return finite && mapping.m12 == 0 && mapping.m21 == 0 && mapping.m11 > 0 && mapping.m22 > 0;
}

std::vector<DeviceGlyph> placeGlyphs(const TextLayout& layout, const Graphics::Affine& mapping)
{
    std::vector<DeviceGlyph> placed;
    const ShapedText& shaped = *layout.shaped;
    const float em = layout.metrics.emSize;
    const float deviceEmY = em * mapping.m22;
    for (const PlacedLine& line : layout.placement.lines) {
        // The baseline is rounded once per line, so all of a line's glyphs sit on one device row.
        int baseline = roundToPixel(mapping.m22 * line.baseline + mapping.dy);
        float pen = line.x;
        for (std::uint32_t index = line.line.clusterStart; index < line.line.clusterEnd; ++index) {
            const Cluster& cluster = shaped.clusters[index];
            // Invisible clusters draw nothing but still advance the pen below.
            if (!cluster.invisible) {
                float glyphPen = pen;
                for (std::uint32_t glyph = cluster.glyphStart; glyph < cluster.glyphEnd; ++glyph) {
                    const ShapedGlyph& shapedGlyph = shaped.glyphs[glyph];
                    float deviceX = mapping.m11 * (glyphPen + shapedGlyph.offsetX * em) + mapping.dx;
                    // The pen is kept in quarter pixels: a device x of 10.3 gives llround(41.2) =
                    // 41, so penX is 10 and subpixelX is 1.
                    long long quarters =
                        std::llround(std::clamp(static_cast<double>(deviceX), -double(Far), double(Far)) * 4.0);
                    DeviceGlyph device;
                    device.face = shapedGlyph.face;
                    device.glyph = shapedGlyph.glyph;
                    // Floor division, so pens left of the origin round the same way.
                    device.penX = static_cast<int>(quarters >= 0 ? quarters / 4 : -((-quarters + 3) / 4));
                    // subpixelX stays in 0 to 3 on both sides of the origin: a device x of -0.3
                    // gives -1 quarter, so penX is -1 and subpixelX is 3.
                    device.subpixelX = static_cast<int>(quarters - 4LL * device.penX);
                    // offsetY is in ems, scaled by the device em height; subtracting it moves a
                    // positive offset toward smaller device y.
                    device.baseline = baseline - roundToPixel(shapedGlyph.offsetY * deviceEmY);
                    placed.push_back(device);
                    glyphPen += shapedGlyph.advance * em;
                }
            }
            // The pen moves by the cluster's own advance, not by the sum of its glyphs' advances.
            pen += cluster.advance * em;
        }
    }
    return placed;
}

DeviceBox clipBoxOf(const GpRectF& layout, const LayoutFormat& format, const Graphics::Affine& mapping)
{
    // An axis whose layout extent is not positive stays unbounded, so a zero width or height clips
    // nothing in that direction.
    DeviceBox box{-Far, -Far, Far, Far};
    if (format.has(StringFormatFlagsNoClip))
        return box;
    if (layout.Width > 0) {
        box.left = roundToPixel(mapping.m11 * layout.X + mapping.dx);
        box.right = roundToPixel(mapping.m11 * (layout.X + layout.Width) + mapping.dx);
    }
    if (layout.Height > 0) {
        box.top = roundToPixel(mapping.m22 * layout.Y + mapping.dy);
        box.bottom = roundToPixel(mapping.m22 * (layout.Y + layout.Height) + mapping.dy);
    }
    return box;
}

RasterMode rasterModeFor(INT textRenderingHint)
{
    switch (textRenderingHint) {
    case TextRenderingHintSingleBitPerPixelGridFit:
    case TextRenderingHintSingleBitPerPixel:
        return RasterMode::Monochrome;
    default: // system default, antialiased, ClearType (drawn grey)
        return RasterMode::Smooth;
    }
}

GpStatus drawTextLayout(Graphics& graphics, const TextLayout& layout, const GpRectF& layoutRect,
    const LayoutFormat& format, INT fontStyle, ARGB color, GlyphCache& glyphs)
{
    Graphics::Affine mapping = graphics.worldToDevice();
    if (!isDrawableMapping(mapping))
        return fail(NotImplemented);
    float deviceEmX = layout.metrics.emSize * mapping.m11;
    float deviceEmY = layout.metrics.emSize * mapping.m22;
    // The condition is written negated so that a NaN em fails too.
    if (!(deviceEmX <= MaximumDeviceEm && deviceEmY <= MaximumDeviceEm))
        return fail(ValueOverflow);
    // A fully transparent colour, or no lines, draws nothing and succeeds; the mapping and size
    // errors above are still reported first.
    if ((color >> 24) == 0 || layout.placement.lines.empty())
        return Ok;

    const ShapedText& shaped = *layout.shaped;
    DeviceBox limit = clipBoxOf(layoutRect, format, mapping);
    RasterMode mode = rasterModeFor(graphics.textRenderingHint());

    for (const DeviceGlyph& device : placeGlyphs(layout, mapping)) {
        FontFace& face = *shaped.faces[device.face];
        const RasterGlyph& raster = glyphs.find(face, device.glyph, deviceEmX, deviceEmY, device.subpixelX, mode);
        // Glyphs with empty coverage, such as spaces, are skipped.
        if (raster.width == 0 || raster.height == 0)
            continue;
        CoverageMask mask{raster.coverage.data(), raster.width, raster.width, raster.height};
        // raster.left is measured from the pen and raster.top upward from the baseline, hence the
        // subtraction.
        graphics.blendCoverage(mask, device.penX + raster.left, device.baseline - raster.top, color, limit);
    }

    if (fontStyle & (FontStyleUnderline | FontStyleStrikeout)) {
        // Stroke metrics come from the first face only, even where fallback faces drew some
        // glyphs.
        const DesignMetrics& design = shaped.faces[0]->metrics();
        float perUnit = deviceEmY / static_cast<float>(design.unitsPerEm);
        for (const PlacedLine& line : layout.placement.lines) {
            int baseline = roundToPixel(mapping.m22 * line.baseline + mapping.dy);
            if (fontStyle & FontStyleUnderline) {
                float thickness = static_cast<float>(design.underlineThickness) * perUnit;
                // The position is treated as the stroke's upper edge in y-up design units.
                // Negating it gives a distance below the baseline, and half the thickness is added
                // to reach the centre. A position of -200 and a thickness of 100 at perUnit 0.01
                // give a centre of 2.5.
                float centre = -static_cast<float>(design.underlinePosition) * perUnit + thickness / 2;
                drawStroke(graphics, line, layout.metrics.emSize, centre, thickness, mapping, baseline, color, limit);
            }
            if (fontStyle & FontStyleStrikeout) {
                float thickness = static_cast<float>(design.strikeoutThickness) * perUnit;
                float centre = -static_cast<float>(design.strikeoutPosition) * perUnit + thickness / 2;
                drawStroke(graphics, line, layout.metrics.emSize, centre, thickness, mapping, baseline, color, limit);
            }
        }
    }
    return Ok;
}

} // namespace engine::text
