#include "engine_fixture.h"
#include "text_objects.h"

#include <cmath>
#include <list>
#include <limits>

namespace {

using text_test::familyName;
using text_test::OwnedFamily;
using text_test::OwnedFont;
using text_test::wide;

class FontRoutines : public EngineTest {
protected:
    // Looks up a family and stores its holder in families_, so the returned raw handle lives as
    // long as the fixture. A failed lookup records a test failure, and the handle is returned as
    // the call left it.
    GpFontFamily* family(const std::u16string& name)
    {
        families_.emplace_back();
        EXPECT_EQ(GdipCreateFontFamilyFromName(wide(name), nullptr, &families_.back().handle), Ok);
        return families_.back().handle;
    }

private:
    // A list so that adding holders never moves the earlier ones; each stays at a fixed address
    // and is never moved or copied.
    std::list<OwnedFamily> families_;
};

// One creation attempt and the status it must give; a null family means no lookup is made.
struct CreationCase {
    const char* why;
    const char16_t* family; // null passes a null family
    REAL emSize;
    INT style;
    INT unit;
    GpStatus status;
};

// Accepted units are point, pixel, inch, document and millimetre; world, display and values
// outside the enumeration are refused. The size must be positive and finite, so zero, negatives,
// NaN and infinity all fail. Only the four style bits are allowed, in any mix. A bold or italic
// the family has no face for gives FontStyleNotFound, while underline and strikeout need no face.
TEST_F(FontRoutines, CreationArguments)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    const CreationCase cases[] = {
        {"the renderer's font", u"DejaVu Sans", 14.907407f, FontStyleRegular, UnitPoint, Ok},
        {"pixels", u"DejaVu Sans", 16, FontStyleRegular, UnitPixel, Ok},
        {"inches", u"DejaVu Sans", 0.5f, FontStyleRegular, UnitInch, Ok},
        {"document units", u"DejaVu Sans", 50, FontStyleRegular, UnitDocument, Ok},
        {"millimetres", u"DejaVu Sans", 5, FontStyleRegular, UnitMillimeter, Ok},
        {"a tiny size", u"DejaVu Sans", 0.01f, FontStyleRegular, UnitPoint, Ok},
        {"world units are refused", u"DejaVu Sans", 12, FontStyleRegular, UnitWorld, InvalidParameter},
        {"display units are refused", u"DejaVu Sans", 12, FontStyleRegular, UnitDisplay, InvalidParameter},
        {"a unit past the enumeration", u"DejaVu Sans", 12, FontStyleRegular, UnitMillimeter + 1, InvalidParameter},
        {"a negative unit", u"DejaVu Sans", 12, FontStyleRegular, -1, InvalidParameter},
        {"size zero", u"DejaVu Sans", 0, FontStyleRegular, UnitPoint, InvalidParameter},
        {"a negative size", u"DejaVu Sans", -12, FontStyleRegular, UnitPoint, InvalidParameter},
        {"a NaN size", u"DejaVu Sans", nan, FontStyleRegular, UnitPoint, InvalidParameter},
        {"an infinite size", u"DejaVu Sans", infinity, FontStyleRegular, UnitPoint, InvalidParameter},
        {"bold", u"DejaVu Sans", 12, FontStyleBold, UnitPoint, Ok},
        {"bold italic underlined struck out", u"DejaVu Sans", 12,
            FontStyleBold | FontStyleItalic | FontStyleUnderline | FontStyleStrikeout, UnitPoint, Ok},
        {"a style bit the enumeration lacks", u"DejaVu Sans", 12, 16, UnitPoint, InvalidParameter},
        {"a negative style", u"DejaVu Sans", 12, -1, UnitPoint, InvalidParameter},
        {"CJK bold", u"Noto Sans CJK SC", 12, FontStyleBold, UnitPoint, Ok},
        {"a family with no italic face", u"Noto Sans CJK SC", 12, FontStyleItalic, UnitPoint, FontStyleNotFound},
        {"a family with one regular face, regular", u"DejaVu Math TeX Gyre", 12, FontStyleRegular, UnitPoint, Ok},
        {"the same, underlined", u"DejaVu Math TeX Gyre", 12, FontStyleUnderline, UnitPoint, Ok},
        {"the same, bold", u"DejaVu Math TeX Gyre", 12, FontStyleBold, UnitPoint, FontStyleNotFound},
        {"a null family, as a failed lookup leaves it", nullptr, 12, FontStyleRegular, UnitPoint, InvalidParameter},
    };
    for (const CreationCase& row : cases) {
        SCOPED_TRACE(row.why);
        // A null-family row skips the fixture, so nothing is looked up for it.
        GpFontFamily* from = row.family ? family(row.family) : nullptr;
        OwnedFont font;
        EXPECT_EQ(GdipCreateFont(from, row.emSize, row.style, row.unit, &font.handle), row.status);
        // A handle comes out exactly when the status is Ok; a refusal must leave the output null.
        EXPECT_EQ(font.handle != nullptr, row.status == Ok);
    }
}

// The handle of a real font, passed where a family belongs, must be detected and refused.
TEST_F(FontRoutines, RefusesHandlesThatAreNoFamily)
{
    OwnedFont font;
    ASSERT_EQ(GdipCreateFont(family(u"DejaVu Sans"), 12, FontStyleRegular, UnitPoint, &font.handle), Ok);
    GpFont* other = nullptr;
    // A font is not a family.
    EXPECT_EQ(GdipCreateFont(reinterpret_cast<GpFontFamily*>(font.handle), 12, FontStyleRegular, UnitPoint, &other),
        InvalidParameter);
    // A null output pointer is refused even when the family is genuine.
    EXPECT_EQ(GdipCreateFont(family(u"DejaVu Sans"), 12, 0, 3, nullptr), InvalidParameter);
    // The refused call with a font as its family must not have written to other.
    EXPECT_EQ(other, nullptr);
}

// A font must hold everything it needs from its family, since the family is deleted before any
// query. Afterwards, size, pixel height and even a new family handle still work.
TEST_F(FontRoutines, AFontKeepsWorkingAfterItsFamilyIsDeleted)
{
    GpFontFamily* temporary = nullptr;
    ASSERT_EQ(GdipCreateFontFamilyFromName(wide(u"Noto Sans CJK SC"), nullptr, &temporary), Ok);
    OwnedFont font;
    ASSERT_EQ(GdipCreateFont(temporary, 20, FontStyleBold, UnitPixel, &font.handle), Ok);
    ASSERT_EQ(GdipDeleteFontFamily(temporary), Ok);

    REAL size = 0;
    EXPECT_EQ(GdipGetFontSize(font.handle, &size), Ok);
    EXPECT_EQ(size, 20);
    REAL height = 0;
    EXPECT_EQ(GdipGetFontHeightGivenDPI(font.handle, 96, &height), Ok);
    // 20 pixels of em at 1448/1000 give a line height of 28.96 pixels; the 96 dpi plays no part
    // for a pixel font.
    EXPECT_FLOAT_EQ(height, 20 * 1448 / 1000.0f);
    OwnedFamily family;
    ASSERT_EQ(GdipGetFamily(font.handle, &family.handle), Ok);
    EXPECT_EQ(familyName(family.handle), u"Noto Sans CJK SC");
}

// Size, unit and style come back exactly as given, from the original and from its clone alike.
TEST_F(FontRoutines, GivesBackWhatItWasMadeWith)
{
    OwnedFont font;
    ASSERT_EQ(
        GdipCreateFont(family(u"DejaVu Sans"), 14.907407f, FontStyleBold | FontStyleUnderline, UnitPoint, &font.handle),
        Ok);
    OwnedFont clone;
    ASSERT_EQ(GdipCloneFont(font.handle, &clone.handle), Ok);
    ASSERT_NE(clone.handle, font.handle);
    for (GpFont* each : {font.handle, clone.handle}) {
        REAL size = 0;
        // -1 matches no unit and no style, so a getter that writes nothing fails the comparison.
        GpUnit unit = -1;
        INT style = -1;
        EXPECT_EQ(GdipGetFontSize(each, &size), Ok);
        EXPECT_EQ(GdipGetFontUnit(each, &unit), Ok);
        EXPECT_EQ(GdipGetFontStyle(each, &style), Ok);
        EXPECT_EQ(size, 14.907407f);
        EXPECT_EQ(unit, UnitPoint);
        EXPECT_EQ(style, FontStyleBold | FontStyleUnderline);
    }
}

// pixelsPerEm is the em size in pixels at dpi; the expected height scales it by the line spacing
// over the em.
struct HeightCase {
    const char* why;
    REAL emSize;
    INT unit;
    REAL dpi;
    REAL pixelsPerEm;
};

TEST_F(FontRoutines, LineHeightFollowsTheUnitAndResolution)
{
    // DejaVu Sans: line spacing 2384 per 2048 units of em.
    const HeightCase cases[] = {
        {"12 points at 96 dpi are 16 pixels", 12, UnitPoint, 96, 16},
        {"12 points at 192 dpi are 32 pixels", 12, UnitPoint, 192, 32},
        {"pixels ignore the resolution", 16, UnitPixel, 300, 16},
        {"a sixth of an inch at 96 dpi", 1.0f / 6, UnitInch, 96, 16},
        {"millimetres", 25.4f, UnitMillimeter, 96, 96},
        {"document units", 50, UnitDocument, 96, 16},
    };
    for (const HeightCase& row : cases) {
        SCOPED_TRACE(row.why);
        OwnedFont font;
        ASSERT_EQ(GdipCreateFont(family(u"DejaVu Sans"), row.emSize, FontStyleRegular, row.unit, &font.handle), Ok);
        REAL height = 0;
        EXPECT_EQ(GdipGetFontHeightGivenDPI(font.handle, row.dpi, &height), Ok);
        // The tolerance absorbs float rounding in the unit conversions, such as the inexact 1/6.
        EXPECT_NEAR(height, row.pixelsPerEm * 2384 / 2048, 1e-4);
    }
}

// With no graphics the height stays in the font's own unit: 12 * 2384 / 2048 = 13.96875 points. A
// zero dpi and a null output are refused.
TEST_F(FontRoutines, HeightWithoutAContextIsInTheFontsUnit)
{
    OwnedFont font;
    ASSERT_EQ(GdipCreateFont(family(u"DejaVu Sans"), 12, FontStyleRegular, UnitPoint, &font.handle), Ok);
    REAL height = 0;
    EXPECT_EQ(GdipGetFontHeight(font.handle, nullptr, &height), Ok);
    EXPECT_FLOAT_EQ(height, 12.0f * 2384 / 2048);
    EXPECT_EQ(GdipGetFontHeightGivenDPI(font.handle, 0, &height), InvalidParameter);
    EXPECT_EQ(GdipGetFontHeightGivenDPI(font.handle, 96, nullptr), InvalidParameter);
    EXPECT_EQ(GdipGetFontHeight(nullptr, nullptr, &height), InvalidParameter);
}

// The bitmap's 144 dpi turns 12 points into 24 pixels of em, for a height of 24 * 2384 / 2048 =
// 27.9375.
TEST_F(FontRoutines, HeightOnABitmapUsesItsResolution)
{
    GpBitmap* bitmap = nullptr;
    ASSERT_EQ(GdipCreateBitmapFromScan0(4, 4, 0, PixelFormat32bppARGB, nullptr, &bitmap), Ok);
    ASSERT_EQ(GdipBitmapSetResolution(bitmap, 144, 144), Ok);
    GpGraphics* graphics = nullptr;
    ASSERT_EQ(GdipGetImageGraphicsContext(bitmap, &graphics), Ok);
    OwnedFont font;
    ASSERT_EQ(GdipCreateFont(family(u"DejaVu Sans"), 12, FontStyleRegular, UnitPoint, &font.handle), Ok);
    REAL height = 0;
    EXPECT_EQ(GdipGetFontHeight(font.handle, graphics, &height), Ok);
    EXPECT_FLOAT_EQ(height, 24.0f * 2384 / 2048);
    // The context is released before the image it draws into.
    GdipDeleteGraphics(graphics);
    GdipDisposeImage(bitmap);
}

// A deleted font must be recognised by later calls: a second delete and a size query are both
// refused.
TEST_F(FontRoutines, DeletingTwiceIsRefusedNotACrash)
{
    GpFont* font = nullptr;
    ASSERT_EQ(GdipCreateFont(family(u"DejaVu Sans"), 12, FontStyleRegular, UnitPoint, &font), Ok);
    EXPECT_EQ(GdipDeleteFont(font), Ok);
    EXPECT_EQ(GdipDeleteFont(font), InvalidParameter);
    REAL size = 0;
    EXPECT_EQ(GdipGetFontSize(font, &size), InvalidParameter);
}

} // namespace
