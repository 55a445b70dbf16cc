/*
 * Implements the drawing context: it holds the world transform, page unit and scale, and the
 * smoothing, pixel offset and interpolation modes, and combines them into mappings from world
 * coordinates to device pixels. Rectangle fills go to ShapePainter through the pixel-centre
 * mapping. Image drawing checks its arguments first. It then sends axis-aligned mappings to the
 * pixman resampler and blends the result, and sends turned or sheared ones to paintImage. Text
 * reaches the target through blendCoverage, clipped to the target's bounds, and every drawing
 * writes into the shared PixelSurface, which the destructor settles.
 */
#include "graphics/graphics.h"

#include "core/enumerations.h"
#include "core/failure.h"
#include "graphics/compositor.h"
#include "graphics/image_painter.h"
#include "graphics/image_resampler.h"
#include "graphics/shape_painter.h"
#include "image/bitmap.h"
#include "image/pixel_surface.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {

Graphics::Graphics(std::shared_ptr<PixelSurface> target, float dpiX, float dpiY)
    : target_(std::move(target)),
      dpiX_(dpiX),
      dpiY_(dpiY)
{
}

Graphics::~Graphics()
{
    // Settling here, at the end of the context's life, is what lets a caller reading the bitmap's
    // own memory afterwards see every drawing.
    target_->settle();
}

float Graphics::dpiX() const
{
    return dpiX_;
}

float Graphics::dpiY() const
{
    return dpiY_;
}

INT Graphics::textRenderingHint() const
{
    return textRenderingHint_;
}

float Graphics::pixelsPerPageUnitX() const
{
    // This is the page unit measured at the horizontal resolution, times the page scale. With the
    // default UnitDisplay and scale 1 on a bitmap it is one device pixel per unit.
    return pixelsPerUnit(pageUnit_, dpiX_) * pageScale_;
}

float Graphics::pixelsPerPageUnitY() const
{
    return pixelsPerUnit(pageUnit_, dpiY_) * pageScale_;
}

Graphics::Affine Graphics::worldToDevice() const
{
    // The world transform applies first and the page scaling after it, so a world translation of
    // 10 with two pixels per page unit moves a drawing 20 device pixels.
    return world_.then(AffineTransform::scaling(pixelsPerPageUnitX(), pixelsPerPageUnitY()));
}

AffineTransform Graphics::worldToPixelCentres() const
{
    // Half and HighQuality put pixel centres at half-integers. Shifting by -0.5 brings them back
    // to integers, so ShapePainter can test the point (x, y) for pixel (x, y): a device point at
    // 1.5 becomes 1, the centre of pixel 1.
    const bool halfPixel = pixelOffsetMode_ == PixelOffsetModeHalf || pixelOffsetMode_ == PixelOffsetModeHighQuality;
    if (!halfPixel)
        return worldToDevice();
    return worldToDevice().then(AffineTransform::translation(-0.5f, -0.5f));
}

bool Graphics::antialiases() const
{
    // Only AntiAlias, AntiAlias8x8 and HighQuality antialias; every other mode draws aliased.
    return smoothingMode_ == SmoothingModeAntiAlias || smoothingMode_ == SmoothingModeAntiAlias8x8 ||
        smoothingMode_ == SmoothingModeHighQuality;
}

bool Graphics::mapsAxisAligned() const
{
    // Page scaling is a pure scale and never turns, so the device mapping is axis-aligned exactly
    // when the world transform is.
    return world_.isAxisAligned();
}

GpStatus Graphics::multiplyWorldTransform(const AffineTransform& step, GpMatrixOrder order)
{
    // The check runs before world_ is touched, so an unknown order leaves the transform as it was.
    if (!isMember<enumeration::MatrixOrder>(order))
        return fail(InvalidParameter);
    world_ = world_.combined(step, order);
    return Ok;
}

GpStatus Graphics::setSmoothingMode(SmoothingMode mode)
{
    // Invalid is a member of the enumeration, so the membership test alone would accept it.
    if (!isMember<enumeration::SmoothingMode>(mode) || mode == SmoothingModeInvalid)
        return fail(InvalidParameter);
    smoothingMode_ = mode;
    return Ok;
}

GpStatus Graphics::setPixelOffsetMode(PixelOffsetMode mode)
{
    if (!isMember<enumeration::PixelOffsetMode>(mode) || mode == PixelOffsetModeInvalid)
        return fail(InvalidParameter);
    pixelOffsetMode_ = mode;
    return Ok;
}

GpStatus Graphics::setInterpolationMode(InterpolationMode mode)
{
    switch (mode) {
    case InterpolationModeInvalid:
        return fail(InvalidParameter);
    case InterpolationModeDefault:
    case InterpolationModeLowQuality:
        interpolationMode_ = InterpolationModeBilinear;
        return Ok;
    case InterpolationModeHighQuality:
        interpolationMode_ = InterpolationModeHighQualityBicubic;
        return Ok;
    // Every other value is stored unchanged and reported back as given; imageFilterFor sends any
    // value it does not name to the bilinear filter.
    default:
        interpolationMode_ = mode;
        return Ok;
    }
}

DeviceBox Graphics::bounds() const
{
    // Right and bottom are exclusive; every blend is clipped to this box.
    return DeviceBox{0, 0, target_->width(), target_->height()};
}

GpStatus Graphics::fillRectangle(const Brush& brush, REAL x, REAL y, REAL width, REAL height)
{
    // NaN is tested before the brush type, so a NaN with a non-solid brush yields
    // InvalidParameter, not NotImplemented.
    if (std::isnan(x) || std::isnan(y) || std::isnan(width) || std::isnan(height))
        return fail(InvalidParameter);
    const auto* solid = dynamic_cast<const SolidBrush*>(&brush);
    if (!solid)
        return fail(NotImplemented);
    // The negated comparisons make zero and negative sizes return Ok without drawing anything.
    if (!(width > 0) || !(height > 0))
        return Ok;
    // The painter gets the pixel-centre mapping, so the pixel offset mode decides which pixels an
    // aliased fill covers.
    ShapePainter painter(*target_, worldToPixelCentres(), antialiases());
    return painter.fillRectangle(GpRectF{x, y, width, height}, solid->color());
}

GpStatus Graphics::fillRectangles(const Brush& brush, std::span<const GpRectF> rectangles)
{
    // All rectangles are checked before any is drawn, so a NaN anywhere draws nothing. The second
    // loop then stops at the first failing fill, leaving the earlier ones drawn.
    for (const GpRectF& rectangle : rectangles) {
        if (std::isnan(rectangle.X) || std::isnan(rectangle.Y) || std::isnan(rectangle.Width) ||
            std::isnan(rectangle.Height))
            return fail(InvalidParameter);
    }
    for (const GpRectF& rectangle : rectangles)
        ENGINE_PROPAGATE(fillRectangle(brush, rectangle.X, rectangle.Y, rectangle.Width, rectangle.Height));
    return Ok;
}

GpStatus Graphics::drawImage(Image& image, const GpRectF& destination, const GpRectF& source, GpUnit sourceUnit)
{
    if (!isUnit(sourceUnit))
        return fail(InvalidParameter);
    for (REAL value : {destination.X, destination.Y, destination.Width, destination.Height, source.X, source.Y,
             source.Width, source.Height}) {
        if (std::isnan(value))
            return fail(InvalidParameter);
    }
    // Source width and height divide the destination size in drawImageTurned and in the resampler,
    // so zero and negative values are refused here; only the destination may be negative, to
    // mirror.
    if (!(source.Width > 0) || !(source.Height > 0))
        return fail(InvalidParameter);
    auto* bitmap = dynamic_cast<Bitmap*>(&image);
    // This comes after the argument checks, so invalid arguments report InvalidParameter before
    // NotImplemented.
    if (!bitmap || sourceUnit != UnitPixel)
        return fail(NotImplemented);
    // A zero destination width or height draws nothing; negative sizes go on and mirror.
    if (destination.Width == 0 || destination.Height == 0)
        return Ok;
    if (!mapsAxisAligned())
        return drawImageTurned(*bitmap, destination, source);

    // The mapping is axis-aligned, so only m11, m22 and the offsets matter: destination.X 10 under
    // m11 2 and dx 5 lands at device 25. Widths keep their sign, so a negative width or scale
    // mirrors.
    const Affine device = worldToDevice();
    ResampleMapping mapping;
    mapping.destinationLeft = static_cast<double>(device.m11) * destination.X + device.dx;
    mapping.destinationTop = static_cast<double>(device.m22) * destination.Y + device.dy;
    mapping.destinationWidth = static_cast<double>(device.m11) * destination.Width;
    mapping.destinationHeight = static_cast<double>(device.m22) * destination.Height;
    mapping.source = source;
    // The min and max pairs order each span's edges, so a mirrored destination still gives a box
    // whose left is below its right before it is clipped to the target.
    const DeviceBox box = intersect(
        DeviceBox{
            firstCentreAtOrAfter(std::min(mapping.destinationLeft, mapping.destinationLeft + mapping.destinationWidth)),
            firstCentreAtOrAfter(std::min(mapping.destinationTop, mapping.destinationTop + mapping.destinationHeight)),
            firstCentreAtOrAfter(std::max(mapping.destinationLeft, mapping.destinationLeft + mapping.destinationWidth)),
            firstCentreAtOrAfter(std::max(mapping.destinationTop, mapping.destinationTop + mapping.destinationHeight))},
        bounds());
    if (isEmpty(box))
        return Ok;

    ResampledPixels resampled;
    // The resampler reads the source into its own copy before anything is blended, which lets a
    // bitmap be drawn onto itself.
    ENGINE_PROPAGATE(resample(bitmap->surface(), mapping, box, interpolationMode_, resampled));
    // The resampled pixels are premultiplied and exactly the box's size, so they blend straight
    // into the target's canvas for that box.
    blendPremultipliedPixels(target_->canvas(box), resampled.pixels(), resampled.stride(), box);
    return Ok;
}

GpStatus Graphics::drawImageTurned(Bitmap& bitmap, const GpRectF& destination, const GpRectF& source)
{
    ImagePlacement placement;
    placement.area = source;
    // The offset puts source.X on destination.X: a 50-pixel source at X 10 filling 100 units from
    // 0 has scale 2 and offset 0 - 10 * 2 = -20.
    const double scaleX = static_cast<double>(destination.Width) / source.Width;
    const double scaleY = static_cast<double>(destination.Height) / source.Height;
    cairo_matrix_init(&placement.sourceToDevice, scaleX, 0, 0, scaleY, destination.X - source.X * scaleX,
        destination.Y - source.Y * scaleY);
    const Affine device = worldToDevice();
    cairo_matrix_t worldToDeviceMatrix;
    cairo_matrix_init(&worldToDeviceMatrix, device.m11, device.m12, device.m21, device.m22, device.dx, device.dy);
    // cairo_matrix_multiply applies its first operand first, so the result maps source to world
    // and then world to device.
    cairo_matrix_multiply(&placement.sourceToDevice, &placement.sourceToDevice, &worldToDeviceMatrix);
    const bool halfPixel = pixelOffsetMode_ == PixelOffsetModeHalf || pixelOffsetMode_ == PixelOffsetModeHighQuality;
    // The painter's shift follows the other convention: 0 when pixel centres already sit at
    // half-integers (Half and HighQuality), 0.5 otherwise.
    placement.coverageShift = halfPixel ? 0 : 0.5;
    placement.filter = imageFilterFor(interpolationMode_);
    return paintImage(*target_, bitmap.surface(), placement);
}

GpStatus Graphics::drawImageAt(Image& image, REAL x, REAL y)
{
    // The image keeps its physical size: its pixels at its own resolution
    // become inches, which the page unit and the context's resolution turn
    // into world units. A 100 dpi image drawn on a 300 dpi bitmap in pixel
    // units is three device pixels per image pixel.
    const double width =
        static_cast<double>(image.width()) / image.horizontalResolution() * dpiX_ / pixelsPerPageUnitX();
    const double height =
        static_cast<double>(image.height()) / image.verticalResolution() * dpiY_ / pixelsPerPageUnitY();
    const GpRectF destination{x, y, static_cast<REAL>(width), static_cast<REAL>(height)};
    const GpRectF source{0, 0, static_cast<REAL>(image.width()), static_cast<REAL>(image.height())};
    // This goes through drawImage, so its checks and statuses apply; an image of zero width gives
    // a zero source width and InvalidParameter.
    return drawImage(image, destination, source, UnitPixel);
}

void Graphics::blendCoverage(const CoverageMask& mask, int x, int y, ARGB color, const DeviceBox& limit)
{
    // A mask with no pixels or no area draws nothing.
    if (!mask.pixels || mask.width <= 0 || mask.height <= 0)
        return;
    const DeviceBox maskBox{x, y, x + mask.width, y + mask.height};
    // The mask's own origin (x, y) is still passed on, so blendMask can find the mask pixel under
    // each pixel of the clipped box.
    const DeviceBox box = intersect(intersect(maskBox, limit), bounds());
    if (isEmpty(box))
        return;
    blendMask(target_->canvas(box), mask, x, y, color, box);
}

} // namespace engine
