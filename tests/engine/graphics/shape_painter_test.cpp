// Fills through world transforms and smoothing: which pixels an aliased
// rotated fill covers, how antialiased edges blend, the pixel formats cairo
// draws in, and the axis-aligned fills the compositor keeps.

#include "engine_fixture.h"
#include "raster/pixel_expectations.h"

#include <gdiplus/flat_api.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

using raster_test::hex;
using raster_test::OwnedBitmap;
using raster_test::pixelIs;
using raster_test::pixelsAre;

struct Vertex {
    double x;
    double y;
};

// Where a world rectangle lands, computed here independently of the engine:
// turned by `degrees` about the origin (clockwise on the y-down device),
// then scaled, then moved.
struct Placement {
    double degrees;
    double scaleX;
    double scaleY;
    double moveX;
    double moveY;

    Vertex map(double x, double y) const
    {
        const double radians = degrees * std::numbers::pi / 180;
        const double turnedX = x * std::cos(radians) - y * std::sin(radians);
        const double turnedY = x * std::sin(radians) + y * std::cos(radians);
        return Vertex{turnedX * scaleX + moveX, turnedY * scaleY + moveY};
    }
};

struct WorldRect {
    REAL x, y, width, height;
};

std::vector<Vertex> deviceQuad(const WorldRect& rect, const Placement& placement)
{
    return {placement.map(rect.x, rect.y), placement.map(rect.x + rect.width, rect.y),
        placement.map(rect.x + rect.width, rect.y + rect.height), placement.map(rect.x, rect.y + rect.height)};
}

// Crossing-number test with half-open edges: a point on a left or top edge
// is inside, on a right or bottom edge outside.
bool inside(const std::vector<Vertex>& polygon, double x, double y)
{
    bool result = false;
    for (std::size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
        const Vertex& a = polygon[i];
        const Vertex& b = polygon[j];
        if ((a.y > y) != (b.y > y)) {
            const double crossing = a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y);
            if (x < crossing)
                result = !result;
        }
    }
    return result;
}

double distanceToEdges(const std::vector<Vertex>& polygon, double x, double y)
{
    double nearest = HUGE_VAL;
    for (std::size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
        const Vertex& a = polygon[j];
        const Vertex& b = polygon[i];
        const double dx = b.x - a.x;
        const double dy = b.y - a.y;
        const double t = std::clamp(((x - a.x) * dx + (y - a.y) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
        nearest = std::min(nearest, std::hypot(x - (a.x + t * dx), y - (a.y + t * dy)));
    }
    return nearest;
}

// The share of pixel (x, y), the square of side 1 about its centre, inside
// the polygon, sampled on a 16 x 16 grid.
double coverage(const std::vector<Vertex>& polygon, int x, int y)
{
    int hits = 0;
    for (int row = 0; row < 16; ++row) {
        for (int column = 0; column < 16; ++column)
            hits += inside(polygon, x - 0.5 + (column + 0.5) / 16, y - 0.5 + (row + 0.5) / 16);
    }
    return hits / 256.0;
}

// A context on a bitmap with a brush, the world transform set by the
// interface's own steps (turn, scale, move, each appended).
class Drawing {
public:
    Drawing(GpBitmap* bitmap, const Placement& placement, SmoothingMode smoothing = SmoothingModeNone)
    {
        EXPECT_EQ(GdipGetImageGraphicsContext(bitmap, &graphics_), Ok);
        EXPECT_EQ(GdipCreateSolidFill(0xFF000000, &brush_), Ok);
        EXPECT_EQ(GdipSetSmoothingMode(graphics_, smoothing), Ok);
        EXPECT_EQ(GdipRotateWorldTransform(graphics_, static_cast<REAL>(placement.degrees), MatrixOrderAppend), Ok);
        EXPECT_EQ(GdipScaleWorldTransform(graphics_, static_cast<REAL>(placement.scaleX),
                      static_cast<REAL>(placement.scaleY), MatrixOrderAppend),
            Ok);
        EXPECT_EQ(GdipTranslateWorldTransform(graphics_, static_cast<REAL>(placement.moveX),
                      static_cast<REAL>(placement.moveY), MatrixOrderAppend),
            Ok);
    }
    ~Drawing()
    {
        GdipDeleteGraphics(graphics_);
        GdipDeleteBrush(brush_);
    }
    Drawing(const Drawing&) = delete;
    Drawing& operator=(const Drawing&) = delete;

    GpStatus fill(ARGB color, const WorldRect& rect)
    {
        EXPECT_EQ(GdipSetSolidFillColor(brush_, color), Ok);
        return GdipFillRectangle(graphics_, brush_, rect.x, rect.y, rect.width, rect.height);
    }
    // Fills the whole bitmap under the identity, as a background.
    void background(ARGB color)
    {
        GpMatrix* saved = nullptr;
        EXPECT_EQ(GdipCreateMatrix(&saved), Ok);
        EXPECT_EQ(GdipGetWorldTransform(graphics_, saved), Ok);
        EXPECT_EQ(GdipResetWorldTransform(graphics_), Ok);
        EXPECT_EQ(fill(color, WorldRect{-1, -1, 1e6f, 1e6f}), Ok);
        EXPECT_EQ(GdipSetWorldTransform(graphics_, saved), Ok);
        GdipDeleteMatrix(saved);
    }
    GpGraphics* graphics() const { return graphics_; }

private:
    GpGraphics* graphics_ = nullptr;
    GpSolidFill* brush_ = nullptr;
};

// Pixel centres at least this far from every edge cannot change sides by
// cairo's 1/256-pixel fixed-point rounding of the vertices.
constexpr double Clearance = 1.0 / 64;

struct AliasedCase {
    const char* why;
    int width;
    int height;
    WorldRect rect;
    Placement placement;
};

const AliasedCase aliasedCases[] = {
    {"30 degrees about a moved origin", 11, 9, {0.2f, 0.3f, 6, 3.4f}, {30, 1, 1, 3.3f, 0.6f}},
    {"45 degrees, a diamond", 10, 10, {-2.6f, -2.3f, 5.2f, 4.4f}, {45, 1, 1, 4.7f, 4.3f}},
    {"a scale stretching across", 9, 6, {0.3f, 0.4f, 2, 2.2f}, {0, 2.5f, 1.7f, 0.1f, 0.2f}},
    {"30 degrees and an uneven scale: a parallelogram", 12, 8, {0.1f, 0.2f, 4, 2}, {30, 2, 1.3f, 2.3f, 0.6f}},
    {"-30 degrees reaching past the left and top edges", 7, 6, {-4.2f, -1.4f, 9, 3.6f}, {-30, 1, 1, 0.7f, 2.9f}},
};

class RotatedFill : public EngineTest { };

TEST_F(RotatedFill, AliasedCoversExactlyThePixelsWhoseCentresAreInside)
{
    const ARGB color = 0xFF12AB34;
    for (const AliasedCase& row : aliasedCases) {
        SCOPED_TRACE(row.why);
        const std::vector<Vertex> quad = deviceQuad(row.rect, row.placement);
        int covered = 0;
        for (int y = 0; y < row.height; ++y) {
            for (int x = 0; x < row.width; ++x) {
                ASSERT_GE(distanceToEdges(quad, x, y), Clearance)
                    << "the fixture puts centre " << x << ", " << y << " too near an edge to decide";
                covered += inside(quad, x, y);
            }
        }
        ASSERT_GT(covered, 3) << "the fixture covers something";
        OwnedBitmap bitmap(row.width, row.height);
        ASSERT_EQ(bitmap.status(), Ok);
        {
            Drawing drawing(bitmap.get(), row.placement);
            EXPECT_EQ(drawing.fill(color, row.rect), Ok);
        }
        EXPECT_TRUE(pixelsAre(bitmap.get(), [&](int x, int y) { return inside(quad, x, y) ? color : 0u; }));
    }
}

struct StatedPixel {
    int x, y;
    ARGB expected;
};

TEST_F(RotatedFill, ThirtyDegreesStatedPixels)
{
    // The first case of the table: a 6 x 3.4 rectangle turned 30 degrees
    // about the world origin, then moved by (3.3, 0.6). Its device corners
    // are (3.32, 0.96), (8.52, 3.96), (6.82, 6.90) and (1.62, 3.90); on row
    // 2 its edges lie at x 2.72 and 5.12.
    const AliasedCase& row = aliasedCases[0];
    OwnedBitmap bitmap(row.width, row.height);
    {
        Drawing drawing(bitmap.get(), row.placement);
        EXPECT_EQ(drawing.fill(0xFF12AB34, row.rect), Ok);
    }
    const StatedPixel pixels[] = {
        {2, 2, 0x00000000},
        {3, 2, 0xFF12AB34},
        {5, 2, 0xFF12AB34},
        {6, 2, 0x00000000},
        {4, 1, 0x00000000}, // above the top corner
        {1, 4, 0x00000000},
        {2, 4, 0xFF12AB34},
        {8, 4, 0xFF12AB34}, // just inside the right corner's row
        {9, 4, 0x00000000},
        {6, 6, 0xFF12AB34},
        {7, 6, 0xFF12AB34},
        {8, 6, 0x00000000},
        {0, 0, 0x00000000},
    };
    for (const StatedPixel& pixel : pixels)
        EXPECT_TRUE(pixelIs(bitmap.get(), pixel.x, pixel.y, pixel.expected));
}

// Checks an antialiased fill of `color` over `background` against the
// polygon: fully covered pixels exact, pixels far outside untouched, and
// pixels about half covered strictly between the two in every channel that
// differs.
void checkAntialiased(
    GpBitmap* bitmap, const std::vector<Vertex>& quad, int width, int height, ARGB color, ARGB background)
{
    int edges = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            SCOPED_TRACE(::testing::Message() << "pixel " << x << ", " << y);
            const double share = coverage(quad, x, y);
            ARGB actual = 0;
            ASSERT_EQ(GdipBitmapGetPixel(bitmap, x, y, &actual), Ok);
            const bool wholly = share == 1 && distanceToEdges(quad, x, y) > 0.75;
            const bool far = share == 0 && distanceToEdges(quad, x, y) > 1.5;
            if (wholly) {
                EXPECT_EQ(hex(actual), hex(color));
            } else if (far) {
                EXPECT_EQ(hex(actual), hex(background));
            } else if (share > 0.2 && share < 0.8) {
                ++edges;
                if ((background >> 24) == 0) {
                    // Over transparency the colour keeps its channels and
                    // coverage becomes alpha. A pixel of alpha 51 or more
                    // (a fifth covered) unpremultiplied from 8-bit
                    // premultiplied channels is within 3 of the colour.
                    EXPECT_GT(actual >> 24, 0u) << hex(actual);
                    EXPECT_LT(actual >> 24, color >> 24) << hex(actual);
                    for (int shift : {16, 8, 0})
                        EXPECT_NEAR((actual >> shift) & 0xFF, (color >> shift) & 0xFF, 3) << hex(actual);
                    continue;
                }
                for (int shift : {24, 16, 8, 0}) {
                    const int low = std::min((color >> shift) & 0xFF, (background >> shift) & 0xFF);
                    const int high = std::max((color >> shift) & 0xFF, (background >> shift) & 0xFF);
                    const int channel = (actual >> shift) & 0xFF;
                    if (low != high) {
                        EXPECT_GT(channel, low) << "channel at bit " << shift << " of " << hex(actual);
                        EXPECT_LT(channel, high) << "channel at bit " << shift << " of " << hex(actual);
                    }
                }
            }
        }
    }
    EXPECT_GT(edges, 4) << "the fixture has edge pixels to check";
}

struct FormatCase {
    PixelFormat format;
    ARGB background;
};

// Straight alpha and other formats are drawn through a copy, PARGB in
// place, RGB as cairo's RGB24; each must come out the same.
const FormatCase formatCases[] = {
    {PixelFormat32bppARGB, 0xFFFFFFFF},
    {PixelFormat32bppARGB, 0x00000000},
    {PixelFormat32bppPARGB, 0xFFFFFFFF},
    {PixelFormat32bppRGB, 0xFFFFFFFF},
    {PixelFormat24bppRGB, 0xFFFFFFFF},
};

TEST_F(RotatedFill, AliasedInEveryDrawnFormat)
{
    const ARGB color = 0xFF2040C0;
    const AliasedCase& row = aliasedCases[0];
    const std::vector<Vertex> quad = deviceQuad(row.rect, row.placement);
    for (const FormatCase& format : formatCases) {
        SCOPED_TRACE(::testing::Message() << "format " << hex(format.format) << " on " << hex(format.background));
        OwnedBitmap bitmap(row.width, row.height, format.format);
        ASSERT_EQ(bitmap.status(), Ok);
        {
            Drawing drawing(bitmap.get(), row.placement);
            drawing.background(format.background);
            EXPECT_EQ(drawing.fill(color, row.rect), Ok);
        }
        EXPECT_TRUE(
            pixelsAre(bitmap.get(), [&](int x, int y) { return inside(quad, x, y) ? color : format.background; }));
    }
}

TEST_F(RotatedFill, AntialiasedInEveryDrawnFormat)
{
    const ARGB color = 0xFF2040C0;
    const int width = 14;
    const int height = 12;
    const WorldRect rect{0, 0, 8, 5};
    const Placement placement{30, 1, 1, 4.2f, 0.9f};
    const std::vector<Vertex> quad = deviceQuad(rect, placement);
    for (const FormatCase& format : formatCases) {
        SCOPED_TRACE(::testing::Message() << "format " << hex(format.format) << " on " << hex(format.background));
        OwnedBitmap bitmap(width, height, format.format);
        ASSERT_EQ(bitmap.status(), Ok);
        {
            Drawing drawing(bitmap.get(), placement, SmoothingModeAntiAlias);
            drawing.background(format.background);
            EXPECT_EQ(drawing.fill(color, rect), Ok);
        }
        checkAntialiased(bitmap.get(), quad, width, height, color, format.background);
    }
}

TEST_F(RotatedFill, TranslucentPixelsTheFillMissesKeepTheirBytes)
{
    // A straight pixel of alpha 3 would not survive a trip through
    // premultiplied form (0x03FF8040 comes back as 0x03FFAA55), so the
    // pixels of the drawn box that the fill misses must not make it.
    const ARGB background = 0x03FF8040;
    const ARGB color = 0xFF2040C0;
    const AliasedCase& row = aliasedCases[0];
    const std::vector<Vertex> quad = deviceQuad(row.rect, row.placement);
    OwnedBitmap bitmap(row.width, row.height);
    {
        Drawing drawing(bitmap.get(), row.placement);
        drawing.background(background);
        EXPECT_EQ(drawing.fill(color, row.rect), Ok);
    }
    EXPECT_TRUE(pixelsAre(bitmap.get(), [&](int x, int y) { return inside(quad, x, y) ? color : background; }));
}

TEST_F(RotatedFill, HugeAndInfiniteRectanglesCoverWhatTheyReach)
{
    const REAL infinity = std::numeric_limits<REAL>::infinity();
    const ARGB color = 0xFF405060;
    struct Case {
        const char* why;
        WorldRect rect;
    };
    const Case cases[] = {
        {"an infinite rectangle", {-1e30f, -1e30f, infinity, infinity}},
        {"a rectangle past cairo's fixed-point range", {-3e7f, -3e7f, 6e7f, 6e7f}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.why);
        OwnedBitmap bitmap(5, 4);
        {
            Drawing drawing(bitmap.get(), Placement{30, 1, 1, 2, 2});
            EXPECT_EQ(drawing.fill(color, row.rect), Ok);
        }
        EXPECT_TRUE(pixelsAre(bitmap.get(), [&](int, int) { return color; }));
    }
}

TEST_F(RotatedFill, ALargeBitmapIsDrawnInTiles)
{
    // Wider than a tile, so the fill crosses a tile seam, which must not
    // show. The band's edges drift by less than half a pixel along it and
    // stay clear of every centre.
    const int width = 2600;
    const int height = 3;
    const WorldRect rect{0, 0.3f, 2590, 1.2f};
    const Placement placement{0.01, 1, 1, 5.3f, 0};
    const std::vector<Vertex> quad = deviceQuad(rect, placement);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            ASSERT_GE(distanceToEdges(quad, x, y), Clearance) << "centre " << x << ", " << y;
    }
    OwnedBitmap bitmap(width, height, PixelFormat32bppPARGB);
    {
        Drawing drawing(bitmap.get(), placement);
        EXPECT_EQ(drawing.fill(0xFF010203, rect), Ok);
    }
    EXPECT_TRUE(pixelsAre(bitmap.get(), [&](int x, int y) { return inside(quad, x, y) ? 0xFF010203u : 0u; }));
    EXPECT_TRUE(pixelIs(bitmap.get(), 2300, 1, 0xFF010203)) << "past the seam";
}

// Fills the compositor keeps: axis-aligned, aliased or with edges on pixel
// boundaries. Their pixels are exactly today's.
struct AxisAlignedCase {
    const char* why;
    SmoothingMode smoothing;
    PixelOffsetMode offset;
    REAL degrees;
    WorldRect rect;
    // The pixels covered: left <= x < right, top <= y < bottom.
    int left, top, right, bottom;
};

class AxisAlignedFill : public EngineTest { };

TEST_F(AxisAlignedFill, KeepsExactPixels)
{
    const AxisAlignedCase cases[] = {
        {"one inner pixel", SmoothingModeNone, PixelOffsetModeDefault, 0, {2, 1, 1, 1}, 2, 1, 3, 2},
        {"pixel centres inside a half-pixel rectangle", SmoothingModeNone, PixelOffsetModeDefault, 0,
            {0.5f, 0.5f, 2, 2}, 1, 1, 3, 3},
        {"half-pixel offset moves the centres", SmoothingModeNone, PixelOffsetModeHalf, 0, {0.5f, 0.5f, 2, 2}, 0, 0, 2,
            2},
        {"a thin rectangle missing every centre", SmoothingModeDefault, PixelOffsetModeNone, 0, {0.2f, 0, 0.6f, 4}, 0,
            0, 0, 0},
        {"antialiased, edges on pixel boundaries", SmoothingModeAntiAlias, PixelOffsetModeNone, 0, {0.5f, 1.5f, 2, 1},
            1, 2, 3, 3},
        {"antialiased with a half-pixel offset, integer edges", SmoothingModeHighQuality, PixelOffsetModeHighQuality, 0,
            {1, 0, 2, 3}, 1, 0, 3, 3},
        {"a quarter turn stays exact: x becomes -y", SmoothingModeNone, PixelOffsetModeDefault, 90, {0, -3, 3, 2}, 1, 0,
            3, 3},
        {"half a turn stays exact", SmoothingModeAntiAlias, PixelOffsetModeHalf, 180, {-3, -2, 2, 1}, 1, 1, 3, 2},
    };
    const ARGB color = 0xFF12AB34;
    for (const AxisAlignedCase& row : cases) {
        SCOPED_TRACE(row.why);
        OwnedBitmap bitmap(4, 4);
        {
            Drawing drawing(bitmap.get(), Placement{0, 1, 1, 0, 0}, row.smoothing);
            EXPECT_EQ(GdipSetPixelOffsetMode(drawing.graphics(), row.offset), Ok);
            EXPECT_EQ(GdipRotateWorldTransform(drawing.graphics(), row.degrees, MatrixOrderPrepend), Ok);
            EXPECT_EQ(drawing.fill(color, row.rect), Ok);
        }
        EXPECT_TRUE(pixelsAre(bitmap.get(), [&](int x, int y) {
            return x >= row.left && x < row.right && y >= row.top && y < row.bottom ? color : 0u;
        }));
    }
}

TEST_F(AxisAlignedFill, AntialiasedEdgesInsidePixelsBlendHalf)
{
    // With the default pixel offset, pixel 0 spans -0.5 to 0.5: a
    // rectangle from 0 to 2 covers half of pixels 0 and 2 and all of 1.
    OwnedBitmap bitmap(4, 1);
    {
        Drawing drawing(bitmap.get(), Placement{0, 1, 1, 0, 0}, SmoothingModeAntiAlias);
        EXPECT_EQ(drawing.fill(0xFF000000, WorldRect{0, -1, 2, 3}), Ok);
    }
    EXPECT_TRUE(pixelIs(bitmap.get(), 1, 0, 0xFF000000));
    EXPECT_TRUE(pixelIs(bitmap.get(), 3, 0, 0x00000000));
    for (int x : {0, 2}) {
        ARGB pixel = 0;
        ASSERT_EQ(GdipBitmapGetPixel(bitmap.get(), x, 0, &pixel), Ok);
        EXPECT_NEAR(static_cast<int>(pixel >> 24), 128, 2) << "pixel " << x << " is " << hex(pixel);
        EXPECT_EQ(pixel & 0x00FFFFFF, 0u);
    }
}

TEST_F(AxisAlignedFill, SeveralRectanglesAtOnce)
{
    OwnedBitmap bitmap(5, 3);
    GpGraphics* graphics = nullptr;
    GpSolidFill* brush = nullptr;
    ASSERT_EQ(GdipGetImageGraphicsContext(bitmap.get(), &graphics), Ok);
    ASSERT_EQ(GdipCreateSolidFill(0xFF0A0B0C, &brush), Ok);
    const GpRectF reals[] = {{0, 0, 1, 1}, {3, 1, 2, 2}};
    const GpRect integers[] = {{1, 2, 1, 1}};
    const GpRectF withNaN[] = {{0, 1, 1, 1}, {0, std::numeric_limits<REAL>::quiet_NaN(), 1, 1}};
    EXPECT_EQ(GdipFillRectangles(graphics, brush, reals, 2), Ok);
    EXPECT_EQ(GdipFillRectanglesI(graphics, brush, integers, 1), Ok);
    EXPECT_EQ(GdipFillRectangles(graphics, brush, withNaN, 2), InvalidParameter);
    EXPECT_EQ(GdipFillRectangles(graphics, brush, nullptr, 1), InvalidParameter);
    EXPECT_EQ(GdipFillRectangles(graphics, brush, reals, 0), InvalidParameter);
    EXPECT_EQ(GdipFillRectanglesI(graphics, brush, integers, -1), InvalidParameter);
    EXPECT_EQ(GdipFillRectanglesI(graphics, nullptr, integers, 1), InvalidParameter);
    GdipDeleteBrush(brush);
    GdipDeleteGraphics(graphics);
    const char* picture[] = {
        "#....",
        "...##",
        ".#.##",
    };
    EXPECT_TRUE(pixelsAre(bitmap.get(), [&](int x, int y) { return picture[y][x] == '#' ? 0xFF0A0B0Cu : 0u; }))
        << "a refused list draws none of its rectangles";
}

class UntransformableDrawing : public EngineTest { };

// Images under a rotation go to cairo: the turned square covers a pixel
// well inside it and leaves the top-right corner alone.
TEST_F(UntransformableDrawing, ImagesUnderARotationAreDrawn)
{
    OwnedBitmap target(6, 6);
    OwnedBitmap source(4, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            ASSERT_EQ(GdipBitmapSetPixel(source.get(), x, y, 0xFFFF0000), Ok);
    Drawing drawing(target.get(), Placement{30, 1, 1, 0, 0});
    EXPECT_EQ(GdipDrawImageRectRect(
                  drawing.graphics(), source.get(), 0, 0, 4, 4, 0, 0, 4, 4, UnitPixel, nullptr, nullptr, nullptr),
        Ok);
    EXPECT_TRUE(pixelIs(target.get(), 1, 2, 0xFFFF0000));
    EXPECT_TRUE(pixelIs(target.get(), 5, 0, 0x00000000));
}

} // namespace
