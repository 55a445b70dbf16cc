// Drawing whole images and parts of images: at a point in their physical
// size, under translations, scales and turns, with each interpolation mode,
// and onto the bitmap they come from.

#include "engine_fixture.h"
#include "../raster/pixel_expectations.h"

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace {

using raster_test::hex;
using raster_test::OwnedBitmap;
using raster_test::pixelIs;
using raster_test::pixelsAre;

class ImageDrawing : public EngineTest {
protected:
    // A bitmap whose pixels are `colours`, row by row.
    static void paint(GpBitmap* bitmap, int width, const std::vector<ARGB>& colours)
    {
        // Entry index goes to pixel (index % width, index / width); with width 2, index 3 is (1,
        // 1). ASSERT inside this void helper ends only the helper, not the calling test.
        for (std::size_t index = 0; index < colours.size(); ++index)
            ASSERT_EQ(GdipBitmapSetPixel(
                          bitmap, static_cast<int>(index % width), static_cast<int>(index / width), colours[index]),
                Ok);
    }

    // The size is read from the bitmap itself, so callers pass only the colour.
    static void fillAll(GpBitmap* bitmap, ARGB colour)
    {
        UINT width = 0, height = 0;
        ASSERT_EQ(GdipGetImageWidth(bitmap, &width), Ok);
        ASSERT_EQ(GdipGetImageHeight(bitmap, &height), Ok);
        for (UINT y = 0; y < height; ++y)
            for (UINT x = 0; x < width; ++x)
                ASSERT_EQ(GdipBitmapSetPixel(bitmap, x, y, colour), Ok);
    }

    // Context ties a graphics context on a bitmap to a scope and deletes it in the destructor.
    // EXPECT is used because the constructor cannot return early the way ASSERT does.
    struct Context {
        GpGraphics* graphics = nullptr;
        explicit Context(GpBitmap* bitmap) { EXPECT_EQ(GdipGetImageGraphicsContext(bitmap, &graphics), Ok); }
        ~Context() { GdipDeleteGraphics(graphics); }
    };
};

constexpr ARGB Background = 0xFF404040;
constexpr ARGB P = 0xFFFF0000;
constexpr ARGB Q = 0xFF00FF00;
constexpr ARGB R = 0xFF0000FF;
constexpr ARGB S = 0xFFFFFF00;

// A picture as rows of letters: '.' is the background, p q r s the image.
std::function<ARGB(int, int)> picture(std::vector<const char*> rows)
{
    // The lambda keeps its own copy of rows and indexes row y, then character x. It does no bounds
    // check, so each case supplies five strings of six characters to match the 6 x 5 target. Any
    // character other than p, q, r or s means the background.
    return [rows](int x, int y) -> ARGB {
        switch (rows[static_cast<std::size_t>(y)][x]) {
        case 'p':
            return P;
        case 'q':
            return Q;
        case 'r':
            return R;
        case 's':
            return S;
        default:
            return Background;
        }
    };
}

TEST_F(ImageDrawing, AtAPointUnderTranslationAndScale)
{
    // The scale is prepended after the translation is appended, so the scale acts on drawing
    // coordinates first and the translation then moves the result.
    const struct {
        const char* why;
        REAL x, y;
        REAL scaleX, scaleY;
        REAL translateX, translateY;
        std::vector<const char*> expected;
    } cases[] = {
        {"at an integer point", 1, 2, 1, 1, 0, 0, {"......", "......", ".pq...", ".rs...", "......"}},
        {"moved by the world transform", 0, 0, 1, 1, 3, 1, {"......", "...pq.", "...rs.", "......", "......"}},
        {"doubled", 1, 0, 2, 2, 0, 0, {"..ppqq", "..ppqq", "..rrss", "..rrss", "......"}},
        {"mirrored by a negative scale", -4, 0, -1, 1, 0, 0, {"..qp..", "..sr..", "......", "......", "......"}},
        {"partly outside the bitmap", -1, -1, 1, 1, 0, 0, {"s.....", "......", "......", "......", "......"}},
        {"wholly outside the bitmap", 40, 0, 1, 1, 0, 0, {"......", "......", "......", "......", "......"}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.why);
        // Each row builds fresh bitmaps, so no earlier row's drawing shows through.
        OwnedBitmap image(2, 2);
        paint(image.get(), 2, {P, Q, R, S});
        OwnedBitmap target(6, 5);
        fillAll(target.get(), Background);
        Context context(target.get());
        // With nearest-neighbour sampling every target pixel takes exactly one image colour, which
        // lets the letter pictures compare exactly.
        ASSERT_EQ(GdipSetInterpolationMode(context.graphics, InterpolationModeNearestNeighbor), Ok);
        ASSERT_EQ(GdipTranslateWorldTransform(context.graphics, row.translateX, row.translateY, MatrixOrderAppend), Ok);
        ASSERT_EQ(GdipScaleWorldTransform(context.graphics, row.scaleX, row.scaleY, MatrixOrderPrepend), Ok);
        EXPECT_EQ(GdipDrawImage(context.graphics, image.get(), row.x, row.y), Ok);
        EXPECT_TRUE(pixelsAre(target.get(), picture(row.expected)));
    }
}

// The image is drawn at its physical size: its pixels at its resolution are
// inches, which the target's resolution turns back into pixels.
TEST_F(ImageDrawing, AtAPointInThePhysicalSize)
{
    // The scale is the target dpi over the image dpi. At 100 on 300 that is 3, so 2 pixels become
    // 6; the 6 rows are cut to the target's 5, leaving three rows of p q and two of r s.
    const struct {
        const char* why;
        REAL imageDpi;
        REAL targetDpi;
        std::vector<const char*> expected;
    } cases[] = {
        {"the same resolution", 96, 96, {"pq....", "rs....", "......", "......", "......"}},
        {"half the target's resolution doubles it", 48, 96, {"ppqq..", "ppqq..", "rrss..", "rrss..", "......"}},
        {"a 100 dpi image on a 300 dpi target triples it", 100, 300,
            {"pppqqq", "pppqqq", "pppqqq", "rrrsss", "rrrsss"}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.why);
        OwnedBitmap image(2, 2);
        paint(image.get(), 2, {P, Q, R, S});
        ASSERT_EQ(GdipBitmapSetResolution(image.get(), row.imageDpi, row.imageDpi), Ok);
        OwnedBitmap target(6, 5);
        fillAll(target.get(), Background);
        ASSERT_EQ(GdipBitmapSetResolution(target.get(), row.targetDpi, row.targetDpi), Ok);
        Context context(target.get());
        ASSERT_EQ(GdipSetInterpolationMode(context.graphics, InterpolationModeNearestNeighbor), Ok);
        // Nothing is set on the world transform, so only the two resolutions set the drawn size.
        EXPECT_EQ(GdipDrawImageI(context.graphics, image.get(), 0, 0), Ok);
        EXPECT_TRUE(pixelsAre(target.get(), picture(row.expected)));
    }
}

// A turned image on a background, as a user turns a picture by an angle: a
// new bitmap the size of the turned picture's bounds, a background, and the
// picture drawn at (0, 0) under translate(centre) . rotate . translate(-centre)
// . translate(offset to centre the picture), each step prepended.
TEST_F(ImageDrawing, TurnedByThirtyDegrees)
{
    const int width = 40;
    const int height = 20;
    const double angle = 30;
    const double radians = angle * M_PI / 180;
    // 40*cos 30 + 20*sin 30 = 34.64 + 10 = 44.64, and 40*sin 30 + 20*cos 30 = 20 + 17.32 = 37.32;
    // rounding up gives 45 x 38.
    const double turnedWidth = width * std::cos(radians) + height * std::sin(radians);
    const double turnedHeight = width * std::sin(radians) + height * std::cos(radians);
    const int outerWidth = static_cast<int>(std::ceil(turnedWidth));
    const int outerHeight = static_cast<int>(std::ceil(turnedHeight));
    ASSERT_EQ(outerWidth, 45);
    ASSERT_EQ(outerHeight, 38);

    // Left half red, right half blue.
    OwnedBitmap image(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            ASSERT_EQ(GdipBitmapSetPixel(image.get(), x, y, x < width / 2 ? P : R), Ok);
    OwnedBitmap target(outerWidth, outerHeight);
    fillAll(target.get(), Background);
    {
        Context context(target.get());
        // The centre is (22.5, 19).
        const REAL centreX = outerWidth / 2.0f;
        const REAL centreY = outerHeight / 2.0f;
        ASSERT_EQ(GdipTranslateWorldTransform(context.graphics, centreX, centreY, MatrixOrderPrepend), Ok);
        ASSERT_EQ(GdipRotateWorldTransform(context.graphics, static_cast<REAL>(angle), MatrixOrderPrepend), Ok);
        ASSERT_EQ(GdipTranslateWorldTransform(context.graphics, -centreX, -centreY, MatrixOrderPrepend), Ok);
        // Being prepended last, this offset acts on picture points first. It moves them by
        // ((45-40)/2, (38-20)/2) = (2.5, 9), which puts the picture's centre (20, 10) on the
        // bitmap's centre before the turn about that centre.
        ASSERT_EQ(GdipTranslateWorldTransform(
                      context.graphics, (outerWidth - width) / 2.0f, (outerHeight - height) / 2.0f, MatrixOrderPrepend),
            Ok);
        ASSERT_EQ(GdipDrawImageI(context.graphics, image.get(), 0, 0), Ok);
    }

    // Each device point back in the picture's coordinates: undo the turn
    // about the bitmap's centre, where the picture's centre lands.
    const auto inPicture = [&](double x, double y) {
        // Subtracting the bitmap's centre, turning by minus the angle and adding the picture's
        // centre (20, 10) inverts the drawing transform.
        const double relativeX = x - outerWidth / 2.0;
        const double relativeY = y - outerHeight / 2.0;
        return std::pair{relativeX * std::cos(radians) + relativeY * std::sin(radians) + width / 2.0,
            -relativeX * std::sin(radians) + relativeY * std::cos(radians) + height / 2.0};
    };
    // How far a picture point lies inside a box (negative: outside).
    const auto depth = [](std::pair<double, double> point, double left, double top, double right, double bottom) {
        // The result is the smallest distance to the four sides, positive inside the box and
        // negative outside it.
        return std::min({point.first - left, right - point.first, point.second - top, bottom - point.second});
    };
    int red = 0, blue = 0, background = 0;
    for (int y = 0; y < outerHeight; ++y) {
        for (int x = 0; x < outerWidth; ++x) {
            // The pixel's centre and the point it samples, half a pixel
            // apart, both well inside or well outside decide the colour.
            const auto centre = inPicture(x, y);
            const auto sample = inPicture(x + 0.5, y + 0.5);
            // The 1.5-pixel margin leaves pixels near any edge unchecked, where filtering mixes
            // colours. The red box is the left half, x from 0 to 20.
            if (std::min(depth(centre, 0, 0, width / 2.0, height), depth(sample, 0, 0, width / 2.0, height)) > 1.5) {
                EXPECT_TRUE(pixelIs(target.get(), x, y, P));
                ++red;
            } else if (std::min(depth(centre, width / 2.0, 0, width, height),
                           depth(sample, width / 2.0, 0, width, height)) > 1.5) {
                EXPECT_TRUE(pixelIs(target.get(), x, y, R));
                ++blue;
            } else if (std::max(depth(centre, 0, 0, width, height), depth(sample, 0, 0, width, height)) < -1.5) {
                EXPECT_TRUE(pixelIs(target.get(), x, y, Background));
                ++background;
            }
        }
    }
    // These counts keep the loops from passing while checking almost nothing. Each half of the
    // picture covers 20 x 20 = 400 pixels.
    EXPECT_GT(red, 150);
    EXPECT_GT(blue, 150);
    EXPECT_GT(background, 200);
    // The corners of the bounds lie outside the turned picture.
    for (auto [x, y] : {std::pair{0, 0}, std::pair{outerWidth - 1, 0}, std::pair{0, outerHeight - 1},
             std::pair{outerWidth - 1, outerHeight - 1}})
        EXPECT_TRUE(pixelIs(target.get(), x, y, Background));
    // The picture's centre, where red meets blue, is the bitmap's centre:
    // two pixels along the turned axis either way it is red, then blue.
    EXPECT_TRUE(pixelIs(target.get(), 19, 17, P));
    // Pixel (24, 20) maps back to about (21.8, 10.1), just right of the split at x = 20.
    EXPECT_TRUE(pixelIs(target.get(), 24, 20, R));
}

TEST_F(ImageDrawing, RectRectUnderAQuarterTurnAndAShear)
{
    const struct {
        const char* why;
        REAL m11, m12, m21, m22, dx, dy;
        std::vector<const char*> expected;
    } cases[] = {
        {"a quarter turn", 0, 1, -1, 0, 4, 0, {"..rp..", "..sq..", "......", "......", "......"}},
        {"a shear along x by half a pixel per row", 1, 0, 0.5f, 1, 0, 0,
            {"pq....", ".rs...", "......", "......", "......"}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.why);
        OwnedBitmap image(2, 2);
        paint(image.get(), 2, {P, Q, R, S});
        OwnedBitmap target(6, 5);
        fillAll(target.get(), Background);
        Context context(target.get());
        ASSERT_EQ(GdipSetInterpolationMode(context.graphics, InterpolationModeNearestNeighbor), Ok);
        GpMatrix* matrix = nullptr;
        ASSERT_EQ(GdipCreateMatrix2(row.m11, row.m12, row.m21, row.m22, row.dx, row.dy, &matrix), Ok);
        ASSERT_EQ(GdipSetWorldTransform(context.graphics, matrix), Ok);
        // The matrix is deleted before drawing. The expected pixels show that the context keeps
        // the transform it was given.
        ASSERT_EQ(GdipDeleteMatrix(matrix), Ok);
        // The 2 x 2 source rectangle goes onto a 2 x 2 destination in pixel units, so only the
        // world transform moves or turns it.
        EXPECT_EQ(GdipDrawImageRectRectI(
                      context.graphics, image.get(), 0, 0, 2, 2, 0, 0, 2, 2, UnitPixel, nullptr, nullptr, nullptr),
            Ok);
        EXPECT_TRUE(pixelsAre(target.get(), picture(row.expected)));
    }
}

// The bitmap's pixels are read before any is written: drawn onto itself one
// pixel to the right, it shows its old first pixel twice.
TEST_F(ImageDrawing, OntoItself)
{
    // The two passes draw the same identity placement, labelled in the trace as going through the
    // resampler and through cairo.
    for (bool turned : {false, true}) {
        SCOPED_TRACE(turned ? "through cairo" : "through the resampler");
        OwnedBitmap bitmap(4, 1);
        paint(bitmap.get(), 4, {P, Q, R, S});
        Context context(bitmap.get());
        ASSERT_EQ(GdipSetInterpolationMode(context.graphics, InterpolationModeNearestNeighbor), Ok);
        if (turned) {
            // Two half turns and a shear far below a pixel: the identity
            // for every pixel, reached through a mapping that is not
            // axis-aligned (two exact half turns alone would be).
            GpMatrix* matrix = nullptr;
            // Appending a 180-degree turn to this half turn leaves the identity plus an m21 of
            // 1e-6, a sub-pixel shift over this one-row bitmap.
            ASSERT_EQ(GdipCreateMatrix2(-1, 0, 0.000001f, -1, 0, 0, &matrix), Ok);
            ASSERT_EQ(GdipSetWorldTransform(context.graphics, matrix), Ok);
            ASSERT_EQ(GdipDeleteMatrix(matrix), Ok);
            ASSERT_EQ(GdipRotateWorldTransform(context.graphics, 180, MatrixOrderAppend), Ok);
        }
        EXPECT_EQ(GdipDrawImageI(context.graphics, bitmap.get(), 1, 0), Ok);
        // Drawn one pixel right, pixels 1 to 3 receive P, Q, R, S falls past the edge, and pixel 0
        // keeps P. A copy that read pixels already overwritten would spread P across the row
        // instead.
        const ARGB expected[] = {P, P, Q, R};
        EXPECT_TRUE(pixelsAre(bitmap.get(), [&](int x, int) { return expected[x]; }));
    }
}

TEST_F(ImageDrawing, InterpolationModesReadBackAsTheirFilter)
{
    const struct {
        InterpolationMode set;
        InterpolationMode reported;
    } cases[] = {
        {InterpolationModeDefault, InterpolationModeBilinear},
        {InterpolationModeLowQuality, InterpolationModeBilinear},
        {InterpolationModeHighQuality, InterpolationModeHighQualityBicubic},
        {InterpolationModeBilinear, InterpolationModeBilinear},
        {InterpolationModeBicubic, InterpolationModeBicubic},
        {InterpolationModeNearestNeighbor, InterpolationModeNearestNeighbor},
        {InterpolationModeHighQualityBilinear, InterpolationModeHighQualityBilinear},
        {InterpolationModeHighQualityBicubic, InterpolationModeHighQualityBicubic},
    };
    OwnedBitmap target(1, 1);
    Context context(target.get());
    for (const auto& row : cases) {
        SCOPED_TRACE(row.set);
        ASSERT_EQ(GdipSetInterpolationMode(context.graphics, row.set), Ok);
        // -2 is a sentinel outside the listed modes, so the check shows that the getter wrote the
        // value.
        InterpolationMode mode = -2;
        ASSERT_EQ(GdipGetInterpolationMode(context.graphics, &mode), Ok);
        EXPECT_EQ(mode, row.reported);
    }
}

// The mode is set to nearest neighbour first and read back last, to show that no refused call
// changed it.
TEST_F(ImageDrawing, InterpolationModeBadArguments)
{
    OwnedBitmap target(1, 1);
    Context context(target.get());
    ASSERT_EQ(GdipSetInterpolationMode(context.graphics, InterpolationModeNearestNeighbor), Ok);
    const struct {
        const char* why;
        GpGraphics* graphics;
        InterpolationMode mode;
    } cases[] = {
        {"no context", nullptr, InterpolationModeBilinear},
        {"a bitmap is no context", reinterpret_cast<GpGraphics*>(target.get()), InterpolationModeBilinear},
        {"the Invalid member", context.graphics, InterpolationModeInvalid},
        {"one past the last mode", context.graphics, InterpolationModeHighQualityBicubic + 1},
        {"below the Invalid member", context.graphics, -2},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.why);
        EXPECT_EQ(GdipSetInterpolationMode(row.graphics, row.mode), InvalidParameter);
    }
    InterpolationMode mode = 0;
    ASSERT_EQ(GdipGetInterpolationMode(context.graphics, &mode), Ok);
    EXPECT_EQ(mode, InterpolationModeNearestNeighbor);
}

// Black and white pixels enlarged eight times: the nearest filter keeps two
// colours, bilinear makes a ramp, the cubic a different curve; the modes
// of one filter draw alike. Upright (the resampler) and turned a half turn
// (cairo) alike.
TEST_F(ImageDrawing, EachFilterDrawsItsOwnWay)
{
    for (bool turned : {false, true}) {
        SCOPED_TRACE(turned ? "through cairo" : "through the resampler");
        const auto draw = [&](InterpolationMode mode) {
            OwnedBitmap image(2, 1);
            paint(image.get(), 2, {0xFF000000, 0xFFFFFFFF});
            // A 2 x 1 image is stretched onto 16 x 1, so each source pixel covers 8 target pixels.
            OwnedBitmap target(16, 1);
            Context context(target.get());
            EXPECT_EQ(GdipSetInterpolationMode(context.graphics, mode), Ok);
            if (turned) {
                // A shear far below a pixel keeps the exact half turn from
                // being axis-aligned, so the drawing goes through cairo.
                GpMatrix* shear = nullptr;
                // After this matrix, the appended half turn and the shift by (16, 1) map x = 0..16
                // onto 16..0 and y = 0..1 onto 1..0. The drawing covers the same 16 x 1 target,
                // mirrored, and is compared only with other turned drawings.
                EXPECT_EQ(GdipCreateMatrix2(1, 0, 0.000001f, 1, 0, 0, &shear), Ok);
                EXPECT_EQ(GdipSetWorldTransform(context.graphics, shear), Ok);
                EXPECT_EQ(GdipDeleteMatrix(shear), Ok);
                EXPECT_EQ(GdipRotateWorldTransform(context.graphics, 180, MatrixOrderAppend), Ok);
                EXPECT_EQ(GdipTranslateWorldTransform(context.graphics, 16, 1, MatrixOrderAppend), Ok);
            }
            EXPECT_EQ(GdipDrawImageRectRectI(
                          context.graphics, image.get(), 0, 0, 16, 1, 0, 0, 2, 1, UnitPixel, nullptr, nullptr, nullptr),
                Ok);
            std::vector<ARGB> row(16);
            for (int x = 0; x < 16; ++x)
                EXPECT_EQ(GdipBitmapGetPixel(target.get(), x, 0, &row[x]), Ok);
            return row;
        };
        const std::vector<ARGB> nearest = draw(InterpolationModeNearestNeighbor);
        const std::vector<ARGB> bilinear = draw(InterpolationModeBilinear);
        const std::vector<ARGB> bicubic = draw(InterpolationModeHighQualityBicubic);
        // Nearest neighbour may produce only the two source colours.
        for (ARGB colour : nearest)
            EXPECT_TRUE(colour == 0xFF000000 || colour == 0xFFFFFFFF) << hex(colour);
        int between = 0;
        for (ARGB colour : bilinear)
            between += colour != 0xFF000000 && colour != 0xFFFFFFFF;
        // At least four pixels must fall between black and white, showing that bilinear blends.
        EXPECT_GE(between, 4);
        EXPECT_NE(bilinear, bicubic);
        EXPECT_NE(nearest, bilinear);
        // The modes that share a filter must give identical rows, which matches the modes reported
        // back in the read-back test.
        EXPECT_EQ(draw(InterpolationModeDefault), bilinear);
        EXPECT_EQ(draw(InterpolationModeLowQuality), bilinear);
        EXPECT_EQ(draw(InterpolationModeHighQualityBilinear), bilinear);
        EXPECT_EQ(draw(InterpolationModeBicubic), bicubic);
        EXPECT_EQ(draw(InterpolationModeHighQuality), bicubic);
    }
}

TEST_F(ImageDrawing, BadArguments)
{
    OwnedBitmap image(2, 2);
    OwnedBitmap target(4, 4);
    Context context(target.get());
    GpBitmap* stale = nullptr;
    // The stale image is created and disposed, so its handle is no longer live.
    ASSERT_EQ(GdipCreateBitmapFromScan0(1, 1, 0, PixelFormat32bppARGB, nullptr, &stale), Ok);
    ASSERT_EQ(GdipDisposeImage(stale), Ok);
    GpSolidFill* brush = nullptr;
    ASSERT_EQ(GdipCreateSolidFill(0xFF000000, &brush), Ok);
    const REAL nan = std::numeric_limits<REAL>::quiet_NaN();
    const struct {
        const char* why;
        GpGraphics* graphics;
        GpImage* image;
        REAL x;
        GpStatus expected;
    } cases[] = {
        {"no context", nullptr, image.get(), 0, InvalidParameter},
        {"no image", context.graphics, nullptr, 0, InvalidParameter},
        {"a disposed image", context.graphics, stale, 0, InvalidParameter},
        {"a brush is no image", context.graphics, reinterpret_cast<GpImage*>(brush), 0, InvalidParameter},
        {"an image is no context", reinterpret_cast<GpGraphics*>(image.get()), image.get(), 0, InvalidParameter},
        {"a coordinate that is no number", context.graphics, image.get(), nan, InvalidParameter},
        {"an infinite coordinate draws nothing", context.graphics, image.get(), std::numeric_limits<REAL>::infinity(),
            Ok},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.why);
        EXPECT_EQ(GdipDrawImage(row.graphics, row.image, row.x, 0), row.expected);
    }
    EXPECT_EQ(GdipDrawImageI(nullptr, image.get(), 0, 0), InvalidParameter);
    EXPECT_EQ(GdipDeleteBrush(brush), Ok);
    // After every call above, each target pixel is expected to read 0.
    EXPECT_TRUE(pixelsAre(target.get(), [](int, int) { return 0u; }));
}

} // namespace
