#pragma once

#include <gdiplus/flat_types.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

// An allocator whose elements start uninitialised when a vector grows by
// resize: a buffer that a read overwrites at once needs no clearing first.
template <typename T> struct UnclearedAllocator : std::allocator<T> {
    template <typename U> struct rebind {
        using other = UnclearedAllocator<U>;
    };
    UnclearedAllocator() = default;
    template <typename U> UnclearedAllocator(const UnclearedAllocator<U>&) noexcept { }
    template <typename U> void construct(U* place) noexcept { ::new (static_cast<void*>(place)) U; }
    template <typename U, typename... Arguments> void construct(U* place, Arguments&&... arguments)
    {
        ::new (static_cast<void*>(place)) U(std::forward<Arguments>(arguments)...);
    }
};

// The encoded bytes of a file or stream, as read.
using ReadBytes = std::vector<std::uint8_t, UnclearedAllocator<std::uint8_t>>;

// Reading an encoded image whole, before decoding it: decoders work on
// bytes in memory, so each can check every field against the real end.

// The bytes of the file at `path`. FileNotFound when it does not exist,
// AccessDenied when it may not be read, OutOfMemory when it exceeds the
// engine's block limit, Win32Error for any other failure.
GpStatus readWholeFile(const std::string& path, ReadBytes& bytes);

// The bytes of `stream` from its current position to its end, leaving the
// position there. OutOfMemory when they exceed the engine's block limit;
// Win32Error when the stream fails.
GpStatus readWholeStream(IStream* stream, ReadBytes& bytes);

} // namespace engine
