// The flat routines of brushes.

#include "engine_fixture.h"

#include <gdiplus/flat_api.h>

namespace {

class Brushes : public EngineTest { };

TEST_F(Brushes, ASolidFillKeepsItsColourAndKind)
{
    GpSolidFill* brush = nullptr;
    // The alpha is 0x80 here, and the getter must return exactly the value that was set.
    ASSERT_EQ(GdipCreateSolidFill(0x80123456, &brush), Ok);
    ARGB color = 0;
    EXPECT_EQ(GdipGetSolidFillColor(brush, &color), Ok);
    EXPECT_EQ(color, 0x80123456u);
    EXPECT_EQ(GdipSetSolidFillColor(brush, 0xFFABCDEF), Ok);
    EXPECT_EQ(GdipGetSolidFillColor(brush, &color), Ok);
    EXPECT_EQ(color, 0xFFABCDEFu);
    // The type starts as a different kind, so the check shows that the call wrote it.
    GpBrushType type = BrushTypeLinearGradient;
    EXPECT_EQ(GdipGetBrushType(brush, &type), Ok);
    EXPECT_EQ(type, BrushTypeSolidColor);
    EXPECT_EQ(GdipDeleteBrush(brush), Ok);
}

TEST_F(Brushes, ACloneIsAnIndependentSolidFill)
{
    GpSolidFill* brush = nullptr;
    ASSERT_EQ(GdipCreateSolidFill(0xFF102030, &brush), Ok);
    GpBrush* copy = nullptr;
    // The clone comes back as a GpBrush*. It must be a new handle, not the original returned
    // again.
    ASSERT_EQ(GdipCloneBrush(brush, &copy), Ok);
    ASSERT_NE(copy, brush);
    GpBrushType type = BrushTypeHatchFill;
    EXPECT_EQ(GdipGetBrushType(copy, &type), Ok);
    EXPECT_EQ(type, BrushTypeSolidColor);
    // The brush type was checked as solid just above, so the copy is treated as a solid fill for
    // the set and get calls.
    auto* copiedFill = reinterpret_cast<GpSolidFill*>(copy);
    EXPECT_EQ(GdipSetSolidFillColor(copiedFill, 0xFF405060), Ok);
    ARGB color = 0;
    EXPECT_EQ(GdipGetSolidFillColor(brush, &color), Ok);
    EXPECT_EQ(color, 0xFF102030u) << "changing the copy leaves the original";
    EXPECT_EQ(GdipGetSolidFillColor(copiedFill, &color), Ok);
    EXPECT_EQ(color, 0xFF405060u);
    EXPECT_EQ(GdipDeleteBrush(brush), Ok);
    EXPECT_EQ(GdipDeleteBrush(copy), Ok);
}

TEST_F(Brushes, BadArgumentsAreRefused)
{
    GpSolidFill* brush = nullptr;
    ASSERT_EQ(GdipCreateSolidFill(0xFF102030, &brush), Ok);
    // The stale handle was created and deleted, so it no longer refers to a live brush.
    GpSolidFill* stale = nullptr;
    ASSERT_EQ(GdipCreateSolidFill(0xFF000000, &stale), Ok);
    ASSERT_EQ(GdipDeleteBrush(stale), Ok);
    GpMatrix* matrix = nullptr;
    ASSERT_EQ(GdipCreateMatrix(&matrix), Ok);
    // A matrix handle passed as a fill or a brush is an object of the wrong kind, and every
    // routine must refuse it.
    auto* matrixAsFill = reinterpret_cast<GpSolidFill*>(matrix);
    auto* matrixAsBrush = reinterpret_cast<GpBrush*>(matrix);
    // These sentinel out-values are checked after the refusals, to show that no refused call wrote
    // through its out-pointer.
    ARGB color = 7;
    GpBrushType type = BrushTypeTextureFill;
    GpBrush* copy = nullptr;

    // Every call runs while the array is initialised, in the listed order. Deleting the stale
    // brush a second time is one of the refusals.
    const GpStatus refusals[] = {
        GdipCreateSolidFill(0xFF000000, nullptr),
        GdipSetSolidFillColor(nullptr, 0xFF000000),
        GdipSetSolidFillColor(stale, 0xFF000000),
        GdipSetSolidFillColor(matrixAsFill, 0xFF000000),
        GdipGetSolidFillColor(brush, nullptr),
        GdipGetSolidFillColor(stale, &color),
        GdipGetBrushType(brush, nullptr),
        GdipGetBrushType(matrixAsBrush, &type),
        GdipCloneBrush(stale, &copy),
        GdipCloneBrush(brush, nullptr),
        GdipDeleteBrush(stale),
        GdipDeleteBrush(matrixAsBrush),
    };
    for (std::size_t index = 0; index < std::size(refusals); ++index) {
        // The traced index identifies which listed call failed.
        SCOPED_TRACE(index);
        EXPECT_EQ(refusals[index], InvalidParameter);
    }
    EXPECT_EQ(color, 7u);
    EXPECT_EQ(type, BrushTypeTextureFill);
    EXPECT_EQ(copy, nullptr);
    EXPECT_EQ(GdipGetSolidFillColor(brush, &color), Ok);
    EXPECT_EQ(color, 0xFF102030u) << "no refused call changed the brush";
    // This is cleanup only, so the results are not checked.
    GdipDeleteMatrix(matrix);
    GdipDeleteBrush(brush);
}

} // namespace
