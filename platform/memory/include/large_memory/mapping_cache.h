#pragma once

#include "large_memory/exported.h"
#include "large_memory/large_mapping.h"

#include <cstddef>
#include <mutex>
#include <vector>

namespace quillory::memory {

// The mappings of recently freed large blocks, kept so that the next large
// block (the next render's bitmap, the next encoded picture) starts on pages
// that are already resident instead of faulting every page in again.
//
// Bounded: at most two mappings, together at most 128 MiB of touched memory;
// the oldest go first, and a mapping touched beyond that bound on its own is
// never kept. Two cover a render's bitmap and its encoded bytes; more would
// only hold memory no render asks for. Dropping a mapping is munmap, whose
// cost follows the pages its owner wrote. Safe to use from any thread.
class QUILLORY_MEMORY_EXPORTED MappingCache {
public:
    // The process's one cache. It is never destroyed, so blocks freed while the
    // process exits (during static destruction) can still hand their mappings
    // back.
    static MappingCache& instance();

    // A mapping with room for at least `bytes`: a kept one when one suits,
    // otherwise a new one. Bytes before its touchedBytes() hold whatever they
    // last held; the rest are zero. Empty when the system refuses the memory.
    //
    // A block is never served by a kept mapping touched far beyond what it
    // needs, which would pin memory for nothing: for a fixed-size block, about
    // twice the request; for a growing block, which is about to fill what it
    // takes, what a new one would reserve.
    LargeMapping take(std::size_t bytes, BlockUse use);

    // Keeps `mapping` for a later take, or unmaps it when it does not fit the
    // bounds.
    void keep(LargeMapping mapping);

    // Unmaps every kept mapping.
    void trim();

private:
    MappingCache() = default;

    std::mutex mutex_;
    std::vector<LargeMapping> kept_; // oldest first
};

} // namespace quillory::memory
