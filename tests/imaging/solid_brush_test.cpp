// SolidBrush: creation into the solid-fill handle, recolouring and reading
// the colour through it.

#include "solid_brush.h"

#include "fake_fixture.h"

#include <gmock/gmock.h>

namespace quillory::testing {
namespace {

using ::testing::Each;

// Exposes all three handle copies a brush keeps, so the tests can check that they stay in step.
struct SolidBrushProbe : SolidBrush {
    std::vector<Handle> Copies() const { return {NativeHandle, ClassHandle, SolidFillHandle}; }
};

using SolidBrushTest = FakeTest;

TEST_F(SolidBrushTest, OneCallOperations)
{
    SolidBrush brush;
    brush.SetNativeHandle(FakeHandle(0xB5));
    // After its Create is refused below, empty stays handle-less, and the later empty-brush rows
    // pass nullptr.
    SolidBrush empty;
    SolidBrush created;
    // A refusing platform that still wrote a colour does not make it the brush's.
    fake.SetOutput<ARGB>("GdipGetSolidFillColor", 0x80123456);
    const Handle held = FakeHandle(0xB5);
    // any matches the out-pointer argument whose address the test cannot know.
    const auto any = ExpectedArgument::Any();
    RunTable({
        {"Create", [&] { return created.Create(0xFFFF7D7D); }, "GdipCreateSolidFill", {0xFFFF7D7Du, any}, Ok, true},
        {"Create", [&] { return empty.Create(0xFF000000); }, "GdipCreateSolidFill", {0xFF000000u, any}, OutOfMemory,
            false},
        {"SetColor", [&] { return brush.SetColor(0xFFB7FF9B); }, "GdipSetSolidFillColor", {held, 0xFFB7FF9Bu}, Ok,
            true},
        {"SetColor", [&] { return brush.SetColor(0xFFB7FF9B); }, "GdipSetSolidFillColor", {held, 0xFFB7FF9Bu},
            InvalidParameter, false},
        {"GetColor", [&] { return std::uint64_t{brush.GetColor()}; }, "GdipGetSolidFillColor", {held, any}, Ok,
            std::uint64_t{0x80123456}},
        {"GetColor", [&] { return std::uint64_t{brush.GetColor()}; }, "GdipGetSolidFillColor", {held, any},
            InvalidParameter, std::uint64_t{0}},
        {"SetColor on an empty brush", [&] { return empty.SetColor(0xFF000000); }, "GdipSetSolidFillColor",
            {nullptr, 0xFF000000u}, InvalidParameter, false},
        {"GetColor on an empty brush", [&] { return std::uint64_t{empty.GetColor()}; }, "GdipGetSolidFillColor",
            {nullptr, any}, InvalidParameter, std::uint64_t{0}},
    });
    // Clearing the fake handle before destruction keeps the brush's destructor from calling
    // GdipDeleteBrush on it.
    brush.SetNativeHandle(nullptr);
}

TEST_F(SolidBrushTest, CreateFillsAllThreeHandles)
{
    SolidBrushProbe brush;
    EXPECT_TRUE(brush.Create(0xFFFF7D7D));
    // Create stores the one new handle in the base, class and solid-fill copies alike.
    EXPECT_THAT(brush.Copies(), Each(FakeHandle(fake.LastHandleIssued())));
}

TEST_F(SolidBrushTest, AFailedCreateKeepsWhatTheBrushHeld)
{
    // Every Create in this test is refused with OutOfMemory.
    fake.SetStatus("GdipCreateSolidFill", OutOfMemory);
    SolidBrushProbe empty;
    EXPECT_FALSE(empty.Create(0xFF000000));
    EXPECT_EQ(LastStatus, OutOfMemory);
    EXPECT_THAT(empty.Copies(), Each(nullptr));

    SolidBrushProbe holding;
    holding.SetNativeHandle(FakeHandle(0xB7));
    EXPECT_FALSE(holding.Create(0xFF000000));
    // A refused Create leaves an existing handle in place rather than clearing it.
    EXPECT_THAT(holding.Copies(), Each(FakeHandle(0xB7)));
    // Emptied so that destruction does not release a handle the fake never issued.
    holding.SetNativeHandle(nullptr);
}

TEST_F(SolidBrushTest, CreateDeleteCreateHoldsTheSecondBrush)
{
    SolidBrushProbe brush;
    // Return values are ignored here; the checks below show that both creates succeeded.
    brush.Create(1);
    const Handle first = brush.GetNativeHandle();
    brush.Delete();
    brush.Create(2);
    EXPECT_NE(brush.GetNativeHandle(), first);
    EXPECT_THAT(brush.Copies(), Each(FakeHandle(fake.LastHandleIssued())));
    // Delete released the first handle, and only once, since the brush is still alive at this
    // point.
    EXPECT_EQ(PointerArgument(OnlyCall("GdipDeleteBrush"), 0), first);
}

} // namespace
} // namespace quillory::testing
