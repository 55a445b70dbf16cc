#pragma once

// The frame dimension identifiers as GUID constants, expanded from the one
// table (`engine::frame_dimension::FrameDimensionPage`, ...).

#include <gdiplus/flat_types.h>

namespace engine::frame_dimension {
#define QUILLORY_FRAME_DIMENSION(name, data1, data2, data3, b0, b1, b2, b3, b4, b5, b6, b7)                            \
    inline constexpr GUID name{data1, data2, data3, {b0, b1, b2, b3, b4, b5, b6, b7}};
#include <gdiplus/frame_dimensions.def>
#undef QUILLORY_FRAME_DIMENSION
} // namespace engine::frame_dimension
