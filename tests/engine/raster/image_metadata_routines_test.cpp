/*
 * Checks the frame-dimension routines on a plain in-memory bitmap. A bitmap reports exactly one
 * dimension, the page dimension, with one frame in it, and selecting a frame succeeds. A second
 * test calls each routine with a null, disposed or mismatched argument and expects
 * InvalidParameter, with the output count left unwritten.
 */
#include "engine_fixture.h"
#include "image/frame_dimension_ids.h"
#include "pixel_expectations.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using engine::frame_dimension::FrameDimensionPage;
using engine::frame_dimension::FrameDimensionTime;
using raster_test::OwnedBitmap;

class ImageFrames : public EngineTest { };

TEST_F(ImageFrames, ABitmapIsOnePageOfOneFrame)
{
    const OwnedBitmap bitmap(3, 2, PixelFormat24bppRGB);
    // Seeded with a value no routine would return, so a call that reports Ok without writing is
    // caught instead of passing on a leftover 1.
    UINT count = 12345;
    ASSERT_EQ(GdipImageGetFrameDimensionsCount(bitmap.get(), &count), Ok);
    EXPECT_EQ(count, 1u);

    GUID dimension{};
    ASSERT_EQ(GdipImageGetFrameDimensionsList(bitmap.get(), &dimension, 1), Ok);
    EXPECT_EQ(std::memcmp(&dimension, &FrameDimensionPage, sizeof(GUID)), 0);

    count = 12345;
    EXPECT_EQ(GdipImageGetFrameCount(bitmap.get(), &FrameDimensionPage, &count), Ok);
    EXPECT_EQ(count, 1u);
    count = 12345;
    // A null dimension is accepted and falls back to the image's own dimension, which gives the
    // same single frame as the page dimension.
    EXPECT_EQ(GdipImageGetFrameCount(bitmap.get(), nullptr, &count), Ok) << "no dimension asks for the image's own";
    EXPECT_EQ(count, 1u);

    EXPECT_EQ(GdipImageSelectActiveFrame(bitmap.get(), &FrameDimensionPage, 0), Ok);
    // Index 1 is past the only frame, yet the call still reports Ok.
    EXPECT_EQ(GdipImageSelectActiveFrame(bitmap.get(), &FrameDimensionPage, 1), Ok)
        << "a single frame stays selected whatever page is asked for";
}

TEST_F(ImageFrames, BadArguments)
{
    const OwnedBitmap bitmap(3, 2, PixelFormat24bppRGB);
    // A bitmap that is created and then disposed at once, so its pointer names an image the engine
    // has already released; the "disposed image" row uses it.
    GpBitmap* stale = nullptr;
    ASSERT_EQ(GdipCreateBitmapFromScan0(1, 1, 0, PixelFormat32bppARGB, nullptr, &stale), Ok);
    ASSERT_EQ(GdipDisposeImage(stale), Ok);
    UINT count = 7;
    GUID dimensions[2]{};
    // Every call runs while the table is built, before any check, so each status is reported with
    // its own reason.
    const struct {
        const char* why;
        GpStatus status;
    } cases[] = {
        {"count of no image", GdipImageGetFrameDimensionsCount(nullptr, &count)},
        {"count of a disposed image", GdipImageGetFrameDimensionsCount(stale, &count)},
        {"count into nothing", GdipImageGetFrameDimensionsCount(bitmap.get(), nullptr)},
        {"list into nothing", GdipImageGetFrameDimensionsList(bitmap.get(), nullptr, 1)},
        {"list of no dimensions", GdipImageGetFrameDimensionsList(bitmap.get(), dimensions, 0)},
        {"list of more dimensions than the image has", GdipImageGetFrameDimensionsList(bitmap.get(), dimensions, 2)},
        {"frames of no image", GdipImageGetFrameCount(nullptr, &FrameDimensionPage, &count)},
        {"frames into nothing", GdipImageGetFrameCount(bitmap.get(), &FrameDimensionPage, nullptr)},
        {"frames of a dimension the image lacks", GdipImageGetFrameCount(bitmap.get(), &FrameDimensionTime, &count)},
        {"select on no image", GdipImageSelectActiveFrame(nullptr, &FrameDimensionPage, 0)},
        {"select without a dimension", GdipImageSelectActiveFrame(bitmap.get(), nullptr, 0)},
        {"select in a dimension the image lacks", GdipImageSelectActiveFrame(bitmap.get(), &FrameDimensionTime, 0)},
    };
    for (const auto& row : cases)
        EXPECT_EQ(row.status, InvalidParameter) << row.why;
    // Several refused calls were handed &count; it still holds its seed of 7, so none of them
    // wrote through it.
    EXPECT_EQ(count, 7u) << "refusals write nothing";
}

} // namespace
