#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace engine {

// An 8-bit coverage mask (0 = untouched, 255 = fully covered), rows top-down.
// The memory belongs to whoever made the mask.
struct CoverageMask {
    const std::uint8_t* pixels = nullptr;
    int stride = 0;
    int width = 0;
    int height = 0;
};

// A box of device pixels, half-open: left <= x < right, top <= y < bottom.
struct DeviceBox {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

inline bool isEmpty(const DeviceBox& box)
{
    return box.left >= box.right || box.top >= box.bottom;
}

// The pixels in both boxes; an empty box (all zero) when none.
inline DeviceBox intersect(const DeviceBox& a, const DeviceBox& b)
{
    const DeviceBox box{
        std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
    return isEmpty(box) ? DeviceBox{} : box;
}

// The first pixel whose centre is at or after `edge`, in coordinates where
// pixel k has its centre at k, clamped to a range where box arithmetic
// cannot overflow.
inline int firstCentreAtOrAfter(double edge)
{
    constexpr double limit = 1 << 30;
    return static_cast<int>(std::clamp(std::ceil(edge), -limit, limit));
}

} // namespace engine
