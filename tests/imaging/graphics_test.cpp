// Graphics: opening a context on an image, and the fill, text and image
// operations the renderer draws with.

#include "graphics.h"

#include "bitmap.h"
#include "fake_fixture.h"
#include "font.h"
#include "solid_brush.h"
#include "string_format.h"

#include <gmock/gmock.h>

namespace quillory::testing {
namespace {

using ::testing::ElementsAre;

// Exposes the two handle fields so tests can check that both are set together.
struct GraphicsProbe : Graphics {
    std::vector<Handle> Copies() const { return {NativeHandle, ClassHandle}; }
};

// Objects holding handles the test chose, released by hand so that their
// destruction calls nothing.
class GraphicsTest : public FakeTest {
protected:
    // Distinct handle values let each recorded argument be matched to the object it came from.
    GraphicsTest()
    {
        graphics.SetNativeHandle(FakeHandle(0x6A));
        brush.SetNativeHandle(FakeHandle(0xB4));
        font.SetNativeHandle(FakeHandle(0xF0));
        format.SetNativeHandle(FakeHandle(0x5F));
        picture.SetNativeHandle(FakeHandle(0x1A));
    }
    // Runs before the members' destructors, so the handles are already cleared when those run.
    ~GraphicsTest() override
    {
        for (ImagingObject* object : std::initializer_list<ImagingObject*>{&graphics, &brush, &font, &format, &picture})
            object->SetNativeHandle(nullptr);
    }

    GraphicsProbe graphics;
    SolidBrush brush;
    Font font;
    StringFormat format;
    Bitmap picture;
};

// The image's handle is passed in, and the handle the fake issued ends up in both NativeHandle and
// ClassHandle.
TEST_F(GraphicsTest, GetImageContextPassesTheImageAndTakesTheNewContext)
{
    GraphicsProbe context;
    EXPECT_TRUE(context.GetImageContext(picture));
    EXPECT_EQ(LastStatus, Ok);
    EXPECT_EQ(PointerArgument(OnlyCall("GdipGetImageGraphicsContext"), 0), FakeHandle(0x1A));
    EXPECT_THAT(context.Copies(), ::testing::Each(FakeHandle(fake.LastHandleIssued())));
}

// A refused creation leaves an empty context empty, and leaves a held context at 0x6A in both
// fields without deleting it.
TEST_F(GraphicsTest, AFailedCreationLeavesBothFieldsAtWhatTheHandleHeld)
{
    fake.SetStatus("GdipGetImageGraphicsContext", InvalidParameter);
    GraphicsProbe empty;
    EXPECT_FALSE(empty.GetImageContext(picture));
    EXPECT_EQ(LastStatus, InvalidParameter);
    EXPECT_THAT(empty.Copies(), ::testing::Each(nullptr));

    EXPECT_FALSE(graphics.GetImageContext(picture));
    EXPECT_THAT(graphics.Copies(), ::testing::Each(FakeHandle(0x6A)));
    EXPECT_TRUE(fake.CallsTo("GdipDeleteGraphics").empty()) << "the old context is not released";
}

// FillRectangle passes the context, brush and four floats on unchecked. Refusing negative sizes or
// empty objects is left to the platform, and its status becomes the result.
TEST_F(GraphicsTest, OneCallOperations)
{
    GraphicsProbe empty;
    SolidBrush noBrush;
    const Handle context = FakeHandle(0x6A);
    const Handle solid = FakeHandle(0xB4);
    RunTable({
        {"FillRectangle: the renderer's left column at width 231",
            [&] { return graphics.FillRectangle(brush, 0, 0, 115, 320); }, "GdipFillRectangle",
            {context, solid, 0.0f, 0.0f, 115.0f, 320.0f}, Ok, true},
        {"FillRectangle: and its right column", [&] { return graphics.FillRectangle(brush, 115, 0, 115, 320); },
            "GdipFillRectangle", {context, solid, 115.0f, 0.0f, 115.0f, 320.0f}, Ok, true},
        {"FillRectangle: nothing is checked on this side",
            [&] { return graphics.FillRectangle(brush, -1.5f, 2.25f, -3, 0.1f); }, "GdipFillRectangle",
            {context, solid, -1.5f, 2.25f, -3.0f, 0.1f}, InvalidParameter, false},
        {"FillRectangle with empty objects", [&] { return empty.FillRectangle(noBrush, 0, 0, 1, 1); },
            "GdipFillRectangle", {nullptr, nullptr, 0.0f, 0.0f, 1.0f, 1.0f}, InvalidParameter, false},
        {"GetImageContext on an empty image", [&] { return empty.GetImageContext(Bitmap()); },
            "GdipGetImageGraphicsContext", {nullptr, ExpectedArgument::Any()}, InvalidParameter, false},
    });
}

// Text goes as UTF-16 with its unit count as the length. The arguments come in the order context,
// text, length, font, layout, format, brush.
TEST_F(GraphicsTest, DrawStringPassesTheTextAsUtf16WithItsLengthInThePlatformsOrder)
{
    struct Case {
        const char* why;
        std::string text;
        std::u16string expected;
    };
    const Case cases[] = {
        {"Latin", "Good morning, world", u"Good morning, world"},
        {"Chinese: one unit a character", "你好，世界 Hello", u"你好，世界 Hello"},
        {"empty text: an empty string of length 0, not null", "", u""},
        {"units after an embedded NUL are not drawn", std::string("ab\0cd", 5), u"ab"},
    };
    const RectF layout = {115, 32, 115, 320};
    for (const auto& each : cases) {
        SCOPED_TRACE(each.why);
        fake.ClearCalls();
        EXPECT_TRUE(graphics.DrawString(each.text, font, brush, layout, &format));
        EXPECT_EQ(LastStatus, Ok);
        const auto call = OnlyCall("GdipDrawString");
        ASSERT_EQ(call.arguments.size(), 7u);
        EXPECT_EQ(PointerArgument(call, 0), FakeHandle(0x6A));
        // The empty text must still arrive as a real, non-null string.
        EXPECT_NE(call.arguments[1].pointer, nullptr);
        EXPECT_EQ(call.arguments[1].text, each.expected);
        // The length is in UTF-16 units, so each Chinese character counts one and the embedded-NUL
        // case gives 2.
        EXPECT_EQ(call.arguments[2].integer, static_cast<std::int64_t>(each.expected.size()));
        EXPECT_EQ(PointerArgument(call, 3), FakeHandle(0xF0));
        EXPECT_EQ(call.arguments[4].pointer, &layout) << "the caller's own record";
        // Reads back the record the recorded pointer points to, so its fields are checked as well
        // as its address.
        const auto passed = call.arguments[4].As<RectF>();
        ASSERT_EQ(passed.size(), 1u);
        EXPECT_EQ(passed[0].X, 115);
        EXPECT_EQ(passed[0].Y, 32);
        EXPECT_EQ(passed[0].Width, 115);
        EXPECT_EQ(passed[0].Height, 320);
        EXPECT_EQ(PointerArgument(call, 5), FakeHandle(0x5F));
        EXPECT_EQ(PointerArgument(call, 6), FakeHandle(0xB4));
    }
}

// Without a format, argument 5 is null, and the platform's refusal comes back as false and is
// stored.
TEST_F(GraphicsTest, DrawStringWithTheFormatLeftOutPassesNull)
{
    const RectF layout = {0, 0, 10, 10};
    fake.SetStatus("GdipDrawString", InvalidParameter);
    EXPECT_FALSE(graphics.DrawString("x", font, brush, layout));
    EXPECT_EQ(LastStatus, InvalidParameter);
    EXPECT_EQ(PointerArgument(OnlyCall("GdipDrawString"), 5), nullptr);
}

// Scripts the image size queries to answer 300 by 200, with the width query's status settable.
class DrawImageRectTest : public GraphicsTest {
protected:
    DrawImageRectTest()
    {
        fake.on.GdipGetImageWidth = [this](GpImage*, UINT* width) {
            *width = 300;
            return widthStatus;
        };
        fake.on.GdipGetImageHeight = [](GpImage*, UINT* height) {
            *height = 200;
            return GpStatus{Ok};
        };
    }

    GpStatus widthStatus = Ok;
};

// Width is queried, then height, and the whole source, 0, 0 to 300 by 200, is drawn into the
// destination at 10, 20 sized 60 by 40.
TEST_F(DrawImageRectTest, AsksTheImageForItsSizeThenDrawsAllOfItIntoTheRectangle)
{
    EXPECT_TRUE(graphics.DrawImageRect(picture, 10, 20, 60, 40));
    EXPECT_THAT(fake.RoutinesCalled(), ElementsAre("GdipGetImageWidth", "GdipGetImageHeight", "GdipDrawImageRectRect"));
    EXPECT_EQ(PointerArgument(OnlyCall("GdipGetImageWidth"), 0), FakeHandle(0x1A));
    const auto call = OnlyCall("GdipDrawImageRectRect");
    ASSERT_EQ(call.arguments.size(), 14u);
    EXPECT_EQ(PointerArgument(call, 0), FakeHandle(0x6A));
    EXPECT_EQ(PointerArgument(call, 1), FakeHandle(0x1A));
    // Destination x, y, width, height, then source x, y, width, height, as arguments 2 to 9.
    const double expected[] = {10, 20, 60, 40, 0, 0, 300, 200};
    for (std::size_t index = 0; index < 8; ++index)
        EXPECT_EQ(call.arguments[2 + index].real, expected[index]) << "argument " << 2 + index;
    EXPECT_EQ(call.arguments[10].integer, UnitPixel) << "the source unit left out is pixels";
    EXPECT_EQ(call.arguments[11].pointer, nullptr) << "no attributes";
    EXPECT_EQ(call.arguments[12].pointer, nullptr) << "no callback";
    EXPECT_EQ(call.arguments[13].pointer, nullptr) << "callback data 0";
}

TEST_F(DrawImageRectTest, TheSourceUnitGivenIsPassed)
{
    for (GpUnit unit : {UnitPixel, UnitWorld, UnitMillimeter}) {
        fake.ClearCalls();
        graphics.DrawImageRect(picture, 0, 0, 1, 1, unit);
        EXPECT_EQ(OnlyCall("GdipDrawImageRectRect").arguments[10].integer, unit);
    }
}

// The refused width query still writes 300, yet the source width passed is 0, so a failed query's
// output is not used. Only the draw's status decides the result.
TEST_F(DrawImageRectTest, TheDrawsStatusDecidesWhateverTheSizeQueriesReported)
{
    widthStatus = InvalidParameter;
    EXPECT_TRUE(graphics.DrawImageRect(picture, 0, 0, 5, 5));
    EXPECT_EQ(LastStatus, Ok);
    EXPECT_EQ(OnlyCall("GdipDrawImageRectRect").arguments[8].real, 0) << "a failed width counts as 0";

    fake.ClearCalls();
    widthStatus = Ok;
    fake.SetStatus("GdipDrawImageRectRect", InvalidParameter);
    EXPECT_FALSE(graphics.DrawImageRect(picture, 0, 0, 5, 5));
    EXPECT_EQ(LastStatus, InvalidParameter);
}

// Opening and deleting the context inside the block calls each routine once. The delete gets the
// issued handle, and destroying the context adds no second delete.
TEST_F(GraphicsTest, TheRenderersContextIsOpenedAndDeletedOnce)
{
    {
        Graphics context;
        context.GetImageContext(picture);
        EXPECT_TRUE(context.Delete());
    }
    EXPECT_THAT(fake.RoutinesCalled(), ElementsAre("GdipGetImageGraphicsContext", "GdipDeleteGraphics"));
    EXPECT_EQ(PointerArgument(OnlyCall("GdipDeleteGraphics"), 0), FakeHandle(fake.LastHandleIssued()));
}

} // namespace
} // namespace quillory::testing
