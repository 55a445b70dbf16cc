/*
 * Checks the arguments a test table row states against the arguments the recording fake recorded,
 * and returns failure text instead of a boolean. ExpectedArgument::Mismatch compares one argument
 * by kind and formats both sides. ArgumentMismatches walks a whole Call by position and writes one
 * line per difference, so an empty string means the call matched.
 */
#include "expected_arguments.h"

#include <sstream>

namespace quillory::testing {
namespace {

// Formats a recorded argument for the failure message. Integers print in decimal and hex, so 106
// also reads as 0x6a.
std::string Describe(const Argument& argument)
{
    std::ostringstream out;
    switch (argument.kind) {
    case Argument::Kind::Integer:
        out << "integer " << argument.integer << " (0x" << std::hex << argument.integer << ")";
        break;
    case Argument::Kind::Real:
        out << "real " << argument.real;
        break;
    case Argument::Kind::Pointer:
        out << "pointer " << argument.pointer << ", " << argument.text.size() << " text units, " << argument.data.size()
            << " bytes behind it";
        break;
    }
    return out.str();
}

} // namespace

std::string ExpectedArgument::Mismatch(const Argument& recorded) const
{
    std::ostringstream expected;
    bool matches = false;
    switch (kind_) {
    case Kind::Any:
        // Any accepts every recorded argument, even one of another kind, so nothing is formatted.
        return {};
    case Kind::Integer:
        matches = recorded.kind == Argument::Kind::Integer && recorded.integer == integer_;
        expected << "integer " << integer_ << " (0x" << std::hex << integer_ << ")";
        break;
    case Kind::Real:
        matches = recorded.kind == Argument::Kind::Real && recorded.real == real_;
        expected << "real " << real_;
        break;
    case Kind::Pointer:
        matches = recorded.kind == Argument::Kind::Pointer && recorded.pointer == pointer_;
        expected << "pointer " << pointer_;
        break;
    case Kind::Text:
        // Text and records are recorded behind a pointer argument, so the recorded kind must be
        // Pointer. A null pointer never matches, even when the expected text or record list is
        // empty.
        matches = recorded.kind == Argument::Kind::Pointer && recorded.pointer != nullptr && recorded.text == text_;
        expected << "text of " << text_.size() << " units";
        break;
    case Kind::Data:
        matches = recorded.kind == Argument::Kind::Pointer && recorded.pointer != nullptr && recorded.data == data_;
        expected << data_.size() << " bytes of records";
        break;
    }
    return matches ? std::string() : "expected " + expected.str() + ", recorded " + Describe(recorded);
}

std::string ArgumentMismatches(const Call& call, const std::vector<ExpectedArgument>& expected)
{
    std::ostringstream out;
    if (call.arguments.size() != expected.size())
        out << call.routine << ": " << call.arguments.size() << " arguments recorded, " << expected.size()
            << " expected\n";
    // After a count difference only the shared leading positions are compared. A missing trailing
    // argument is reported once, as a count, not once per position.
    for (std::size_t index = 0; index < std::min(call.arguments.size(), expected.size()); ++index)
        if (const std::string mismatch = expected[index].Mismatch(call.arguments[index]); !mismatch.empty())
            out << call.routine << " argument " << index << ": " << mismatch << "\n";
    return out.str();
}

} // namespace quillory::testing
