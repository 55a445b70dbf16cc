#pragma once

#include "codecs/byte_sink.h"

#include <cstdint>
#include <vector>

namespace engine {

// Keeps an encoder's bytes in memory, so that a file is opened (and an
// existing one replaced) only once the whole picture encoded.
class MemorySink final : public ByteSink {
public:
    GpStatus write(const void* data, std::size_t bytes) override
    {
        const auto* first = static_cast<const std::uint8_t*>(data);
        bytes_.insert(bytes_.end(), first, first + bytes);
        return Ok;
    }

    const std::vector<std::uint8_t>& bytes() const { return bytes_; }

private:
    std::vector<std::uint8_t> bytes_;
};

} // namespace engine
