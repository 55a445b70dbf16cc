/*
 * Buffers writes to a file that open() creates or truncates. Small writes gather in a 64 KiB
 * buffer and large ones go straight to the descriptor, in order. Callers write any number of times
 * and then call finish() once. finish() flushes, closes and reports the first failure; the
 * destructor closes only a descriptor finish() did not.
 */
#include "codecs/file_sink.h"

#include "core/failure.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace engine {

namespace {

constexpr std::size_t BufferBytes = std::size_t{1} << 16;

GpStatus statusOfOpenError(int error)
{
    switch (error) {
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
        return fail(AccessDenied);
    case ENOENT:
    case ENOTDIR:
        return fail(FileNotFound);
    default:
        return fail(Win32Error);
    }
}

} // namespace

GpStatus FileSink::open(const std::string& path, std::unique_ptr<FileSink>& result)
{
    const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (descriptor < 0)
        return statusOfOpenError(errno);
    result.reset(new FileSink(descriptor));
    result->buffer_.reserve(BufferBytes);
    return Ok;
}

FileSink::~FileSink()
{
    if (descriptor_ >= 0)
        ::close(descriptor_);
}

GpStatus FileSink::write(const void* data, std::size_t bytes)
{
    const auto* next = static_cast<const std::uint8_t*>(data);
    // With 60000 bytes buffered, a 10000-byte write flushes first and is then buffered; a
    // 70000-byte write flushes and then goes straight out.
    if (buffer_.size() + bytes > BufferBytes) {
        ENGINE_PROPAGATE(flush());
    }
    if (bytes >= BufferBytes)
        return writeAll(next, bytes);
    buffer_.insert(buffer_.end(), next, next + bytes);
    return Ok;
}

GpStatus FileSink::flush()
{
    const GpStatus status = writeAll(buffer_.data(), buffer_.size());
    // Cleared even when the write failed, so those bytes are dropped.
    buffer_.clear();
    return status;
}

GpStatus FileSink::writeAll(const std::uint8_t* next, std::size_t left)
{
    while (left > 0) {
        const ssize_t written = ::write(descriptor_, next, left);
        // A call interrupted before writing anything is retried; zero bytes or any other error
        // fails.
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return fail(Win32Error);
        next += written;
        left -= static_cast<std::size_t>(written);
    }
    return Ok;
}

GpStatus FileSink::finish()
{
    const GpStatus status = flush();
    const int closed = ::close(descriptor_);
    // Marks the descriptor closed so the destructor does not close it again.
    descriptor_ = -1;
    // A flush failure is reported ahead of a close failure.
    if (status != Ok)
        return status;
    return closed == 0 ? Ok : fail(Win32Error);
}

} // namespace engine
