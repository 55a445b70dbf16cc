#pragma once

// The effects' class ids as GUID constants, expanded from the one table
// (`engine::effect_id::BlurEffectGuid`, ...).

#include <gdiplus/flat_types.h>

namespace engine::effect_id {
#define QUILLORY_EFFECT(name, record, data1, data2, data3, b0, b1, b2, b3, b4, b5, b6, b7)                             \
    inline constexpr GUID name{data1, data2, data3, {b0, b1, b2, b3, b4, b5, b6, b7}};
#include <gdiplus/effect_guids.def>
#undef QUILLORY_EFFECT
} // namespace engine::effect_id
