#pragma once

#include <gdiplus/flat_types.h>

namespace engine::text {

// What a string format tells the layout.
struct LayoutFormat {
    INT flags = 0;                                       // StringFormatFlags bits
    StringAlignment alignment = StringAlignmentNear;     // along a line
    StringAlignment lineAlignment = StringAlignmentNear; // of the block of lines
    // A typographic format has no leading and trailing margins; the default
    // one leaves a sixth of an em on each side of every line.
    bool typographic = false;

    bool has(INT flag) const { return (flags & flag) != 0; }
};

} // namespace engine::text
