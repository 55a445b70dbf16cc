/*
 * Checks a shared cache of large memory mappings and the mappings themselves. A mapping is
 * created, told with touch how many bytes were written, given to the cache with keep, and got back
 * with take; a reused mapping comes back with its touched count, and a new one reports zero. The
 * cache instance is shared, so each cache test calls trim before and after its work. The remaining
 * tests check that zero clears only the range asked, without making unwritten pages resident, and
 * that reserve keeps the bytes when it grows a mapping.
 */
#include "large_memory/mapping_cache.h"

#include <sys/mman.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

namespace quillory::memory {
namespace {

constexpr std::size_t MiB = std::size_t{1} << 20;

// How many of the pages in [from, to) of `mapping` are resident.
std::size_t residentPages(const LargeMapping& mapping, std::size_t from, std::size_t to)
{
    // The residency vector holds one byte per page, which is what mincore fills in; `from` and
    // `to` are given in whole pages.
    const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    std::vector<unsigned char> residency((to - from) / page);
    if (mincore(mapping.address() + from, to - from, residency.data()) != 0) {
        ADD_FAILURE() << "mincore failed";
        return 0;
    }
    // Only bit 0 of each byte mincore writes marks a resident page, so the other bits are masked
    // off.
    return static_cast<std::size_t>(
        std::count_if(residency.begin(), residency.end(), [](unsigned char flags) { return (flags & 1) != 0; }));
}

TEST(MappingCache, AKeptMappingServesOnlyRequestsItSuits)
{
    // One request against one kept mapping: `requested` and `use` go to take, and `reused` says
    // whether the kept mapping must come back.
    struct Case {
        const char* why;
        std::size_t touched; // marked as written by its last owner
        std::size_t requested;
        BlockUse use;
        bool reused;
    };
    // Example, the larger-bitmap row: 4 MiB were kept and touched, 9 MiB are asked, so the mapping
    // is reused with 4 MiB still touched, but it has grown to at least 9 MiB and its address is
    // not compared.
    const Case cases[] = {
        {"the same bitmap made again", 4 * MiB, 4 * MiB, BlockUse::FixedSize, true},
        {"a smaller bitmap close to it", 4 * MiB, 3 * MiB, BlockUse::FixedSize, true},
        {"a small bitmap must not pin a large one's pages", 16 * MiB, 1 * MiB, BlockUse::FixedSize, false},
        {"a stream takes any kept mapping: it is about to fill it", 16 * MiB, 1 * MiB, BlockUse::Growing, true},
        {"a stream never takes more than it would reserve", 100 * MiB, 1 * MiB, BlockUse::Growing, false},
        {"a larger bitmap grows the kept mapping", 4 * MiB, 9 * MiB, BlockUse::FixedSize, true},
        // Regression: a failed 2 GiB load kept its block, and the next load of
        // that size cleared all of it (seconds) before failing again.
        {"a mapping touched past the bound is never kept", 200 * MiB, 200 * MiB, BlockUse::FixedSize, false},
    };
    MappingCache& cache = MappingCache::instance();
    for (const Case& row : cases) {
        SCOPED_TRACE(row.why);
        cache.trim();
        // The kept mapping is always made FixedSize; only the request's use changes from row to
        // row.
        LargeMapping kept = LargeMapping::create(row.touched, BlockUse::FixedSize);
        ASSERT_FALSE(kept.empty());
        kept.touch(row.touched);
        // The address is read before keep takes the mapping away by move.
        const std::byte* keptAddress = kept.address();
        cache.keep(std::move(kept));

        LargeMapping taken = cache.take(row.requested, row.use);
        ASSERT_FALSE(taken.empty());
        EXPECT_GE(taken.reservedBytes(), row.requested);
        if (row.reused) {
            EXPECT_EQ(taken.touchedBytes(), row.touched) << "the kept mapping, with what it may hold";
            // The address is compared only when the mapping was not grown, since growing may move
            // it.
            if (taken.reservedBytes() == row.touched) {
                EXPECT_EQ(taken.address(), keptAddress);
            }
        } else {
            EXPECT_EQ(taken.touchedBytes(), 0u) << "a fresh mapping that needs no clearing";
        }
    }
    cache.trim();
}

TEST(MappingCache, KeepsTwoMappingsAndDropsTheOldest)
{
    MappingCache& cache = MappingCache::instance();
    cache.trim();
    std::vector<const std::byte*> addresses;
    // Three 2 MiB mappings are kept in turn, so addresses[0] belongs to the oldest.
    for (int index = 0; index < 3; ++index) {
        LargeMapping mapping = LargeMapping::create(2 * MiB, BlockUse::FixedSize);
        ASSERT_FALSE(mapping.empty());
        mapping.touch(2 * MiB);
        addresses.push_back(mapping.address());
        cache.keep(std::move(mapping));
    }
    LargeMapping first = cache.take(2 * MiB, BlockUse::FixedSize);
    LargeMapping second = cache.take(2 * MiB, BlockUse::FixedSize);
    LargeMapping third = cache.take(2 * MiB, BlockUse::FixedSize);
    // The two reused mappings may come back in either order, so each expected address is looked
    // for in the pair.
    const std::vector<const std::byte*> reused = {first.address(), second.address()};
    EXPECT_NE(std::find(reused.begin(), reused.end(), addresses[1]), reused.end());
    EXPECT_NE(std::find(reused.begin(), reused.end(), addresses[2]), reused.end());
    EXPECT_EQ(third.touchedBytes(), 0u) << "the oldest was unmapped, so the third is new";
    cache.trim();
}

TEST(LargeMapping, ClearingCostsOnlyWhatWasWritten)
{
    // Clearing a large range of a mapping written only at its start must not
    // touch the rest: those pages are zero already, and faulting them in is
    // what made clearing a kept block take seconds.
    constexpr std::size_t Written = 64 << 10;
    // 256 MiB are reserved but only the first 64 KiB are written, so nearly the whole range has
    // never been touched.
    constexpr std::size_t Cleared = 256 * MiB;
    LargeMapping mapping = LargeMapping::create(Cleared, BlockUse::Growing);
    ASSERT_FALSE(mapping.empty());
    // Writing 0xAB first makes a clear that skipped the written bytes show up in the all_of check
    // below.
    std::memset(mapping.address(), 0xAB, Written);
    mapping.touch(Written);
    mapping.zero(0, Cleared);

    const auto* bytes = reinterpret_cast<const unsigned char*>(mapping.address());
    EXPECT_TRUE(std::all_of(bytes, bytes + Written, [](unsigned char byte) { return byte == 0x00; }));
    // A huge page may back the first 2 MiB; nothing past them may be resident.
    EXPECT_EQ(residentPages(mapping, 4 * MiB, Cleared), 0u);
}

TEST(LargeMapping, ClearingStopsAtTheEndAsked)
{
    LargeMapping mapping = LargeMapping::create(3 * MiB, BlockUse::FixedSize);
    ASSERT_FALSE(mapping.empty());
    auto* bytes = reinterpret_cast<unsigned char*>(mapping.address());
    // All 3 MiB are filled with 0xCD and marked as touched, so clearing beyond the range asked
    // would leave zeros where 0xCD is expected.
    std::memset(bytes, 0xCD, 3 * MiB);
    mapping.touch(3 * MiB);
    // The second argument is an end offset, not a length: zero(MiB, 2 * MiB) clears only the
    // middle MiB, where a length of 2 MiB would reach 3 MiB.
    mapping.zero(MiB, 2 * MiB);
    EXPECT_TRUE(std::all_of(bytes, bytes + MiB, [](unsigned char byte) { return byte == 0xCD; }));
    EXPECT_TRUE(std::all_of(bytes + MiB, bytes + 2 * MiB, [](unsigned char byte) { return byte == 0x00; }));
    EXPECT_TRUE(std::all_of(bytes + 2 * MiB, bytes + 3 * MiB, [](unsigned char byte) { return byte == 0xCD; }));
}

TEST(LargeMapping, GrowingKeepsTheBytes)
{
    // FixedSize and Growing mappings are grown and checked the same way.
    for (const BlockUse use : {BlockUse::FixedSize, BlockUse::Growing}) {
        LargeMapping mapping = LargeMapping::create(100 << 10, use);
        ASSERT_FALSE(mapping.empty());
        auto* bytes = reinterpret_cast<unsigned char*>(mapping.address());
        for (std::size_t index = 0; index < (100 << 10); ++index) {
            // index * 7 + 1, cut to a byte, gives a pattern that changes with the index, so bytes
            // moved to the wrong offset would not match.
            bytes[index] = static_cast<unsigned char>(index * 7 + 1);
        }
        mapping.touch(100 << 10);
        // Asking 5 MiB more than is reserved forces reserve to enlarge the mapping rather than
        // find it big enough.
        const std::size_t grown = mapping.reservedBytes() + 5 * MiB;
        ASSERT_TRUE(mapping.reserve(grown, true));
        EXPECT_GE(mapping.reservedBytes(), grown);
        // The address is read again because growing may have moved the mapping.
        bytes = reinterpret_cast<unsigned char*>(mapping.address());
        bool kept = true;
        for (std::size_t index = 0; index < (100 << 10); ++index) {
            kept = kept && bytes[index] == static_cast<unsigned char>(index * 7 + 1);
        }
        EXPECT_TRUE(kept);
        // The last byte of the grown size must read as zero, even though nothing was written
        // there.
        EXPECT_EQ(bytes[grown - 1], 0x00) << "new room reads as zero";
    }
}

} // namespace
} // namespace quillory::memory
