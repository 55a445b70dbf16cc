// StringFormat: creation and the two alignments the renderer sets.

#include "string_format.h"

#include "fake_fixture.h"

#include <gmock/gmock.h>

namespace quillory::testing {
namespace {

using ::testing::ElementsAre;

using StringFormatTest = FakeTest;

// `format` is never created: it gets a made-up handle through SetNativeHandle, so the SetAlign and
// SetLineAlign rows can expect exactly that handle as their first argument.
TEST_F(StringFormatTest, OneCallOperations)
{
    StringFormat format;
    format.SetNativeHandle(FakeHandle(0x5F));
    // `empty` is never created and holds no handle, so its rows expect a null first argument,
    // InvalidParameter and a false result.
    StringFormat empty;
    // Each Create row works on its own StringFormat, so a handle taken in one row cannot reach the
    // next.
    StringFormat created[4];
    const Handle held = FakeHandle(0x5F);
    // The Create rows accept anything as the third argument, because the handle the fake issues
    // there is not known before the call.
    const auto any = ExpectedArgument::Any();
    RunTable({
        {"Create with both left out", [&] { return created[0].Create(); }, "GdipCreateStringFormat", {0, 0, any}, Ok,
            true},
        {"Create as the renderer does: measure trailing spaces",
            [&] { return created[1].Create(StringFormatFlagsMeasureTrailingSpaces, 0); }, "GdipCreateStringFormat",
            {StringFormatFlagsMeasureTrailingSpaces, 0, any}, Ok, true},
        {"Create with a language", [&] { return created[2].Create(StringFormatFlagsNoClip, 0x0804); },
            "GdipCreateStringFormat", {StringFormatFlagsNoClip, 0x0804, any}, Ok, true},
        {"Create refused", [&] { return created[3].Create(StringFormatFlagsMeasureTrailingSpaces, 0); },
            "GdipCreateStringFormat", {StringFormatFlagsMeasureTrailingSpaces, 0, any}, OutOfMemory, false},
        {"SetAlign", [&] { return format.SetAlign(StringAlignmentCenter); }, "GdipSetStringFormatAlign",
            {held, StringAlignmentCenter}, Ok, true},
        {"SetLineAlign", [&] { return format.SetLineAlign(StringAlignmentNear); }, "GdipSetStringFormatLineAlign",
            {held, StringAlignmentNear}, Ok, true},
        {"SetAlign on an empty format", [&] { return empty.SetAlign(StringAlignmentFar); }, "GdipSetStringFormatAlign",
            {nullptr, StringAlignmentFar}, InvalidParameter, false},
        {"SetLineAlign on an empty format", [&] { return empty.SetLineAlign(StringAlignmentFar); },
            "GdipSetStringFormatLineAlign", {nullptr, StringAlignmentFar}, InvalidParameter, false},
    });
    // The hand-set handle is dropped before `format` goes out of scope, so the object no longer
    // holds a handle that no Create issued when it is destroyed.
    format.SetNativeHandle(nullptr);
}

TEST_F(StringFormatTest, CreateTakesTheNewFormat)
{
    StringFormat format;
    EXPECT_TRUE(format.Create());
    // Create must store the handle the fake issued last; FakeHandle turns that number into the
    // Handle the object reports.
    EXPECT_EQ(format.GetNativeHandle(), FakeHandle(fake.LastHandleIssued()));
}

TEST_F(StringFormatTest, AFailedCreateKeepsWhatTheFormatHeld)
{
    // From here on, every GdipCreateStringFormat call in this test answers OutOfMemory.
    fake.SetStatus("GdipCreateStringFormat", OutOfMemory);
    StringFormat format;
    EXPECT_FALSE(format.Create(StringFormatFlagsMeasureTrailingSpaces, 0));
    EXPECT_EQ(LastStatus, OutOfMemory);
    EXPECT_EQ(format.GetNativeHandle(), nullptr);

    // The second half puts a handle in place first: a Create that fails must leave that handle
    // where it was, and the handle is then dropped by hand.
    format.SetNativeHandle(FakeHandle(0x5F));
    EXPECT_FALSE(format.Create());
    EXPECT_EQ(format.GetNativeHandle(), FakeHandle(0x5F));
    format.SetNativeHandle(nullptr);
}

TEST_F(StringFormatTest, TheRenderersSequenceHandsEachValueOnUnchanged)
{
    {
        StringFormat format;
        format.Create(StringFormatFlagsMeasureTrailingSpaces, 0);
        EXPECT_TRUE(format.SetAlign(StringAlignmentCenter));
        EXPECT_TRUE(format.SetLineAlign(StringAlignmentNear));
        EXPECT_TRUE(format.Delete());
    }
    ASSERT_THAT(fake.RoutinesCalled(),
        ElementsAre("GdipCreateStringFormat", "GdipSetStringFormatAlign", "GdipSetStringFormatLineAlign",
            "GdipDeleteStringFormat"));
    // Calls 1 to 3 (align, line align, delete) must each pass the handle issued by call 0, the
    // create, as their first pointer argument.
    const Handle handle = FakeHandle(fake.LastHandleIssued());
    for (std::size_t index = 1; index < 4; ++index)
        EXPECT_EQ(PointerArgument(fake.Calls()[index], 0), handle) << fake.Calls()[index].routine;
    // The two alignments reach the platform as the second argument, with the same values the
    // renderer's sequence passed in.
    EXPECT_EQ(fake.Calls()[1].arguments[1].integer, StringAlignmentCenter);
    EXPECT_EQ(fake.Calls()[2].arguments[1].integer, StringAlignmentNear);
}

} // namespace
} // namespace quillory::testing
