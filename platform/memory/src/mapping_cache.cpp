#include "large_memory/mapping_cache.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace quillory::memory {

namespace {

constexpr std::size_t MaximumKeptMappings = 2;
constexpr std::size_t MaximumKeptBytes = std::size_t{128} << 20;

// The most touched memory a kept mapping may carry into a block of `bytes`.
// For a fixed-size block, a little more than the block itself, so that one
// size of bitmap made again and again keeps its mapping, but a small bitmap
// never holds on to a large one's resident pages. A growing block is about to
// fill what it takes, so it may take as much as a new one would reserve.
std::size_t pinnedBytesAllowed(std::size_t bytes, BlockUse use)
{
    if (bytes > (SIZE_MAX - LargeMapping::HugePageBytes) / 2) {
        return SIZE_MAX;
    }
    const std::size_t twice = 2 * bytes + LargeMapping::HugePageBytes;
    return use == BlockUse::FixedSize ? twice : std::max(twice, LargeMapping::GrowingReservationBytes);
}

} // namespace

MappingCache& MappingCache::instance()
{
    static MappingCache* const cache = new MappingCache();
    return *cache;
}

LargeMapping MappingCache::take(std::size_t bytes, BlockUse use)
{
    LargeMapping mapping;
    {
        std::lock_guard guard(mutex_);
        // One that already has room beats one that must grow; among equals,
        // the most touched pages are the most pages that need no fault, and
        // the newest wins a tie.
        auto chosen = kept_.end();
        for (auto candidate = kept_.begin(); candidate != kept_.end(); ++candidate) {
            if (candidate->touchedBytes() > pinnedBytesAllowed(bytes, use)) {
                continue;
            }
            if (chosen == kept_.end()) {
                chosen = candidate;
                continue;
            }
            const bool candidateFits = candidate->reservedBytes() >= bytes;
            const bool chosenFits = chosen->reservedBytes() >= bytes;
            if (candidateFits != chosenFits ? candidateFits : candidate->touchedBytes() >= chosen->touchedBytes()) {
                chosen = candidate;
            }
        }
        if (chosen != kept_.end()) {
            mapping = std::move(*chosen);
            kept_.erase(chosen);
        }
    }
    if (mapping.empty()) {
        return LargeMapping::create(bytes, use);
    }
    if (!mapping.reserve(bytes, true)) {
        // No room for a size this large anywhere: a new mapping would fail
        // the same way, and the kept one is still good for the next block.
        keep(std::move(mapping));
        return {};
    }
    return mapping;
}

void MappingCache::keep(LargeMapping mapping)
{
    // A mapping too large to keep is unmapped here, as are those evicted, after
    // the lock is released.
    if (mapping.empty() || mapping.touchedBytes() > MaximumKeptBytes) {
        return;
    }
    std::vector<LargeMapping> evicted;
    std::lock_guard guard(mutex_);
    try {
        kept_.push_back(std::move(mapping));
    } catch (...) {
        return;
    }
    std::size_t keptBytes = 0;
    for (const LargeMapping& kept : kept_) {
        keptBytes += kept.touchedBytes();
    }
    while (kept_.size() > MaximumKeptMappings || keptBytes > MaximumKeptBytes) {
        keptBytes -= kept_.front().touchedBytes();
        try {
            evicted.push_back(std::move(kept_.front()));
        } catch (...) {
        }
        kept_.erase(kept_.begin());
    }
}

void MappingCache::trim()
{
    std::vector<LargeMapping> evicted;
    std::lock_guard guard(mutex_);
    evicted.swap(kept_);
}

} // namespace quillory::memory
