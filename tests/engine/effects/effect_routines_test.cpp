// The effect routines' arguments: every class id, parameter sizes and
// ranges, the red-eye areas' deep copy, and the handles each routine
// refuses.

#include "effect_fixture.h"

#include <cstring>
#include <limits>

namespace {

using namespace effect_test;

// Adds nothing to EngineTest; each test below builds its own effects and bitmaps through the
// effect_test helpers and owner types.
class EffectRoutines : public EngineTest { };

// One row per effect class: the stringified name for failure traces, its class id, and the byte
// size of the record its parameters are set and answered as.
struct KnownEffect {
    const char* name;
    GUID id;
    UINT recordSize;
};

// Built by expanding each QUILLORY_EFFECT entry of effect_guids.def into a row, so an entry added
// there appears here without further edits. Only the count assertion below has to follow it.
const KnownEffect knownEffects[] = {
#define QUILLORY_EFFECT(name, record, ...) {#name, ids::name, sizeof(record)},
#include <gdiplus/effect_guids.def>
#undef QUILLORY_EFFECT
};

TEST_F(EffectRoutines, EveryClassIdMakesAnEffectWhoseParametersAreItsRecord)
{
    // Pins the number of rows the .def file yields, so an entry gained or lost there shows up as a
    // failure rather than a silently shorter loop.
    ASSERT_EQ(std::size(knownEffects), 11u);
    for (const KnownEffect& known : knownEffects) {
        // Tags every failure in this iteration with the effect's name, since all eleven effects
        // share the same assertions.
        SCOPED_TRACE(known.name);
        EffectOwner effect = effectOf(known.id);
        ASSERT_NE(effect, nullptr);
        UINT size = 0;
        // The size answered for a fresh effect must be exactly the sizeof of its record type, as
        // captured from the .def file.
        EXPECT_EQ(GdipGetEffectParameterSize(effect.get(), &size), Ok);
        EXPECT_EQ(size, known.recordSize);
        std::vector<BYTE> buffer(known.recordSize);
        UINT bufferSize = known.recordSize;
        EXPECT_EQ(GdipGetEffectParameters(effect.get(), &bufferSize, buffer.data()), Ok);
        // Round trip of the defaults. Whatever a new effect answers must pass its own set checks.
        EXPECT_EQ(GdipSetEffectParameters(effect.get(), buffer.data(), known.recordSize), Ok)
            << "the parameters a new effect answers are accepted back";
        // Set accepts only the exact record size. recordSize - 1, recordSize + 1 and 0 are all
        // refused, and so is null data with a correct size.
        EXPECT_EQ(GdipSetEffectParameters(effect.get(), buffer.data(), known.recordSize - 1), InvalidParameter);
        std::vector<BYTE> longer(known.recordSize + 1);
        // The longer buffer begins with a valid record, so its refusal can rest only on the size.
        std::memcpy(longer.data(), buffer.data(), known.recordSize);
        EXPECT_EQ(GdipSetEffectParameters(effect.get(), longer.data(), known.recordSize + 1), InvalidParameter);
        EXPECT_EQ(GdipSetEffectParameters(effect.get(), buffer.data(), 0), InvalidParameter);
        EXPECT_EQ(GdipSetEffectParameters(effect.get(), nullptr, known.recordSize), InvalidParameter);
        // A buffer one byte short is refused and left as it was.
        std::vector<BYTE> shorter(known.recordSize, 0xAB);
        // Asks for the parameters with one byte less room than the record needs.
        bufferSize = known.recordSize - 1;
        EXPECT_EQ(GdipGetEffectParameters(effect.get(), &bufferSize, shorter.data()), InsufficientBuffer);
        // On InsufficientBuffer the size is left as passed, not raised to the size needed.
        EXPECT_EQ(bufferSize, known.recordSize - 1);
        // The 0xAB fill shows that no byte was written, not even a partial record.
        EXPECT_EQ(shorter, std::vector<BYTE>(known.recordSize, 0xAB));
    }
}

// A new effect answers identity settings. Levels has highlight 100 with midtone and shadow 0, each
// lookup table maps an index to itself, and the colour matrix is the 5 x 5 identity.
TEST_F(EffectRoutines, NewEffectsAnswerParametersThatChangeNothing)
{
    LevelsParams levels{};
    UINT size = sizeof levels;
    EXPECT_EQ(GdipGetEffectParameters(effectOf(ids::LevelsEffectGuid).get(), &size, &levels), Ok);
    EXPECT_EQ(levels.highlight, 100);
    EXPECT_EQ(levels.midtone, 0);
    EXPECT_EQ(levels.shadow, 0);

    ColorLUTParams tables{};
    size = sizeof tables;
    EXPECT_EQ(GdipGetEffectParameters(effectOf(ids::ColorLUTEffectGuid).get(), &size, &tables), Ok);
    // Identity tables are sampled at one interior index in red and one near the end in alpha,
    // rather than all 256 entries of all four.
    EXPECT_EQ(tables.lutR[0x12], 0x12);
    EXPECT_EQ(tables.lutA[0xFE], 0xFE);

    ColorMatrix matrix{};
    size = sizeof matrix;
    EXPECT_EQ(GdipGetEffectParameters(effectOf(ids::ColorMatrixEffectGuid).get(), &size, &matrix), Ok);
    for (int row = 0; row < 5; ++row) {
        for (int column = 0; column < 5; ++column)
            EXPECT_EQ(matrix.m[row][column], row == column ? 1.0f : 0.0f) << row << ", " << column;
    }
}

TEST_F(EffectRoutines, ParametersRoundTrip)
{
    // The blur is given radius 12.5 with edge expansion on, a non-integral radius, so a round trip
    // that truncated to whole numbers would fail.
    EffectOwner blur = effectWith(ids::BlurEffectGuid, BlurParams{12.5f, TRUE});
    BlurParams read{};
    UINT size = sizeof read + 8; // a larger buffer is fine; the size answered is what was written
    EXPECT_EQ(GdipGetEffectParameters(blur.get(), &size, &read), Ok);
    // The size is rewritten to the bytes actually answered, sizeof(BlurParams), not the
    // 8-byte-larger capacity passed in.
    EXPECT_EQ(size, sizeof read);
    EXPECT_EQ(read.radius, 12.5f);
    EXPECT_EQ(read.expandEdge, TRUE);

    // A negative value on a single channel checks that the signed value and both enumerators
    // survive the round trip.
    EffectOwner curve = effectWith(ids::ColorCurveEffectGuid, ColorCurveParams{AdjustShadow, CurveChannelBlue, -40});
    ColorCurveParams curveRead{};
    size = sizeof curveRead;
    EXPECT_EQ(GdipGetEffectParameters(curve.get(), &size, &curveRead), Ok);
    EXPECT_EQ(curveRead.adjustment, AdjustShadow);
    EXPECT_EQ(curveRead.channel, CurveChannelBlue);
    EXPECT_EQ(curveRead.adjustValue, -40);
}

// One set attempt: a label for the trace, the class id, the record as raw bytes, and the status
// set must return.
struct RangeCase {
    const char* why;
    GUID id;
    std::vector<BYTE> record;
    GpStatus expected;
};

// Flattens any record into bytes so records of different types can sit in one table. The size
// later passed to set is then that record's sizeof.
template <typename Record> std::vector<BYTE> bytesOf(const Record& record)
{
    std::vector<BYTE> bytes(sizeof record);
    std::memcpy(bytes.data(), &record, sizeof record);
    return bytes;
}

// Boundary table. Each range end is accepted, and one step past it is refused. For example, blur
// radius 255 passes while 255.5 fails, so the bound is inclusive. NaN and infinity are refused
// wherever a float is read.
TEST_F(EffectRoutines, ValuesOutsideTheDocumentedRangesAreRefused)
{
    const float infinity = std::numeric_limits<float>::infinity();
    const float notANumber = std::numeric_limits<float>::quiet_NaN();
    // All entries are zero except m[2][3], so the infinity is the only non-finite value in the
    // matrix.
    ColorMatrix infiniteMatrix{};
    infiniteMatrix.m[2][3] = infinity;
    // Enumerated fields are checked by value too. Curve adjustment 8 and channels 4 and -1 fall
    // outside the accepted enumerators. A red-eye count of 0 with null areas passes, but a count
    // of 3 with null areas does not.
    const RangeCase cases[] = {
        {"blur radius 0", ids::BlurEffectGuid, bytesOf(BlurParams{0.0f, FALSE}), Ok},
        {"blur radius 255", ids::BlurEffectGuid, bytesOf(BlurParams{255.0f, TRUE}), Ok},
        {"blur radius just over 255", ids::BlurEffectGuid, bytesOf(BlurParams{255.5f, FALSE}), InvalidParameter},
        {"blur radius negative", ids::BlurEffectGuid, bytesOf(BlurParams{-1.0f, FALSE}), InvalidParameter},
        {"blur radius NaN", ids::BlurEffectGuid, bytesOf(BlurParams{notANumber, FALSE}), InvalidParameter},
        {"sharpen amount 100", ids::SharpenEffectGuid, bytesOf(SharpenParams{5.0f, 100.0f}), Ok},
        {"sharpen amount over 100", ids::SharpenEffectGuid, bytesOf(SharpenParams{5.0f, 100.5f}), InvalidParameter},
        {"sharpen amount negative", ids::SharpenEffectGuid, bytesOf(SharpenParams{5.0f, -1.0f}), InvalidParameter},
        {"sharpen radius infinite", ids::SharpenEffectGuid, bytesOf(SharpenParams{infinity, 1.0f}), InvalidParameter},
        {"tint hue -180", ids::TintEffectGuid, bytesOf(TintParams{-180, -100}), Ok},
        {"tint hue 181", ids::TintEffectGuid, bytesOf(TintParams{181, 0}), InvalidParameter},
        {"tint amount -101", ids::TintEffectGuid, bytesOf(TintParams{0, -101}), InvalidParameter},
        {"brightness 255, contrast -100", ids::BrightnessContrastEffectGuid,
            bytesOf(BrightnessContrastParams{255, -100}), Ok},
        {"brightness 256", ids::BrightnessContrastEffectGuid, bytesOf(BrightnessContrastParams{256, 0}),
            InvalidParameter},
        {"contrast 101", ids::BrightnessContrastEffectGuid, bytesOf(BrightnessContrastParams{0, 101}),
            InvalidParameter},
        {"hue level 181", ids::HueSaturationLightnessEffectGuid, bytesOf(HueSaturationLightnessParams{181, 0, 0}),
            InvalidParameter},
        {"saturation -101", ids::HueSaturationLightnessEffectGuid, bytesOf(HueSaturationLightnessParams{0, -101, 0}),
            InvalidParameter},
        {"lightness 101", ids::HueSaturationLightnessEffectGuid, bytesOf(HueSaturationLightnessParams{0, 0, 101}),
            InvalidParameter},
        {"levels at their ends", ids::LevelsEffectGuid, bytesOf(LevelsParams{0, -100, 100}), Ok},
        {"levels highlight 101", ids::LevelsEffectGuid, bytesOf(LevelsParams{101, 0, 0}), InvalidParameter},
        {"levels shadow -1", ids::LevelsEffectGuid, bytesOf(LevelsParams{100, 0, -1}), InvalidParameter},
        {"levels midtone 101", ids::LevelsEffectGuid, bytesOf(LevelsParams{100, 101, 0}), InvalidParameter},
        {"colour balance at its ends", ids::ColorBalanceEffectGuid, bytesOf(ColorBalanceParams{-100, 100, -100}), Ok},
        {"colour balance 101", ids::ColorBalanceEffectGuid, bytesOf(ColorBalanceParams{0, 0, 101}), InvalidParameter},
        {"curve exposure 255", ids::ColorCurveEffectGuid,
            bytesOf(ColorCurveParams{AdjustExposure, CurveChannelAll, 255}), Ok},
        {"curve density -256", ids::ColorCurveEffectGuid,
            bytesOf(ColorCurveParams{AdjustDensity, CurveChannelAll, -256}), InvalidParameter},
        {"curve contrast 101", ids::ColorCurveEffectGuid,
            bytesOf(ColorCurveParams{AdjustContrast, CurveChannelAll, 101}), InvalidParameter},
        {"curve highlight -100", ids::ColorCurveEffectGuid,
            bytesOf(ColorCurveParams{AdjustHighlight, CurveChannelGreen, -100}), Ok},
        {"curve white saturation -1", ids::ColorCurveEffectGuid,
            bytesOf(ColorCurveParams{AdjustWhiteSaturation, CurveChannelAll, -1}), InvalidParameter},
        {"curve black saturation 255", ids::ColorCurveEffectGuid,
            bytesOf(ColorCurveParams{AdjustBlackSaturation, CurveChannelAll, 255}), Ok},
        {"curve adjustment 8", ids::ColorCurveEffectGuid, bytesOf(ColorCurveParams{8, CurveChannelAll, 0}),
            InvalidParameter},
        {"curve channel 4", ids::ColorCurveEffectGuid, bytesOf(ColorCurveParams{AdjustMidtone, 4, 0}),
            InvalidParameter},
        {"curve channel -1", ids::ColorCurveEffectGuid, bytesOf(ColorCurveParams{AdjustMidtone, -1, 0}),
            InvalidParameter},
        {"a colour matrix holding infinity", ids::ColorMatrixEffectGuid, bytesOf(infiniteMatrix), InvalidParameter},
        {"no red-eye areas", ids::RedEyeCorrectionEffectGuid, bytesOf(RedEyeCorrectionParams{0, nullptr}), Ok},
        {"red-eye areas counted but missing", ids::RedEyeCorrectionEffectGuid,
            bytesOf(RedEyeCorrectionParams{3, nullptr}), InvalidParameter},
    };
    for (const RangeCase& row : cases) {
        SCOPED_TRACE(row.why);
        EffectOwner effect = effectOf(row.id);
        UINT size = 0;
        // The current parameters are read before the set, using the size the effect reports, so a
        // refused set can be compared against them.
        ASSERT_EQ(GdipGetEffectParameterSize(effect.get(), &size), Ok);
        std::vector<BYTE> before(size);
        ASSERT_EQ(GdipGetEffectParameters(effect.get(), &size, before.data()), Ok);
        EXPECT_EQ(GdipSetEffectParameters(effect.get(), row.record.data(), static_cast<UINT>(row.record.size())),
            row.expected);
        // Only refusals are checked byte for byte against the earlier read. An accepted set is
        // expected to change the bytes.
        if (row.expected != Ok) {
            std::vector<BYTE> after(size);
            ASSERT_EQ(GdipGetEffectParameters(effect.get(), &size, after.data()), Ok);
            EXPECT_EQ(after, before) << "a refused set leaves the parameters as they were";
        }
    }
}

// Red-eye parameters carry a pointer to areas. The engine keeps its own copy, and answering them
// appends the areas after the record and points the record at them.
TEST_F(EffectRoutines, RedEyeAreasAreCopiedAndAnsweredAfterTheRecord)
{
    std::vector<RECT> areas = {{1, 2, 3, 4}, {10, 20, 30, 40}};
    EffectOwner effect = effectWith(
        ids::RedEyeCorrectionEffectGuid, RedEyeCorrectionParams{static_cast<UINT>(areas.size()), areas.data()});
    areas.assign(2, RECT{0, 0, 0, 0}); // the caller's array changes after the call

    UINT size = 0;
    ASSERT_EQ(GdipGetEffectParameterSize(effect.get(), &size), Ok);
    // The reported size grows with the stored areas: the record plus two RECTs here.
    ASSERT_EQ(size, sizeof(RedEyeCorrectionParams) + 2 * sizeof(RECT));
    // Aligned for the record, so the record and the RECTs answered after it can be read in place.
    alignas(RedEyeCorrectionParams) BYTE buffer[sizeof(RedEyeCorrectionParams) + 2 * sizeof(RECT)];
    // Room for the record alone is refused, because the answer must hold the areas too.
    UINT shortSize = sizeof(RedEyeCorrectionParams);
    EXPECT_EQ(GdipGetEffectParameters(effect.get(), &shortSize, buffer), InsufficientBuffer)
        << "the record alone has no room for the areas";
    ASSERT_EQ(GdipGetEffectParameters(effect.get(), &size, buffer), Ok);
    RedEyeCorrectionParams read;
    std::memcpy(&read, buffer, sizeof read);
    EXPECT_EQ(read.numberOfAreas, 2u);
    // The answered pointer refers into the caller's buffer just past the record. It does not refer
    // to the caller's earlier array, which was zeroed at this point.
    EXPECT_EQ(reinterpret_cast<BYTE*>(read.areas), buffer + sizeof read) << "the areas follow the record";
    EXPECT_EQ(read.areas[0].left, 1);
    // These are the values originally passed, not the zeros written into the array afterwards,
    // which shows that a copy was taken.
    EXPECT_EQ(read.areas[0].bottom, 4);
    EXPECT_EQ(read.areas[1].top, 20);
    EXPECT_EQ(read.areas[1].right, 30);

    // Left 5, top 5, right 4, bottom 6: the right edge lies one left of the left edge, while the
    // height is positive.
    RECT inverted{5, 5, 4, 6};
    EXPECT_EQ(GdipSetEffectParameters(effect.get(),
                  &(const RedEyeCorrectionParams&)RedEyeCorrectionParams{1, &inverted}, sizeof(RedEyeCorrectionParams)),
        InvalidParameter)
        << "an area whose right edge is left of its left edge";
    // The size still counts two areas, so the refused set kept the earlier copy instead of storing
    // the single bad area.
    ASSERT_EQ(GdipGetEffectParameterSize(effect.get(), &size), Ok);
    EXPECT_EQ(size, sizeof(RedEyeCorrectionParams) + 2 * sizeof(RECT)) << "the refused areas replaced nothing";
}

TEST_F(EffectRoutines, CreateAndDeleteRefuseWhatTheyCannotUse)
{
    // A non-null sentinel, so a failing create that wrote to its output would be detected.
    CGpEffect* effect = reinterpret_cast<CGpEffect*>(0x1);
    const GUID unknown{0x12345678, 0x1234, 0x1234, {1, 2, 3, 4, 5, 6, 7, 8}};
    // The unknown id matches no known class, so creation is refused.
    EXPECT_EQ(GdipCreateEffect(unknown, &effect), InvalidParameter);
    EXPECT_EQ(effect, reinterpret_cast<CGpEffect*>(0x1)) << "a refusal hands out nothing";
    EXPECT_EQ(GdipCreateEffect(GUID{}, &effect), InvalidParameter);
    EXPECT_EQ(GdipCreateEffect(ids::BlurEffectGuid, nullptr), InvalidParameter);

    BitmapOwner bitmap = bitmapOf(1, {0xFF000000});
    CGpEffect* stale = nullptr;
    ASSERT_EQ(GdipCreateEffect(ids::TintEffectGuid, &stale), Ok);
    // The deleted handle is kept to check that the engine recognises it as no longer live.
    ASSERT_EQ(GdipDeleteEffect(stale), Ok);
    EXPECT_EQ(GdipDeleteEffect(stale), InvalidParameter) << "deleted twice";
    EXPECT_EQ(GdipDeleteEffect(nullptr), InvalidParameter);
    // A live handle of another kind is refused, so delete checks what the handle is, not just that
    // it is non-null.
    EXPECT_EQ(GdipDeleteEffect(reinterpret_cast<CGpEffect*>(bitmap.get())), InvalidParameter) << "a bitmap";
}

TEST_F(EffectRoutines, ParameterRoutinesRefuseBadHandlesAndPointers)
{
    BitmapOwner bitmap = bitmapOf(1, {0xFF000000});
    EffectOwner live = effectOf(ids::TintEffectGuid);
    CGpEffect* stale = nullptr;
    ASSERT_EQ(GdipCreateEffect(ids::TintEffectGuid, &stale), Ok);
    ASSERT_EQ(GdipDeleteEffect(stale), Ok);
    // Three ways a handle can be unusable: null, already deleted, or a bitmap passed as an effect.
    CGpEffect* const badHandles[] = {nullptr, stale, reinterpret_cast<CGpEffect*>(bitmap.get())};
    TintParams tint{10, 10};
    for (CGpEffect* handle : badHandles) {
        // Size and record are valid for a tint, so each refusal can come only from the handle.
        UINT size = sizeof tint;
        EXPECT_EQ(GdipGetEffectParameterSize(handle, &size), InvalidParameter);
        EXPECT_EQ(GdipSetEffectParameters(handle, &tint, sizeof tint), InvalidParameter);
        EXPECT_EQ(GdipGetEffectParameters(handle, &size, &tint), InvalidParameter);
    }
    UINT size = sizeof tint;
    // With a live effect, a null size pointer or a null buffer is refused on its own.
    EXPECT_EQ(GdipGetEffectParameterSize(live.get(), nullptr), InvalidParameter);
    EXPECT_EQ(GdipGetEffectParameters(live.get(), nullptr, &tint), InvalidParameter);
    EXPECT_EQ(GdipGetEffectParameters(live.get(), &size, nullptr), InvalidParameter);
}

// One call to apply. liveBitmap and liveEffect choose between a live handle and null. swapped
// overrides both, passing each handle in the other's place. hasRegion passes region, and
// auxPointers passes the aux outputs.
struct ApplyCase {
    const char* why;
    bool liveBitmap;
    bool liveEffect;
    bool swapped; // each handle given where the other kind belongs
    bool hasRegion;
    GpRect region;
    BOOL useAuxData;
    bool auxPointers;
    GpStatus expected;
};

TEST_F(EffectRoutines, ApplyRefusesBadArgumentsAndLeavesThePixels)
{
    // The bitmap is 2 x 1. {2, 0, 1, 1} starts at x = 2, one past the last column. {0, -3, 2, 3}
    // covers rows -3 to -1. In the last case, INT_MIN + 0x7FFFFFFF = -1, so the region ends just
    // left of column 0.
    const ApplyCase cases[] = {
        {"everything right", true, true, false, false, {}, FALSE, false, Ok},
        {"no bitmap", false, true, false, false, {}, FALSE, false, InvalidParameter},
        {"no effect", true, false, false, false, {}, FALSE, false, InvalidParameter},
        {"handles of the wrong kinds", true, true, true, false, {}, FALSE, false, InvalidParameter},
        {"aux data asked for without pointers", true, true, false, false, {}, TRUE, false, InvalidParameter},
        {"a region of no width", true, true, false, true, {0, 0, 0, 1}, FALSE, false, InvalidParameter},
        {"a region of negative height", true, true, false, true, {0, 0, 1, -1}, FALSE, false, InvalidParameter},
        {"a region right of the bitmap", true, true, false, true, {2, 0, 1, 1}, FALSE, false, InvalidParameter},
        {"a region above the bitmap", true, true, false, true, {0, -3, 2, 3}, FALSE, false, InvalidParameter},
        {"a region left of the bitmap, edges far apart", true, true, false, true,
            {std::numeric_limits<INT>::min(), 0, 0x7FFFFFFF, 1}, FALSE, false, InvalidParameter},
    };
    for (const ApplyCase& row : cases) {
        SCOPED_TRACE(row.why);
        // A fresh bitmap and effect per row, so the row that succeeds cannot change what later
        // rows start from.
        BitmapOwner bitmap = bitmapOf(2, {0xFF102030, 0xFF405060});
        EffectOwner effect = effectWith(ids::BrightnessContrastEffectGuid, BrightnessContrastParams{16, 0});
        GpBitmap* bitmapArgument = row.liveBitmap ? bitmap.get() : nullptr;
        CGpEffect* effectArgument = row.liveEffect ? effect.get() : nullptr;
        if (row.swapped) {
            bitmapArgument = reinterpret_cast<GpBitmap*>(effect.get());
            effectArgument = reinterpret_cast<CGpEffect*>(bitmap.get());
        }
        GpRect region = row.region;
        // Sentinels for the aux outputs. The data pointer is checked after each refusal to show
        // that it was not written.
        void* data = reinterpret_cast<void*>(0x1);
        INT size = -1;
        EXPECT_EQ(GdipBitmapApplyEffect(bitmapArgument, effectArgument, row.hasRegion ? &region : nullptr,
                      row.useAuxData, row.auxPointers ? &data : nullptr, row.auxPointers ? &size : nullptr),
            row.expected);
        // Pixels are only checked after refusals. The successful row is meant to brighten them.
        if (row.expected != Ok) {
            EXPECT_TRUE(pixelsAre(bitmap.get(), 2, {0xFF102030, 0xFF405060})) << "a refusal changes no pixel";
            EXPECT_EQ(data, reinterpret_cast<void*>(0x1));
        }
    }

    // A stale bitmap and a stale effect, made after the live ones so that
    // their addresses cannot be reused for them.
    BitmapOwner bitmap = bitmapOf(1, {0xFF000000});
    EffectOwner effect = effectOf(ids::BlurEffectGuid);
    GpBitmap* staleBitmap = nullptr;
    // A null scan0 lets the engine allocate the pixels. The bitmap is then disposed so that only a
    // stale handle remains.
    ASSERT_EQ(GdipCreateBitmapFromScan0(1, 1, 0, PixelFormat32bppARGB, nullptr, &staleBitmap), Ok);
    ASSERT_EQ(GdipDisposeImage(staleBitmap), Ok);
    CGpEffect* staleEffect = nullptr;
    ASSERT_EQ(GdipCreateEffect(ids::BlurEffectGuid, &staleEffect), Ok);
    ASSERT_EQ(GdipDeleteEffect(staleEffect), Ok);
    EXPECT_EQ(GdipBitmapApplyEffect(staleBitmap, effect.get(), nullptr, FALSE, nullptr, nullptr), InvalidParameter);
    EXPECT_EQ(GdipBitmapApplyEffect(bitmap.get(), staleEffect, nullptr, FALSE, nullptr, nullptr), InvalidParameter);
}

// Apply refuses with WrongState while the bitmap is locked, even for a read-only lock. The same
// call succeeds once the lock is released.
TEST_F(EffectRoutines, ALockedBitmapIsLeftToItsLock)
{
    BitmapOwner bitmap = bitmapOf(2, {0xFF102030, 0xFF405060});
    EffectOwner effect = effectWith(ids::BrightnessContrastEffectGuid, BrightnessContrastParams{16, 0});
    BitmapData data{};
    // The lock covers both pixels of the 2 x 1 bitmap.
    const GpRect all{0, 0, 2, 1};
    ASSERT_EQ(GdipBitmapLockBits(bitmap.get(), &all, ImageLockModeRead, PixelFormat32bppARGB, &data), Ok);
    EXPECT_EQ(GdipBitmapApplyEffect(bitmap.get(), effect.get(), nullptr, FALSE, nullptr, nullptr), WrongState);
    ASSERT_EQ(GdipBitmapUnlockBits(bitmap.get(), &data), Ok);
    // The pixels are checked after unlocking, so the check reads them through the bitmap and not
    // through the lock's buffer.
    EXPECT_TRUE(pixelsAre(bitmap.get(), 2, {0xFF102030, 0xFF405060})) << "the refused effect changed no pixel";
    EXPECT_EQ(GdipBitmapApplyEffect(bitmap.get(), effect.get(), nullptr, FALSE, nullptr, nullptr), Ok);
}

} // namespace
