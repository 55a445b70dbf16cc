/*
 * Takes a zeroed block from the owner's allocator and returns it to that same owner's Free on
 * destruction.
 */
#include "platform_buffer.h"

#include <algorithm>
#include <cstring>

namespace quillory {

PlatformBuffer::PlatformBuffer(ImagingObject& owner, std::size_t size, std::size_t minimum) : owner_(owner)
{
    // Never asks for 0 bytes: size 0 with minimum 0 requests 1.
    const std::size_t bytes = std::max({size, minimum, std::size_t{1}});
    memory_ = owner_.Alloc(bytes);
    if (memory_)
        std::memset(memory_, 0, bytes);
}

PlatformBuffer::~PlatformBuffer()
{
    if (memory_)
        owner_.Free(memory_);
}

} // namespace quillory
