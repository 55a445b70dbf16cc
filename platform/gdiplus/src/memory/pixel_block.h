#pragma once

#include "large_memory/large_mapping.h"

#include <cstddef>
#include <cstdint>

namespace engine {

// One owned block of memory for pixels or encoded bytes. Small blocks come
// from the heap; large ones (MinimumMappedBytes and up) from the process's one
// cache of reusable huge-page mappings, shared with the Windows stand-ins, so a
// render that drops a bitmap and makes the same size again does not pay for
// fresh pages. Move-only; the memory is released (or kept for reuse) when the
// owner goes.
class PixelBlock {
public:
    // Blocks smaller than this come from the ordinary heap instead: below it
    // the heap reuses memory well enough, above it glibc maps every block
    // afresh.
    static constexpr std::size_t MinimumMappedBytes = std::size_t{64} << 10;

    PixelBlock() = default;
    PixelBlock(PixelBlock&& other) noexcept;
    PixelBlock& operator=(PixelBlock&& other) noexcept;
    PixelBlock(const PixelBlock&) = delete;
    PixelBlock& operator=(const PixelBlock&) = delete;
    ~PixelBlock();

    // A block of `size` bytes whose contents are unspecified unless
    // `isZeroed()` says they are all zero; an empty block when memory is
    // exhausted. Callers that need zeros and can write them more cheaply
    // than a separate pass (by zeroing only what they do not overwrite)
    // use this; everyone else uses `allocateZeroed`.
    static PixelBlock allocate(std::size_t size);

    // A block of `size` zero bytes; an empty block when memory is exhausted.
    // Clearing a reused mapping costs at most `size` bytes, and only the part
    // of them an earlier owner may have written.
    static PixelBlock allocateZeroed(std::size_t size);

    std::uint8_t* data() const { return data_; }
    std::size_t size() const { return size_; }
    explicit operator bool() const { return data_ != nullptr; }

    // Whether the block was all zeros when it was allocated. It says nothing
    // about the block after its owner has written to it.
    bool isZeroed() const { return zeroed_; }

private:
    void release();

    std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
    quillory::memory::LargeMapping mapping_; // empty for heap blocks
    bool zeroed_ = false;
};

} // namespace engine
