// Each effect on small bitmaps, with the pixels it must give worked out by
// hand and stated in hex; regions; the lookup tables handed back.

#include "effect_fixture.h"

#include <cmath>
#include <cstdlib>
#include <functional>

namespace {

using namespace effect_test;

// Fixture for the effect tests; each test runs with the engine set up by EngineTest.
class EffectPixels : public EngineTest { };

// effect is a factory so every row builds a fresh effect. The length of before sets the bitmap
// width, and after is the row expected once the effect runs.
struct PixelCase {
    const char* why;
    std::function<EffectOwner()> effect;
    std::vector<ARGB> before; // one row
    std::vector<ARGB> after;
};

// Each colour table maps v to 255 - v, e.g. 0x10 to 0xEF. The alpha table inverts too or maps each
// value to itself.
ColorLUTParams invertingTables(bool alphaToo)
{
    ColorLUTParams tables;
    for (int value = 0; value < 256; ++value) {
        tables.lutB[value] = tables.lutG[value] = tables.lutR[value] = static_cast<BYTE>(255 - value);
        tables.lutA[value] = static_cast<BYTE>(alphaToo ? 255 - value : value);
    }
    return tables;
}

// Zero-initialised, so there is no translation. The 1s at m[1][1] and m[3][3] carry green and
// alpha through unchanged.
ColorMatrix swappingRedAndBlue()
{
    ColorMatrix matrix{};
    matrix.m[0][2] = 1.0f; // red becomes blue
    matrix.m[2][0] = 1.0f; // blue becomes red
    matrix.m[1][1] = 1.0f;
    matrix.m[3][3] = 1.0f;
    return matrix;
}

TEST_F(EffectPixels, EachEffectGivesItsPixels)
{
    // Each row builds a one-row bitmap, applies the effect to the whole bitmap and compares with
    // the hand-worked pixels.
    const PixelCase cases[] = {
        {"brightness +50 adds 50 to each colour channel, clamps, keeps alpha",
            [] {
                // 0x40 + 50 = 0x72, 0x20 → 0x52, 0x10 → 0x42; 0xE0 + 50 clamps at 0xFF, and alpha
                // 0x80 is untouched.
                return effectWith(ids::BrightnessContrastEffectGuid, BrightnessContrastParams{50, 0});
            },
            {0xFF402010, 0x80402010, 0xFFE0F0FF}, {0xFF725242, 0x80725242, 0xFFFFFFFF}},
        {"contrast +50 stretches distances from 0x80 by half again",
            [] {
                // 0x40 is 64 below 0x80, times 1.5 gives 96 below, i.e. 0x20. 0xC0 goes 96 above
                // to 0xE0, and 0x80 stays put.
                return effectWith(ids::BrightnessContrastEffectGuid, BrightnessContrastParams{0, 50});
            },
            {0xFF40C080}, {0xFF20E080}},
        {"a colour matrix swapping red and blue",
            [] { return effectWith(ids::ColorMatrixEffectGuid, swappingRedAndBlue()); }, {0xFF112233, 0x40FF0000},
            {0xFF332211, 0x400000FF}},
        {"a lookup table inverting the colours keeps alpha",
            [] { return effectWith(ids::ColorLUTEffectGuid, invertingTables(false)); }, {0xFF102030, 0x40102030},
            {0xFFEFDFCF, 0x40EFDFCF}},
        {"a lookup table inverting alpha too",
            [] { return effectWith(ids::ColorLUTEffectGuid, invertingTables(true)); }, {0x40102030}, {0xBFEFDFCF}},
        // Blue less its gray (0.114 * 255 = 29.07) is added whole.
        {"tint toward blue at 100",
            [] {
                return effectWith(ids::TintEffectGuid, TintParams{0, 100});
            },
            {0xFF808080}, {0xFF6363FF}},
        // Red less its gray (0.299 * 255 = 76.25), half of it: +89.38, -38.12.
        {"tint toward red (-120) at 50",
            [] {
                return effectWith(ids::TintEffectGuid, TintParams{-120, 50});
            },
            {0xFF808080}, {0xFFD95A5A}},
        {"tint amount 0 changes nothing",
            [] {
                return effectWith(ids::TintEffectGuid, TintParams{90, 0});
            },
            {0xFF123456}, {0xFF123456}},
        {"hue +120 turns red into green",
            [] {
                // A rotation of 120 degrees takes red to green and blue to red; alpha 0x80 is
                // kept.
                return effectWith(ids::HueSaturationLightnessEffectGuid, HueSaturationLightnessParams{120, 0, 0});
            },
            {0xFFFF0000, 0x800000FF}, {0xFF00FF00, 0x80FF0000}},
        {"saturation -100 leaves gray",
            [] {
                // Pure red has lightness (255 + 0) / 2 = 127.5, which rounds to gray 0x80.
                return effectWith(ids::HueSaturationLightnessEffectGuid, HueSaturationLightnessParams{0, -100, 0});
            },
            {0xFFFF0000}, {0xFF808080}},
        {"lightness +100 gives white",
            [] {
                return effectWith(ids::HueSaturationLightnessEffectGuid, HueSaturationLightnessParams{0, 0, 100});
            },
            {0xFF123456}, {0xFFFFFFFF}},
        {"lightness -50 halves the lightness",
            [] {
                // A lightness of 0x80 halves to 0x40 in every channel.
                return effectWith(ids::HueSaturationLightnessEffectGuid, HueSaturationLightnessParams{0, 0, -50});
            },
            {0xFF808080}, {0xFF404040}},
        {"levels: highlight 50 makes half intensity white and doubles below it",
            [] {
                // Inputs are doubled and clamp at 0xFF: 0x40 → 0x80, 0x20 → 0x40, 0x80 → 0xFF.
                // Alpha 0x11 is kept.
                return effectWith(ids::LevelsEffectGuid, LevelsParams{50, 0, 0});
            },
            {0xFF402080, 0x11402080}, {0xFF8040FF, 0x118040FF}},
        {"levels: shadow 25 makes a quarter intensity black",
            [] {
                // 25% of 255 is 63.75, so 0x40 falls to 0 and 0xA0 maps to (160 - 63.75) / 191.25
                // × 255 ≈ 128, i.e. 0x80.
                return effectWith(ids::LevelsEffectGuid, LevelsParams{100, 0, 25});
            },
            {0xFF40A0FF}, {0xFF0080FF}},
        {"levels: midtone 100 is a gamma of 1/2",
            [] {
                // 0x40 gives sqrt(64 / 255) × 255 ≈ 127.7, i.e. 0x80. The ends 0 and 0xFF stay
                // put.
                return effectWith(ids::LevelsEffectGuid, LevelsParams{100, 100, 0});
            },
            {0xFF4000FF}, {0xFF8000FF}},
        {"levels 100, 0, 0 change nothing",
            [] {
                return effectWith(ids::LevelsEffectGuid, LevelsParams{100, 0, 0});
            },
            {0xFF123456}, {0xFF123456}},
        {"colour balance: half toward red, half toward magenta",
            [] {
                // Red moves half way to 255: 65 + 95 = 160 (0xA0). Green moves half way to 0: 128
                // → 64 (0x40).
                return effectWith(ids::ColorBalanceEffectGuid, ColorBalanceParams{50, -50, 0});
            },
            {0xFF418033}, {0xFFA04033}},
        {"colour balance: all the way to blue",
            [] {
                // Blue goes all the way to 0xFF; red and green stay.
                return effectWith(ids::ColorBalanceEffectGuid, ColorBalanceParams{0, 0, 100});
            },
            {0xFF418033}, {0xFF4180FF}},
        {"curve: contrast +50 on red alone",
            [] {
                // Same numbers as the contrast row, applied to red alone.
                return effectWith(ids::ColorCurveEffectGuid, ColorCurveParams{AdjustContrast, CurveChannelRed, 50});
            },
            {0xFF404040}, {0xFF204040}},
        {"curve: white saturation 128 spreads 0..128 over the range",
            [] {
                // 0x20 × 255 / 128 ≈ 63.75, i.e. 0x40. 0x90 lies past 128 and clamps to 0xFF.
                return effectWith(
                    ids::ColorCurveEffectGuid, ColorCurveParams{AdjustWhiteSaturation, CurveChannelAll, 128});
            },
            {0xFF209000}, {0xFF40FF00}},
        {"curve: black saturation 51 on blue alone",
            [] {
                // Blue 0x66 = 102 maps to (102 - 51) × 255 / 204 = 63.75, i.e. 0x40. Green keeps
                // its 0x66.
                return effectWith(
                    ids::ColorCurveEffectGuid, ColorCurveParams{AdjustBlackSaturation, CurveChannelBlue, 51});
            },
            {0xFF336666}, {0xFF336640}},
        {"curve: midtone 100 on green alone",
            [] {
                // Same gamma of 1/2 as the levels midtone row, on green only: 0x40 → 0x80.
                return effectWith(ids::ColorCurveEffectGuid, ColorCurveParams{AdjustMidtone, CurveChannelGreen, 100});
            },
            {0xFF404040}, {0xFF408040}},
        {"a new effect of each kind changes nothing", [] { return effectOf(ids::ColorCurveEffectGuid); }, {0xFF123456},
            {0xFF123456}},
        {"a new colour matrix is the identity", [] { return effectOf(ids::ColorMatrixEffectGuid); }, {0x80123456},
            {0x80123456}},
    };
    // A null region, no auxiliary data and null out-pointers ask for a plain whole-bitmap apply.
    for (const PixelCase& row : cases) {
        SCOPED_TRACE(row.why);
        const int width = static_cast<int>(row.before.size());
        BitmapOwner bitmap = bitmapOf(width, row.before);
        EffectOwner effect = row.effect();
        ASSERT_EQ(GdipBitmapApplyEffect(bitmap.get(), effect.get(), nullptr, FALSE, nullptr, nullptr), Ok);
        EXPECT_TRUE(pixelsAre(bitmap.get(), width, row.after));
    }
}

// A white pixel on black, blurred: the picture around it, its sum within
// the rounding of the pixels it reached, its symmetry.
TEST_F(EffectPixels, BlurSpreadsOnePixelSymmetricallyAndKeepsItsSum)
{
    // Radius 3 is a Gaussian of deviation 1, which three boxes of widths
    // 1, 1 and 3 approximate: one 3 x 3 box, 255 / 9 = 28.3 each.
    {
        // A 9 × 9 black bitmap with one white pixel at x 4, y 4.
        std::vector<ARGB> before(9 * 9, 0xFF000000);
        before[4 * 9 + 4] = 0xFFFFFFFF;
        std::vector<ARGB> after(9 * 9, 0xFF000000);
        // The expected 3 × 3 box around the centre holds 255 / 9 = 28.3 each, which rounds to
        // 0x1C.
        for (int y = 3; y <= 5; ++y) {
            for (int x = 3; x <= 5; ++x)
                after[y * 9 + x] = 0xFF1C1C1C;
        }
        BitmapOwner bitmap = bitmapOf(9, before);
        EffectOwner blur = effectWith(ids::BlurEffectGuid, BlurParams{3.0f, FALSE});
        ASSERT_EQ(GdipBitmapApplyEffect(bitmap.get(), blur.get(), nullptr, FALSE, nullptr, nullptr), Ok);
        EXPECT_TRUE(pixelsAre(bitmap.get(), 9, after));
    }
    // Larger radii are checked by properties rather than exact pixels, on a 41 × 41 bitmap with
    // the white pixel at its centre.
    for (const float radius : {6.0f, 10.0f, 20.0f}) {
        SCOPED_TRACE(radius);
        constexpr int size = 41;
        constexpr int centre = 20;
        std::vector<ARGB> before(size * size, 0xFF000000);
        before[centre * size + centre] = 0xFFFFFFFF;
        BitmapOwner bitmap = bitmapOf(size, before);
        EffectOwner blur = effectWith(ids::BlurEffectGuid, BlurParams{radius, TRUE});
        ASSERT_EQ(GdipBitmapApplyEffect(bitmap.get(), blur.get(), nullptr, FALSE, nullptr, nullptr), Ok);
        const std::vector<ARGB> after = pixelsOf(bitmap.get());
        // Red stands for all three channels, because the loop below asserts that blue equals red.
        const auto red = [&](int x, int y) { return static_cast<int>((after[y * size + x] >> 16) & 0xFF); };
        int sum = 0;
        int reached = 0;
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                const ARGB pixel = after[y * size + x];
                // ASSERT stops this test at the first failing pixel rather than reporting all
                // 1681.
                ASSERT_EQ(pixel >> 24, 0xFFu) << "opaque stays opaque";
                ASSERT_EQ(pixel & 0xFF, (pixel >> 16) & 0xFF) << "gray stays gray at " << x << ", " << y;
                sum += red(x, y);
                reached += red(x, y) > 0 ? 1 : 0;
                // Mirror symmetry left to right and top to bottom, and across the diagonal.
                EXPECT_EQ(red(x, y), red(size - 1 - x, y)) << x << ", " << y;
                EXPECT_EQ(red(x, y), red(x, size - 1 - y)) << x << ", " << y;
                EXPECT_EQ(red(x, y), red(y, x)) << x << ", " << y;
            }
        }
        // Each reached pixel rounds by at most a half, so with, say, 30 pixels above zero the sum
        // must lie within 255 ± 30.
        EXPECT_LE(std::abs(sum - 255), reached) << "each pixel reached rounds by at most a half, either way";
        EXPECT_LT(red(centre, centre), 255) << "the pixel spread";
        EXPECT_GE(red(centre, centre), red(centre + 1, centre)) << "the peak stays at the centre";
        EXPECT_GE(red(centre + 1, centre), red(centre + 3, centre));
    }
}

TEST_F(EffectPixels, BlurKeepsAUniformPictureAndTransparentColourDoesNotBleed)
{
    // Every sample is the same colour, so any weighted average gives the colour back, alpha 0x80
    // included.
    BitmapOwner uniform = bitmapOf(5, std::vector<ARGB>(25, 0x80FF4020));
    EffectOwner blur = effectWith(ids::BlurEffectGuid, BlurParams{8.0f, FALSE});
    ASSERT_EQ(GdipBitmapApplyEffect(uniform.get(), blur.get(), nullptr, FALSE, nullptr, nullptr), Ok);
    EXPECT_TRUE(pixelsAre(uniform.get(), 5, std::vector<ARGB>(25, 0x80FF4020)));

    // The transparent pixels' red is never seen, so it must not tint the
    // green pixels it is blurred with.
    std::vector<ARGB> before(6 * 6, 0x00FF0000);
    for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < 3; ++x)
            before[y * 6 + x] = 0xFF00FF00;
    }
    // The left three columns are opaque green and the right three transparent red.
    BitmapOwner mixed = bitmapOf(6, before);
    ASSERT_EQ(GdipBitmapApplyEffect(mixed.get(), blur.get(), nullptr, FALSE, nullptr, nullptr), Ok);
    // Only pixels with some alpha are checked, and their colour must stay pure green.
    for (const ARGB pixel : pixelsOf(mixed.get())) {
        if (pixel >> 24 != 0) {
            EXPECT_EQ(pixel & 0x00FFFFFF, 0x0000FF00u) << hex(pixel);
        }
    }
}

// Gray 0x40 meets gray 0xC0 in one row. Radius 3 blurs with a 3-wide box:
// at x 3 the blur is 0x6A.AB, at x 4 0x95.55, so the sharpened pixels move
// away from them by the amount's share of the difference.
TEST_F(EffectPixels, SharpenRaisesContrastAtAnEdge)
{
    const std::vector<ARGB> edge = {
        0xFF404040, 0xFF404040, 0xFF404040, 0xFF404040, 0xFFC0C0C0, 0xFFC0C0C0, 0xFFC0C0C0, 0xFFC0C0C0};
    struct SharpenCase {
        float amount;
        ARGB third;
        ARGB fourth;
    };
    // At amount 100, 0x40 moves 42.67 away from its blur of 0x6A.AB, giving 21.33 (0x15); 0xC0
    // gives 234.67 (0xEB). At 50 the move halves, giving 0x2B and 0xD5. At 0 nothing moves.
    for (const SharpenCase& row : {SharpenCase{100.0f, 0xFF151515, 0xFFEBEBEB},
             SharpenCase{50.0f, 0xFF2B2B2B, 0xFFD5D5D5}, SharpenCase{0.0f, 0xFF404040, 0xFFC0C0C0}}) {
        SCOPED_TRACE(row.amount);
        BitmapOwner bitmap = bitmapOf(8, edge);
        EffectOwner sharpen = effectWith(ids::SharpenEffectGuid, SharpenParams{3.0f, row.amount});
        ASSERT_EQ(GdipBitmapApplyEffect(bitmap.get(), sharpen.get(), nullptr, FALSE, nullptr, nullptr), Ok);
        std::vector<ARGB> expected = edge;
        expected[3] = row.third;
        expected[4] = row.fourth;
        EXPECT_TRUE(pixelsAre(bitmap.get(), 8, expected));
    }
}

TEST_F(EffectPixels, RedEyeCorrectionReducesRedInsideItsAreasOnly)
{
    // Red above green and blue comes down to their mean: (0x32 + 0x14) / 2.
    const std::vector<ARGB> before = {0xFFC83214, 0xFFC83214, 0xFF2080FF, 0xFFC83214, 0xFFC83214};
    // At x 2 red 0x20 is not above green and blue, so it stays; x 0 and x 4 lie outside both
    // areas.
    const std::vector<ARGB> after = {0xFFC83214, 0xFF233214, 0xFF2080FF, 0xFF233214, 0xFFC83214};
    // RECT is left, top, right, bottom with right exclusive: the first area covers x 1 and the
    // second x 2 and 3.
    RECT areas[] = {{1, 0, 2, 1}, {2, 0, 4, 1}};
    BitmapOwner bitmap = bitmapOf(5, before);
    // The parameters point at areas, so the array must stay alive until the effect is applied.
    EffectOwner effect = effectWith(ids::RedEyeCorrectionEffectGuid, RedEyeCorrectionParams{2, areas});
    ASSERT_EQ(GdipBitmapApplyEffect(bitmap.get(), effect.get(), nullptr, FALSE, nullptr, nullptr), Ok);
    EXPECT_TRUE(pixelsAre(bitmap.get(), 5, after));
}

struct RegionCase {
    const char* why;
    GpRect region;
    // Expected 4 × 3 bitmap, listed row-major.
    std::vector<ARGB> after; // 4 x 3, brightness +0x10 where the region reaches
};

TEST_F(EffectPixels, ARegionLimitsTheEffectAndIsClippedToTheBitmap)
{
    // Brightness +16 turns each channel of o into that of X: 0x10 → 0x20, 0x20 → 0x30, 0x30 →
    // 0x40.
    constexpr ARGB o = 0xFF102030; // untouched
    constexpr ARGB X = 0xFF203040; // brightened by 16
    // Regions are x, y, width, height. For example {-5, -5, 6, 6} clips to x 0, y 0 alone, and {3,
    // 2, 100, 100} to the last pixel, index 11.
    const RegionCase cases[] = {
        {"two pixels of the middle row", {1, 1, 2, 1}, {o, o, o, o, o, X, X, o, o, o, o, o}},
        {"a region over the top left corner", {-5, -5, 6, 6}, {X, o, o, o, o, o, o, o, o, o, o, o}},
        {"a region past the bottom right", {3, 2, 100, 100}, {o, o, o, o, o, o, o, o, o, o, o, X}},
        {"the whole bitmap", {0, 0, 4, 3}, std::vector<ARGB>(12, X)},
        {"edges past what an INT holds", {2, 0, 0x7FFFFFFF, 0x7FFFFFFF}, {o, o, X, X, o, o, X, X, o, o, X, X}},
    };
    // One effect is reused for every row; each row gets a fresh bitmap.
    EffectOwner brighten = effectWith(ids::BrightnessContrastEffectGuid, BrightnessContrastParams{16, 0});
    for (const RegionCase& row : cases) {
        SCOPED_TRACE(row.why);
        BitmapOwner bitmap = bitmapOf(4, std::vector<ARGB>(12, o));
        // Copied so a non-const pointer can be passed to the apply call.
        GpRect region = row.region;
        ASSERT_EQ(GdipBitmapApplyEffect(bitmap.get(), brighten.get(), &region, FALSE, nullptr, nullptr), Ok);
        EXPECT_TRUE(pixelsAre(bitmap.get(), 4, row.after));
    }
}

// A blur limited to a region treats the region as the whole picture.
TEST_F(EffectPixels, ABlurInARegionLeavesTheRestUntouched)
{
    // White pixels at x 3, y 3 inside the region and at x 0, y 0 outside it. The region {1, 1, 5,
    // 5} spans x and y 1 to 5.
    std::vector<ARGB> before(7 * 7, 0xFF000000);
    before[3 * 7 + 3] = 0xFFFFFFFF;
    before[0] = 0xFFFFFFFF; // outside the region: must stay sharp
    std::vector<ARGB> after(7 * 7, 0xFF000000);
    after[0] = 0xFFFFFFFF;
    // The inner pixel spreads into the same 3 × 3 box of 0x1C as the unbounded radius-3 blur. The
    // corner pixel neither blurs nor bleeds in.
    for (int y = 2; y <= 4; ++y) {
        for (int x = 2; x <= 4; ++x)
            after[y * 7 + x] = 0xFF1C1C1C;
    }
    BitmapOwner bitmap = bitmapOf(7, before);
    EffectOwner blur = effectWith(ids::BlurEffectGuid, BlurParams{3.0f, FALSE});
    GpRect region{1, 1, 5, 5};
    ASSERT_EQ(GdipBitmapApplyEffect(bitmap.get(), blur.get(), &region, FALSE, nullptr, nullptr), Ok);
    EXPECT_TRUE(pixelsAre(bitmap.get(), 7, after));
}

TEST_F(EffectPixels, OtherPixelFormatsAreChangedThroughTheirOwnChannels)
{
    // 24bppRGB has no alpha channel, so pixels read back opaque. The colours follow the same +50
    // arithmetic as the first brightness row.
    BitmapOwner bitmap = bitmapOf(2, {0xFF402010, 0xFFE0F0FF}, PixelFormat24bppRGB);
    EffectOwner brighten = effectWith(ids::BrightnessContrastEffectGuid, BrightnessContrastParams{50, 0});
    ASSERT_EQ(GdipBitmapApplyEffect(bitmap.get(), brighten.get(), nullptr, FALSE, nullptr, nullptr), Ok);
    EXPECT_TRUE(pixelsAre(bitmap.get(), 2, {0xFF725242, 0xFFFFFFFF}));
}

TEST_F(EffectPixels, TableEffectsHandTheirTablesBackAsAuxiliaryData)
{
    BitmapOwner bitmap = bitmapOf(1, {0xFF402010});
    EffectOwner brighten = effectWith(ids::BrightnessContrastEffectGuid, BrightnessContrastParams{50, 0});
    // data and size hold the sentinels 0x1 and -1, so any write by the apply call shows.
    void* data = reinterpret_cast<void*>(0x1);
    INT size = -1;
    ASSERT_EQ(GdipBitmapApplyEffect(bitmap.get(), brighten.get(), nullptr, TRUE, &data, &size), Ok);
    ASSERT_NE(data, nullptr);
    // Brightness hands back a full set of four lookup tables.
    ASSERT_EQ(size, static_cast<INT>(sizeof(ColorLUTParams)));
    const auto* tables = static_cast<const ColorLUTParams*>(data);
    // Entries follow the +50 arithmetic, e.g. red 0x40 → 0x72; blue 0xE0 clamps at 0xFF.
    EXPECT_EQ(tables->lutR[0x40], 0x72);
    EXPECT_EQ(tables->lutG[0x20], 0x52);
    EXPECT_EQ(tables->lutB[0x10], 0x42);
    EXPECT_EQ(tables->lutB[0xE0], 0xFF);
    EXPECT_EQ(tables->lutA[0x40], 0x40) << "alpha is not brightened";
    // The tables are handed to the caller, who frees them with GdipFree.
    GdipFree(data);

    struct NoTablesCase {
        const char* why;
        GUID id;
        BOOL useAuxData;
    };
    // Each of these must succeed yet reset data to null and size to 0.
    const NoTablesCase cases[] = {
        {"a blur maps no channels", ids::BlurEffectGuid, TRUE},
        {"a tint mixes channels", ids::TintEffectGuid, TRUE},
        {"a table effect without useAuxData", ids::LevelsEffectGuid, FALSE},
    };
    for (const NoTablesCase& row : cases) {
        SCOPED_TRACE(row.why);
        // Default parameters suffice here, since only the returned tables are checked.
        EffectOwner effect = effectOf(row.id);
        data = reinterpret_cast<void*>(0x1);
        size = -1;
        ASSERT_EQ(GdipBitmapApplyEffect(bitmap.get(), effect.get(), nullptr, row.useAuxData, &data, &size), Ok);
        EXPECT_EQ(data, nullptr);
        EXPECT_EQ(size, 0);
    }
}

} // namespace
