// Pieces every fuzz target shares: starting the engine once per process,
// owners for the streams and images a target makes, and the one way a target
// reports a broken expectation (an abort, which libFuzzer saves as a crash).
#pragma once

#include <gdiplus/flat_api.h>
#include <win32/win32.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace quillory::fuzz {

// Prints what went wrong and aborts, so that libFuzzer keeps the input.
[[noreturn]] inline void Fail(const std::string& what)
{
    std::fprintf(stderr, "fuzz expectation broken: %s\n", what.c_str());
    std::fflush(stderr);
    std::abort();
}

inline void Expect(bool holds, const std::string& what)
{
    if (!holds)
        Fail(what);
}

// Starts the engine on the first call. It stays up for the whole process: a
// fuzzing process runs millions of inputs, and starting the engine for each
// would measure start-up instead of the parsers.
inline void StartEngineOnce()
{
    static const bool started = [] {
        GdiplusStartupInput input{};
        input.GdiplusVersion = 1;
        ULONG_PTR token = 0;
        Expect(GdiplusStartup(&token, &input, nullptr) == Ok, "GdiplusStartup failed");
        return true;
    }();
    (void)started;
}

struct StreamRelease {
    void operator()(IStream* stream) const { stream->lpVtbl->Release(stream); }
};
using StreamOwner = std::unique_ptr<IStream, StreamRelease>;

struct ImageDisposal {
    void operator()(GpImage* image) const { GdipDisposeImage(image); }
};
using ImageOwner = std::unique_ptr<GpImage, ImageDisposal>;

// A new, empty stream over its own global memory, freed with the stream.
inline StreamOwner EmptyStream()
{
    IStream* stream = nullptr;
    Expect(CreateStreamOnHGlobal(nullptr, 1, &stream) == S_OK, "CreateStreamOnHGlobal(NULL) failed");
    return StreamOwner(stream);
}

// A stream positioned at 0 over a copy of `bytes`, as a program would make one
// to hand a file's contents to the engine.
inline StreamOwner StreamOverBytes(const std::uint8_t* bytes, std::size_t size)
{
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
    Expect(block != nullptr, "GlobalAlloc failed");
    if (size > 0) {
        void* address = GlobalLock(block);
        Expect(address != nullptr, "GlobalLock failed");
        std::memcpy(address, bytes, size);
        GlobalUnlock(block);
    }
    IStream* stream = nullptr;
    Expect(CreateStreamOnHGlobal(block, 1, &stream) == S_OK, "CreateStreamOnHGlobal failed");
    return StreamOwner(stream);
}

// UTF-16 with its terminator, for the routines that take a file or family name.
inline std::vector<WCHAR> WideText(const std::string& text)
{
    int units = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, nullptr, 0);
    Expect(units > 0, "MultiByteToWideChar sizing failed");
    std::vector<WCHAR> wide(static_cast<std::size_t>(units));
    Expect(
        MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, wide.data(), units) == units, "MultiByteToWideChar failed");
    return wide;
}

} // namespace quillory::fuzz
