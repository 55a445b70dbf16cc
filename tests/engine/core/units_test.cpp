/*
 * Tests two unit helpers: isFontUnit and pixelsPerUnit, which gives how many pixels one unit spans
 * at a target resolution. The tests expect pixel, point, inch, document and millimetre to count as
 * font units, and world, display and values out of range not to. They also expect world, display
 * and pixel to count as one pixel each on a bitmap.
 */
#include "core/units.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using engine::isFontUnit;
using engine::pixelsPerUnit;

// One conversion row: a size in unit at dpi must come to pixels.
struct UnitCase {
    const char* why;
    GpUnit unit;
    float size;
    float dpi;
    float pixels;
};

TEST(Units, ConvertSizesToPixelsAtTheTargetResolution)
{
    // Points are 1/72 inch, so 12 pt at 96 dpi is 12 × 96 / 72 = 16 pixels. Likewise 14.907407 ×
    // 96 / 72 = 19.876543.
    const UnitCase cases[] = {
        {"12 points at 96 dpi are 16 pixels", UnitPoint, 12, 96, 16},
        {"72 points are an inch", UnitPoint, 72, 150, 150},
        {"the renderer's preview size", UnitPoint, 14.907407f, 96, 19.876543f},
        {"pixels stay pixels whatever the resolution", UnitPixel, 20, 300, 20},
        {"an inch is the resolution", UnitInch, 1.5f, 96, 144},
        {"a document unit is 1/300 inch", UnitDocument, 300, 96, 96},
        {"a millimetre is 1/25.4 inch", UnitMillimeter, 25.4f, 96, 96},
    };
    for (const UnitCase& row : cases) {
        SCOPED_TRACE(row.why);
        EXPECT_TRUE(isFontUnit(row.unit));
        // The 1e-3 tolerance absorbs float rounding in the product.
        EXPECT_NEAR(row.size * pixelsPerUnit(row.unit, row.dpi), row.pixels, 1e-3);
    }
}

TEST(Units, WorldAndDisplayAreNoFontUnits)
{
    // GpUnit takes plain ints here, so out-of-range values such as -1 and 100 can be passed
    // directly.
    for (GpUnit unit : {-1, int{UnitWorld}, int{UnitDisplay}, UnitMillimeter + 1, 100}) {
        SCOPED_TRACE(unit);
        EXPECT_FALSE(isFontUnit(unit));
    }
}

TEST(Units, WorldAndDisplayAreDevicePixelsOnABitmap)
{
    // At any dpi these units are expected to be one pixel each.
    EXPECT_FLOAT_EQ(pixelsPerUnit(UnitWorld, 96), 1);
    EXPECT_FLOAT_EQ(pixelsPerUnit(UnitDisplay, 300), 1);
    EXPECT_FLOAT_EQ(pixelsPerUnit(UnitPixel, 300), 1);
}

} // namespace
