#pragma once

// The library's pixel image: an Image whose creating and releasing operations
// are the platform's bitmap routines, with pixel access, area clones, effects
// and turning by any angle.

#include "effect.h"
#include "image.h"

#include <win32/win32_types.h>

#include <cstdint>
#include <optional>
#include <string>

namespace quillory {

class Graphics;

// The pixel format the library uses when none is given: 32 bits per pixel,
// straight alpha.
inline constexpr PixelFormat DefaultPixelFormat = PixelFormat32bppARGB;

// Locked pixels as LockBits describes them (Stride in bytes, negative for
// bottom-up rows); Reserved belongs to the platform until UnlockBits.
using BitmapData = ::BitmapData;

// Keeps a third copy of the handle, the one its bitmap operations pass; every
// SetNativeHandle keeps it equal to the other two. Owns its platform bitmap.
// Every creating operation takes the handle the platform wrote, if any,
// whatever the status, and does not release a bitmap already held: Dispose
// first. Operations store their status in LastStatus. The virtual operations
// replace Image's in their places and add the bitmap's own after Image's
// last, in the order callers index them.
class Bitmap : public Image {
public:
    Bitmap() = default;
    // Disposes of the bitmap, then the stream goes.
    ~Bitmap() override;

    void SetSubclassHandle(Handle handle) override;

    // As Image::Dispose, on the bitmap handle.
    bool Dispose() override;

    // As Image's loads, through the platform's bitmap routines.
    bool LoadFromFile(const std::string& name, bool useIcm = false) override;
    bool LoadFromFileWide(const Bytes& name, bool useIcm = false) override;
    bool LoadFromBytes(const Bytes& data, bool useIcm = false) override;

    // A bitmap over `scan0`, rows `stride` bytes apart; the caller's memory
    // must hold height rows and outlive the bitmap. A null `scan0` (stride 0)
    // lets the platform allocate the pixels.
    virtual bool CreateFromScan0(
        std::int32_t width, std::int32_t height, std::int32_t stride, PixelFormat format, std::uint8_t* scan0);

    // A new width x height bitmap in `format`, its pixels allocated and
    // zeroed by the platform (transparent black).
    virtual bool Create(std::int32_t width, std::int32_t height, PixelFormat format = DefaultPixelFormat);

    // A bitmap whose resolution is that of `graphics`.
    virtual bool CreateFromGraphics(std::int32_t width, std::int32_t height, const Graphics& graphics);

    // A bitmap copied from a device-independent bitmap: its header and bits.
    virtual bool CreateFromGdiDib(const BITMAPINFO* info, void* bits);

    // A bitmap copied from a GDI bitmap, with its palette when it has none.
    virtual bool CreateFromHBITMAP(HBITMAP bitmap, HPALETTE palette = nullptr);

    // A bitmap copied from an icon.
    virtual bool CreateFromHICON(HICON icon);

    // A bitmap from a module's bitmap resource; `name` is passed through as
    // given, so a small integer identifier in pointer form works.
    virtual bool CreateFromResource(HINSTANCE instance, const WCHAR* name);

    // A new GDI bitmap of the pixels over `background` (ARGB), owned by the
    // caller; null on failure.
    virtual HBITMAP GetHBITMAP(ARGB background = 0);

    // A new icon of the pixels, owned by the caller; null on failure.
    virtual HICON GetHICON();

    // Copies `area` (pixels) into `target` (a Bitmap holding nothing),
    // converted to `format`: the copy's handle, or null after a failure,
    // goes to its SetNativeHandle.
    virtual bool CloneArea(const RectF& area, PixelFormat format, ImagingObject& target) const;
    virtual bool CloneAreaI(const Rect& area, PixelFormat format, ImagingObject& target) const;

    // Locks `area` for ImageLockMode `flags` in `format`; the platform fills
    // `data`, which must stay alive and be given back to UnlockBits.
    virtual bool LockBits(const Rect& area, std::uint32_t flags, PixelFormat format, BitmapData& data);
    virtual bool UnlockBits(BitmapData& data);

    // One pixel as ARGB; 0 (transparent black) on failure.
    virtual ARGB GetPixel(std::int32_t x, std::int32_t y) const;
    virtual bool SetPixel(std::int32_t x, std::int32_t y, ARGB color);

    // Dots per inch.
    virtual bool SetResolution(float horizontal, float vertical);

    // Applies `effect` to `region` (the whole bitmap when left out). The
    // auxiliary data of the effect's previous application is freed first;
    // what the platform hands back (null and 0 when nothing) is stored in
    // the effect whatever the status.
    virtual bool ApplyEffect(Effect& effect, std::optional<Rect> region = std::nullopt);

    // A new 32bppARGB bitmap holding this one turned by `angle` degrees
    // (clockwise on screen) about the new canvas's centre, handed to
    // `target` (an object holding nothing). The canvas is `size` (truncated
    // to whole pixels) or, left out, GetRotatedSize of this bitmap at the
    // angle truncated to whole degrees; it is filled with `background` when
    // given, and drawn with `mode` when given. Its resolution is this
    // bitmap's. LastStatus holds the status of the step that decided: a
    // failed creation of the bitmap, context, brush or matrix returns false,
    // releases what was made before (the new bitmap, the context) and hands
    // nothing over; otherwise the draw's status, and the new bitmap is handed
    // over even when the draw failed. This bitmap is unchanged.
    virtual bool RotateByAngle(float angle, ImagingObject& target, std::optional<ARGB> background = std::nullopt,
        std::optional<InterpolationMode> mode = std::nullopt, std::optional<SizeF> size = std::nullopt);

    // The extent, in pixels, between the centres of the corner pixels of a
    // width x height bitmap turned by `angle` whole degrees: width - 1 by
    // height - 1 at 0 degrees. The angle's radians, sine and cosine are
    // computed in double precision and rounded to float; the corners are
    // turned in float. No platform call; LastStatus untouched.
    virtual void GetRotatedSize(float width, float height, std::int32_t angle, float& newWidth, float& newHeight);

protected:
    Handle BitmapHandle = nullptr;
};

} // namespace quillory
