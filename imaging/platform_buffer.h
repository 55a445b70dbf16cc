#pragma once

// A zeroed block from the platform's allocator, for a routine to fill after
// its size query, released through the same object's Free on every path.

#include "imaging_object.h"

#include <cstddef>
#include <cstdint>

namespace quillory {

class PlatformBuffer {
public:
    // Asks `owner` for `size` bytes, or for `minimum` when that is more, so a
    // record's fixed header can be read even when the platform reported less
    // than the header. Null when the allocator refused.
    PlatformBuffer(ImagingObject& owner, std::size_t size, std::size_t minimum);
    ~PlatformBuffer();
    PlatformBuffer(const PlatformBuffer&) = delete;
    PlatformBuffer& operator=(const PlatformBuffer&) = delete;

    bool Allocated() const { return memory_ != nullptr; }
    void* Get() const { return memory_; }
    const std::uint8_t* Bytes() const { return static_cast<const std::uint8_t*>(memory_); }

private:
    ImagingObject& owner_;
    void* memory_ = nullptr;
};

} // namespace quillory
