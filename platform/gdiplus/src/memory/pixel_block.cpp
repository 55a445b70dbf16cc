#include "memory/pixel_block.h"

#include "large_memory/mapping_cache.h"

#include <cstdlib>
#include <utility>

namespace engine {

using quillory::memory::BlockUse;
using quillory::memory::MappingCache;

PixelBlock::PixelBlock(PixelBlock&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      mapping_(std::move(other.mapping_)),
      zeroed_(std::exchange(other.zeroed_, false))
{
}

PixelBlock& PixelBlock::operator=(PixelBlock&& other) noexcept
{
    if (this != &other) {
        release();
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
        mapping_ = std::move(other.mapping_);
        zeroed_ = std::exchange(other.zeroed_, false);
    }
    return *this;
}

PixelBlock::~PixelBlock()
{
    release();
}

PixelBlock PixelBlock::allocate(std::size_t size)
{
    PixelBlock block;
    if (size >= MinimumMappedBytes) {
        block.mapping_ = MappingCache::instance().take(size, BlockUse::FixedSize);
        block.data_ = reinterpret_cast<std::uint8_t*>(block.mapping_.address());
        block.zeroed_ = block.mapping_.touchedBytes() == 0;
    } else {
        // calloc rather than malloc: for small blocks the zeroing is cheap
        // and it saves every caller from handling dirty memory.
        block.data_ = static_cast<std::uint8_t*>(std::calloc(size == 0 ? 1 : size, 1));
        block.zeroed_ = true;
    }
    if (!block.data_)
        return PixelBlock{};
    block.size_ = size;
    return block;
}

PixelBlock PixelBlock::allocateZeroed(std::size_t size)
{
    PixelBlock block = allocate(size);
    if (block && !block.zeroed_) {
        // Only what an earlier owner may have written needs clearing: a
        // reused mapping's pages past that are still zero, however many of
        // them it keeps.
        block.mapping_.zero(0, block.size_);
        block.zeroed_ = true;
    }
    return block;
}

void PixelBlock::release()
{
    if (!data_)
        return;
    if (!mapping_.empty()) {
        // The owner may have written any of its bytes.
        mapping_.touch(size_);
        MappingCache::instance().keep(std::move(mapping_));
    } else {
        std::free(data_);
    }
    data_ = nullptr;
    size_ = 0;
    zeroed_ = false;
}

} // namespace engine
