// Image and Bitmap operations through the real engine, checked by what the
// engine answers afterwards: formats, sizes, resolutions and pixels.

#include "bitmap.h"
#include "imaging_startup.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>

namespace quillory {
namespace {

class BitmapEngineTest : public ::testing::Test {
protected:
    // StartImaging answers 0 on failure. A fatal failure in SetUp makes googletest skip the test
    // body, but TearDown still runs, so StopImaging is called either way.
    void SetUp() override { ASSERT_NE(StartImaging(), 0u); }
    void TearDown() override { StopImaging(); }
};

// Fills columns [left, right) of every row with `color`.
void FillColumns(Bitmap& bitmap, std::int32_t left, std::int32_t right, ARGB color)
{
    // The height is cast to a signed count so that it compares with the signed y. An ASSERT
    // failure here returns from FillColumns only: the failure is recorded against the test, but
    // the caller keeps running.
    for (std::int32_t y = 0; y < static_cast<std::int32_t>(bitmap.GetHeight()); ++y)
        for (std::int32_t x = left; x < right; ++x)
            ASSERT_TRUE(bitmap.SetPixel(x, y, color)) << x << "," << y;
}

// Create given only a size falls back to 32bppARGB. The second bitmap checks that an explicit
// format, here 24bppRGB, is kept as given.
TEST_F(BitmapEngineTest, CreateWithoutAFormatMakesA32bppArgbBitmapOfThatSize)
{
    Bitmap bitmap;
    ASSERT_TRUE(bitmap.Create(1080, 1920));
    EXPECT_EQ(bitmap.GetPixelFormat(), PixelFormat32bppARGB);
    EXPECT_EQ(bitmap.GetType(), ImageTypeBitmap);
    EXPECT_EQ(bitmap.GetWidth(), 1080u);
    EXPECT_EQ(bitmap.GetHeight(), 1920u);
    // (1079, 1919) is the last valid pixel, width − 1 and height − 1, so this reads the far corner
    // of the new bitmap.
    EXPECT_EQ(bitmap.GetPixel(1079, 1919), 0x00000000u) << "new pixels are transparent black";

    Bitmap rgb;
    ASSERT_TRUE(rgb.Create(3, 1, PixelFormat24bppRGB));
    EXPECT_EQ(rgb.GetPixelFormat(), PixelFormat24bppRGB);
}

TEST_F(BitmapEngineTest, BoundsAndDimensionAreThePixelSize)
{
    Bitmap bitmap;
    ASSERT_TRUE(bitmap.Create(5, 7));
    // The outputs start at -1 and UnitWorld, so each check sees a value that GetBounds itself
    // wrote rather than one left over from before the call.
    RectF bounds{-1, -1, -1, -1};
    GpUnit unit = UnitWorld;
    EXPECT_EQ(bitmap.GetBounds(bounds, unit), Ok);
    EXPECT_EQ(bounds.X, 0.0f);
    EXPECT_EQ(bounds.Y, 0.0f);
    EXPECT_EQ(bounds.Width, 5.0f);
    EXPECT_EQ(bounds.Height, 7.0f);
    EXPECT_EQ(unit, UnitPixel);
    const SizeF dimension = bitmap.GetDimension();
    EXPECT_EQ(dimension.Width, 5.0f);
    EXPECT_EQ(dimension.Height, 7.0f);

    // This object never had Create called on it, so it has no native handle.
    Bitmap empty;
    EXPECT_NE(empty.GetBounds(bounds, unit), Ok) << "an empty object passes null, which the engine refuses";
    // For an object with no handle, GetDimension answers a zero size rather than failing.
    EXPECT_EQ(empty.GetDimension().Width, 0.0f);
}

TEST_F(BitmapEngineTest, ACloneHasTheSourcesSizeAndPixelsAndOutlivesItsChanges)
{
    Bitmap source;
    ASSERT_TRUE(source.Create(3, 2));
    // The alpha values are 0xFF, 0x80, 0x00 and 0x01. A clone that altered alpha, or the colour
    // stored under a low alpha, would not match.
    const ARGB pixels[2][3] = {{0xFF102030, 0x80405060, 0x00000000}, {0xFFFFFFFF, 0x01020304, 0xFF0000FF}};
    for (std::int32_t y = 0; y < 2; ++y)
        for (std::int32_t x = 0; x < 3; ++x)
            ASSERT_TRUE(source.SetPixel(x, y, pixels[y][x]));

    Bitmap clone;
    ASSERT_TRUE(source.Clone(clone));
    // Different handles show that the clone is a separate engine object and not a second wrapper
    // around the source.
    EXPECT_NE(clone.GetNativeHandle(), source.GetNativeHandle());
    EXPECT_EQ(clone.GetWidth(), 3u);
    EXPECT_EQ(clone.GetHeight(), 2u);
    EXPECT_EQ(clone.GetPixelFormat(), PixelFormat32bppARGB);
    // The source is changed after cloning. The loop below then proves the clone kept its own copy
    // of the pixels instead of sharing the source's storage.
    ASSERT_TRUE(source.SetPixel(0, 0, 0xFFABCDEF));
    for (std::int32_t y = 0; y < 2; ++y)
        for (std::int32_t x = 0; x < 3; ++x)
            EXPECT_EQ(clone.GetPixel(x, y), pixels[y][x]) << x << "," << y;

    // Clone also accepts the Image base type as its target.
    Image image;
    ASSERT_TRUE(source.Clone(image));
    EXPECT_EQ(image.GetWidth(), 3u);
    EXPECT_EQ(image.GetHeight(), 2u);
}

TEST_F(BitmapEngineTest, SetResolutionIsWhatTheResolutionGettersAnswer)
{
    Bitmap bitmap;
    ASSERT_TRUE(bitmap.Create(2, 2));
    // A newly created bitmap reports 96 in both directions until SetResolution changes it.
    EXPECT_EQ(bitmap.GetHorizontalResolution(), 96.0f);
    EXPECT_EQ(bitmap.GetVerticalResolution(), 96.0f);
    ASSERT_TRUE(bitmap.SetResolution(72.5f, 300.0f));
    EXPECT_EQ(bitmap.GetHorizontalResolution(), 72.5f);
    EXPECT_EQ(bitmap.GetVerticalResolution(), 300.0f);
    // A zero horizontal resolution is refused. LastStatus then holds the status of that refused
    // call.
    EXPECT_FALSE(bitmap.SetResolution(0.0f, 96.0f));
    EXPECT_EQ(LastStatus, InvalidParameter);
    EXPECT_EQ(bitmap.GetHorizontalResolution(), 72.5f) << "a refused resolution changes nothing";
}

TEST_F(BitmapEngineTest, ABitmapLoadedFromBytesOutlivesTheCallersCopy)
{
    Bitmap drawn;
    ASSERT_TRUE(drawn.Create(2, 1));
    ASSERT_TRUE(drawn.SetPixel(0, 0, 0xFF123456));
    ASSERT_TRUE(drawn.SetPixel(1, 0, 0xFFFEDCBA));
    // The encoded bytes are held in a unique_ptr so that the test can free them before the loaded
    // bitmap is read.
    auto encoded = std::make_unique<Bytes>(drawn.SaveToBytes("{B96B3CAB-0728-11D3-9D7B-0000F81EF32E}"));
    ASSERT_FALSE(encoded->empty());

    Bitmap loaded;
    ASSERT_TRUE(loaded.LoadFromBytes(*encoded)) << "status " << LastStatus;
    // The bytes are freed before any pixel is read. The reads below can only succeed if the loaded
    // bitmap holds its own data.
    encoded.reset();
    EXPECT_EQ(loaded.GetWidth(), 2u);
    EXPECT_EQ(loaded.GetPixel(0, 0), 0xFF123456u);
    EXPECT_EQ(loaded.GetPixel(1, 0), 0xFFFEDCBAu);
    // The first Dispose releases the native object and answers true.
    EXPECT_TRUE(loaded.Dispose());
    EXPECT_FALSE(loaded.Dispose()) << "a second dispose finds nothing";
}

TEST_F(BitmapEngineTest, EmptyBytesLoadNothing)
{
    Image image;
    // Loading an empty byte buffer fails, and the object is left with no native handle.
    EXPECT_FALSE(image.LoadFromBytes({}));
    EXPECT_NE(LastStatus, Ok);
    EXPECT_EQ(image.GetNativeHandle(), nullptr);
    Bitmap bitmap;
    EXPECT_FALSE(bitmap.LoadFromBytes({}));
    EXPECT_NE(LastStatus, Ok);
    EXPECT_EQ(bitmap.GetNativeHandle(), nullptr);
}

TEST_F(BitmapEngineTest, RotateByAngleTurnsAboutTheCanvasCentreOverTheBackground)
{
    // Red left half, blue right half, 40 x 20, turned 30 degrees onto green.
    constexpr ARGB red = 0xFFFF0000;
    constexpr ARGB blue = 0xFF0000FF;
    constexpr ARGB green = 0xFF00FF00;
    Bitmap source;
    ASSERT_TRUE(source.Create(40, 20));
    FillColumns(source, 0, 20, red);
    FillColumns(source, 20, 40, blue);
    ASSERT_TRUE(source.SetResolution(150.0f, 150.0f));

    Bitmap turned;
    ASSERT_TRUE(source.RotateByAngle(30.0f, turned, green)) << "status " << LastStatus;
    float width = 0;
    float height = 0;
    // With the 39 × 19 span the test expects, 39·cos30 + 19·sin30 ≈ 43.27 and 39·sin30 + 19·cos30
    // ≈ 35.95. The casts below truncate these, which gives 43 and 35, not 36.
    source.GetRotatedSize(40, 20, 30, width, height);
    ASSERT_EQ(turned.GetWidth(), static_cast<std::uint32_t>(width));
    ASSERT_EQ(turned.GetHeight(), static_cast<std::uint32_t>(height));
    EXPECT_EQ(turned.GetWidth(), 43u) << "39 x 19 between pixel centres, turned";
    EXPECT_EQ(turned.GetHeight(), 35u);
    EXPECT_EQ(turned.GetHorizontalResolution(), 150.0f);

    // A source point (x, y) from the source's centre lands at the canvas
    // centre plus (x, y) turned clockwise. Points near the ends of the turned
    // bitmap fall outside where an unturned one would lie, and the reverse.
    const double centreX = width / 2;
    const double centreY = height / 2;
    // The angle is converted from degrees to radians for std::cos and std::sin.
    const double cosine = std::cos(30 * 3.14159265358979 / 180);
    const double sine = std::sin(30 * 3.14159265358979 / 180);
    struct Probe {
        double sourceX, sourceY;
        ARGB expected;
    };
    // The third and fourth land 13 pixels above and below the centre; the
    // last two where the unturned bitmap's lower left and upper right
    // corners would be.
    const Probe probes[] = {
        {-10, 0, red},
        {10, 0, blue},
        {-14, -7, red},
        {14, 7, blue},
        {-12, 17.3, green},
        {12, -17.3, green},
    };
    for (const auto& probe : probes) {
        // This is a standard rotation. Because y grows downward, a positive angle turns the point
        // clockwise on screen. For example, (-14, -7) gives an offset of about (-8.62, -13.06),
        // which lands at pixel (13, 4).
        const double offsetX = probe.sourceX * cosine - probe.sourceY * sine;
        const double offsetY = probe.sourceX * sine + probe.sourceY * cosine;
        // floor picks the pixel whose square contains the turned point.
        const auto x = static_cast<std::int32_t>(std::floor(centreX + offsetX));
        const auto y = static_cast<std::int32_t>(std::floor(centreY + offsetY));
        EXPECT_EQ(turned.GetPixel(x, y), probe.expected) << x << "," << y;
    }
    // The canvas corners lie outside the turned rectangle.
    const auto right = static_cast<std::int32_t>(turned.GetWidth()) - 1;
    const auto bottom = static_cast<std::int32_t>(turned.GetHeight()) - 1;
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{right, 0}, std::pair{0, bottom}, std::pair{right, bottom}})
        EXPECT_EQ(turned.GetPixel(x, y), green) << x << "," << y;
    // RotateByAngle writes only into `turned`, so the source keeps both its pixels and its size.
    EXPECT_EQ(source.GetPixel(0, 0), red) << "the source is unchanged";
    EXPECT_EQ(source.GetWidth(), 40u);
}

} // namespace
} // namespace quillory
