// Thumbnails made by scaling: sizes, averaged and repeated pixels, the
// abort callback and bad arguments.

#include "engine_fixture.h"
#include "../raster/pixel_expectations.h"

#include <limits>

namespace {

using raster_test::OwnedBitmap;
using raster_test::pixelsAre;

class ImageThumbnail : public EngineTest { };

// A width or height of 0 means 120, and each dimension is decided on its own. The 64 x 128 image
// therefore gets 120 x 120 for (0, 0) and 7 x 120 for (7, 0). Every case comes back as 32bpp
// PARGB.
TEST_F(ImageThumbnail, SizesAsAskedOrTheDefault)
{
    const struct {
        UINT askedWidth, askedHeight;
        UINT width, height;
    } cases[] = {{32, 32, 32, 32}, {0, 0, 120, 120}, {0, 50, 120, 50}, {7, 0, 7, 120}, {1, 1, 1, 1}};
    OwnedBitmap image(64, 128);
    for (const auto& row : cases) {
        SCOPED_TRACE(testing::Message() << row.askedWidth << " x " << row.askedHeight);
        GpImage* thumbnail = nullptr;
        ASSERT_EQ(
            GdipGetImageThumbnail(image.get(), row.askedWidth, row.askedHeight, &thumbnail, nullptr, nullptr), Ok);
        UINT width = 0, height = 0;
        PixelFormat format = 0;
        EXPECT_EQ(GdipGetImageWidth(thumbnail, &width), Ok);
        EXPECT_EQ(GdipGetImageHeight(thumbnail, &height), Ok);
        EXPECT_EQ(GdipGetImagePixelFormat(thumbnail, &format), Ok);
        EXPECT_EQ(width, row.width);
        EXPECT_EQ(height, row.height);
        EXPECT_EQ(format, PixelFormat32bppPARGB);
        EXPECT_EQ(GdipDisposeImage(thumbnail), Ok);
    }
}

TEST_F(ImageThumbnail, EnlargingRepeatsAndReducingAverages)
{
    OwnedBitmap small(2, 2);
    const ARGB colours[] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00};
    for (int index = 0; index < 4; ++index)
        ASSERT_EQ(GdipBitmapSetPixel(small.get(), index % 2, index / 2, colours[index]), Ok);
    GpImage* enlarged = nullptr;
    ASSERT_EQ(GdipGetImageThumbnail(small.get(), 4, 6, &enlarged, nullptr, nullptr), Ok);
    // The thumbnail is wrapped in OwnedBitmap and not disposed anywhere else in the test.
    OwnedBitmap enlargedOwner(reinterpret_cast<GpBitmap*>(enlarged));
    // Enlarging 2 x 2 to 4 x 6 repeats each source pixel 2 wide and 3 tall. Pixel (3, 4) takes
    // colours[(4/3)*2 + 3/2] = colours[3].
    EXPECT_TRUE(pixelsAre(enlargedOwner.get(), [&](int x, int y) { return colours[(y / 3) * 2 + x / 2]; }));

    // Each 2 x 2 block holds red levels 0x00, 0x40, 0x80, 0xC0: 0x60 on average.
    OwnedBitmap large(4, 2);
    // The right block holds the same four levels in green. (0x00 + 0x40 + 0x80 + 0xC0) / 4 = 0x180
    // / 4 = 0x60.
    const ARGB levels[] = {
        0xFF000000, 0xFF400000, 0xFF008000, 0xFF00C000, 0xFF800000, 0xFFC00000, 0xFF000000, 0xFF004000};
    for (int index = 0; index < 8; ++index)
        ASSERT_EQ(GdipBitmapSetPixel(large.get(), index % 4, index / 4, levels[index]), Ok);
    GpImage* reduced = nullptr;
    ASSERT_EQ(GdipGetImageThumbnail(large.get(), 2, 1, &reduced, nullptr, nullptr), Ok);
    OwnedBitmap reducedOwner(reinterpret_cast<GpBitmap*>(reduced));
    EXPECT_TRUE(pixelsAre(reducedOwner.get(), [](int x, int) { return x == 0 ? 0xFF600000u : 0xFF006000u; }));
}

// Both callbacks count their calls through data. Returning FALSE lets the work continue, and
// returning TRUE stops it.
BOOL keepGoing(void* data)
{
    ++*static_cast<int*>(data);
    return FALSE;
}
BOOL stop(void* data)
{
    ++*static_cast<int*>(data);
    return TRUE;
}

TEST_F(ImageThumbnail, TheCallbackMayStopTheWork)
{
    OwnedBitmap image(8, 8);
    int asked = 0;
    GpImage* thumbnail = nullptr;
    ASSERT_EQ(GdipGetImageThumbnail(image.get(), 4, 4, &thumbnail, keepGoing, &asked), Ok);
    EXPECT_GE(asked, 1);
    EXPECT_EQ(GdipDisposeImage(thumbnail), Ok);
    asked = 0;
    thumbnail = nullptr;
    // Stopping gives Aborted after exactly one call and leaves the out-pointer null.
    EXPECT_EQ(GdipGetImageThumbnail(image.get(), 4, 4, &thumbnail, stop, &asked), Aborted);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(thumbnail, nullptr);
}

TEST_F(ImageThumbnail, BadArguments)
{
    OwnedBitmap image(4, 4);
    GpBitmap* stale = nullptr;
    ASSERT_EQ(GdipCreateBitmapFromScan0(1, 1, 0, PixelFormat32bppARGB, nullptr, &stale), Ok);
    ASSERT_EQ(GdipDisposeImage(stale), Ok);
    GpSolidFill* brush = nullptr;
    ASSERT_EQ(GdipCreateSolidFill(0xFF000000, &brush), Ok);
    GpImage* thumbnail = nullptr;
    // One past the largest INT is 2^31, which fits in a UINT but not in a signed size.
    const auto tooWide = static_cast<UINT>(std::numeric_limits<INT>::max()) + 1;
    const struct {
        const char* why;
        GpImage* image;
        UINT width;
        GpImage** out;
        GpStatus expected;
    } cases[] = {
        {"no image", nullptr, 4, &thumbnail, InvalidParameter},
        {"a disposed image", stale, 4, &thumbnail, InvalidParameter},
        {"a brush is no image", reinterpret_cast<GpImage*>(brush), 4, &thumbnail, InvalidParameter},
        {"nowhere to put it", image.get(), 4, nullptr, InvalidParameter},
        {"wider than a signed size", image.get(), tooWide, &thumbnail, InvalidParameter},
        {"pixels beyond the block limit", image.get(), 50000, &thumbnail, OutOfMemory},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.why);
        // Every row asks for height 50000. With width 50000 that is 2.5e9 pixels, which is
        // reported as OutOfMemory rather than InvalidParameter.
        EXPECT_EQ(GdipGetImageThumbnail(row.image, row.width, 50000, row.out, nullptr, nullptr), row.expected);
        // After each refusal the out-pointer is still null.
        EXPECT_EQ(thumbnail, nullptr);
    }
    EXPECT_EQ(GdipDeleteBrush(brush), Ok);
}

} // namespace
