#pragma once

#include <gdiplus/flat_types.h>

#include <utility>

namespace engine {

// One counted reference to a caller's COM-style stream: AddRef when taken,
// Release when the holder ends or takes another. An empty holder holds
// nothing and releases nothing.
class StreamReference {
public:
    StreamReference() = default;
    explicit StreamReference(IStream* stream) : stream_(stream)
    {
        if (stream_)
            stream_->lpVtbl->AddRef(stream_);
    }
    ~StreamReference() { reset(); }
    StreamReference(StreamReference&& other) noexcept : stream_(std::exchange(other.stream_, nullptr)) { }
    StreamReference& operator=(StreamReference&& other) noexcept
    {
        if (this != &other) {
            reset();
            stream_ = std::exchange(other.stream_, nullptr);
        }
        return *this;
    }
    StreamReference(const StreamReference&) = delete;
    StreamReference& operator=(const StreamReference&) = delete;

    IStream* get() const { return stream_; }

    void reset()
    {
        if (IStream* held = std::exchange(stream_, nullptr))
            held->lpVtbl->Release(held);
    }

private:
    IStream* stream_ = nullptr;
};

} // namespace engine
