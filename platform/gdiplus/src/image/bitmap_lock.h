#pragma once

// One lock of a rectangle of a bitmap's pixels: the buffer GdipBitmapLockBits
// hands out in the requested format and what GdipBitmapUnlockBits does with
// it.

#include "image/palette.h"
#include "image/pixel_format.h"
#include "image/pixel_surface.h"
#include "memory/pixel_block.h"

#include <gdiplus/flat_types.h>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace engine {

class BitmapLock {
public:
    // Locks `area` (inside the surface) of `surface` in `format` (a kept
    // format) with ImageLockMode `flags` (only documented bits) and fills the
    // caller's record. Without UserInputBuf the buffer is the engine's: the
    // surface's own memory when the format is the surface's and the area
    // starts on a byte, else a buffer whose rows are padded to 4 bytes,
    // filled with the area's pixels when Read is set. With UserInputBuf the
    // caller's Scan0 and Stride are used; InvalidParameter when Scan0 is
    // null or the stride is shorter than a row. OutOfMemory when a buffer
    // cannot be allocated. On failure the record is left as it was.
    static GpStatus begin(PixelSurface& surface, const GpRect& area, UINT flags, const PixelFormatDescriptor& format,
        BitmapData& data, std::unique_ptr<BitmapLock>& result);

    // Whether `data` describes this lock's buffer.
    bool describes(const BitmapData& data) const;

    // Copies a lock opened for writing back into `surface`, converting from
    // the lock's format; a lock of the surface's own memory has nothing to
    // copy.
    void end(PixelSurface& surface) const;

private:
    BitmapLock() = default;

    GpRect area_{};
    UINT flags_ = 0;
    const PixelFormatDescriptor* format_ = nullptr;
    Palette palette_;               // what an indexed lock format's indices mean
    PixelBlock buffer_;             // the engine's buffer; empty for own or caller memory
    std::uint8_t* scan0_ = nullptr; // row 0 of the locked area as handed out
    std::ptrdiff_t stride_ = 0;
    bool ownMemory_ = false; // the surface's own pixels were handed out
};

} // namespace engine
