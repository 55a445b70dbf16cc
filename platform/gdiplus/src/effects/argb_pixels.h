#pragma once

#include <gdiplus/flat_types.h>

#include <cstddef>
#include <vector>

namespace engine {

// A rectangle of a bitmap's pixels as straight ARGB, row after row, and where
// it sits in the bitmap: the form every effect works on, whatever the
// bitmap's own pixel format.
struct ArgbPixels {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    std::vector<ARGB> pixels; // width * height, row y at y * width

    ARGB& at(int x, int y) { return pixels[static_cast<std::size_t>(y) * width + x]; }
    ARGB at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

} // namespace engine
