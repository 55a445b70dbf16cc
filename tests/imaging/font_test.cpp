// Font: made from a family name through a temporary family that is deleted
// again, whatever happened.

#include "font.h"

#include "fake_fixture.h"

#include <gmock/gmock.h>

namespace quillory::testing {
namespace {

using ::testing::ElementsAre;

// The lookup hands out FamilyHandle only while familyStatus is Ok. Otherwise it writes nothing, so
// the family GdipCreateFont receives is whatever value Font itself started with.
class FontTest : public FakeTest {
protected:
    FontTest()
    {
        fake.on.GdipCreateFontFamilyFromName = [this](const WCHAR*, GpFontCollection*, GpFontFamily** family) {
            if (familyStatus == Ok)
                *family = static_cast<GpFontFamily*>(FamilyHandle);
            return familyStatus;
        };
    }

    const Handle FamilyHandle = FakeHandle(0xFA);
    // Tests set this to make the lookup refuse.
    GpStatus familyStatus = Ok;
};

TEST_F(FontTest, CreateFromFamilyNameLooksTheFamilyUpMakesTheFontAndDeletesTheFamily)
{
    Font font;
    // The em size is computed once here and compared exactly with what GdipCreateFont receives.
    const float emSize = static_cast<float>(static_cast<float>(230 / 1080.0) * 70.0);
    EXPECT_TRUE(font.CreateFromFamilyName("Noto Sans CJK SC", emSize, FontStyleRegular, UnitPoint));
    EXPECT_EQ(LastStatus, Ok);
    EXPECT_THAT(
        fake.RoutinesCalled(), ElementsAre("GdipCreateFontFamilyFromName", "GdipCreateFont", "GdipDeleteFontFamily"));

    const auto lookup = OnlyCall("GdipCreateFontFamilyFromName");
    EXPECT_EQ(lookup.arguments[0].text, u"Noto Sans CJK SC");
    EXPECT_EQ(lookup.arguments[1].pointer, nullptr) << "an empty collection: the installed fonts";

    const auto create = OnlyCall("GdipCreateFont");
    ASSERT_EQ(create.arguments.size(), 5u);
    EXPECT_EQ(PointerArgument(create, 0), FamilyHandle);
    EXPECT_EQ(create.arguments[1].real, emSize);
    EXPECT_EQ(create.arguments[2].integer, FontStyleRegular) << "style";
    EXPECT_EQ(create.arguments[3].integer, UnitPoint) << "unit: points";
    EXPECT_EQ(font.GetNativeHandle(), FakeHandle(fake.LastHandleIssued()));

    // The temporary family is deleted after the font is made, using the handle the lookup gave.
    EXPECT_EQ(PointerArgument(OnlyCall("GdipDeleteFontFamily"), 0), FamilyHandle);
}

TEST_F(FontTest, StyleAndUnitLeftOutCountAsZero)
{
    Font font;
    // 12.5 is exact in float, so the comparison with a double below is exact.
    font.CreateFromFamilyName("DejaVu Sans", 12.5f);
    const auto create = OnlyCall("GdipCreateFont");
    EXPECT_EQ(create.arguments[1].real, 12.5);
    EXPECT_EQ(create.arguments[2].integer, FontStyleRegular);
    EXPECT_EQ(create.arguments[3].integer, UnitWorld);
}

// With the lookup refused, GdipCreateFont still runs, with a null family. Its own status, not
// FontFamilyNotFound, ends in LastStatus, and no delete is made because no family was taken.
TEST_F(FontTest, AnUnknownNamePassesANullFamilyAndReportsThePlatformsAnswer)
{
    familyStatus = FontFamilyNotFound;
    fake.SetStatus("GdipCreateFont", InvalidParameter);
    Font font;
    EXPECT_FALSE(font.CreateFromFamilyName("No Such Family", 70, FontStyleRegular, UnitPoint));
    EXPECT_EQ(LastStatus, InvalidParameter);
    EXPECT_EQ(PointerArgument(OnlyCall("GdipCreateFont"), 0), nullptr);
    EXPECT_EQ(font.GetNativeHandle(), nullptr) << "an empty font stays empty";
    EXPECT_TRUE(fake.CallsTo("GdipDeleteFontFamily").empty()) << "there is no family to delete";
}

// In both cases the result and LastStatus follow GdipCreateFont alone, and the family is deleted
// exactly once.
TEST_F(FontTest, TheFontCreationsStatusIsTheAnswerNotTheFamilyRelease)
{
    struct Case {
        const char* why;
        GpStatus fontStatus;
        GpStatus releaseStatus;
    };
    const Case cases[] = {
        {"the font refused, the family released", FontStyleNotFound, Ok},
        {"the font made, the family release refused", Ok, InvalidParameter},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.why);
        fake.ClearCalls();
        fake.SetStatus("GdipCreateFont", each.fontStatus);
        fake.SetStatus("GdipDeleteFontFamily", each.releaseStatus);
        Font font;
        EXPECT_EQ(font.CreateFromFamilyName("DejaVu Sans", 10, FontStyleRegular, UnitPoint), each.fontStatus == Ok);
        EXPECT_EQ(LastStatus, each.fontStatus);
        EXPECT_EQ(fake.CallsTo("GdipDeleteFontFamily").size(), 1u) << "the family is deleted whatever happened";
    }
}

// A refused creation leaves the held handle in place and deletes nothing. The handle is cleared by
// hand before the font leaves scope.
TEST_F(FontTest, CreatingOverAHeldFontDoesNotReleaseIt)
{
    Font font;
    font.SetNativeHandle(FakeHandle(0xF1));
    fake.SetStatus("GdipCreateFont", InvalidParameter);
    EXPECT_FALSE(font.CreateFromFamilyName("DejaVu Sans", 10));
    EXPECT_EQ(font.GetNativeHandle(), FakeHandle(0xF1));
    EXPECT_TRUE(fake.CallsTo("GdipDeleteFont").empty());
    font.SetNativeHandle(nullptr);
}

} // namespace
} // namespace quillory::testing
