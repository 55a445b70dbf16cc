#pragma once

// What an image carries besides its pixels, as the library hands it out and
// takes it back: the colour palette and one tagged property.

#include "imaging_types.h"

#include <cstdint>
#include <vector>

namespace quillory {

// A palette read out is consistent with itself: Count equals the number of
// Entries. One handed in must hold at least Count entries.
struct ImagePalette {
    std::uint32_t Flags = 0; // PaletteFlags bits
    std::uint32_t Count = 0; // colours in use
    std::vector<ARGB> Entries;
};

// One tagged property. Read out, Length equals the size of Value; handed in,
// Length must not exceed it, and Type must fit the platform's 16-bit code.
struct ImagePropertyItem {
    std::uint32_t Id = 0;     // the property tag
    std::uint32_t Length = 0; // bytes of the value
    std::uint32_t Type = 0;   // a property type code: Byte, ASCII, Short, ...
    Bytes Value;
};

// The property tag whose value is the frames' delays, 32 bits per frame.
inline constexpr std::uint32_t FrameDelayPropertyId = 0x5100;

} // namespace quillory
