#pragma once

#include "effects/effect.h"
#include "image/bitmap.h"

#include <gdiplus/flat_types.h>

#include <optional>

namespace engine {

// Applies `effect` to the pixels of `bitmap` inside `region` (the whole
// bitmap when null), clipped to the bitmap; pixels outside stay as they
// were. InvalidParameter for a region of no width or height or one that
// misses the bitmap. The effect sees the region alone, as if it were the
// whole picture: a blur repeats the region's edge pixels rather than reading
// beyond them.
GpStatus applyEffect(Bitmap& bitmap, const Effect& effect, const GpRect* region);

} // namespace engine
