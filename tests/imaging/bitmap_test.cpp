// Bitmap: creation with platform-allocated pixels and release through the
// bitmap's own copy of the handle.

#include "bitmap.h"

#include "fake_fixture.h"

#include <gmock/gmock.h>

namespace quillory::testing {
namespace {

struct BitmapProbe : Bitmap {
    std::vector<Handle> Copies() const { return {NativeHandle, ClassHandle, BitmapHandle}; }
};

using BitmapTest = FakeTest;

TEST_F(BitmapTest, OneCallOperations)
{
    // Stride 0 and no memory: the platform allocates the pixels.
    BitmapProbe created[4];
    Bitmap held;
    held.SetNativeHandle(FakeHandle(0xB3));
    const auto any = ExpectedArgument::Any();
    RunTable({
        {"Create the renderer's bitmap, format left out: 32bppARGB", [&] { return created[0].Create(1080, 1920); },
            "GdipCreateBitmapFromScan0", {1080, 1920, 0, PixelFormat32bppARGB, nullptr, any}, Ok, true},
        {"Create with a format given", [&] { return created[1].Create(3, 5, PixelFormat24bppRGB); },
            "GdipCreateBitmapFromScan0", {3, 5, 0, PixelFormat24bppRGB, nullptr, any}, Ok, true},
        {"Create with sizes the platform refuses: they still reach it unchanged",
            [&] { return created[2].Create(-4, 0); }, "GdipCreateBitmapFromScan0",
            {-4, 0, 0, PixelFormat32bppARGB, nullptr, any}, Ok, true},
        {"Create refused", [&] { return created[3].Create(1 << 20, 1 << 20); }, "GdipCreateBitmapFromScan0",
            {1 << 20, 1 << 20, 0, PixelFormat32bppARGB, nullptr, any}, OutOfMemory, false},
        {"GetWidth acts on the bitmap", [&] { return std::uint64_t{held.GetWidth()}; }, "GdipGetImageWidth",
            {FakeHandle(0xB3), any}, Ok, std::uint64_t{0}},
    });
    for (std::size_t index = 0; index < 3; ++index) {
        EXPECT_NE(created[index].GetNativeHandle(), nullptr);
        EXPECT_THAT(created[index].Copies(), ::testing::Each(created[index].GetNativeHandle()));
    }
    held.SetNativeHandle(nullptr);
}

TEST_F(BitmapTest, CreateTakesTheNewBitmapIntoEveryCopy)
{
    BitmapProbe bitmap;
    EXPECT_TRUE(bitmap.Create(1080, 1920));
    EXPECT_THAT(bitmap.Copies(), ::testing::Each(FakeHandle(fake.LastHandleIssued())));
}

TEST_F(BitmapTest, AFailedCreateReturnsFalseAndKeepsWhatTheHandleHeld)
{
    fake.SetStatus("GdipCreateBitmapFromScan0", OutOfMemory);
    BitmapProbe empty;
    EXPECT_FALSE(empty.Create(1 << 20, 1 << 20));
    EXPECT_EQ(LastStatus, OutOfMemory);
    EXPECT_THAT(empty.Copies(), ::testing::Each(nullptr));

    BitmapProbe holding;
    holding.SetNativeHandle(FakeHandle(0xB1));
    EXPECT_FALSE(holding.Create(2, 2));
    EXPECT_THAT(holding.Copies(), ::testing::Each(FakeHandle(0xB1))) << "not released, not replaced";
    EXPECT_TRUE(fake.CallsTo("GdipDisposeImage").empty());
    holding.SetNativeHandle(nullptr);
}

TEST_F(BitmapTest, CreateOverAHeldBitmapDoesNotReleaseIt)
{
    BitmapProbe bitmap;
    bitmap.Create(1, 1);
    const Handle first = bitmap.GetNativeHandle();
    bitmap.Create(2, 2);
    EXPECT_NE(bitmap.GetNativeHandle(), first);
    EXPECT_THAT(bitmap.Copies(), ::testing::Each(bitmap.GetNativeHandle()));
    EXPECT_TRUE(fake.CallsTo("GdipDisposeImage").empty());
}

TEST_F(BitmapTest, DisposeReleasesTheCreatedBitmapOnce)
{
    BitmapProbe bitmap;
    bitmap.Create(4, 4);
    const Handle handle = bitmap.GetNativeHandle();
    EXPECT_TRUE(bitmap.Dispose());
    EXPECT_EQ(PointerArgument(OnlyCall("GdipDisposeImage"), 0), handle);
    EXPECT_THAT(bitmap.Copies(), ::testing::Each(nullptr));

    LastStatus = UntouchedStatus;
    EXPECT_FALSE(bitmap.Dispose());
    EXPECT_EQ(LastStatus, UntouchedStatus);
    EXPECT_EQ(fake.CallsTo("GdipDisposeImage").size(), 1u);
}

} // namespace
} // namespace quillory::testing
