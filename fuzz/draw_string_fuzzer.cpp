// Lays out and draws arbitrary UTF-16 text with arbitrary format flags,
// alignments, trimming, lengths and layout rectangles on a small bitmap, in
// DejaVu Sans, then measures the same text.
//
// The input begins with a fixed header (see Arguments below); the rest is
// the text, two bytes per UTF-16 unit. The text is copied into a buffer of
// exactly its units and one NUL, so the sanitizer sees any read past the
// terminator even when the length given is larger than the text.

#include "fuzz_support.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>

namespace quillory::fuzz {
namespace {

constexpr INT CanvasWidth = 48;
constexpr INT CanvasHeight = 24;

struct GraphicsDeletion {
    void operator()(GpGraphics* graphics) const { GdipDeleteGraphics(graphics); }
};
struct FontDeletion {
    void operator()(GpFont* font) const { GdipDeleteFont(font); }
};
struct FormatDeletion {
    void operator()(GpStringFormat* format) const { GdipDeleteStringFormat(format); }
};
struct BrushDeletion {
    void operator()(GpBrush* brush) const { GdipDeleteBrush(brush); }
};

// The family is looked up once per process: fontconfig's lookup is not what
// this target is about.
GpFontFamily* DejaVuSans()
{
    static GpFontFamily* family = [] {
        std::vector<WCHAR> name = WideText("DejaVu Sans");
        GpFontFamily* found = nullptr;
        Expect(GdipCreateFontFamilyFromName(name.data(), nullptr, &found) == Ok,
            "DejaVu Sans is not installed (scripts/install-deps installs fonts-dejavu-core)");
        return found;
    }();
    return family;
}

// A coordinate: mostly a small number of quarter pixels, sometimes any float
// at all (infinities and NaN included), since a caller may pass anything.
REAL Coordinate(FuzzedDataProvider& input)
{
    if (input.ConsumeIntegralInRange<int>(0, 7) == 0)
        return input.ConsumeFloatingPoint<REAL>();
    return static_cast<REAL>(input.ConsumeIntegralInRange<int>(-256, 512)) / 4.0f;
}

} // namespace
} // namespace quillory::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace quillory::fuzz;
    StartEngineOnce();
    FuzzedDataProvider input(data, size);

    const INT flags = input.ConsumeIntegral<INT>();
    const StringAlignment alignment = input.ConsumeIntegralInRange<INT>(-1, 3);
    const StringAlignment lineAlignment = input.ConsumeIntegralInRange<INT>(-1, 3);
    const StringTrimming trimming = input.ConsumeIntegralInRange<INT>(0, 6);
    const REAL emSize = static_cast<REAL>(input.ConsumeIntegralInRange<int>(1, 160)) / 4.0f;
    const GpUnit unit = input.ConsumeBool() ? UnitPixel : UnitPoint;
    const GpRectF layout{Coordinate(input), Coordinate(input), Coordinate(input), Coordinate(input)};
    // -1 (up to the NUL), or a length that may run past the text's end.
    const int lengthChoice = input.ConsumeIntegralInRange<int>(-1, 64);

    std::vector<std::uint8_t> textBytes = input.ConsumeRemainingBytes<std::uint8_t>();
    const std::size_t units = textBytes.size() / 2;
    std::vector<WCHAR> text(units + 1, 0);
    for (std::size_t index = 0; index < units; ++index)
        text[index] = static_cast<WCHAR>(textBytes[2 * index] | (textBytes[2 * index + 1] << 8));
    // The length is either -1 or between 0 and 64 units past the end.
    const INT length = lengthChoice < 0 ? -1 : static_cast<INT>(units) + lengthChoice - 32;
    if (length < -1)
        return 0;

    GpBitmap* bitmap = nullptr;
    Expect(GdipCreateBitmapFromScan0(CanvasWidth, CanvasHeight, 0, PixelFormat32bppARGB, nullptr, &bitmap) == Ok,
        "cannot make the canvas");
    ImageOwner canvas(bitmap);
    GpGraphics* rawGraphics = nullptr;
    Expect(GdipGetImageGraphicsContext(canvas.get(), &rawGraphics) == Ok, "cannot draw on the canvas");
    std::unique_ptr<GpGraphics, GraphicsDeletion> graphics(rawGraphics);

    GpFont* rawFont = nullptr;
    Expect(GdipCreateFont(DejaVuSans(), emSize, 0, unit, &rawFont) == Ok, "cannot make a DejaVu Sans font");
    std::unique_ptr<GpFont, FontDeletion> font(rawFont);

    GpStringFormat* rawFormat = nullptr;
    Expect(GdipCreateStringFormat(0, 0, &rawFormat) == Ok, "cannot make a string format");
    std::unique_ptr<GpStringFormat, FormatDeletion> format(rawFormat);
    // Values the interface does not define are refused by these setters;
    // either way the format stays usable.
    GdipSetStringFormatFlags(format.get(), flags);
    GdipSetStringFormatAlign(format.get(), alignment);
    GdipSetStringFormatLineAlign(format.get(), lineAlignment);
    GdipSetStringFormatTrimming(format.get(), trimming);

    GpSolidFill* rawBrush = nullptr;
    Expect(GdipCreateSolidFill(0xFF102030u, &rawBrush) == Ok, "cannot make a brush");
    std::unique_ptr<GpBrush, BrushDeletion> brush(rawBrush);

    GdipDrawString(graphics.get(), text.data(), length, font.get(), &layout, format.get(), brush.get());

    GpRectF box{};
    INT fitted = -1;
    INT lines = -1;
    GpStatus measured = GdipMeasureString(
        graphics.get(), text.data(), length, font.get(), &layout, format.get(), &box, &fitted, &lines);
    if (measured == Ok) {
        // The units laid out can be no more than the length asked for, nor
        // more than the buffer holds before its final terminator.
        std::size_t terminated = 0;
        while (text[terminated] != 0)
            ++terminated;
        const std::size_t available =
            length < 0 ? terminated : std::min<std::size_t>(units, static_cast<std::size_t>(length));
        Expect(fitted >= 0 && static_cast<std::size_t>(fitted) <= available,
            "GdipMeasureString fitted " + std::to_string(fitted) + " units of " + std::to_string(available));
        Expect(lines >= 0, "GdipMeasureString filled a negative number of lines");
    }
    return 0;
}
