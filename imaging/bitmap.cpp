/*
 * Implements the bitmap side of Image on BitmapHandle. Every creating operation passes a platform
 * constructor to CreateInto, which writes the new handle into this object or into a target.
 * Queries and edits go through Act or Get on the handle, while Unrecorded calls are left out of
 * the recorded status. LoadFromBytes keeps its source in LoadStream, which Dispose closes before
 * ReleaseFrom frees the handle. RotateByAngle builds a new canvas by hand: it sizes the canvas,
 * copies the resolution, optionally fills it and sets interpolation, then draws this bitmap
 * through a composed world transform and hands the result to the target.
 */
#include "bitmap.h"

#include "conversions.h"
#include "gdiplus_binding.h"
#include "graphics.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace quillory {
namespace {

// Truncation toward zero that stays defined for every float: NaN gives 0 and
// values beyond the 32-bit range give its ends, which the platform refuses
// as sizes.
std::int32_t TruncateToInt32(float value)
{
    // NaN is ruled out first because std::clamp hands NaN back unchanged, and converting NaN to an
    // integer is undefined.
    if (std::isnan(value))
        return 0;
    // The bounds are held as double, which represents every 32-bit integer exactly, so the clamp
    // cannot round past the range. For example, 3e9f becomes 2147483647 and -2.7f becomes -2.
    constexpr double lowest = std::numeric_limits<std::int32_t>::min();
    constexpr double highest = std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(std::clamp(static_cast<double>(value), lowest, highest));
}

} // namespace

Bitmap::~Bitmap()
{
    Dispose();
}

void Bitmap::SetSubclassHandle(Handle handle)
{
    // Only BitmapHandle is written here; Image's own copies are not touched.
    BitmapHandle = handle;
}

bool Bitmap::Dispose()
{
    // Without a handle this returns false at once and leaves LoadStream open.
    if (!BitmapHandle)
        return false;
    LoadStream.Close();
    return ReleaseFrom(*this, BitmapHandle, Flat().GdipDisposeImage);
}

bool Bitmap::LoadFromFile(const std::string& name, bool useIcm)
{
    // The UTF-8 name becomes NUL-terminated UTF-16. An empty name still gets a terminator, so the
    // platform sees an empty string rather than null.
    const Bytes wide = AnsiToWide(name);
    const auto load = useIcm ? Flat().GdipCreateBitmapFromFileICM : Flat().GdipCreateBitmapFromFile;
    return CreateInto(*this, BitmapHandle, load, WideText(wide));
}

bool Bitmap::LoadFromFileWide(const Bytes& name, bool useIcm)
{
    // An empty buffer is let through and reaches the platform as a null string. A non-empty buffer
    // with no zero unit is refused, because the platform reads the name up to its first NUL.
    if (!name.empty() && !HoldsWideTerminator(name))
        return RefuseArgument();
    const auto load = useIcm ? Flat().GdipCreateBitmapFromFileICM : Flat().GdipCreateBitmapFromFile;
    return CreateInto(*this, BitmapHandle, load, WideText(name));
}

bool Bitmap::LoadFromBytes(const Bytes& data, bool useIcm)
{
    // The bytes are copied into the stream's own block, which the platform
    // goes on reading while the bitmap lives.
    LoadStream.CreateFromBytes(data);
    const auto load = useIcm ? Flat().GdipCreateBitmapFromStreamICM : Flat().GdipCreateBitmapFromStream;
    return CreateInto(*this, BitmapHandle, load, LoadStream.GetStream());
}

bool Bitmap::CreateFromScan0(
    std::int32_t width, std::int32_t height, std::int32_t stride, PixelFormat format, std::uint8_t* scan0)
{
    return CreateInto(*this, BitmapHandle, Flat().GdipCreateBitmapFromScan0, width, height, stride, format, scan0);
}

bool Bitmap::Create(std::int32_t width, std::int32_t height, PixelFormat format)
{
    // Stride 0 and no memory: the platform allocates the pixels itself.
    return CreateInto(*this, BitmapHandle, Flat().GdipCreateBitmapFromScan0, width, height, 0, format, nullptr);
}

bool Bitmap::CreateFromGraphics(std::int32_t width, std::int32_t height, const Graphics& graphics)
{
    return CreateInto(
        *this, BitmapHandle, Flat().GdipCreateBitmapFromGraphics, width, height, graphics.GetNativeHandle());
}

bool Bitmap::CreateFromGdiDib(const BITMAPINFO* info, void* bits)
{
    return CreateInto(*this, BitmapHandle, Flat().GdipCreateBitmapFromGdiDib, info, bits);
}

bool Bitmap::CreateFromHBITMAP(HBITMAP bitmap, HPALETTE palette)
{
    return CreateInto(*this, BitmapHandle, Flat().GdipCreateBitmapFromHBITMAP, bitmap, palette);
}

bool Bitmap::CreateFromHICON(HICON icon)
{
    return CreateInto(*this, BitmapHandle, Flat().GdipCreateBitmapFromHICON, icon);
}

bool Bitmap::CreateFromResource(HINSTANCE instance, const WCHAR* name)
{
    return CreateInto(*this, BitmapHandle, Flat().GdipCreateBitmapFromResource, instance, name);
}

HBITMAP Bitmap::GetHBITMAP(ARGB background)
{
    // The output comes before the colour here, so Get's shape does not fit.
    HBITMAP created = nullptr;
    if (!Act(Flat().GdipCreateHBITMAPFromBitmap, BitmapHandle, &created, background))
        return nullptr;
    return created;
}

HICON Bitmap::GetHICON()
{
    return Get(Flat().GdipCreateHICONFromBitmap, BitmapHandle);
}

bool Bitmap::CloneArea(const RectF& area, PixelFormat format, ImagingObject& target) const
{
    return CreateInto(
        target, nullptr, Flat().GdipCloneBitmapArea, area.X, area.Y, area.Width, area.Height, format, BitmapHandle);
}

bool Bitmap::CloneAreaI(const Rect& area, PixelFormat format, ImagingObject& target) const
{
    return CreateInto(
        target, nullptr, Flat().GdipCloneBitmapAreaI, area.X, area.Y, area.Width, area.Height, format, BitmapHandle);
}

bool Bitmap::LockBits(const Rect& area, std::uint32_t flags, PixelFormat format, BitmapData& data)
{
    return Act(Flat().GdipBitmapLockBits, BitmapHandle, &area, flags, format, &data);
}

bool Bitmap::UnlockBits(BitmapData& data)
{
    return Act(Flat().GdipBitmapUnlockBits, BitmapHandle, &data);
}

ARGB Bitmap::GetPixel(std::int32_t x, std::int32_t y) const
{
    return Get(Flat().GdipBitmapGetPixel, BitmapHandle, x, y);
}

bool Bitmap::SetPixel(std::int32_t x, std::int32_t y, ARGB color)
{
    return Act(Flat().GdipBitmapSetPixel, BitmapHandle, x, y, color);
}

bool Bitmap::SetResolution(float horizontal, float vertical)
{
    return Act(Flat().GdipBitmapSetResolution, BitmapHandle, horizontal, vertical);
}

bool Bitmap::ApplyEffect(Effect& effect, std::optional<Rect> region)
{
    // The previous application's data goes first, so a failed application
    // leaves nothing stale behind.
    if (effect.AuxData) {
        Free(effect.AuxData);
        effect.AuxData = nullptr;
        effect.AuxDataSize = 0;
    }
    void* data = nullptr;
    INT size = 0;
    // The region is passed by address only when present, and null asks for the whole bitmap.
    // UseAuxData is mapped to the platform's BOOL.
    const bool applied = Act(Flat().GdipBitmapApplyEffect, BitmapHandle, effect.EffectHandle,
        region ? &*region : nullptr, effect.UseAuxData ? TRUE : FALSE, &data, &size);
    // These are stored whatever the status, so after a failure they hold whatever the platform
    // wrote into data and size, which start as null and 0.
    effect.AuxData = data;
    effect.AuxDataSize = size;
    return applied;
}

bool Bitmap::RotateByAngle(float angle, ImagingObject& target, std::optional<ARGB> background,
    std::optional<InterpolationMode> mode, std::optional<SizeF> size)
{
    UINT width = 0;
    UINT height = 0;
    // Both sizes are read without recording status, so LastStatus reflects only the deciding
    // steps. A failed read leaves that size at 0.
    Unrecorded(Flat().GdipGetImageWidth, BitmapHandle, &width);
    Unrecorded(Flat().GdipGetImageHeight, BitmapHandle, &height);

    SizeF canvas{};
    // Example: a 101x51 bitmap at 90.7 degrees is sized at 90 degrees, giving a canvas of about 50
    // by 100, because the extent is measured between the centres of the outer pixels.
    if (size)
        canvas = *size;
    else
        GetRotatedSize(
            static_cast<float>(width), static_cast<float>(height), TruncateToInt32(angle), canvas.Width, canvas.Height);

    GpBitmap* rotated = nullptr;
    // Both canvas sizes are truncated, so 99.9 gives 99 pixels. Stride 0 and a null scan0 let the
    // platform allocate the new pixels.
    if (!Act(Flat().GdipCreateBitmapFromScan0, TruncateToInt32(canvas.Width), TruncateToInt32(canvas.Height), 0,
            PixelFormat32bppARGB, nullptr, &rotated))
        return false;

    // The copy keeps the source's resolution; a failure here only leaves the
    // new bitmap at the platform's default.
    REAL horizontal = 0;
    REAL vertical = 0;
    Unrecorded(Flat().GdipGetImageHorizontalResolution, BitmapHandle, &horizontal);
    Unrecorded(Flat().GdipGetImageVerticalResolution, BitmapHandle, &vertical);
    Unrecorded(Flat().GdipBitmapSetResolution, rotated, horizontal, vertical);

    GpGraphics* context = nullptr;
    // Until target receives it, rotated belongs to this method, so every failure from here on
    // disposes of it.
    if (!Act(Flat().GdipGetImageGraphicsContext, rotated, &context)) {
        Unrecorded(Flat().GdipDisposeImage, rotated);
        return false;
    }

    if (background) {
        GpSolidFill* brush = nullptr;
        if (!Act(Flat().GdipCreateSolidFill, *background, &brush)) {
            Unrecorded(Flat().GdipDisposeImage, rotated);
            Unrecorded(Flat().GdipDeleteGraphics, context);
            return false;
        }
        // Filling the whole canvas before drawing gives the corners that the turned image leaves
        // uncovered the background colour.
        Unrecorded(Flat().GdipFillRectangle, context, brush, 0.0f, 0.0f, canvas.Width, canvas.Height);
        Unrecorded(Flat().GdipDeleteBrush, brush);
    }

    // Without a mode, the context keeps the platform's default interpolation.
    if (mode)
        Unrecorded(Flat().GdipSetInterpolationMode, context, *mode);

    GpMatrix* matrix = nullptr;
    if (!Act(Flat().GdipCreateMatrix, &matrix)) {
        Unrecorded(Flat().GdipDisposeImage, rotated);
        Unrecorded(Flat().GdipDeleteGraphics, context);
        return false;
    }

    // Read last to first, each step prepended: the source is centred on the
    // canvas, moved so the canvas centre is the origin, turned, and moved back.
    const float centreX = canvas.Width / 2;
    const float centreY = canvas.Height / 2;
    Unrecorded(Flat().GdipTranslateMatrix, matrix, centreX, centreY, MatrixOrderPrepend);
    Unrecorded(Flat().GdipRotateMatrix, matrix, angle, MatrixOrderPrepend);
    Unrecorded(Flat().GdipTranslateMatrix, matrix, -centreX, -centreY, MatrixOrderPrepend);
    // Worked example: a 101x51 source on a 50x100 canvas is first moved by (-25.5, 24.5), which
    // puts its centre (50.5, 25.5) on the canvas centre (25, 50). It is then turned about that
    // point.
    Unrecorded(Flat().GdipTranslateMatrix, matrix, (canvas.Width - static_cast<float>(width)) / 2,
        (canvas.Height - static_cast<float>(height)) / 2, MatrixOrderPrepend);

    Unrecorded(Flat().GdipSetWorldTransform, context, matrix);
    // Of the remaining steps only the draw is recorded, so its status becomes both LastStatus and
    // the return value.
    const bool drawn = Act(Flat().GdipDrawImage, context, BitmapHandle, 0.0f, 0.0f);
    Unrecorded(Flat().GdipResetWorldTransform, context);
    Unrecorded(Flat().GdipDeleteMatrix, matrix);
    Unrecorded(Flat().GdipDeleteGraphics, context);

    // From here target owns rotated, even when the draw failed.
    target.SetNativeHandle(rotated);
    return drawn;
}

void Bitmap::GetRotatedSize(float width, float height, std::int32_t angle, float& newWidth, float& newHeight)
{
    // The angle arrives already whole, and pi is written to ten digits. At 90 degrees the cosine
    // is therefore tiny but not exactly zero, and extents land within float rounding of the exact
    // ones.
    const float radians = static_cast<float>(static_cast<double>(angle) * 3.1415926535 / 180.0);
    const float sine = static_cast<float>(std::sin(static_cast<double>(radians)));
    const float cosine = static_cast<float>(std::cos(static_cast<double>(radians)));

    // Corners at the outer pixels' centres, about the bitmap's centre.
    const float halfWidth = (width - 1) / 2;
    const float halfHeight = (height - 1) / 2;
    struct Corner {
        float x, y;
    };
    const auto turn = [&](Corner corner) {
        return Corner{cosine * corner.x + sine * corner.y, -sine * corner.x + cosine * corner.y};
    };
    const Corner first = turn({-halfWidth, halfHeight});
    const Corner second = turn({halfWidth, halfHeight});
    const Corner third = turn({-halfWidth, -halfHeight});
    const Corner fourth = turn({halfWidth, -halfHeight});

    // First and fourth, and second and third, are the two diagonals. The larger span of a diagonal
    // along each axis is the turned box's extent on that axis.
    newWidth = std::max(std::fabs(fourth.x - first.x), std::fabs(third.x - second.x));
    newHeight = std::max(std::fabs(fourth.y - first.y), std::fabs(third.y - second.y));
}

} // namespace quillory
