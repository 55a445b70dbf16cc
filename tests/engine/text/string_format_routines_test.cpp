/*
 * Tests the string-format routines: creation, the generic formats, the alignment setters,
 * replacing the flags, cloning, and refusing bad handles and outputs. stateIs reads the flags and
 * both alignments through the getters, and puts all three in one assertion message. The tests
 * build their expected states from it, and each shows which settings a routine changes and which
 * it must leave alone.
 */
#include "engine_fixture.h"
#include "text_objects.h"

namespace {

using text_test::OwnedFormat;

// Adds nothing to EngineTest.
class StringFormatRoutines : public EngineTest { };

// The three settings a format is checked by, read together.
struct FormatState {
    INT flags;
    StringAlignment align;
    StringAlignment lineAlign;
};

::testing::AssertionResult stateIs(GpStringFormat* format, const FormatState& expected)
{
    // Starts at -1, a value no expected state uses, so a getter that writes nothing shows up as a
    // mismatch.
    FormatState actual{-1, -1, -1};
    // The getters run in order, and the first failure ends the check before any comparison.
    if (GdipGetStringFormatFlags(format, &actual.flags) != Ok ||
        GdipGetStringFormatAlign(format, &actual.align) != Ok ||
        GdipGetStringFormatLineAlign(format, &actual.lineAlign) != Ok)
        return ::testing::AssertionFailure() << "the format cannot be read";
    // On a mismatch all three actual values are printed, not just the first one that differs.
    if (actual.flags != expected.flags || actual.align != expected.align || actual.lineAlign != expected.lineAlign)
        return ::testing::AssertionFailure()
            << "flags " << actual.flags << ", align " << actual.align << ", line align " << actual.lineAlign;
    return ::testing::AssertionSuccess();
}

// A created format keeps the flags it was given, with both alignments near. The generic default
// has no flags; the generic typographic has line limit, no clip and no fit black box.
TEST_F(StringFormatRoutines, NewFormatsStartAsDocumented)
{
    OwnedFormat created;
    OwnedFormat genericDefault;
    OwnedFormat typographic;
    ASSERT_EQ(GdipCreateStringFormat(StringFormatFlagsMeasureTrailingSpaces, 0, &created.handle), Ok);
    ASSERT_EQ(GdipStringFormatGetGenericDefault(&genericDefault.handle), Ok);
    ASSERT_EQ(GdipStringFormatGetGenericTypographic(&typographic.handle), Ok);
    EXPECT_TRUE(
        stateIs(created.handle, {StringFormatFlagsMeasureTrailingSpaces, StringAlignmentNear, StringAlignmentNear}));
    EXPECT_TRUE(stateIs(genericDefault.handle, {0, StringAlignmentNear, StringAlignmentNear}));
    EXPECT_TRUE(stateIs(typographic.handle,
        {StringFormatFlagsLineLimit | StringFormatFlagsNoClip | StringFormatFlagsNoFitBlackBox, StringAlignmentNear,
            StringAlignmentNear}));
}

// Each generic-default call hands out a new format; changing or deleting one leaves the other as
// it was.
TEST_F(StringFormatRoutines, GenericFormatsAreTheCallersOwn)
{
    OwnedFormat first;
    OwnedFormat second;
    ASSERT_EQ(GdipStringFormatGetGenericDefault(&first.handle), Ok);
    ASSERT_EQ(GdipStringFormatGetGenericDefault(&second.handle), Ok);
    ASSERT_NE(first.handle, second.handle);
    ASSERT_EQ(GdipSetStringFormatAlign(first.handle, StringAlignmentFar), Ok);
    EXPECT_TRUE(stateIs(second.handle, {0, StringAlignmentNear, StringAlignmentNear}))
        << "changing one leaves the other as it was";
    EXPECT_EQ(GdipDeleteStringFormat(first.handle), Ok);
    // Cleared after the explicit delete, so the holder no longer refers to the released format.
    first.handle = nullptr;
    EXPECT_TRUE(stateIs(second.handle, {0, StringAlignmentNear, StringAlignmentNear}));
}

// Only near, centre and far are accepted. A refused value leaves the format unchanged, and neither
// setter touches the other alignment.
TEST_F(StringFormatRoutines, SettersTakeTheEnumerationsValuesOnly)
{
    struct Row {
        const char* why;
        GpStatus (*set)(GpStringFormat*, StringAlignment);
        StringAlignment value;
        GpStatus status;
    };
    const Row rows[] = {
        {"align near", GdipSetStringFormatAlign, StringAlignmentNear, Ok},
        {"align centre", GdipSetStringFormatAlign, StringAlignmentCenter, Ok},
        {"align far", GdipSetStringFormatAlign, StringAlignmentFar, Ok},
        {"align past the enumeration", GdipSetStringFormatAlign, StringAlignmentFar + 1, InvalidParameter},
        {"align negative", GdipSetStringFormatAlign, -1, InvalidParameter},
        {"line align far", GdipSetStringFormatLineAlign, StringAlignmentFar, Ok},
        {"line align past the enumeration", GdipSetStringFormatLineAlign, StringAlignmentFar + 1, InvalidParameter},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        OwnedFormat format;
        ASSERT_EQ(GdipCreateStringFormat(0, 0, &format.handle), Ok);
        EXPECT_EQ(row.set(format.handle, row.value), row.status);
        StringAlignment align = -1;
        StringAlignment lineAlign = -1;
        GdipGetStringFormatAlign(format.handle, &align);
        GdipGetStringFormatLineAlign(format.handle, &lineAlign);
        // Compares function pointers to pick the getter result that belongs to the setter under
        // test.
        StringAlignment changed = row.set == GdipSetStringFormatAlign ? align : lineAlign;
        StringAlignment unchanged = row.set == GdipSetStringFormatAlign ? lineAlign : align;
        EXPECT_EQ(changed, row.status == Ok ? row.value : StringAlignmentNear)
            << "a refusal leaves the format as it was";
        EXPECT_EQ(unchanged, StringAlignmentNear);
    }
}

// Flags given at creation survive the alignment setters. GdipSetStringFormatFlags then replaces
// the whole set, so measure-trailing-spaces is gone once no-wrap is set, while both alignments
// remain.
TEST_F(StringFormatRoutines, TheRenderersSequence)
{
    OwnedFormat format;
    ASSERT_EQ(GdipCreateStringFormat(StringFormatFlagsMeasureTrailingSpaces, 0, &format.handle), Ok);
    ASSERT_EQ(GdipSetStringFormatAlign(format.handle, StringAlignmentCenter), Ok);
    ASSERT_EQ(GdipSetStringFormatLineAlign(format.handle, StringAlignmentNear), Ok);
    EXPECT_TRUE(
        stateIs(format.handle, {StringFormatFlagsMeasureTrailingSpaces, StringAlignmentCenter, StringAlignmentNear}));
    ASSERT_EQ(GdipSetStringFormatFlags(format.handle, StringFormatFlagsNoWrap), Ok);
    EXPECT_TRUE(stateIs(format.handle, {StringFormatFlagsNoWrap, StringAlignmentCenter, StringAlignmentNear}));
}

// The clone starts with the original's flags and alignment, and changing the clone leaves the
// original untouched.
TEST_F(StringFormatRoutines, AClonesSettingsAreItsOwn)
{
    OwnedFormat original;
    ASSERT_EQ(GdipCreateStringFormat(StringFormatFlagsLineLimit, 0, &original.handle), Ok);
    ASSERT_EQ(GdipSetStringFormatAlign(original.handle, StringAlignmentFar), Ok);
    OwnedFormat clone;
    ASSERT_EQ(GdipCloneStringFormat(original.handle, &clone.handle), Ok);
    EXPECT_TRUE(stateIs(clone.handle, {StringFormatFlagsLineLimit, StringAlignmentFar, StringAlignmentNear}));
    ASSERT_EQ(GdipSetStringFormatLineAlign(clone.handle, StringAlignmentCenter), Ok);
    EXPECT_TRUE(stateIs(original.handle, {StringFormatFlagsLineLimit, StringAlignmentFar, StringAlignmentNear}));
}

// Null outputs and handles must be refused with InvalidParameter; so must a handle of another
// kind, and one already deleted.
TEST_F(StringFormatRoutines, RefusesBadHandlesAndOutputs)
{
    OwnedFormat format;
    ASSERT_EQ(GdipCreateStringFormat(0, 0, &format.handle), Ok);
    INT flags = 0;
    StringAlignment align = StringAlignmentNear;
    EXPECT_EQ(GdipCreateStringFormat(0, 0, nullptr), InvalidParameter);
    EXPECT_EQ(GdipStringFormatGetGenericDefault(nullptr), InvalidParameter);
    EXPECT_EQ(GdipGetStringFormatFlags(format.handle, nullptr), InvalidParameter);
    EXPECT_EQ(GdipGetStringFormatAlign(format.handle, nullptr), InvalidParameter);
    EXPECT_EQ(GdipGetStringFormatLineAlign(nullptr, &align), InvalidParameter);
    EXPECT_EQ(GdipSetStringFormatFlags(nullptr, 0), InvalidParameter);
    EXPECT_EQ(GdipCloneStringFormat(format.handle, nullptr), InvalidParameter);
    // Another kind of object behind the handle.
    GpFontFamily* family = nullptr;
    ASSERT_EQ(GdipGetGenericFontFamilySansSerif(&family), Ok);
    EXPECT_EQ(GdipGetStringFormatFlags(reinterpret_cast<GpStringFormat*>(family), &flags), InvalidParameter);
    EXPECT_EQ(GdipDeleteStringFormat(reinterpret_cast<GpStringFormat*>(family)), InvalidParameter);
    EXPECT_EQ(GdipDeleteFontFamily(family), Ok);

    // After its delete, a format is recognised as gone by a second delete and by a setter.
    GpStringFormat* deleted = nullptr;
    ASSERT_EQ(GdipCreateStringFormat(0, 0, &deleted), Ok);
    EXPECT_EQ(GdipDeleteStringFormat(deleted), Ok);
    EXPECT_EQ(GdipDeleteStringFormat(deleted), InvalidParameter);
    EXPECT_EQ(GdipSetStringFormatAlign(deleted, StringAlignmentCenter), InvalidParameter);
}

} // namespace
