#pragma once

#include "win32/win32_types.h"

#include <cstddef>
#include <cstdint>
#include <optional>

namespace quillory::win32 {

// What a BITMAPINFO describes, checked: the shape of the pixels and where
// the masks and colours that follow its header are.
struct DibShape {
    LONG width = 0;
    LONG height = 0; // rows, positive
    bool topDown = false;
    WORD bitCount = 0;
    DWORD compression = BI_RGB;
    DWORD masks[3] = {}; // the masks in effect for 16 and 32 bits
    std::uint32_t colourCount = 0;
    std::size_t colourOffset = 0; // bytes from the start of the BITMAPINFO
    LONG stride = 0;
    std::size_t byteCount = 0;
};

// The largest pixel memory a bitmap may have, so that every offset into it
// fits the 32-bit sizes of the records that describe it.
inline constexpr std::uint64_t MaximumBitmapBytes = 0x7FFFFFFF;

// Checks `info`: a header size Windows defines (40, 52, 56, 108, 124), a
// width above 0, a height other than 0, one plane, 1, 4, 8, 16, 24 or 32
// bits, BI_RGB (or BI_BITFIELDS for 16 and 32 bits, with three contiguous,
// disjoint, non-empty masks), no more colours than the bit count can index,
// and pixels within MaximumBitmapBytes. Nothing past the header, its masks
// and its colour table is read; empty for anything else.
std::optional<DibShape> checkDibHeader(const BITMAPINFO& info);

// Whether `mask` is one run of set bits.
bool isContiguousMask(DWORD mask);

} // namespace quillory::win32
