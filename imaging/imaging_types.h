#pragma once

// The vocabulary the whole library speaks: byte buffers, opaque handles and
// the platform's geometry records.

#include <gdiplus/flat_types.h>

#include <cstdint>
#include <vector>

namespace quillory {

// A counted byte buffer: encoded pictures, UTF-16 text for the platform,
// GUIDs as 16 bytes. Empty means no data.
using Bytes = std::vector<std::uint8_t>;

// An opaque platform object (image, graphics, brush, font, ...); null means none.
using Handle = void*;

// The platform's records, with its layouts.
using Point = GpPoint;
using PointF = GpPointF;
using Rect = GpRect;
using RectF = GpRectF;
using SizeF = GpSizeF;

} // namespace quillory
