/*
 * Drives the flat text entry points GdipMeasureString and GdipDrawString end to end on ARGB
 * bitmaps: argument checks, how the length and malformed UTF-16 are read, default and typographic
 * formats, wrapping, clipping, centring, colour, decorations, overflow, repeatability and process
 * exit. Canvas owns a bitmap and its graphics context and, through ink, reads every pixel back
 * into an Ink record whose box and pixel list the tests compare. measure fills its outputs with
 * sentinels first, so a call that writes nothing is visible. Brushes, fonts and formats sit in
 * owner structs that free their handles even when an assertion ends a test early.
 */
#include "engine_fixture.h"
#include "text_objects.h"

#include "../../win32/guarded_buffer.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

using text_test::makeFont;
using text_test::OwnedFont;
using text_test::OwnedFormat;
using text_test::wide;

// Where ink fell on a transparent canvas: every pixel with some alpha.
struct Ink {
    // Number of pixels whose alpha is not zero.
    int count = 0;
    int left = 0, top = 0, right = 0, bottom = 0; // half-open box around the ink
    // Every pixel of the canvas, inked or not, row by row, so two canvases of one size compare
    // pixel for pixel.
    std::vector<ARGB> pixels;
    int width = 0;

    // Row-major lookup with width pixels per row; the index is computed in size_t, not int.
    ARGB at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// A transparent bitmap with a context, both released at the end of a test.
class Canvas {
public:
    // The resolution is set only when it differs from 96; drawing in points follows it, which
    // PointSizesFollowTheTargetsResolution relies on. Failures are reported with EXPECT, leaving a
    // null handle for the destructor to skip.
    Canvas(int width, int height, REAL dpi = 96) : width_(width), height_(height)
    {
        // Stride 0 with no pixel buffer lets the library allocate the pixels; the tests count any
        // nonzero alpha as ink, so they rely on the new bitmap being fully transparent.
        EXPECT_EQ(GdipCreateBitmapFromScan0(width, height, 0, PixelFormat32bppARGB, nullptr, &bitmap_), Ok);
        if (dpi != 96) {
            EXPECT_EQ(GdipBitmapSetResolution(bitmap_, dpi, dpi), Ok);
        }
        EXPECT_EQ(GdipGetImageGraphicsContext(bitmap_, &graphics_), Ok);
    }
    // The context is deleted before the bitmap it draws into.
    ~Canvas()
    {
        if (graphics_)
            GdipDeleteGraphics(graphics_);
        if (bitmap_)
            GdipDisposeImage(bitmap_);
    }

    GpGraphics* graphics() const { return graphics_; }

    // Reads each pixel back with GdipBitmapGetPixel and grows a half-open box around the inked
    // ones.
    Ink ink() const
    {
        Ink ink;
        ink.width = width_;
        // The box starts inverted, left at the width and top at the height with right and bottom
        // at 0, so a canvas with no ink keeps an empty box and any inked pixel pulls it tight.
        ink.left = width_;
        ink.top = height_;
        for (int y = 0; y < height_; ++y) {
            for (int x = 0; x < width_; ++x) {
                ARGB pixel = 0;
                EXPECT_EQ(GdipBitmapGetPixel(bitmap_, x, y, &pixel), Ok);
                ink.pixels.push_back(pixel);
                // The alpha is the top byte of an ARGB value.
                if ((pixel >> 24) == 0)
                    continue;
                ++ink.count;
                ink.left = std::min(ink.left, x);
                ink.top = std::min(ink.top, y);
                // Adding 1 makes right and bottom exclusive: a single inked pixel at x 5 gives
                // left 5 and right 6.
                ink.right = std::max(ink.right, x + 1);
                ink.bottom = std::max(ink.bottom, y + 1);
            }
        }
        return ink;
    }

private:
    int width_;
    int height_;
    GpBitmap* bitmap_ = nullptr;
    GpGraphics* graphics_ = nullptr;
};

// Owns a solid brush; a failed creation is reported and leaves the handle null, which the
// destructor skips.
struct OwnedBrush {
    GpSolidFill* handle = nullptr;
    explicit OwnedBrush(ARGB color) { EXPECT_EQ(GdipCreateSolidFill(color, &handle), Ok); }
    ~OwnedBrush()
    {
        if (handle)
            GdipDeleteBrush(handle);
    }
    // Handed out as the general brush pointer the draw call takes.
    GpBrush* brush() const { return handle; }
};

// The renderer's format: measured trailing spaces, centred lines from the top.
OwnedFormat rendererFormat()
{
    OwnedFormat format;
    EXPECT_EQ(GdipCreateStringFormat(StringFormatFlagsMeasureTrailingSpaces, 0, &format.handle), Ok);
    EXPECT_EQ(GdipSetStringFormatAlign(format.handle, StringAlignmentCenter), Ok);
    EXPECT_EQ(GdipSetStringFormatLineAlign(format.handle, StringAlignmentNear), Ok);
    return format;
}

// A format with only the given flags and default alignment, for tests that switch one behaviour on
// or off.
OwnedFormat formatWithFlags(INT flags)
{
    OwnedFormat format;
    EXPECT_EQ(GdipCreateStringFormat(flags, 0, &format.handle), Ok);
    return format;
}

// Sentinel values: a call that fails or skips an output leaves GenericError, a box of -1s and
// counts of -1 in place.
struct Measured {
    GpStatus status = GenericError;
    GpRectF box{-1, -1, -1, -1};
    INT fitted = -1;
    INT lines = -1;
};

// A length of -1 reads the string up to its NUL; a null format is passed through as is.
Measured measure(GpGraphics* graphics, const std::u16string& text, GpFont* font, const GpRectF& layout,
    GpStringFormat* format, INT length = -1)
{
    Measured result;
    result.status = GdipMeasureString(
        graphics, wide(text), length, font, &layout, format, &result.box, &result.fitted, &result.lines);
    return result;
}

class TextRoutines : public EngineTest { };

// The empty string is measured as a zero-size box at the layout's own corner 3, 4, with nothing
// fitted and no lines.
TEST_F(TextRoutines, MeasuringTheEmptyStringGivesAnEmptyBoxAtTheOrigin)
{
    Canvas canvas(8, 8);
    OwnedFont font{makeFont(u"DejaVu Sans", 12)};
    OwnedFormat format = rendererFormat();
    Measured measured = measure(canvas.graphics(), u"", font.handle, {3, 4, 100, 50}, format.handle);
    EXPECT_EQ(measured.status, Ok);
    EXPECT_EQ(measured.box.X, 3);
    EXPECT_EQ(measured.box.Y, 4);
    EXPECT_EQ(measured.box.Width, 0);
    EXPECT_EQ(measured.box.Height, 0);
    EXPECT_EQ(measured.fitted, 0);
    EXPECT_EQ(measured.lines, 0);
}

// The column is the right half of a 230-pixel-wide area: it starts at x 115 and is 115 wide.
TEST_F(TextRoutines, MeasuringAWrappedTextStaysInsideItsColumn)
{
    // The right column of the 230-pixel preview.
    Canvas canvas(8, 8);
    OwnedFont font{makeFont(u"DejaVu Sans", 14.907407f)};
    OwnedFormat format = rendererFormat();
    const GpRectF column{115, 32, 115, 320};
    Measured wrapped = measure(canvas.graphics(), u"Good morning, world", font.handle, column, format.handle);
    ASSERT_EQ(wrapped.status, Ok);
    // "Good morning," alone is about 148 pixels: "Good ", "morning, ", "world".
    EXPECT_EQ(wrapped.lines, 3);
    // 19 is the whole string, "Good " (5) + "morning, " (9) + "world" (5), so wrapping loses no
    // characters.
    EXPECT_EQ(wrapped.fitted, 19);
    EXPECT_GE(wrapped.box.X, column.X);
    EXPECT_LE(wrapped.box.X + wrapped.box.Width, column.X + column.Width);
    // Near line alignment puts the first line at the column's top, and centring keeps the box
    // between its sides.
    EXPECT_EQ(wrapped.box.Y, column.Y);
    // Three lines of DejaVu Sans at 14.907 points on 96 dpi.
    EXPECT_NEAR(wrapped.box.Height, 3 * 14.907407f * 96 / 72 * 2384 / 2048, 1e-3);

    // With no width and height there is no limit to wrap against, so the text stays on one line
    // wider than the column.
    Measured unwrapped =
        measure(canvas.graphics(), u"Good morning, world", font.handle, {115, 32, 0, 0}, format.handle);
    EXPECT_EQ(unwrapped.lines, 1);
    EXPECT_GT(unwrapped.box.Width, column.Width);
}

TEST_F(TextRoutines, TheLengthSaysHowMuchOfTheStringCounts)
{
    Canvas canvas(8, 8);
    OwnedFont font{makeFont(u"DejaVu Sans", 12)};
    const GpRectF layout{0, 0, 0, 0};
    // -1 reads to the NUL, 5 counts all of "Hello", and 2 only "He", which must come out narrower.
    Measured terminated = measure(canvas.graphics(), u"Hello", font.handle, layout, nullptr, -1);
    Measured counted = measure(canvas.graphics(), u"Hello", font.handle, layout, nullptr, 5);
    Measured prefix = measure(canvas.graphics(), u"Hello", font.handle, layout, nullptr, 2);
    EXPECT_EQ(terminated.fitted, 5);
    EXPECT_EQ(counted.fitted, 5);
    EXPECT_EQ(counted.box.Width, terminated.box.Width);
    EXPECT_EQ(prefix.fitted, 2);
    EXPECT_LT(prefix.box.Width, terminated.box.Width);
}

// Any sequence of UTF-16 units is a text to draw: unpaired surrogates read as
// U+FFFD, noncharacters show as characters the font lacks, and a NUL ends the
// text wherever the length says it would end. Regression: "a\uFFFF" aborted
// the process inside the line breaker, and an unpaired surrogate could cut a
// word onto two lines.
TEST_F(TextRoutines, MalformedTextIsDrawnAndMeasured)
{
    Canvas canvas(120, 40);
    OwnedFont font{makeFont(u"DejaVu Sans", 12)};
    OwnedBrush brush(0xFF000000);
    OwnedFormat format = rendererFormat();
    struct Row {
        const char* why;
        std::u16string text; // all of it counted
        INT fitted;
        INT lines;
    };
    const Row rows[] = {
        {"U+FFFF after a letter", u"a\uFFFF", 2, 1},
        {"U+FFFF alone", u"\uFFFF", 1, 1},
        {"U+FFFF first", u"\uFFFFab", 3, 1},
        {"U+FFFF between words", u"ab \uFFFF cd", 7, 1},
        {"U+FFFE", u"a\uFFFEb", 3, 1},
        {"other noncharacters", u"a\uFDD0\U0010FFFF", 4, 1},
        {"a lone high surrogate first", u"\xD800op", 3, 1},
        {"a lone high surrogate between letters", u"o\xD800p", 3, 1},
        {"a lone high surrogate last", u"ab\xD800", 3, 1},
        {"a lone high surrogate alone", u"\xDBFF", 1, 1},
        {"two high surrogates", u"o\xD800\xD800p", 4, 1},
        {"a lone low surrogate first", u"\xDC00op", 3, 1},
        {"a lone low surrogate between letters", u"o\xDFFFp", 3, 1},
        {"a lone low surrogate last", u"ab\xDC00", 3, 1},
        {"a pair the wrong way round", u"\xDC00\xD800", 2, 1},
        {"a lone surrogate before a line break", u"a\xD800\nb", 4, 2},
        {"U+0000 inside the length ends the text", std::u16string(u"ab\0cd", 5), 2, 1},
        {"U+0000 first leaves nothing", std::u16string(u"\0\uFFFF", 2), 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        const auto length = static_cast<INT>(row.text.size());
        // Each row is measured both with no limit and inside a 120 by 40 box, so wrapping and
        // unwrapped paths see the same text.
        for (const GpRectF& layout : {GpRectF{0, 0, 0, 0}, GpRectF{0, 0, 120, 40}}) {
            // The length is passed explicitly so the NUL rows reach the engine with their NULs
            // inside the counted range.
            Measured measured = measure(canvas.graphics(), row.text, font.handle, layout, format.handle, length);
            ASSERT_EQ(measured.status, Ok);
            // Besides the counts, the box must be finite and of non-negative size for every row.
            EXPECT_TRUE(std::isfinite(measured.box.X) && std::isfinite(measured.box.Y) &&
                std::isfinite(measured.box.Width) && std::isfinite(measured.box.Height));
            EXPECT_GE(measured.box.Width, 0);
            EXPECT_GE(measured.box.Height, 0);
            EXPECT_EQ(measured.fitted, row.fitted);
            EXPECT_EQ(measured.lines, row.lines);
            // Drawing must also succeed for every row; the pixels are not checked here.
            EXPECT_EQ(GdipDrawString(canvas.graphics(), wide(row.text), length, font.handle, &layout, format.handle,
                          brush.brush()),
                Ok);
        }
    }
}

// An unpaired surrogate must measure and draw exactly like U+FFFD in its place, compared both by
// width and pixel by pixel.
TEST_F(TextRoutines, AnUnpairedSurrogateLooksLikeTheReplacementCharacter)
{
    OwnedFont font{makeFont(u"DejaVu Sans", 12)};
    OwnedBrush brush(0xFF000000);
    const GpRectF layout{0, 0, 60, 20};
    struct Row {
        const char* why;
        std::u16string malformed;
        std::u16string replaced;
    };
    const Row rows[] = {
        {"high", u"o\xD800p", u"o\uFFFDp"},
        {"low", u"o\xDC00p", u"o\uFFFDp"},
        {"two highs", u"\xD800\xD800", u"\uFFFD\uFFFD"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        // Two fresh canvases per row, so each pixel comparison sees only that row's drawing.
        Canvas malformed(60, 20);
        Canvas replaced(60, 20);
        Measured malformedSize = measure(malformed.graphics(), row.malformed, font.handle, layout, nullptr);
        Measured replacedSize = measure(replaced.graphics(), row.replaced, font.handle, layout, nullptr);
        EXPECT_EQ(malformedSize.box.Width, replacedSize.box.Width);
        // The count is of the caller's units as given, not of any replacement text.
        EXPECT_EQ(malformedSize.fitted, static_cast<INT>(row.malformed.size())) << "the caller's units are counted";
        ASSERT_EQ(
            GdipDrawString(malformed.graphics(), wide(row.malformed), -1, font.handle, &layout, nullptr, brush.brush()),
            Ok);
        ASSERT_EQ(
            GdipDrawString(replaced.graphics(), wide(row.replaced), -1, font.handle, &layout, nullptr, brush.brush()),
            Ok);
        Ink drawn = malformed.ink();
        EXPECT_GT(drawn.count, 0);
        // The whole pixel lists must match, not just the ink count.
        EXPECT_EQ(drawn.pixels, replaced.ink().pixels);
    }
}

// The engine never reads a caller's string past its terminating NUL, whatever
// length it is told. The string ends exactly at an unreadable page, so a
// read of one unit too many crashes the test. Regression: "abc" with a length
// of a million was read a million units far.
TEST_F(TextRoutines, NoLengthReadsPastTheString)
{
    Canvas canvas(40, 20);
    OwnedFont font{makeFont(u"DejaVu Sans", 12)};
    OwnedBrush brush(0xFF000000);
    const GpRectF layout{0, 0, 40, 20};
    const WCHAR terminated[] = {u'a', u'b', u'c', 0};
    const WCHAR unterminated[] = {u'a', u'b', u'c'};
    // Each string is placed at the very end of its buffer, so the unit after it is the guard.
    GuardedBuffer terminatedPage;
    GuardedBuffer unterminatedPage;
    const WCHAR* withNul = terminatedPage.placeAtEnd(terminated, 4);
    const WCHAR* withoutNul = unterminatedPage.placeAtEnd(unterminated, 3);
    struct Row {
        const char* why;
        const WCHAR* string;
        INT length;
        GpStatus status;
        INT fitted;
    };
    // A length beyond the NUL still stops at it and fits 3; an unterminated string read with its
    // exact length or less never needs a NUL. Lengths below -1 are refused.
    const Row rows[] = {
        {"the largest length", withNul, INT_MAX, Ok, 3},
        {"a million", withNul, 1000000, Ok, 3},
        {"one more than the string", withNul, 4, Ok, 3},
        {"NUL-terminated", withNul, -1, Ok, 3},
        {"the exact length of an unterminated string", withoutNul, 3, Ok, 3},
        {"less than the string", withoutNul, 2, Ok, 2},
        {"nothing", withoutNul, 0, Ok, 0},
        {"a length below -1", withNul, -2, InvalidParameter, -1},
        {"the most negative length", withNul, INT_MIN, InvalidParameter, -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        // Sentinels again: a refused call must leave the box, fitted and lines untouched.
        GpRectF box{-1, -1, -1, -1};
        INT fitted = -1;
        INT lines = -1;
        EXPECT_EQ(GdipMeasureString(
                      canvas.graphics(), row.string, row.length, font.handle, &layout, nullptr, &box, &fitted, &lines),
            row.status);
        EXPECT_EQ(fitted, row.fitted);
        // Lines must stay -1 after a refusal, be 1 when anything fitted and 0 when nothing did.
        EXPECT_EQ(lines, row.status != Ok ? -1 : row.fitted > 0 ? 1 : 0);
        EXPECT_EQ(
            GdipDrawString(canvas.graphics(), row.string, row.length, font.handle, &layout, nullptr, brush.brush()),
            row.status);
    }
}

// A null format must measure exactly as the generic default format does.
TEST_F(TextRoutines, ANullFormatIsTheGenericDefault)
{
    Canvas canvas(8, 8);
    OwnedFont font{makeFont(u"DejaVu Sans", 12)};
    OwnedFormat genericDefault;
    ASSERT_EQ(GdipStringFormatGetGenericDefault(&genericDefault.handle), Ok);
    // A width of 60 with no height lets the text wrap across lines but sets no limit down.
    const GpRectF layout{5, 5, 60, 0};
    Measured withNull = measure(canvas.graphics(), u"words that wrap", font.handle, layout, nullptr);
    Measured withDefault = measure(canvas.graphics(), u"words that wrap", font.handle, layout, genericDefault.handle);
    EXPECT_EQ(withNull.status, Ok);
    EXPECT_EQ(withNull.box.X, withDefault.box.X);
    EXPECT_EQ(withNull.box.Width, withDefault.box.Width);
    EXPECT_EQ(withNull.box.Height, withDefault.box.Height);
    EXPECT_EQ(withNull.lines, withDefault.lines);
}

// Typographic format drops the padding the default adds. At 16 pixels per em a sixth is 16 / 6 on
// each side, so the widths differ by 16 / 3, about 5.33 pixels.
TEST_F(TextRoutines, TheDefaultFormatPadsASixthOfAnEmEachSide)
{
    Canvas canvas(8, 8);
    OwnedFont font{makeFont(u"DejaVu Sans", 12)}; // 16 pixels per em
    OwnedFormat typographic;
    ASSERT_EQ(GdipStringFormatGetGenericTypographic(&typographic.handle), Ok);
    Measured padded = measure(canvas.graphics(), u"Hello", font.handle, {10, 0, 0, 0}, nullptr);
    Measured tight = measure(canvas.graphics(), u"Hello", font.handle, {10, 0, 0, 0}, typographic.handle);
    EXPECT_NEAR(padded.box.Width - tight.box.Width, 16.0f / 3, 1e-3);
    // Both boxes start at x 10: the padding widens the box rather than moving its start.
    EXPECT_EQ(padded.box.X, 10);
    EXPECT_EQ(tight.box.X, 10);
}

// Without the flag, trailing spaces add no width; with it they widen the box. Either way, all five
// units count as fitted.
TEST_F(TextRoutines, MeasuredTrailingSpacesWidenTheLine)
{
    Canvas canvas(8, 8);
    OwnedFont font{makeFont(u"DejaVu Sans", 12)};
    OwnedFormat plain = formatWithFlags(0);
    OwnedFormat trailing = formatWithFlags(StringFormatFlagsMeasureTrailingSpaces);
    Measured without = measure(canvas.graphics(), u"Hi   ", font.handle, {0, 0, 0, 0}, plain.handle);
    Measured with = measure(canvas.graphics(), u"Hi   ", font.handle, {0, 0, 0, 0}, trailing.handle);
    Measured bare = measure(canvas.graphics(), u"Hi", font.handle, {0, 0, 0, 0}, plain.handle);
    EXPECT_EQ(without.box.Width, bare.box.Width);
    EXPECT_GT(with.box.Width, bare.box.Width + 3 * 4.0f) << "three spaces of about 5 pixels each";
    EXPECT_EQ(without.fitted, 5) << "the spaces are laid out either way";
}

// The same 12-point font must measure twice as tall and twice as wide on a 192 dpi bitmap as on a
// 96 dpi one.
TEST_F(TextRoutines, PointSizesFollowTheTargetsResolution)
{
    Canvas normal(8, 8, 96);
    Canvas dense(8, 8, 192);
    OwnedFont font{makeFont(u"DejaVu Sans", 12)};
    Measured at96 = measure(normal.graphics(), u"Hello", font.handle, {0, 0, 0, 0}, nullptr);
    Measured at192 = measure(dense.graphics(), u"Hello", font.handle, {0, 0, 0, 0}, nullptr);
    EXPECT_NEAR(at96.box.Height, 16.0f * 2384 / 2048, 1e-3) << "12 points at 96 dpi are 16 pixels";
    EXPECT_NEAR(at192.box.Height, 2 * at96.box.Height, 1e-3);
    EXPECT_NEAR(at192.box.Width, 2 * at96.box.Width, 1e-3);
}

// Every row goes through both the draw and the measure call, which must return the same status;
// the last three checks cover arguments only one of them takes.
TEST_F(TextRoutines, RefusesBadArguments)
{
    Canvas canvas(8, 8);
    OwnedFont font{makeFont(u"DejaVu Sans", 12)};
    OwnedBrush brush(0xFF000000);
    const std::u16string text = u"abc";
    const GpRectF layout{0, 0, 8, 8};
    const GpRectF notANumber{0, 0, std::nanf(""), 8};
    GpRectF box{};
    OwnedFormat rightToLeft = formatWithFlags(StringFormatFlagsDirectionRightToLeft);
    OwnedFormat vertical = formatWithFlags(StringFormatFlagsDirectionVertical);
    // Created and at once deleted, so this pointer names a brush that no longer exists.
    GpSolidFill* deletedBrush = nullptr;
    ASSERT_EQ(GdipCreateSolidFill(0xFF000000, &deletedBrush), Ok);
    ASSERT_EQ(GdipDeleteBrush(deletedBrush), Ok);

    struct Row {
        const char* why;
        GpGraphics* graphics;
        const WCHAR* string;
        INT length;
        GpFont* font;
        const GpRectF* layout;
        GpStringFormat* format;
        GpBrush* brush;
        GpRectF* box;
        GpStatus status;
    };
    GpGraphics* graphics = canvas.graphics();
    // Besides null pointers, handles of the wrong kind (a brush passed as a font, a font passed as
    // a format) must be refused. Right-to-left and vertical formats are answered with
    // NotImplemented instead.
    const Row rows[] = {
        {"everything right", graphics, wide(text), 3, font.handle, &layout, nullptr, brush.brush(), &box, Ok},
        {"no context", nullptr, wide(text), 3, font.handle, &layout, nullptr, brush.brush(), &box, InvalidParameter},
        {"no string", graphics, nullptr, 0, font.handle, &layout, nullptr, brush.brush(), &box, InvalidParameter},
        {"a length below -1", graphics, wide(text), -2, font.handle, &layout, nullptr, brush.brush(), &box,
            InvalidParameter},
        {"no font", graphics, wide(text), 3, nullptr, &layout, nullptr, brush.brush(), &box, InvalidParameter},
        {"a font handle that is a brush", graphics, wide(text), 3, reinterpret_cast<GpFont*>(brush.brush()), &layout,
            nullptr, brush.brush(), &box, InvalidParameter},
        {"no layout", graphics, wide(text), 3, font.handle, nullptr, nullptr, brush.brush(), &box, InvalidParameter},
        {"a NaN in the layout", graphics, wide(text), 3, font.handle, &notANumber, nullptr, brush.brush(), &box,
            InvalidParameter},
        {"a format handle that is a font", graphics, wide(text), 3, font.handle, &layout,
            reinterpret_cast<GpStringFormat*>(font.handle), brush.brush(), &box, InvalidParameter},
        {"right-to-left layout is not built", graphics, wide(text), 3, font.handle, &layout, rightToLeft.handle,
            brush.brush(), &box, NotImplemented},
        {"vertical layout is not built", graphics, wide(text), 3, font.handle, &layout, vertical.handle, brush.brush(),
            &box, NotImplemented},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        EXPECT_EQ(GdipDrawString(row.graphics, row.string, row.length, row.font, row.layout, row.format, row.brush),
            row.status);
        // Measuring passes null for fitted and lines, which is allowed; only the box is required.
        EXPECT_EQ(GdipMeasureString(row.graphics, row.string, row.length, row.font, row.layout, row.format, row.box,
                      nullptr, nullptr),
            row.status);
    }
    // Drawing needs a brush: a null brush and a deleted brush are refused.
    EXPECT_EQ(GdipDrawString(graphics, wide(text), 3, font.handle, &layout, nullptr, nullptr), InvalidParameter);
    EXPECT_EQ(GdipDrawString(graphics, wide(text), 3, font.handle, &layout, nullptr, deletedBrush), InvalidParameter);
    // A measurement with nowhere to write its box is refused even when the counts are not asked
    // for.
    EXPECT_EQ(GdipMeasureString(graphics, wide(text), 3, font.handle, &layout, nullptr, nullptr, nullptr, nullptr),
        InvalidParameter);
}

// Text far longer than its 50 by 30 rectangle must leave no ink outside it, that is outside x 20
// to 70 and y 10 to 40.
TEST_F(TextRoutines, InkStaysInsideTheLayoutRectangle)
{
    Canvas canvas(100, 80);
    OwnedFont font{makeFont(u"DejaVu Sans", 14)};
    OwnedBrush brush(0xFF102030);
    OwnedFormat format = rendererFormat();
    const GpRectF layout{20, 10, 50, 30};
    const std::u16string text = u"A fairly long text, far more than fits in this little box";
    ASSERT_EQ(
        GdipDrawString(canvas.graphics(), wide(text), -1, font.handle, &layout, format.handle, brush.brush()), Ok);
    Ink ink = canvas.ink();
    ASSERT_GT(ink.count, 0);
    EXPECT_GE(ink.left, 20);
    EXPECT_GE(ink.top, 10);
    EXPECT_LE(ink.right, 70);
    EXPECT_LE(ink.bottom, 40);
    // More than one line was drawn and the last one is cut by the bottom edge.
    EXPECT_GT(ink.bottom - ink.top, 20);
}

// A single word wider than the 115-pixel column must break inside the word: every unit fits, over
// two or more lines, and no ink crosses into the right half.
TEST_F(TextRoutines, ALongUnbrokenTextWrapsInsideItsColumn)
{
    // The renderer's left column at the preview size.
    Canvas canvas(230, 320);
    OwnedFont font{makeFont(u"Noto Sans CJK SC", 14.907407f)};
    OwnedBrush brush(0xFF000000);
    OwnedFormat format = rendererFormat();
    const GpRectF column{0, 32, 115, 320};
    const std::u16string text = u"Pneumonoultramicroscopicsilicovolcanoconiosis";
    ASSERT_EQ(
        GdipDrawString(canvas.graphics(), wide(text), -1, font.handle, &column, format.handle, brush.brush()), Ok);
    Ink ink = canvas.ink();
    EXPECT_GE(ink.left, 0);
    EXPECT_LE(ink.right, 115) << "no ink in the other column";
    EXPECT_GE(ink.top, 32);
    Measured measured = measure(canvas.graphics(), text, font.handle, column, format.handle);
    EXPECT_GE(measured.lines, 2);
    EXPECT_EQ(measured.fitted, static_cast<INT>(text.size()));
    // Every line was drawn: the ink reaches into the last line.
    float lineHeight = measured.box.Height / static_cast<float>(measured.lines);
    EXPECT_GT(ink.bottom, 32 + (measured.lines - 1) * lineHeight);
}

// Both columns are drawn onto one canvas, then each half is scanned on its own for its ink's
// extent.
TEST_F(TextRoutines, CentredInkIsCentredInItsColumn)
{
    Canvas canvas(230, 100);
    OwnedBrush brush(0xFF000000);
    OwnedFormat format = rendererFormat();
    struct Row {
        std::u16string family;
        std::u16string text;
        GpRectF column;
    };
    const Row rows[] = {
        {u"DejaVu Sans", u"Hello", {115, 10, 115, 100}},
        {u"Noto Sans CJK SC", u"你好，世界", {0, 10, 115, 100}},
    };
    // Each font is created inside the loop and freed at the end of its row.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.column.X);
        OwnedFont font{makeFont(row.family, 14.907407f)};
        ASSERT_EQ(GdipDrawString(
                      canvas.graphics(), wide(row.text), -1, font.handle, &row.column, format.handle, brush.brush()),
            Ok);
    }
    Ink ink = canvas.ink();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.column.X);
        int left = static_cast<int>(row.column.X);
        int right = left + static_cast<int>(row.column.Width);
        // The extent starts inverted so that the first inked pixel sets both ends.
        int inkLeft = right;
        int inkRight = left;
        for (int y = 0; y < 100; ++y) {
            for (int x = left; x < right; ++x) {
                if ((ink.at(x, y) >> 24) != 0) {
                    inkLeft = std::min(inkLeft, x);
                    inkRight = std::max(inkRight, x + 1);
                }
            }
        }
        ASSERT_LT(inkLeft, inkRight);
        float inkCentre = (inkLeft + inkRight) / 2.0f;
        // The ink's centre must lie within 2 pixels of the column's: 172.5 for the right column
        // and 57.5 for the left.
        EXPECT_NEAR(inkCentre, row.column.X + row.column.Width / 2, 2.0f);
    }
}

TEST_F(TextRoutines, TextStartsJustBelowTheTopOfItsRectangle)
{
    Canvas canvas(120, 80);
    OwnedFont font{makeFont(u"DejaVu Sans", 12)}; // 16 pixels per em
    OwnedBrush brush(0xFF000000);
    const GpRectF layout{0, 20, 120, 60};
    ASSERT_EQ(GdipDrawString(canvas.graphics(), wide(u"Hxg"), -1, font.handle, &layout, nullptr, brush.brush()), Ok);
    Ink ink = canvas.ink();
    // The baseline lies an ascent (1901/2048 em) below the top; a capital
    // H rises about 0.73 em above it, and g descends below it.
    float baseline = 20 + 16.0f * 1901 / 2048;
    EXPECT_NEAR(ink.top, baseline - 16 * 0.73f, 1.5f);
    EXPECT_GT(ink.bottom, baseline + 2);
    // With the default format the first ink is a sixth of an em, about 2.67 pixels, plus roughly a
    // pixel of side bearing from the left edge.
    EXPECT_NEAR(ink.left, 16.0f / 6 + 1, 1.5f) << "the margin and H's side bearing";
}

TEST_F(TextRoutines, FullyCoveredPixelsTakeTheBrushColour)
{
    Canvas canvas(80, 60);
    OwnedFont font{makeFont(u"DejaVu Sans", 30)};
    const ARGB color = 0xFF3366CC;
    OwnedBrush brush(color);
    const GpRectF layout{0, 0, 80, 60};
    ASSERT_EQ(GdipDrawString(canvas.graphics(), wide(u"I"), -1, font.handle, &layout, nullptr, brush.brush()), Ok);
    Ink ink = canvas.ink();
    int solid = 0;
    for (ARGB pixel : ink.pixels) {
        // Fully covered pixels must equal the brush colour exactly; partly covered ones keep its
        // colour bytes and differ only in alpha.
        if ((pixel >> 24) == 0xFF) {
            EXPECT_EQ(pixel, color);
            ++solid;
        } else if ((pixel >> 24) != 0) {
            EXPECT_EQ(pixel & 0x00FFFFFF, color & 0x00FFFFFF) << "partial coverage only lowers the alpha";
        }
    }
    EXPECT_GT(solid, 20) << "the stem of a 40-pixel I is solid";
}

// The same Han text is drawn with font fallback on and off; the fallback drawing must differ from
// the missing-glyph drawing and span four ems.
TEST_F(TextRoutines, ChineseInALatinFontStillShows)
{
    OwnedFont font{makeFont(u"DejaVu Sans", 20)};
    OwnedBrush brush(0xFF000000);
    const GpRectF layout{0, 0, 120, 50};
    const std::u16string text = u"你好世界";
    Canvas withFallback(120, 50);
    Canvas withoutFallback(120, 50);
    OwnedFormat noFallback = formatWithFlags(StringFormatFlagsNoFontFallback);
    ASSERT_EQ(
        GdipDrawString(withFallback.graphics(), wide(text), -1, font.handle, &layout, nullptr, brush.brush()), Ok);
    ASSERT_EQ(GdipDrawString(
                  withoutFallback.graphics(), wide(text), -1, font.handle, &layout, noFallback.handle, brush.brush()),
        Ok);
    Ink drawn = withFallback.ink();
    Ink boxes = withoutFallback.ink();
    EXPECT_GT(drawn.count, 100);
    EXPECT_NE(drawn.pixels, boxes.pixels) << "real glyphs, not the missing-glyph boxes";
    // Four Han characters of one em each, side by side.
    EXPECT_NEAR(drawn.right - drawn.left, 4 * 20 * 96 / 72.0f, 6);
}

// NoWrap keeps the text on one line; clipped, the ink ends at the rectangle's right edge x 40,
// while NoClip lets it run past 100.
TEST_F(TextRoutines, NoClipLetsTextOutOfItsRectangle)
{
    OwnedFont font{makeFont(u"DejaVu Sans", 12)};
    OwnedBrush brush(0xFF000000);
    const GpRectF layout{10, 10, 30, 20};
    const std::u16string text = u"unwrapped and long";
    Canvas clipped(200, 40);
    Canvas unclipped(200, 40);
    OwnedFormat noWrap = formatWithFlags(StringFormatFlagsNoWrap);
    OwnedFormat noWrapNoClip = formatWithFlags(StringFormatFlagsNoWrap | StringFormatFlagsNoClip);
    ASSERT_EQ(
        GdipDrawString(clipped.graphics(), wide(text), -1, font.handle, &layout, noWrap.handle, brush.brush()), Ok);
    ASSERT_EQ(
        GdipDrawString(unclipped.graphics(), wide(text), -1, font.handle, &layout, noWrapNoClip.handle, brush.brush()),
        Ok);
    EXPECT_LE(clipped.ink().right, 40);
    EXPECT_GT(unclipped.ink().right, 100);
}

// The measured box, rounded outward to whole pixels, must hold all the ink of the same text drawn
// with the same format; the newline makes two lines.
TEST_F(TextRoutines, DrawingLandsInsideTheMeasuredBox)
{
    Canvas canvas(200, 120);
    OwnedFont font{makeFont(u"DejaVu Sans", 11)};
    OwnedBrush brush(0xFF000000);
    OwnedFormat format = rendererFormat();
    const GpRectF layout{15, 12, 170, 100};
    const std::u16string text = u"Two lines of words\nand a second 你好 line";
    ASSERT_EQ(
        GdipDrawString(canvas.graphics(), wide(text), -1, font.handle, &layout, format.handle, brush.brush()), Ok);
    Measured measured = measure(canvas.graphics(), text, font.handle, layout, format.handle);
    Ink ink = canvas.ink();
    EXPECT_EQ(measured.lines, 2);
    EXPECT_GE(ink.left, std::floor(measured.box.X));
    EXPECT_LE(ink.right, std::ceil(measured.box.X + measured.box.Width));
    EXPECT_GE(ink.top, std::floor(measured.box.Y));
    EXPECT_LE(ink.bottom, std::ceil(measured.box.Y + measured.box.Height));
}

TEST_F(TextRoutines, UnderlineAndStrikeoutDrawStrokesAcrossTheLine)
{
    const GpRectF layout{0, 0, 100, 40};
    OwnedBrush brush(0xFF000000);
    // Columns with ink between the first and the last inked column: the
    // space between the letters has none unless a stroke crosses it.
    auto inkedColumns = [](const Ink& ink) {
        int columns = 0;
        for (int x = ink.left; x < ink.right; ++x) {
            bool inked = false;
            for (int y = ink.top; y < ink.bottom; ++y)
                inked = inked || (ink.at(x, y) >> 24) != 0;
            columns += inked;
        }
        return columns;
    };
    struct Row {
        const char* why;
        INT style;
        bool strokes;
    };
    const Row rows[] = {
        {"plain", FontStyleRegular, false},
        {"underlined", FontStyleUnderline, true},
        {"struck out", FontStyleStrikeout, true},
        {"bold underlined", FontStyleBold | FontStyleUnderline, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        Canvas canvas(100, 40);
        OwnedFont font{makeFont(u"DejaVu Sans", 20, UnitPoint, row.style)};
        ASSERT_EQ(
            GdipDrawString(canvas.graphics(), wide(u"l   l"), -1, font.handle, &layout, nullptr, brush.brush()), Ok);
        Ink ink = canvas.ink();
        ASSERT_GT(ink.count, 0);
        // Full coverage of the span must hold exactly for the styles that draw a stroke.
        EXPECT_EQ(inkedColumns(ink) == ink.right - ink.left, row.strokes);
    }
}

// A fully transparent brush, an empty string and a string of only whitespace and a newline must
// all leave no ink.
TEST_F(TextRoutines, InvisibleDrawingsChangeNothing)
{
    Canvas canvas(40, 20);
    OwnedFont font{makeFont(u"DejaVu Sans", 12)};
    OwnedBrush transparent(0x00FF0000);
    OwnedBrush black(0xFF000000);
    const GpRectF layout{0, 0, 40, 20};
    EXPECT_EQ(
        GdipDrawString(canvas.graphics(), wide(u"abc"), -1, font.handle, &layout, nullptr, transparent.brush()), Ok);
    EXPECT_EQ(GdipDrawString(canvas.graphics(), wide(u""), -1, font.handle, &layout, nullptr, black.brush()), Ok);
    EXPECT_EQ(GdipDrawString(canvas.graphics(), wide(u"\n\t  "), -1, font.handle, &layout, nullptr, black.brush()), Ok);
    EXPECT_EQ(canvas.ink().count, 0);
}

// Sizes too large to render return ValueOverflow from drawing. Measuring a million-pixel em still
// works, while 3e38 points times 96 / 72 is about 4e38, past the float range, so measuring fails
// too.
TEST_F(TextRoutines, AbsurdSizesAndPlacesAreAnsweredNotDrawn)
{
    Canvas canvas(40, 20);
    OwnedBrush brush(0xFF000000);
    OwnedFormat noClip = formatWithFlags(StringFormatFlagsNoClip);
    OwnedFont huge{makeFont(u"DejaVu Sans", 1e6f, UnitPixel)};
    OwnedFont endless{makeFont(u"DejaVu Sans", 3e38f, UnitPoint)};
    OwnedFont underlined{makeFont(u"DejaVu Sans", 12, UnitPoint, FontStyleUnderline)};
    ASSERT_NE(huge.handle, nullptr);
    ASSERT_NE(endless.handle, nullptr);
    const GpRectF layout{0, 0, 40, 20};
    // A layout near the float limits, drawn with NoClip so nothing is clipped away before the
    // far-off text is placed.
    const GpRectF farAway{-3e38f, 3e38f, 0, 0};
    GpRectF box{};
    // A million-pixel em would need a glyph of a terabyte.
    EXPECT_EQ(
        GdipDrawString(canvas.graphics(), wide(u"a"), -1, huge.handle, &layout, nullptr, brush.brush()), ValueOverflow);
    EXPECT_EQ(
        GdipMeasureString(canvas.graphics(), wide(u"a"), -1, huge.handle, &layout, nullptr, &box, nullptr, nullptr),
        Ok);
    // Points to pixels overflows the float range.
    EXPECT_EQ(GdipDrawString(canvas.graphics(), wide(u"a"), -1, endless.handle, &layout, nullptr, brush.brush()),
        ValueOverflow);
    EXPECT_EQ(
        GdipMeasureString(canvas.graphics(), wide(u"a"), -1, endless.handle, &layout, nullptr, &box, nullptr, nullptr),
        ValueOverflow);
    // A long underlined line nowhere near the bitmap.
    std::u16string longLine(4000, u'w');
    // Even a 4000-unit underlined line this far away must return Ok and put no ink on the bitmap.
    EXPECT_EQ(GdipDrawString(
                  canvas.graphics(), wide(longLine), -1, underlined.handle, &farAway, noClip.handle, brush.brush()),
        Ok);
    EXPECT_EQ(canvas.ink().count, 0);
}

// Two separate canvases drawn with the same font, format and mixed Han and Latin text must hold
// identical pixels.
TEST_F(TextRoutines, DrawingTheSameTextTwiceGivesTheSamePixels)
{
    OwnedFont font{makeFont(u"Noto Sans CJK SC", 14.907407f)};
    OwnedBrush brush(0xFF202020);
    OwnedFormat format = rendererFormat();
    const GpRectF layout{0, 32, 115, 320};
    Ink first;
    Ink second;
    for (Ink* ink : {&first, &second}) {
        Canvas canvas(115, 100);
        ASSERT_EQ(GdipDrawString(canvas.graphics(), wide(u"你好，世界 Hello"), -1, font.handle, &layout, format.handle,
                      brush.brush()),
            Ok);
        *ink = canvas.ink();
    }
    EXPECT_GT(first.count, 0);
    EXPECT_EQ(first.pixels, second.pixels);
}

// Draws with a font it never deletes, then leaves the process.
[[noreturn]] void drawAndExitWithoutCleaningUp()
{
    GpFont* font = makeFont(u"DejaVu Sans", 12);
    GpBitmap* bitmap = nullptr;
    GpGraphics* graphics = nullptr;
    GpSolidFill* brush = nullptr;
    GdipCreateBitmapFromScan0(20, 20, 0, PixelFormat32bppARGB, nullptr, &bitmap);
    GdipGetImageGraphicsContext(bitmap, &graphics);
    GdipCreateSolidFill(0xFF000000, &brush);
    const GpRectF layout{0, 0, 20, 20};
    // The exit code carries the draw result, so the death test sees 0 only when drawing succeeded.
    GpStatus status = GdipDrawString(graphics, wide(u"a"), -1, font, &layout, nullptr, brush);
    std::exit(status == Ok ? 0 : 1);
}

// Regression: fonts left alive at exit were destroyed after the font cache
// and released their faces into a FreeType library already gone.
TEST_F(TextRoutines, AProcessMayExitWithFontsStillAlive)
{
    // EXPECT_EXIT runs the function in a child process; the test passes when the child exits with
    // code 0 after destroying the engine's statics with a font still alive, whatever it prints.
    EXPECT_EXIT(drawAndExitWithoutCleaningUp(), ::testing::ExitedWithCode(0), "");
}

} // namespace
