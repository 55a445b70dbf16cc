#include "codecs/whole_file_reader.h"

#include "core/checked_size.h"
#include "core/failure.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace engine {

namespace {

constexpr std::size_t ChunkBytes = std::size_t{1} << 16;

// Closes a file descriptor on every path.
struct Descriptor {
    int value;
    ~Descriptor()
    {
        if (value >= 0)
            ::close(value);
    }
};

// Appends what `readSome` reads until it reads nothing. `readSome(buffer,
// wanted, got)` fills up to `wanted` bytes at `buffer`, sets `got` and
// answers Ok, or answers the failure. `expected` is what the source says it
// holds (0 when it cannot say): that much is asked for in one read, into a
// buffer sized once with room for the read that finds the end, so a large
// file is neither cleared nor moved while it is read. The limit is checked
// after every read, so a source that never ends cannot grow the buffer
// without bound.
template <typename ReadSome> GpStatus appendUntilEnd(ReadBytes& contents, std::size_t expected, ReadSome readSome)
{
    contents.reserve(expected + ChunkBytes);
    for (;;) {
        const std::size_t used = contents.size();
        const std::size_t wanted = used < expected ? expected - used : ChunkBytes;
        contents.resize(used + wanted);
        std::size_t got = 0;
        ENGINE_PROPAGATE(readSome(contents.data() + used, wanted, got));
        contents.resize(used + got);
        if (got == 0)
            return Ok;
        if (contents.size() > MaximumBlockBytes)
            return fail(OutOfMemory);
    }
}

} // namespace

GpStatus readWholeFile(const std::string& path, ReadBytes& bytes)
{
    Descriptor file{::open(path.c_str(), O_RDONLY | O_CLOEXEC)};
    if (file.value < 0) {
        switch (errno) {
        case ENOENT:
        case ENOTDIR:
            return fail(FileNotFound);
        case EACCES:
        case EPERM:
            return fail(AccessDenied);
        default:
            return fail(Win32Error);
        }
    }
    struct stat status { };
    if (::fstat(file.value, &status) != 0 || !S_ISREG(status.st_mode))
        return fail(Win32Error);
    if (static_cast<std::uint64_t>(status.st_size) > MaximumBlockBytes)
        return fail(OutOfMemory);
    ReadBytes contents;
    const auto expected = static_cast<std::size_t>(status.st_size);
    ENGINE_PROPAGATE(
        appendUntilEnd(contents, expected, [&](std::uint8_t* buffer, std::size_t wanted, std::size_t& got) -> GpStatus {
            for (;;) {
                const ssize_t result = ::read(file.value, buffer, wanted);
                if (result >= 0) {
                    got = static_cast<std::size_t>(result);
                    return Ok;
                }
                if (errno != EINTR)
                    return fail(Win32Error);
            }
        }));
    bytes = std::move(contents);
    return Ok;
}

GpStatus readWholeStream(IStream* stream, ReadBytes& bytes)
{
    // A stream that knows its length lets the buffer be sized once.
    std::size_t expected = 0;
    STATSTG status{};
    ULARGE_INTEGER position{};
    if (stream->lpVtbl->Stat(stream, &status, STATFLAG_NONAME) >= 0 &&
        stream->lpVtbl->Seek(stream, LARGE_INTEGER{0}, STREAM_SEEK_CUR, &position) >= 0 &&
        status.cbSize.QuadPart > position.QuadPart) {
        const std::uint64_t left = status.cbSize.QuadPart - position.QuadPart;
        if (left > MaximumBlockBytes)
            return fail(OutOfMemory);
        expected = static_cast<std::size_t>(left);
    }
    ReadBytes contents;
    ENGINE_PROPAGATE(
        appendUntilEnd(contents, expected, [&](std::uint8_t* buffer, std::size_t wanted, std::size_t& got) -> GpStatus {
            ULONG count = 0;
            if (stream->lpVtbl->Read(stream, buffer, static_cast<ULONG>(wanted), &count) < 0)
                return fail(Win32Error);
            // A stream claiming more than it was asked for wrote no more.
            got = std::min<std::size_t>(count, wanted);
            return Ok;
        }));
    bytes = std::move(contents);
    return Ok;
}

} // namespace engine
