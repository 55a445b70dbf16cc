#include "atomic_file.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <optional>

namespace quillory {
namespace {

std::string Describe(const std::string& what, int error)
{
    return what + ": " + std::strerror(error);
}

// Owns a temporary file until it has been renamed into place.
class TemporaryFile {
public:
    explicit TemporaryFile(std::string pattern) : path_(std::move(pattern)) { descriptor_ = mkstemp(path_.data()); }
    ~TemporaryFile()
    {
        if (descriptor_ >= 0)
            ::close(descriptor_);
        if (!kept_ && descriptor_ != -1)
            ::unlink(path_.c_str());
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    bool opened() const { return descriptor_ >= 0; }
    int descriptor() const { return descriptor_; }
    const std::string& path() const { return path_; }

    // Closes the file; its bytes are then complete on disk.
    int close()
    {
        int result = ::close(descriptor_);
        descriptor_ = -2; // closed, but still ours to remove until kept
        return result;
    }
    void keep() { kept_ = true; }

private:
    std::string path_;
    int descriptor_ = -1;
    bool kept_ = false;
};

// Owns an open file descriptor.
class Descriptor {
public:
    explicit Descriptor(int descriptor) : descriptor_(descriptor) { }
    ~Descriptor()
    {
        if (descriptor_ >= 0)
            ::close(descriptor_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int get() const { return descriptor_; }

    // Closes the file, answering close's result: a device may report a
    // failed write only now.
    int close()
    {
        int result = ::close(descriptor_);
        descriptor_ = -1;
        return result;
    }

private:
    int descriptor_;
};

// Holds back SIGPIPE from this thread while it lives, so that a pipe whose
// reader has gone away answers a write with EPIPE, reported as a failed
// write, instead of ending the whole program. A SIGPIPE raised meanwhile is
// taken off the thread before the old signal mask returns.
class BrokenPipeAsError {
public:
    BrokenPipeAsError()
    {
        sigemptyset(&pipeSignal_);
        sigaddset(&pipeSignal_, SIGPIPE);
        sigset_t pending;
        sigpending(&pending);
        alreadyPending_ = sigismember(&pending, SIGPIPE) == 1;
        pthread_sigmask(SIG_BLOCK, &pipeSignal_, &previous_);
    }
    ~BrokenPipeAsError()
    {
        sigset_t pending;
        sigpending(&pending);
        if (!alreadyPending_ && sigismember(&pending, SIGPIPE) == 1) {
            const timespec now{0, 0};
            while (sigtimedwait(&pipeSignal_, nullptr, &now) == -1 && errno == EINTR) { }
        }
        pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
    }
    BrokenPipeAsError(const BrokenPipeAsError&) = delete;
    BrokenPipeAsError& operator=(const BrokenPipeAsError&) = delete;

private:
    sigset_t pipeSignal_;
    sigset_t previous_;
    bool alreadyPending_ = false;
};

// Follows symbolic links to the file they name, so that writing through a
// link replaces that file and the link stays a link. A chain too long to be
// anything but a loop is left as given.
std::filesystem::path FollowLinks(const std::filesystem::path& path)
{
    std::filesystem::path followed = path;
    std::error_code error;
    for (int depth = 0; depth < 40; ++depth) {
        if (!std::filesystem::is_symlink(followed, error))
            return followed;
        const std::filesystem::path target = std::filesystem::read_symlink(followed, error);
        if (error)
            return followed;
        followed = target.is_absolute() ? target : followed.parent_path() / target;
    }
    return path;
}

// Writes into an existing file that is not a regular one (a device, a named
// pipe) through an ordinary open, neither creating nor truncating: the node
// stays what it is and receives the bytes. Answers the failure in words, an
// empty text on success, or nothing when the path turned out to name a
// regular file after all, which the caller then replaces as one.
std::optional<std::string> WriteInPlace(
    const std::filesystem::path& target, const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    // Opening a named pipe waits for a reader, as any writer to one does.
    Descriptor file(::open(target.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC));
    if (file.get() < 0)
        return Describe("cannot open " + path, errno);
    struct stat opened { };
    if (::fstat(file.get(), &opened) != 0)
        return Describe("cannot write " + path, errno);
    if (S_ISREG(opened.st_mode))
        return std::nullopt;
    const BrokenPipeAsError brokenPipeAsError;
    if (!WriteAllBytes(file.get(), bytes))
        return Describe("cannot write " + path, errno);
    if (file.close() != 0)
        return Describe("cannot write " + path, errno);
    return std::string();
}

} // namespace

bool WriteAllBytes(int descriptor, const std::vector<std::uint8_t>& bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(descriptor, bytes.data() + done, bytes.size() - done);
        if (written < 0 && errno == EINTR)
            continue;
        // A write that takes nothing would make no progress however often it
        // is repeated.
        if (written == 0)
            errno = EIO;
        if (written <= 0)
            return false;
        done += static_cast<std::size_t>(written);
    }
    return true;
}

std::string WriteFileAtomically(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    const std::filesystem::path target = FollowLinks(path);

    // Only a regular file can be replaced by renaming a new one over it. A
    // device or a named pipe is a channel, not contents to replace: renaming
    // over /dev/null would turn it into a picture for every other program.
    struct stat existing { };
    const bool exists = ::stat(target.c_str(), &existing) == 0;
    if (exists && S_ISDIR(existing.st_mode))
        return Describe("cannot replace " + path, EISDIR);
    if (exists && !S_ISREG(existing.st_mode)) {
        std::optional<std::string> failure = WriteInPlace(target, path, bytes);
        if (failure)
            return *failure;
        // The node became a regular file between the look and the open; it
        // is replaced as one.
        if (::stat(target.c_str(), &existing) != 0)
            return Describe("cannot write " + path, errno);
    }

    std::filesystem::path folder = target.parent_path();
    if (folder.empty())
        folder = ".";
    TemporaryFile temporary((folder / ("." + target.filename().string() + ".XXXXXX")).string());
    if (!temporary.opened())
        return Describe("cannot create a file in " + folder.string(), errno);

    // A new file gets the permissions a plain create would give it; an
    // existing file keeps its own.
    mode_t mode = 0666;
    if (exists) {
        mode = existing.st_mode & 07777;
    } else {
        mode_t mask = ::umask(0);
        ::umask(mask);
        mode &= ~mask;
    }
    if (::fchmod(temporary.descriptor(), mode) != 0)
        return Describe("cannot write " + path, errno);

    if (!WriteAllBytes(temporary.descriptor(), bytes))
        return Describe("cannot write " + path, errno);
    if (::fsync(temporary.descriptor()) != 0)
        return Describe("cannot write " + path, errno);
    if (temporary.close() != 0)
        return Describe("cannot write " + path, errno);
    if (::rename(temporary.path().c_str(), target.c_str()) != 0)
        return Describe("cannot replace " + path, errno);
    temporary.keep();
    return {};
}

} // namespace quillory
