/*
 * Exercises the recording fake through the installed routine table: each test constructs a
 * RecordingFake, calls routines through Flat() and inspects what was recorded. The tests cover how
 * much data is copied behind const pointers and when a following integer counts elements. They
 * also cover handles issued only on success, hooks and scripted outputs, ExpectedArgument
 * matching, and the table being cleared when the fake is destroyed.
 */
#include "recording_fake.h"

#include "expected_arguments.h"

#include <gtest/gtest.h>

namespace quillory::testing {
namespace {

TEST(RecordingFake, RecordsTextRecordsAndArraysBehindConstPointers)
{
    RecordingFake fake;
    const char16_t text[] = u"Hi there";
    GpRectF layout{1.5f, 2, 30, 40};
    // The length 2 bounds the copy, so only "Hi" of "Hi there" is recorded, not the text up to its
    // NUL.
    Flat().GdipDrawString(nullptr, reinterpret_cast<const WCHAR*>(text), 2, nullptr, &layout, nullptr, nullptr);
    GpPointF points[3] = {{1, 2}, {3, 4}, {5, 6}};
    Flat().GdipFillPolygon(nullptr, nullptr, points, 3, 0);

    ASSERT_EQ(fake.Calls().size(), 2u);
    const Call& draw = fake.Calls()[0];
    EXPECT_EQ(draw.routine, "GdipDrawString");
    EXPECT_EQ(draw.arguments[1].text, u"Hi") << "the length argument bounds the copied text";
    EXPECT_EQ(draw.arguments[2].integer, 2);
    // The argument after layout is a pointer, not an integer, so exactly one GpRectF is copied.
    auto rectangles = draw.arguments[4].As<GpRectF>();
    ASSERT_EQ(rectangles.size(), 1u);
    EXPECT_FLOAT_EQ(rectangles[0].X, 1.5f);
    EXPECT_FLOAT_EQ(rectangles[0].Height, 40);

    auto copied = fake.Calls()[1].arguments[2].As<GpPointF>();
    ASSERT_EQ(copied.size(), 3u) << "the count after an array decides how much is copied";
    EXPECT_FLOAT_EQ(copied[2].Y, 6);
}

TEST(RecordingFake, AnIntegerAfterARecordIsACountOnlyWhenItsNameSaysSo)
{
    // A flags word, a unit or a frame index after a single record is no count:
    // copying that many records would read past the caller's one.
    RecordingFake fake;
    const GpRect area{1, 2, 3, 4};
    BitmapData data{};
    // Each integer after a const record here is a flags word, a frame index or a buffer size, so
    // each copy stays one record. A size counts elements only when the pointee is one byte, as
    // with regionData.
    Flat().GdipBitmapLockBits(nullptr, &area, ImageLockModeRead | ImageLockModeWrite, PixelFormat32bppARGB, &data);
    const GUID dimension{};
    Flat().GdipImageSelectActiveFrame(nullptr, &dimension, 7);
    const CLSID encoder{};
    Flat().GdipGetEncoderParameterList(nullptr, &encoder, 4096, nullptr);
    const BYTE regionData[5] = {1, 2, 3, 4, 5};
    GpRegion* region = nullptr;
    Flat().GdipCreateRegionRgnData(regionData, 5, &region);

    ASSERT_EQ(fake.Calls().size(), 4u);
    EXPECT_EQ(fake.Calls()[0].arguments[1].As<GpRect>().size(), 1u) << "flags";
    EXPECT_EQ(fake.Calls()[1].arguments[1].As<GUID>().size(), 1u) << "a frame index";
    EXPECT_EQ(fake.Calls()[2].arguments[1].As<CLSID>().size(), 1u) << "a buffer size after a class id";
    EXPECT_EQ(fake.Calls()[3].arguments[0].data, std::vector<std::uint8_t>(regionData, regionData + 5))
        << "a size in bytes";
}

TEST(RecordingFake, IssuesDistinctHandlesOnlyOnSuccess)
{
    RecordingFake fake;
    GpBitmap* first = nullptr;
    GpBitmap* second = nullptr;
    // Handles come from a counter that starts at 0x1000 and rises by one per issue, so successive
    // creations get distinct non-null values.
    EXPECT_EQ(Flat().GdipCreateBitmapFromScan0(4, 4, 0, PixelFormat32bppARGB, nullptr, &first), Ok);
    EXPECT_EQ(Flat().GdipCreateBitmapFromScan0(4, 4, 0, PixelFormat32bppARGB, nullptr, &second), Ok);
    EXPECT_NE(first, nullptr);
    EXPECT_NE(first, second);

    fake.SetStatus("GdipCreateBitmapFromScan0", OutOfMemory);
    GpBitmap* refused = nullptr;
    // With a status other than Ok the out-handle is never written, so refused keeps the null the
    // test set.
    EXPECT_EQ(Flat().GdipCreateBitmapFromScan0(4, 4, 0, PixelFormat32bppARGB, nullptr, &refused), OutOfMemory);
    EXPECT_EQ(refused, nullptr);
}

TEST(RecordingFake, HooksScriptOutputsAndResults)
{
    RecordingFake fake;
    // A set hook takes over the routine: its result replaces the scripted status, and it writes
    // the output itself. The call is still recorded first.
    fake.on.GdipGetImageWidth = [](GpImage*, UINT* width) {
        *width = 230;
        return Win32Error;
    };
    UINT width = 0;
    EXPECT_EQ(Flat().GdipGetImageWidth(nullptr, &width), Win32Error);
    EXPECT_EQ(width, 230u);
    EXPECT_EQ(fake.RoutinesCalled(), std::vector<std::string>{"GdipGetImageWidth"});
}

TEST(RecordingFake, AScriptedOutputIsWrittenWhateverTheStatus)
{
    RecordingFake fake;
    // The output is written before the status is looked up, so both Ok and ObjectBusy leave 200 in
    // height.
    fake.SetOutput<UINT>("GdipGetImageHeight", 200);
    for (GpStatus status : {GpStatus{Ok}, GpStatus{ObjectBusy}}) {
        fake.SetStatus("GdipGetImageHeight", status);
        UINT height = 0;
        EXPECT_EQ(Flat().GdipGetImageHeight(nullptr, &height), status);
        EXPECT_EQ(height, 200u);
    }
    // Outputs are keyed by routine name, so GdipGetImageWidth leaves the 7 untouched.
    UINT width = 7;
    Flat().GdipGetImageWidth(nullptr, &width);
    EXPECT_EQ(width, 7u) << "only the routine named gets the output";
}

TEST(ExpectedArguments, MatchExactlyAndNameEveryDifference)
{
    RecordingFake fake;
    const char16_t text[] = u"Hi";
    GpRectF layout{1.5f, 2, 30, 40};
    Flat().GdipDrawString(reinterpret_cast<GpGraphics*>(0x6A), reinterpret_cast<const WCHAR*>(text), 2, nullptr,
        &layout, nullptr, nullptr);
    const Call& call = fake.Calls().at(0);
    const auto handle = reinterpret_cast<const void*>(0x6A);
    // A full match: 0x6A compares as an exact address, u"Hi" against the copied text, 2 as an
    // integer, the rectangle byte for byte, and Any skips the last argument.
    EXPECT_EQ(ArgumentMismatches(call,
                  {handle, u"Hi", 2, nullptr, ExpectedArgument::Records(std::vector<GpRectF>{layout}), nullptr,
                      ExpectedArgument::Any()}),
        "");

    struct Case {
        const char* why;
        std::vector<ExpectedArgument> expected;
        const char* mismatch;
    };
    // Fills positions 3 to 6 with values that match the recorded call, so each case differs only
    // in its first three arguments.
    const auto rest = [](std::vector<ExpectedArgument> first) {
        first.insert(first.end(), {nullptr, ExpectedArgument::Any(), nullptr, nullptr});
        return first;
    };
    const Case cases[] = {
        {"another handle", rest({reinterpret_cast<const void*>(0x6B), u"Hi", 2}), "argument 0"},
        {"other text", rest({handle, u"Ho", 2}), "argument 1"},
        {"an integer where the text is", rest({handle, 0, 2}), "argument 1"},
        {"another length", rest({handle, u"Hi", 3}), "argument 2"},
        {"a real where an integer is", rest({handle, u"Hi", 2.0f}), "argument 2"},
        {"one argument short", {handle, u"Hi", 2, nullptr, ExpectedArgument::Any(), nullptr}, "6 expected"},
    };
    for (const auto& each : cases)
        EXPECT_NE(ArgumentMismatches(call, each.expected).find(each.mismatch), std::string::npos) << each.why;

    GpRectF other = layout;
    other.Height = 41;
    // Records compare the copied bytes, so a Height of 41 instead of 40 is a mismatch.
    EXPECT_NE(
        ArgumentMismatches(call,
            {handle, u"Hi", 2, nullptr, ExpectedArgument::Records(std::vector<GpRectF>{other}), nullptr, nullptr}),
        "")
        << "a record that differs in one field";
}

TEST(RecordingFake, LeavesNoTableBehind)
{
    {
        RecordingFake fake;
        EXPECT_TRUE(RoutinesBound());
    }
    // With no table bound before the fake, the destructor clears the table instead of restoring
    // one, so the routine pointers read null.
    EXPECT_FALSE(RoutinesBound());
    EXPECT_EQ(Flat().GdipGetImageWidth, nullptr);
}

} // namespace
} // namespace quillory::testing
