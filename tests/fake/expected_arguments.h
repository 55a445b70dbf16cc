#pragma once

// Arguments as a test table states them, compared with the arguments the
// recording fake recorded, so a row can say a whole call in one line:
//   {FakeHandle(0x6A), FakeHandle(0xB4), 0.0f, 0.0f, 115.0f, 320.0f}

#include "recording_fake.h"

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace quillory::testing {

class ExpectedArgument {
public:
    // An integer or enumeration argument.
    template <typename T>
    requires std::integral<T> || std::is_enum_v<T> ExpectedArgument(T value)
        : kind_(Kind::Integer),
          integer_(static_cast<std::int64_t>(value))
    {
    }
    // A float or double argument, compared exactly.
    template <std::floating_point T> ExpectedArgument(T value) : kind_(Kind::Real), real_(value) { }
    // A pointer argument with exactly this address (a handle, or null).
    ExpectedArgument(const void* pointer) : kind_(Kind::Pointer), pointer_(pointer) { }
    ExpectedArgument(std::nullptr_t) : kind_(Kind::Pointer) { }
    // A non-null UTF-16 text argument with exactly this text.
    ExpectedArgument(const char16_t* text) : kind_(Kind::Text), text_(text) { }
    ExpectedArgument(std::u16string text) : kind_(Kind::Text), text_(std::move(text)) { }

    // Anything: an address the test cannot know (a wrapper's local, an output).
    static ExpectedArgument Any()
    {
        ExpectedArgument any(nullptr);
        any.kind_ = Kind::Any;
        return any;
    }

    // A non-null pointer to a record or array holding exactly these records.
    template <typename Record> static ExpectedArgument Records(const std::vector<Record>& records)
    {
        ExpectedArgument expected(nullptr);
        expected.kind_ = Kind::Data;
        expected.data_.resize(records.size() * sizeof(Record));
        if (!records.empty())
            std::memcpy(expected.data_.data(), records.data(), expected.data_.size());
        return expected;
    }

    // Empty when `recorded` matches; otherwise what differs, for the failure message.
    std::string Mismatch(const Argument& recorded) const;

private:
    enum class Kind { Integer, Real, Pointer, Text, Data, Any };
    Kind kind_;
    std::int64_t integer_ = 0;
    double real_ = 0;
    const void* pointer_ = nullptr;
    std::u16string text_;
    std::vector<std::uint8_t> data_;
};

// Empty when `call` has exactly the `expected` arguments; otherwise one line
// per difference, naming the argument's position.
std::string ArgumentMismatches(const Call& call, const std::vector<ExpectedArgument>& expected);

} // namespace quillory::testing
