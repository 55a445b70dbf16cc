#pragma once

#include "gdi_object_registry.h"

#include <memory>

namespace quillory::win32 {

// Writes what GetObject answers for `bitmap` into `buffer`: a DIBSECTION
// when it is a DIB section and `bytes` has room for one, otherwise a BITMAP.
// With `buffer` NULL returns the size of the largest record it would write;
// 0 when `bytes` is too small for a BITMAP.
int WriteBitmapRecord(const GdiBitmap& bitmap, int bytes, void* buffer);

// A copy of `bitmap` with its own pixels. Throws std::bad_alloc when memory
// runs out.
std::shared_ptr<GdiObject> CopyBitmap(const GdiBitmap& bitmap);

} // namespace quillory::win32
