/*
 * Stores a MemoryBlock's bytes on the heap until a wanted capacity reaches 1 MiB, then moves them
 * into a LargeMapping taken from the shared MappingCache, where later growth goes through the
 * mapping itself. Only resize grows a block, through grow, and it also clears the requested part
 * of the new bytes. lock and unlock only keep a count, and while that count is above zero grow
 * refuses any step that would change the address. free and the destructor both hand a mapping back
 * to the cache instead of dropping it, and free also marks the block so that it refuses every
 * later call.
 */
#include "memory_block.h"

#include "large_memory/mapping_cache.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace quillory::win32 {

namespace {

// From this capacity on a block lives in a reusable mapping: below it, fresh
// heap memory is cheap enough; above it, faulting pages in dominates.
constexpr std::size_t LargeBlockBytes = std::size_t{1} << 20;

constexpr std::size_t MinimumHeapCapacity = 64;

} // namespace

// The heap storage is freed by its unique_ptr, and a mapping goes back to the cache for reuse.
MemoryBlock::~MemoryBlock()
{
    if (!mapping_.empty()) {
        memory::MappingCache::instance().keep(std::move(mapping_));
    }
}

std::byte* MemoryBlock::lock()
{
    // A block of zero bytes has nothing to point at, so it is refused even when it still has
    // capacity.
    if (freed_ || size_ == 0) {
        return nullptr;
    }
    ++lockCount_;
    return data();
}

bool MemoryBlock::unlock()
{
    if (freed_ || lockCount_ == 0) {
        return false;
    }
    --lockCount_;
    // The last unlock returns false, so a caller can tell when the block is no longer locked.
    return lockCount_ > 0;
}

bool MemoryBlock::resize(std::size_t bytes, std::size_t zeroedUpTo)
{
    if (freed_) {
        return false;
    }
    // Shrinking keeps the current capacity, so only a size beyond it reaches grow.
    if (bytes > capacity() && !grow(bytes)) {
        return false;
    }
    if (bytes > size_) {
        // For example, from size 10 to 100 bytes with zeroedUpTo 50, bytes 10 to 49 read as zero
        // and 50 to 99 hold anything; a zeroedUpTo at or below the old size clears nothing.
        const std::size_t zeroEnd = std::min(zeroedUpTo, bytes);
        if (!mapping_.empty()) {
            mapping_.zero(size_, zeroEnd);
            mapping_.touch(bytes);
        } else if (size_ < zeroEnd) {
            std::memset(heap_.get() + size_, 0, zeroEnd - size_);
        }
    }
    size_ = bytes;
    return true;
}

bool MemoryBlock::grow(std::size_t bytes)
{
    const bool locked = lockCount_ > 0;
    if (!mapping_.empty()) {
        // A mapped block grows through its own mapping, which is told whether the block is
        // unlocked.
        return mapping_.reserve(bytes, !locked);
    }
    // Heap storage and the move into a mapping both change the address.
    if (locked) {
        return false;
    }
    const std::size_t doubled = heapCapacity_ * 2;
    // Capacity at least doubles and starts at 64 bytes; for example, capacity 64 and a request of
    // 70 give 128.
    const std::size_t wanted = std::max({bytes, doubled, MinimumHeapCapacity});
    // For example, a 512 KiB heap block that must grow doubles to 1 MiB and moves into a mapping
    // at that point.
    if (wanted >= LargeBlockBytes) {
        memory::LargeMapping mapping = memory::MappingCache::instance().take(wanted, memory::BlockUse::Growing);
        if (mapping.empty()) {
            return false;
        }
        if (size_ > 0) {
            // Only the readable size_ bytes are carried over; any capacity beyond them holds
            // nothing a caller can see.
            std::memcpy(mapping.address(), heap_.get(), size_);
        }
        mapping.touch(size_);
        mapping_ = std::move(mapping);
        heap_.reset();
        heapCapacity_ = 0;
        return true;
    }
    // If realloc fails, the old heap pointer is untouched and still owned, so the block stays as
    // it was.
    auto* grown = static_cast<std::byte*>(std::realloc(heap_.get(), wanted));
    if (grown == nullptr) {
        return false;
    }
    (void)heap_.release();
    heap_.reset(grown);
    heapCapacity_ = wanted;
    return true;
}

void MemoryBlock::free()
{
    if (!mapping_.empty()) {
        memory::MappingCache::instance().keep(std::move(mapping_));
    }
    heap_.reset();
    heapCapacity_ = 0;
    size_ = 0;
    lockCount_ = 0;
    // Setting freed_ makes lock, unlock and resize refuse from now on.
    freed_ = true;
}

} // namespace quillory::win32
