#pragma once

// The far end of a named pipe for tests that write into one: everything
// written is collected on a thread of its own until the writer closes the
// pipe, or until a given number of bytes has come (the reader then hangs up
// on the writer). A writer that never comes, or stalls, ends the reading
// after a while instead of hanging the test.

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <limits>
#include <string>
#include <thread>

class PipeReader {
public:
    // Opens `path` for reading at once, so that a writer's open does not wait.
    explicit PipeReader(const std::string& path, std::size_t hangUpAfter = std::numeric_limits<std::size_t>::max())
        : descriptor_(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)),
          opened_(descriptor_ >= 0),
          hangUpAfter_(hangUpAfter)
    {
        if (opened_)
            thread_ = std::thread([this] { Collect(); });
    }
    ~PipeReader()
    {
        Finish();
        if (descriptor_ >= 0)
            ::close(descriptor_);
    }
    PipeReader(const PipeReader&) = delete;
    PipeReader& operator=(const PipeReader&) = delete;

    bool Opened() const { return opened_; }

    // Waits until the writer has closed the pipe; answers all it wrote.
    const std::string& Finish()
    {
        if (thread_.joinable())
            thread_.join();
        return received_;
    }

private:
    void Collect()
    {
        constexpr int PatienceMilliseconds = 20000;
        char buffer[65536];
        for (;;) {
            pollfd waiting{descriptor_, POLLIN, 0};
            const int ready = ::poll(&waiting, 1, PatienceMilliseconds);
            if (ready < 0 && errno == EINTR)
                continue;
            if (ready <= 0)
                return;
            const ssize_t count = ::read(descriptor_, buffer, sizeof buffer);
            if (count > 0) {
                received_.append(buffer, static_cast<std::size_t>(count));
                if (received_.size() >= hangUpAfter_) {
                    ::close(descriptor_);
                    descriptor_ = -1;
                    return;
                }
            } else if (count == 0 || (errno != EAGAIN && errno != EINTR))
                return;
        }
    }

    int descriptor_;
    const bool opened_;
    const std::size_t hangUpAfter_;
    std::string received_;
    std::thread thread_;
};
