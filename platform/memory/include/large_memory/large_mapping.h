#pragma once

#include "large_memory/exported.h"

#include <cstddef>

namespace quillory::memory {

// How a block will be used, which decides how its mapping is laid out and
// which kept mapping may serve it.
enum class BlockUse {
    // Allocated once at its final size (a bitmap's pixels).
    FixedSize,
    // Grows while it is written, to a size nobody knows in advance (a stream's
    // block).
    Growing,
};

// One anonymous private mapping that holds a large block.
//
// Touching a freshly mapped page costs far more than writing one that is
// already resident, so large blocks live in mappings that are kept and reused
// (see MappingCache). Blocks of 2 MiB and more, and every growing block, are
// aligned to 2 MiB and asked for transparent huge pages, which makes even
// their first touch cheap; smaller fixed blocks are not, so that many small
// bitmaps never pin a huge page each. A growing block reserves more address
// space than it was asked for, so it grows in place: untouched reserved pages
// cost no memory.
//
// A mapping remembers how far its pages may have been written ("touched"):
// pages past that point are still the kernel's zero pages and never need
// clearing, so clearing costs what a caller asks for at most, never what the
// mapping has reserved.
class QUILLORY_MEMORY_EXPORTED LargeMapping {
public:
    // Transparent huge pages come in 2 MiB units.
    static constexpr std::size_t HugePageBytes = std::size_t{2} << 20;
    // Address space reserved for a new growing block at least, so that the
    // usual export (a few tens of megabytes written into one stream) never has
    // to move.
    static constexpr std::size_t GrowingReservationBytes = std::size_t{64} << 20;

    LargeMapping() = default;
    ~LargeMapping();
    LargeMapping(LargeMapping&& other) noexcept;
    LargeMapping& operator=(LargeMapping&& other) noexcept;
    LargeMapping(const LargeMapping&) = delete;
    LargeMapping& operator=(const LargeMapping&) = delete;

    // A new mapping with room for at least `bytes`, all of it zero and none of
    // it touched; an empty mapping when the system refuses.
    static LargeMapping create(std::size_t bytes, BlockUse use);

    bool empty() const { return address_ == nullptr; }
    std::byte* address() const { return address_; }
    std::size_t reservedBytes() const { return reservedBytes_; }
    // Bytes from the start that may hold something other than zeros; also what
    // the mapping costs in resident memory at most.
    std::size_t touchedBytes() const { return touchedBytes_; }

    // Makes room for at least `bytes`: in place when the address space after
    // the mapping is free, otherwise, only when `mayMove`, at a new address
    // (mremap moves page tables and copies nothing). Returns false, leaving the
    // mapping as it was, when neither works.
    bool reserve(std::size_t bytes, bool mayMove);

    // Records that callers may have written bytes before `end`.
    void touch(std::size_t end);

    // Makes [from, to) zero, clearing only the part that may have been written.
    void zero(std::size_t from, std::size_t to);

private:
    LargeMapping(std::byte* address, std::size_t reservedBytes);

    std::byte* address_ = nullptr;
    std::size_t reservedBytes_ = 0;
    std::size_t touchedBytes_ = 0;
};

} // namespace quillory::memory
