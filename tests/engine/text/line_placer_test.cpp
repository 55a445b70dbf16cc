#include "cluster_fixture.h"

#include "text/line_breaker.h"
#include "text/line_placer.h"

#include <gtest/gtest.h>

namespace {

using namespace engine::text;
using text_test::oneEmClusters;

// An em of 12 world units: margins of 2, an ascent of 9, lines 15 apart.
constexpr LineMetrics Metrics{12.0f, 9.0f, 15.0f};
// Margin kept on each side of a non-typographic layout; a width of 64 leaves 60 of room, or 5 ems.
constexpr float Margin = 2.0f;

// Sets only these four fields; the rest of LayoutFormat keeps its defaults.
LayoutFormat formatWith(
    StringAlignment alignment, StringAlignment lineAlignment, INT flags = 0, bool typographic = false)
{
    LayoutFormat format;
    format.alignment = alignment;
    format.lineAlignment = lineAlignment;
    format.flags = flags;
    format.typographic = typographic;
    return format;
}

// The same clusters go to breakLines and placeLines; the room passed to breakLines is counted in
// ems, which is why lineRoom takes the em size.
Placement place(const std::u16string& text, const GpRectF& layout, const LayoutFormat& format)
{
    auto clusters = oneEmClusters(text);
    auto lines = breakLines(clusters, lineRoom(layout, format, Metrics.emSize));
    return placeLines(lines, clusters, Metrics, layout, format);
}

// Where the first line must start and sit for a given text, layout and format.
struct AlignCase {
    const char* why;
    std::u16string text;
    GpRectF layout;
    LayoutFormat format;
    float x;        // of the first line
    float baseline; // of the first line
};

TEST(LinePlacer, AlignsTheFirstLine)
{
    // "abc" is 36 units wide, "abc " 48 with its trailing space.
    const AlignCase cases[] = {
        {"near starts after the leading margin", u"abc", {10, 20, 100, 200},
            formatWith(StringAlignmentNear, StringAlignmentNear), 10 + Margin, 20 + 9},
        {"centre centres in the rectangle", u"abc", {10, 20, 100, 200},
            formatWith(StringAlignmentCenter, StringAlignmentNear), 10 + (100 - 36) / 2.0f, 29},
        {"far ends before the trailing margin", u"abc", {10, 20, 100, 200},
            formatWith(StringAlignmentFar, StringAlignmentNear), 10 + 100 - Margin - 36, 29},
        {"a typographic format has no margins", u"abc", {10, 20, 100, 200},
            formatWith(StringAlignmentNear, StringAlignmentNear, 0, true), 10, 29},
        {"trailing spaces do not move centred text by default", u"abc ", {10, 20, 100, 200},
            formatWith(StringAlignmentCenter, StringAlignmentNear), 10 + (100 - 36) / 2.0f, 29},
        {"measured trailing spaces do", u"abc ", {10, 20, 100, 200},
            formatWith(StringAlignmentCenter, StringAlignmentNear, StringFormatFlagsMeasureTrailingSpaces),
            10 + (100 - 48) / 2.0f, 29},
        {"centre around a point", u"abc", {50, 20, 0, 0}, formatWith(StringAlignmentCenter, StringAlignmentNear),
            50 - 18, 29},
        {"far before a point", u"abc", {50, 20, 0, 0}, formatWith(StringAlignmentFar, StringAlignmentNear),
            50 - Margin - 36, 29},
        {"line alignment centre centres the block", u"abc", {10, 20, 100, 200},
            formatWith(StringAlignmentNear, StringAlignmentCenter), 12, 20 + (200 - 15) / 2.0f + 9},
        {"line alignment far puts the block at the bottom", u"abc", {10, 20, 100, 200},
            formatWith(StringAlignmentNear, StringAlignmentFar), 12, 20 + 200 - 15 + 9},
        {"line alignment far above a point", u"abc", {10, 20, 0, 0},
            formatWith(StringAlignmentNear, StringAlignmentFar), 12, 20 - 15 + 9},
        {"line alignment centre around a point", u"abc", {10, 20, 0, 0},
            formatWith(StringAlignmentNear, StringAlignmentCenter), 12, 20 - 7.5f + 9},
    };
    for (const AlignCase& row : cases) {
        SCOPED_TRACE(row.why);
        Placement placement = place(row.text, row.layout, row.format);
        // Stops the row before indexing lines when nothing was placed.
        ASSERT_FALSE(placement.lines.empty());
        EXPECT_FLOAT_EQ(placement.lines[0].x, row.x);
        EXPECT_FLOAT_EQ(placement.lines[0].baseline, row.baseline);
    }
}

// With 5 ems of room, "aaa " ends the first line and "bbbbb" fills the second. The baselines are 9
// and 9 + 15 = 24. The first line centres on its 36 units without the space, at 14, and the second
// on 60, at 2.
TEST(LinePlacer, StacksLinesAtTheLineSpacingEachAlignedAlone)
{
    // Room for 5 ems between the margins: "aaa bbbbb" wraps after the space.
    Placement placement = place(u"aaa bbbbb", {0, 0, 64, 0}, formatWith(StringAlignmentCenter, StringAlignmentNear));
    ASSERT_EQ(placement.lines.size(), 2u);
    EXPECT_FLOAT_EQ(placement.lines[0].baseline, 9);
    EXPECT_FLOAT_EQ(placement.lines[1].baseline, 24);
    EXPECT_FLOAT_EQ(placement.lines[0].x, (64 - 36) / 2.0f);
    EXPECT_FLOAT_EQ(placement.lines[1].x, (64 - 60) / 2.0f);
}

// Measured, "aaaaa " would be 72 wide, and centring it in 64 would start it at -4. Instead the
// line stays at the margin with a width of 60, the room's width.
TEST(LinePlacer, MeasuredTrailingSpacesNeverPushAWrappedLineOut)
{
    // "aaaaa" fills the 5 ems of room exactly; its measured space must not
    // shift it left of the margin.
    Placement placement = place(u"aaaaa bb", {0, 0, 64, 0},
        formatWith(StringAlignmentCenter, StringAlignmentNear, StringFormatFlagsMeasureTrailingSpaces));
    ASSERT_EQ(placement.lines.size(), 2u);
    EXPECT_FLOAT_EQ(placement.lines[0].x, Margin);
    EXPECT_FLOAT_EQ(placement.lines[0].width, 60);
}

// The visible height and flags with the lines and text units that must come out.
struct HeightCase {
    const char* why;
    float height;
    INT flags;
    INT lines;
    INT unitsFitted;
};

// "ab\n" counts 3 units with its newline, so the lines run 3, 6, 9, 12 and 14 units in. At a
// height of 31, lines end at 15, 30 and 45, so a third line shows in part: 3 lines and 9 units.
// StringFormatFlagsLineLimit keeps only the two whole lines, 6 units. A height of 0 sets no limit,
// and a height of 1 still shows the first line.
TEST(LinePlacer, LaysOutOnlyTheLinesTheHeightShows)
{
    // Four lines of "ab\n" and a last "cd": 14 units of text.
    const std::u16string text = u"ab\nab\nab\nab\ncd";
    const HeightCase cases[] = {
        {"no height: every line", 0, 0, 5, 14},
        {"a partly visible last line is laid out", 31, 0, 3, 9},
        {"StringFormatFlagsLineLimit keeps whole lines only", 31, StringFormatFlagsLineLimit, 2, 6},
        {"a line that fits exactly is whole", 30, StringFormatFlagsLineLimit, 2, 6},
        {"not even one whole line", 10, StringFormatFlagsLineLimit, 0, 0},
        {"the first line always shows partly", 1, 0, 1, 3},
    };
    for (const HeightCase& row : cases) {
        SCOPED_TRACE(row.why);
        Placement placement =
            place(text, {0, 0, 100, row.height}, formatWith(StringAlignmentNear, StringAlignmentNear, row.flags));
        // The count placeLines reports and the number of lines it actually laid out must agree.
        EXPECT_EQ(placement.linesFilled, row.lines);
        EXPECT_EQ(static_cast<INT>(placement.lines.size()), row.lines);
        EXPECT_EQ(placement.unitsFitted, row.unitsFitted);
    }
}

// "abcde" is the wider line at 60 units, centred at 10 + 20 = 30; the bounds start a margin
// earlier, at 28, span 64 and cover two lines of 15.
TEST(LinePlacer, BoundsHoldTheLinesAndTheirMargins)
{
    Placement placement =
        place(u"abc\nabcde", {10, 20, 100, 0}, formatWith(StringAlignmentCenter, StringAlignmentNear));
    // The wider line, 60 units, centred, with a margin on either side.
    EXPECT_FLOAT_EQ(placement.bounds.X, 10 + (100 - 60) / 2.0f - Margin);
    EXPECT_FLOAT_EQ(placement.bounds.Y, 20);
    EXPECT_FLOAT_EQ(placement.bounds.Width, 60 + 2 * Margin);
    EXPECT_FLOAT_EQ(placement.bounds.Height, 30);
}

// Each 12-unit character is wider than the 6 units of room, and only three lines of 15 reach into
// 40. The bounds must still be clipped to the rectangle.
TEST(LinePlacer, BoundsStayInsideALimitedRectangle)
{
    // An unbreakable character wider than the room, and more lines than fit.
    Placement placement = place(u"a\nb\nc\nd", {0, 0, 10, 40}, formatWith(StringAlignmentNear, StringAlignmentNear));
    EXPECT_GE(placement.bounds.X, 0);
    EXPECT_LE(placement.bounds.X + placement.bounds.Width, 10);
    EXPECT_LE(placement.bounds.Y + placement.bounds.Height, 40);
    EXPECT_EQ(placement.linesFilled, 3);
}

// Even with centred alignments, empty text gives an empty box at the layout's corner, not at its
// centre.
TEST(LinePlacer, NothingToPlaceGivesAnEmptyBoxAtTheOrigin)
{
    Placement placement = place(u"", {10, 20, 100, 50}, formatWith(StringAlignmentCenter, StringAlignmentCenter));
    EXPECT_TRUE(placement.lines.empty());
    EXPECT_EQ(placement.bounds.X, 10);
    EXPECT_EQ(placement.bounds.Y, 20);
    EXPECT_EQ(placement.bounds.Width, 0);
    EXPECT_EQ(placement.bounds.Height, 0);
    EXPECT_EQ(placement.unitsFitted, 0);
    EXPECT_EQ(placement.linesFilled, 0);
}

// Room is counted in ems; Unlimited means the text does not wrap.
struct RoomCase {
    const char* why;
    GpRectF layout;
    LayoutFormat format;
    float room;
};

// 64 less two margins of 2 is 60, or 5 ems; typographic takes the whole 60. A width of zero or
// less, or StringFormatFlagsNoWrap, means no wrapping. A width of 3, narrower than both margins,
// gives 0 room, never less.
TEST(LinePlacer, RoomIsTheWidthLessTheMargins)
{
    const RoomCase cases[] = {
        {"margins come off", {0, 0, 64, 0}, formatWith(StringAlignmentNear, StringAlignmentNear), 5},
        {"typographic keeps the whole width", {0, 0, 60, 0},
            formatWith(StringAlignmentNear, StringAlignmentNear, 0, true), 5},
        {"zero width does not wrap", {0, 0, 0, 0}, formatWith(StringAlignmentNear, StringAlignmentNear), Unlimited},
        {"negative width does not wrap", {0, 0, -5, 0}, formatWith(StringAlignmentNear, StringAlignmentNear),
            Unlimited},
        {"StringFormatFlagsNoWrap does not wrap", {0, 0, 64, 0},
            formatWith(StringAlignmentNear, StringAlignmentNear, StringFormatFlagsNoWrap), Unlimited},
        {"narrower than the margins is no room", {0, 0, 3, 0}, formatWith(StringAlignmentNear, StringAlignmentNear), 0},
    };
    for (const RoomCase& row : cases) {
        SCOPED_TRACE(row.why);
        EXPECT_FLOAT_EQ(lineRoom(row.layout, row.format, Metrics.emSize), row.room);
    }
}

} // namespace
