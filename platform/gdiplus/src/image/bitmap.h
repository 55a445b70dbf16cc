#pragma once

#include "image/bitmap_lock.h"
#include "image/image.h"
#include "image/page_source.h"
#include "image/pixel_surface.h"

#include <memory>

namespace engine {

// A raster image: pixels in one pixel format, a raw format and a resolution.
class Bitmap final : public Image {
public:
    // The interface's resolution for bitmaps made in memory.
    static constexpr float DefaultResolution = 96.0f;

    Bitmap(std::shared_ptr<PixelSurface> surface, const GUID& rawFormat, float horizontalResolution,
        float verticalResolution);

    // A bitmap made in memory (raw format MemoryBMP, 96 dpi). With `scan0`
    // null the engine allocates zero pixels and ignores `stride`; otherwise the
    // bitmap uses the caller's rows in place, row y at scan0 + y * stride.
    // InvalidParameter for a size below 1, a format that is not one, a stride
    // that is not a multiple of 4 or shorter than a row, or caller rows that
    // would span more than 2^31 - 1 bytes; NotImplemented for
    // CMYK; OutOfMemory when the pixels would exceed
    // the engine's block limit (before allocating) or memory is exhausted.
    // An indexed bitmap starts with its format's standard palette.
    static GpStatus create(
        INT width, INT height, INT stride, PixelFormat format, BYTE* scan0, std::unique_ptr<Bitmap>& result);

    GpImageType type() const override { return ImageTypeBitmap; }
    int width() const override { return surface_->width(); }
    int height() const override { return surface_->height(); }
    PixelFormat pixelFormat() const override { return surface_->format().code; }
    GUID rawFormat() const override { return rawFormat_; }
    float horizontalResolution() const override { return horizontalResolution_; }
    float verticalResolution() const override { return verticalResolution_; }
    UINT flags() const override;
    GpStatus clone(std::unique_ptr<Image>& result) const override;
    UINT pageCount() const override;
    // WrongState while a lock is open; the decoder's status when the page
    // cannot be read, leaving the bitmap as it was.
    GpStatus selectPage(UINT index) override;
    // The pages of the file the bitmap was decoded from, when it holds
    // several; the bitmap shows page 0 at first, and its frames run along
    // the dimension of the pages.
    void setPages(std::shared_ptr<const PageSource> pages)
    {
        frameDimension_ = pages->dimension();
        pages_ = std::move(pages);
    }
    const std::shared_ptr<const PageSource>& pages() const { return pages_; }
    GUID frameDimension() const override { return frameDimension_; }
    // For a decoder whose format names its one frame's dimension (a GIF of
    // one frame is still a frame in time).
    void setFrameDimension(const GUID& dimension) { frameDimension_ = dimension; }

    // A copy of `area` in `format` (PixelFormatUndefined, the interface's
    // "don't care", keeps the bitmap's own),
    // with the bitmap's resolution and raw format. A copy into an indexed
    // format takes the bitmap's palette when the format is its own, the
    // format's standard palette otherwise, each pixel becoming the nearest
    // entry. InvalidParameter for an area not wholly inside or empty, or a
    // format that is not one; NotImplemented for CMYK; OutOfMemory as for
    // `create`.
    GpStatus cloneArea(const GpRect& area, PixelFormat format, std::unique_ptr<Bitmap>& result);

    // InvalidParameter for coordinates outside the bitmap. Setting a pixel
    // of an indexed bitmap stores the palette entry nearest the colour.
    GpStatus getPixel(INT x, INT y, ARGB& color);
    GpStatus setPixel(INT x, INT y, ARGB color);

    // Locks `area` (null: the whole bitmap) in `format` and fills `data`
    // (see BitmapLock). InvalidParameter for flags with undocumented bits,
    // an area not wholly inside or empty, a format that is not one (or
    // CMYK); WrongState while another lock is open. `data` is untouched on
    // failure.
    GpStatus lockBits(const GpRect* area, UINT flags, PixelFormat format, BitmapData& data);
    // Ends the open lock, copying written pixels back. WrongState when no
    // lock is open; InvalidParameter when `data` is not the lock's record.
    GpStatus unlockBits(const BitmapData& data);

    // The bitmap's colour table: an indexed bitmap's colours, and for any
    // other bitmap the colours a conversion into an indexed format uses
    // (empty until one is set).
    const Palette& palette() const { return surface_->palette(); }
    // Keeps a copy of `palette` (1 to 256 entries, else InvalidParameter);
    // an indexed bitmap's pixels keep their indices.
    GpStatus setPalette(const ColorPalette& palette);

    // InvalidParameter unless both are positive and finite.
    GpStatus setResolution(REAL horizontal, REAL vertical);

    PixelSurface& surface() const { return *surface_; }
    const std::shared_ptr<PixelSurface>& sharedSurface() const { return surface_; }

    // For turning (image/rotate_flip): whether a lock is open, during which
    // the pixels must stay where the lock's record says they are; and the
    // bitmap's pixels becoming `surface`, in the same format and with the
    // same palette, with the resolutions that go with its axes. Contexts
    // already open keep the surface they were made on.
    bool locked() const { return lock_ != nullptr; }
    void replaceSurface(std::shared_ptr<PixelSurface> surface, float horizontalResolution, float verticalResolution)
    {
        surface_ = std::move(surface);
        horizontalResolution_ = horizontalResolution;
        verticalResolution_ = verticalResolution;
    }

private:
    std::shared_ptr<PixelSurface> surface_;
    GUID rawFormat_;
    float horizontalResolution_;
    float verticalResolution_;
    std::unique_ptr<BitmapLock> lock_;        // the open lock, if any
    std::shared_ptr<const PageSource> pages_; // null for a single page
    GUID frameDimension_ = frame_dimension::FrameDimensionPage;
};

} // namespace engine
