#pragma once

// What every imaging test shares: the recording fake installed as the routine
// table, and LastStatus set to a value no routine answers, so a test sees
// whether an operation stored a status at all.

#include "expected_arguments.h"
#include "imaging_object.h"
#include "recording_fake.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <variant>
#include <vector>

namespace quillory::testing {

inline constexpr std::int32_t UntouchedStatus = -7777;

// A handle value a test hands to an object; never dereferenced.
inline Handle FakeHandle(std::uintptr_t value)
{
    return reinterpret_cast<Handle>(value);
}

inline Handle PointerArgument(const Call& call, std::size_t index)
{
    return const_cast<void*>(call.arguments.at(index).pointer);
}

// What an operation returned: success, a value read out, a float, text, or
// the fields of a record read out (in the record's order).
using Answer = std::variant<bool, std::uint64_t, double, std::string, std::vector<double>>;

// One row of a class's table of one-call operations: the operation run once
// against the fake answering `status`, the one routine it must call with
// exactly `arguments`, and what it must return. LastStatus must end as
// `status`. Outputs a getter reads are scripted with fake.SetOutput.
struct OperationRow {
    const char* operation;
    std::function<Answer()> run;
    const char* routine;
    std::vector<ExpectedArgument> arguments;
    GpStatus status;
    Answer answer;
};

class FakeTest : public ::testing::Test {
protected:
    FakeTest() { LastStatus = UntouchedStatus; }

    // The one call of `routine`; fails the test when there is not exactly one.
    Call OnlyCall(std::string_view routine) const
    {
        const auto calls = fake.CallsTo(routine);
        EXPECT_EQ(calls.size(), 1u) << routine;
        return calls.empty() ? Call{} : calls.front();
    }

    void RunTable(const std::vector<OperationRow>& rows)
    {
        for (const auto& row : rows) {
            SCOPED_TRACE(::testing::Message() << row.operation << " answering " << row.status);
            fake.ClearCalls();
            fake.SetStatus(row.routine, row.status);
            LastStatus = UntouchedStatus;
            EXPECT_EQ(row.run(), row.answer);
            EXPECT_EQ(LastStatus, row.status);
            EXPECT_EQ(fake.RoutinesCalled(), std::vector<std::string>{row.routine});
            if (!fake.Calls().empty()) {
                EXPECT_EQ(ArgumentMismatches(fake.Calls().front(), row.arguments), "");
            }
            fake.SetStatus(row.routine, Ok);
        }
    }

    RecordingFake fake;
};

} // namespace quillory::testing
