#include "memory/pixel_block.h"

#include "large_memory/mapping_cache.h"
#include "win32/win32.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace engine {
namespace {

constexpr std::size_t Large = 3 * PixelBlock::MinimumMappedBytes + 123;

bool allZero(const PixelBlock& block)
{
    return std::all_of(block.data(), block.data() + block.size(), [](std::uint8_t byte) { return byte == 0; });
}

TEST(PixelBlock, ReusedLargeBlocksAreDirtyUntilZeroed)
{
    quillory::memory::MappingCache::instance().trim();
    std::uint8_t* first = nullptr;
    {
        PixelBlock block = PixelBlock::allocate(Large);
        ASSERT_TRUE(block);
        EXPECT_TRUE(block.isZeroed()) << "a fresh mapping";
        EXPECT_TRUE(allZero(block));
        std::memset(block.data(), 0xAB, block.size());
        first = block.data();
    }
    {
        PixelBlock block = PixelBlock::allocate(Large);
        ASSERT_TRUE(block);
        EXPECT_EQ(block.data(), first) << "the released mapping is reused";
        EXPECT_FALSE(block.isZeroed()) << "and says it may hold old bytes";
    }
    PixelBlock zeroed = PixelBlock::allocateZeroed(Large);
    ASSERT_TRUE(zeroed);
    EXPECT_TRUE(allZero(zeroed));
}

TEST(PixelBlock, SmallBlocksAreAlwaysZero)
{
    for (int round = 0; round < 3; ++round) {
        PixelBlock block = PixelBlock::allocate(4096);
        ASSERT_TRUE(block);
        EXPECT_TRUE(block.isZeroed());
        EXPECT_TRUE(allZero(block));
        std::memset(block.data(), 0xCD, block.size());
    }
}

TEST(PixelBlock, TheCacheKeepsFewMappings)
{
    quillory::memory::MappingCache::instance().trim();
    {
        PixelBlock a = PixelBlock::allocate(Large);
        PixelBlock b = PixelBlock::allocate(Large);
        PixelBlock c = PixelBlock::allocate(Large);
        ASSERT_TRUE(a && b && c);
    }
    // Three released, two kept: the third request maps afresh.
    PixelBlock a = PixelBlock::allocate(Large);
    PixelBlock b = PixelBlock::allocate(Large);
    PixelBlock c = PixelBlock::allocate(Large);
    EXPECT_FALSE(a.isZeroed());
    EXPECT_FALSE(b.isZeroed());
    EXPECT_TRUE(c.isZeroed());
}

TEST(PixelBlock, AFailedHugeBlockLeavesNothingToClear)
{
    // Regression: a load that allocated a block of gigabytes and then failed
    // handed the block to the cache, and the next load of that size spent
    // seconds clearing it. Such a block is unmapped instead, and the next one
    // is fresh: zero without a pass over it.
    constexpr std::size_t Huge = std::size_t{192} << 20;
    quillory::memory::MappingCache::instance().trim();
    {
        PixelBlock failed = PixelBlock::allocate(Huge);
        ASSERT_TRUE(failed);
        failed.data()[0] = 0xEE;
    }
    PixelBlock next = PixelBlock::allocate(Huge);
    ASSERT_TRUE(next);
    EXPECT_TRUE(next.isZeroed()) << "a fresh mapping, not the failed load's";
    EXPECT_EQ(next.data()[0], 0x00);
}

TEST(PixelBlock, ASmallBlockNeverTakesALargeOnesMapping)
{
    quillory::memory::MappingCache::instance().trim();
    std::uint8_t* large = nullptr;
    {
        PixelBlock block = PixelBlock::allocate(std::size_t{16} << 20);
        ASSERT_TRUE(block);
        large = block.data();
    }
    PixelBlock small = PixelBlock::allocate(Large);
    ASSERT_TRUE(small);
    EXPECT_NE(small.data(), large);
    EXPECT_TRUE(small.isZeroed());
}

TEST(PixelBlock, ABlockTheStandInsFreedServesTheNextBitmap)
{
    // The engine and the Windows stand-ins are separate libraries sharing one
    // cache: the mapping of an encoded picture freed with GlobalFree is the
    // next bitmap's, already resident, and reads as the bytes it held.
    constexpr std::size_t Picture = std::size_t{16} << 20;
    quillory::memory::MappingCache::instance().trim();
    HGLOBAL encoded = GlobalAlloc(GMEM_MOVEABLE, Picture);
    ASSERT_NE(encoded, nullptr);
    auto* bytes = static_cast<std::uint8_t*>(GlobalLock(encoded));
    ASSERT_NE(bytes, nullptr);
    std::memset(bytes, 0x5A, Picture);
    GlobalUnlock(encoded);
    ASSERT_EQ(GlobalFree(encoded), nullptr);

    PixelBlock bitmap = PixelBlock::allocate(Picture);
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(bitmap.data(), bytes);
    EXPECT_FALSE(bitmap.isZeroed());
    EXPECT_EQ(bitmap.data()[Picture - 1], 0x5A);
}

TEST(PixelBlock, MovingTransfersOwnership)
{
    PixelBlock block = PixelBlock::allocate(64);
    std::uint8_t* data = block.data();
    PixelBlock moved = std::move(block);
    EXPECT_FALSE(block);
    EXPECT_EQ(moved.data(), data);
    EXPECT_EQ(moved.size(), 64u);
}

} // namespace
} // namespace engine
