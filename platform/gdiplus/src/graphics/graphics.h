#pragma once

// A drawing context over an image. Owned by the raster area of the engine;
// the text area uses only the members marked "for text".

#include "core/object.h"
#include "core/units.h"
#include "geometry/affine_transform.h"
#include "graphics/brush.h"
#include "graphics/coverage.h"

#include <gdiplus/flat_types.h>

#include <memory>
#include <span>

namespace engine {

class Bitmap;
class Image;
class PixelSurface;

// In the default pixel offset mode device pixels have their centres at
// integer coordinates: device pixel (x, y) is covered by an aliased shape
// when the point (x, y) lies inside it, left and top edges included, right
// and bottom edges excluded. A rectangle with integer corners therefore
// covers exactly its pixels, and a rectangle from 0.5 to 2.5 covers pixels
// 1 and 2. The Half and HighQuality modes move the centres to (x + 0.5,
// y + 0.5); ShapePainter states how each drawing is rasterized.
class Graphics : public Object {
public:
    // A context drawing on `target` whose resolution is the given dots per
    // inch. The context keeps the pixels alive even if the image's handle is
    // disposed first.
    Graphics(std::shared_ptr<PixelSurface> target, float dpiX, float dpiY);

    // Converts any pending drawing back into the target's own format, so a
    // caller reading its own pixel memory sees every drawing.
    ~Graphics() override;

    // Fills the world rectangle with `brush`, source-over, through the world
    // and page transforms, antialiased when the smoothing mode asks for it.
    // An empty or negative-sized rectangle draws nothing; InvalidParameter
    // for a NaN coordinate; NotImplemented for brushes other than solid ones.
    GpStatus fillRectangle(const Brush& brush, REAL x, REAL y, REAL width, REAL height);

    // Fills each rectangle in turn as fillRectangle does. InvalidParameter,
    // drawing none of them, when any holds a NaN.
    GpStatus fillRectangles(const Brush& brush, std::span<const GpRectF> rectangles);

    // Draws the `source` rectangle of `image` (in `sourceUnit`, pixels only)
    // scaled into the world rectangle `destination` with the context's
    // interpolation, source-over. A negative destination width or height
    // mirrors the image. Under a mapping that turns or shears, the image is
    // drawn with cairo (graphics/image_painter.h). The image's pixels are
    // read before any is written, so a bitmap may be drawn onto itself: it
    // sees its pixels as they were before the call. InvalidParameter for a
    // source unit outside the Unit enumeration, an empty or negative source
    // rectangle or a NaN; NotImplemented for metafiles and source units
    // other than pixels.
    GpStatus drawImage(Image& image, const GpRectF& destination, const GpRectF& source, GpUnit sourceUnit);

    // Draws the whole image with its top-left corner at the world point
    // (x, y), at its physical size: width / horizontal resolution inches
    // wide, as the page unit and the context's resolution measure inches.
    // Statuses as for drawImage.
    GpStatus drawImageAt(Image& image, REAL x, REAL y);

    // For text: blends `color` (straight ARGB) through `mask`, whose top-left
    // pixel lands on device pixel (x, y), source-over, limited to `limit`, the
    // target's bounds and the context's clip. Throws std::bad_alloc when a
    // target in a format other than 32 bits per pixel cannot get its working
    // copy (the boundary answers OutOfMemory).
    void blendCoverage(const CoverageMask& mask, int x, int y, ARGB color, const DeviceBox& limit);

    // For text: the target's resolution in dots per inch.
    float dpiX() const;
    float dpiY() const;

    // For text: the mapping from world coordinates to device pixels (world
    // transform, page unit and page scale combined): x' = m11 x + m21 y + dx,
    // y' = m12 x + m22 y + dy.
    using Affine = AffineTransform;
    Affine worldToDevice() const;

    // For text: device pixels per world unit along each axis before the world
    // transform (the page unit at the target's resolution times the page
    // scale).
    float pixelsPerPageUnitX() const;
    float pixelsPerPageUnitY() const;

    // For text: the context's text rendering hint (TextRenderingHint value).
    INT textRenderingHint() const;

    // The context's state as the interface reports it.
    GpUnit pageUnit() const { return pageUnit_; }
    REAL pageScale() const { return pageScale_; }
    InterpolationMode interpolationMode() const { return interpolationMode_; }
    const AffineTransform& worldTransform() const { return world_; }
    SmoothingMode smoothingMode() const { return smoothingMode_; }
    PixelOffsetMode pixelOffsetMode() const { return pixelOffsetMode_; }

    // The world transform is any transform, invertible or not: a flat one
    // draws nothing.
    void setWorldTransform(const AffineTransform& transform) { world_ = transform; }
    // Combines `step` with the world transform in `order`; InvalidParameter,
    // changing nothing, for an order outside MatrixOrder.
    GpStatus multiplyWorldTransform(const AffineTransform& step, GpMatrixOrder order);
    // InvalidParameter, changing nothing, for a value outside the
    // enumeration and for its Invalid member.
    GpStatus setSmoothingMode(SmoothingMode mode);
    GpStatus setPixelOffsetMode(PixelOffsetMode mode);
    // The names that leave the filter to the platform become the filter
    // they stand for, which is what the context then reports: Default and
    // LowQuality are Bilinear, HighQuality is HighQualityBicubic.
    // InvalidParameter, changing nothing, for the Invalid member.
    GpStatus setInterpolationMode(InterpolationMode mode);

private:
    // World coordinates to the coordinates in which device pixel (x, y) has
    // its centre at (x, y): the device mapping and the pixel offset.
    AffineTransform worldToPixelCentres() const;
    bool antialiases() const;
    DeviceBox bounds() const;
    bool mapsAxisAligned() const;
    GpStatus drawImageTurned(Bitmap& bitmap, const GpRectF& destination, const GpRectF& source);

    std::shared_ptr<PixelSurface> target_;
    float dpiX_;
    float dpiY_;
    AffineTransform world_;
    GpUnit pageUnit_ = UnitDisplay; // one pixel on a bitmap
    REAL pageScale_ = 1.0f;
    INT textRenderingHint_ = TextRenderingHintSystemDefault;
    InterpolationMode interpolationMode_ = InterpolationModeBilinear;
    // A new context reports None; Default draws the same (no antialiasing).
    SmoothingMode smoothingMode_ = SmoothingModeNone;
    PixelOffsetMode pixelOffsetMode_ = PixelOffsetModeDefault;
};

} // namespace engine
