/*
 * Implements LargeMapping on mmap, madvise and mremap. create gives small fixed blocks plain
 * page-rounded mappings. Large or growing blocks get huge-page-aligned mappings with MADV_HUGEPAGE
 * advice, and growing ones also over-reserve with MAP_NORESERVE. reserve grows a mapping in place
 * and, only when allowed, moves it onto an aligned placeholder. touch only raises the touched
 * mark, capped at the reservation, and that mark bounds what zero clears. Each mapping owns its
 * range and unmaps it when destroyed or moved onto; a moved-from one is empty.
 */
#include "large_memory/large_mapping.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <utility>

namespace quillory::memory {

namespace {

constexpr std::size_t PageBytes = std::size_t{4} << 10;
constexpr std::size_t HugePageBytes = LargeMapping::HugePageBytes;

// Rounds up to a multiple of `unit` (a power of two); 0 when that would
// overflow.
std::size_t roundUp(std::size_t bytes, std::size_t unit)
{
    // Guards bytes + unit - 1 against wrapping: on a 64-bit size_t, SIZE_MAX - 100 rounded to 4
    // KiB returns 0, which callers read as failure.
    if (bytes > std::numeric_limits<std::size_t>::max() - (unit - 1)) {
        return 0;
    }
    // With 4 KiB units, 5000 becomes (5000 + 4095) & ~4095, which is 8192.
    return (bytes + unit - 1) & ~(unit - 1);
}

// MAP_NORESERVE for reservations that may never be touched: they must not
// count against the system's commit limit.
int mappingFlags(bool noReserve)
{
    return MAP_PRIVATE | MAP_ANONYMOUS | (noReserve ? MAP_NORESERVE : 0);
}

std::byte* mapPlain(std::size_t bytes)
{
    void* address = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, mappingFlags(false), -1, 0);
    return address == MAP_FAILED ? nullptr : static_cast<std::byte*>(address);
}

// Maps `bytes` (a multiple of the huge page size) at a huge-page-aligned
// address by over-mapping and trimming the ends.
std::byte* mapAligned(std::size_t bytes, int protection, bool noReserve)
{
    if (bytes > std::numeric_limits<std::size_t>::max() - HugePageBytes) {
        return nullptr;
    }
    const std::size_t span = bytes + HugePageBytes;
    void* raw = mmap(nullptr, span, protection, mappingFlags(noReserve), -1, 0);
    if (raw == MAP_FAILED) {
        return nullptr;
    }
    const auto start = reinterpret_cast<std::uintptr_t>(raw);
    // Rounds the raw start up to the next 2 MiB boundary; mapping one extra huge page guarantees
    // `bytes` still fit after it.
    const std::uintptr_t aligned = (start + HugePageBytes - 1) & ~std::uintptr_t{HugePageBytes - 1};
    const std::size_t head = aligned - start;
    // head and tail together are exactly one huge page; both are unmapped, leaving only [aligned,
    // aligned + bytes).
    const std::size_t tail = span - head - bytes;
    if (head > 0) {
        munmap(raw, head);
    }
    if (tail > 0) {
        munmap(reinterpret_cast<void*>(aligned + bytes), tail);
    }
    return reinterpret_cast<std::byte*>(aligned);
}

// Only a hint: without huge pages the mapping works the same, only slower.
void adviseHugePages(std::byte* address, std::size_t bytes)
{
    madvise(address, bytes, MADV_HUGEPAGE);
}

} // namespace

LargeMapping::LargeMapping(std::byte* address, std::size_t reservedBytes)
    : address_(address),
      reservedBytes_(reservedBytes)
{
}

LargeMapping::~LargeMapping()
{
    if (address_ != nullptr) {
        // The whole reservation is unmapped, including pages never touched.
        munmap(address_, reservedBytes_);
    }
}

LargeMapping::LargeMapping(LargeMapping&& other) noexcept
    : address_(std::exchange(other.address_, nullptr)),
      reservedBytes_(std::exchange(other.reservedBytes_, 0)),
      touchedBytes_(std::exchange(other.touchedBytes_, 0))
{
}

LargeMapping& LargeMapping::operator=(LargeMapping&& other) noexcept
{
    // Without this check, a self-move would unmap the range and then keep its dangling address.
    if (this != &other) {
        if (address_ != nullptr) {
            munmap(address_, reservedBytes_);
        }
        address_ = std::exchange(other.address_, nullptr);
        reservedBytes_ = std::exchange(other.reservedBytes_, 0);
        touchedBytes_ = std::exchange(other.touchedBytes_, 0);
    }
    return *this;
}

LargeMapping LargeMapping::create(std::size_t bytes, BlockUse use)
{
    // A zero-byte request still gets a page, so a successful create never returns an empty
    // mapping.
    bytes = std::max<std::size_t>(bytes, 1);
    // Fixed blocks below 2 MiB are only page-rounded, neither aligned nor advised, so small
    // bitmaps pin no huge page.
    if (use == BlockUse::FixedSize && bytes < HugePageBytes) {
        const std::size_t reserved = roundUp(bytes, PageBytes);
        std::byte* address = mapPlain(reserved);
        return address == nullptr ? LargeMapping{} : LargeMapping(address, reserved);
    }
    std::size_t wanted = bytes;
    if (use == BlockUse::Growing) {
        // A growing block reserves twice its request, but at least 64 MiB. A 100 MiB request
        // reserves 200 MiB, and a 1 KiB request reserves 64 MiB. Doubling is skipped where it
        // would overflow.
        const std::size_t generous = bytes > std::numeric_limits<std::size_t>::max() / 2 ? bytes : bytes * 2;
        wanted = std::max(generous, LargeMapping::GrowingReservationBytes);
    }
    const std::size_t reserved = roundUp(wanted, HugePageBytes);
    if (reserved == 0) {
        return {};
    }
    std::byte* address = mapAligned(reserved, PROT_READ | PROT_WRITE, use == BlockUse::Growing);
    if (address == nullptr) {
        return {};
    }
    adviseHugePages(address, reserved);
    return LargeMapping(address, reserved);
}

bool LargeMapping::reserve(std::size_t bytes, bool mayMove)
{
    // A reservation never shrinks: a request within it succeeds unchanged, even on an empty
    // mapping asking for zero.
    if (bytes <= reservedBytes_) {
        return true;
    }
    if (address_ == nullptr) {
        return false;
    }
    // Growing geometrically keeps the number of moves logarithmic in the size.
    const std::size_t doubled = reservedBytes_ > std::numeric_limits<std::size_t>::max() / 2
        ? std::numeric_limits<std::size_t>::max()
        : reservedBytes_ * 2;
    // Asks for at least double: a 64 MiB mapping that must hold 70 MiB grows to 128 MiB.
    const std::size_t wanted = roundUp(std::max(bytes, doubled), HugePageBytes);
    if (wanted == 0) {
        return false;
    }
    // Flags of 0 allow growth in place only; it fails when the addresses just past the mapping are
    // taken.
    void* grown = mremap(address_, reservedBytes_, wanted, 0);
    if (grown == MAP_FAILED) {
        if (!mayMove) {
            return false;
        }
        // Move onto an aligned placeholder so the pages stay huge-page aligned.
        std::byte* destination = mapAligned(wanted, PROT_NONE, true);
        if (destination == nullptr) {
            return false;
        }
        // mremap moves the pages over the PROT_NONE placeholder, replacing it with the mapping's
        // own pages and protection, and releases the old range.
        grown = mremap(address_, reservedBytes_, wanted, MREMAP_MAYMOVE | MREMAP_FIXED, destination);
        if (grown == MAP_FAILED) {
            // On failure the placeholder is dropped and the original mapping stays where and as it
            // was.
            munmap(destination, wanted);
            return false;
        }
    }
    address_ = static_cast<std::byte*>(grown);
    reservedBytes_ = wanted;
    // Advice is given again because the grown or moved range had none.
    adviseHugePages(address_, reservedBytes_);
    return true;
}

void LargeMapping::touch(std::size_t end)
{
    // The cap means a mark past the end can never make zero write outside the mapping.
    touchedBytes_ = std::max(touchedBytes_, std::min(end, reservedBytes_));
}

void LargeMapping::zero(std::size_t from, std::size_t to)
{
    // Bytes from touchedBytes_ on are still zero pages, so only the part below it is cleared:
    // zero(0, 10 MiB) on a mapping touched to 1 MiB clears 1 MiB.
    const std::size_t end = std::min(to, touchedBytes_);
    if (from < end) {
        std::memset(address_ + from, 0, end - from);
    }
}

} // namespace quillory::memory
