/*
 * Tests conversion of pictures that carry an ICC profile into sRGB. The helpers build small
 * profiles with lcms2 (linear RGB, linear grey and Lab), serialise them to bytes, and attach them
 * as the ICC property of an engine bitmap. Most cases first round-trip the bitmap through PNG so
 * the profile arrives as an embedded one, then call `convertToSrgb` and compare each channel
 * within one step of the expected value. Other tests cover malformed, missing or unsuitable
 * profiles, a locked bitmap, which public loading routines convert, and a multi-page TIFF whose
 * later pages are converted when selected.
 */
#include "codecs/colour_management.h"
#include "codecs/memory_sink.h"
#include "codecs/png_codec.h"
#include "engine_fixture.h"
#include "image/bitmap.h"
#include "memory_streams.h"
#include "pixel_expectations.h"

#include <lcms2.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

namespace {

using raster_test::hex;
using raster_test::pageDimension;
using raster_test::saveFlagCategory;
using raster_test::tiffEncoder;

using Bytes = std::vector<std::uint8_t>;

class ColourManagement : public EngineTest { };

// Serialises the profile with the usual two-call pattern: the first call, with no buffer, reports
// the length, and the second fills a buffer of that size. It then closes the profile, so callers
// must not use the handle afterwards.
Bytes saved(cmsHPROFILE profile)
{
    cmsUInt32Number length = 0;
    EXPECT_TRUE(cmsSaveProfileToMem(profile, nullptr, &length));
    Bytes bytes(length);
    EXPECT_TRUE(cmsSaveProfileToMem(profile, bytes.data(), &length));
    cmsCloseProfile(profile);
    return bytes;
}

// sRGB's primaries and white with linear curves: its samples are light
// itself, which sRGB encodes as 1.055 v^(1/2.4) - 0.055.
Bytes linearRgbProfile()
{
    // The primaries as xyY chromaticities, each with Y of 1.
    const cmsCIExyYTRIPLE primaries = {{0.64, 0.33, 1.0}, {0.30, 0.60, 1.0}, {0.15, 0.06, 1.0}};
    cmsCIExyY white{};
    // The white point of daylight at 6504 K.
    cmsWhitePointFromTemp(&white, 6504);
    // A gamma of 1.0 is the identity curve, so the stored samples equal linear light.
    cmsToneCurve* linear = cmsBuildGamma(nullptr, 1.0);
    cmsToneCurve* curves[3] = {linear, linear, linear};
    cmsHPROFILE profile = cmsCreateRGBProfile(&white, &primaries, curves);
    cmsFreeToneCurve(linear);
    return saved(profile);
}

Bytes linearGreyProfile()
{
    cmsToneCurve* linear = cmsBuildGamma(nullptr, 1.0);
    // A grey profile on the D50 white with the same identity curve.
    cmsHPROFILE profile = cmsCreateGrayProfile(cmsD50_xyY(), linear);
    cmsFreeToneCurve(linear);
    return saved(profile);
}

Bytes labProfile()
{
    // A null white point gives lcms2's default D50 Lab v4 profile.
    return saved(cmsCreateLab4Profile(nullptr));
}

// A bitmap of `format` with `pixels` in one row and `profile` as its
// property, saved as PNG and loaded again, as a file with an embedded
// profile reaches the engine.
std::unique_ptr<engine::Bitmap> decodedWithProfile(
    PixelFormat format, const std::vector<ARGB>& pixels, const Bytes& profile)
{
    std::unique_ptr<engine::Bitmap> bitmap;
    EXPECT_EQ(engine::Bitmap::create(static_cast<INT>(pixels.size()), 1, 0, format, nullptr, bitmap), Ok);
    // Returns null when creation fails; callers then stop at their `ASSERT_TRUE(bitmap)`.
    if (!bitmap)
        return nullptr;
    bitmap->surface().writePixels(0, 0, static_cast<int>(pixels.size()), pixels.data());
    // An empty profile means the bitmap gets no ICC property at all.
    if (!profile.empty())
        bitmap->propertyItems().set(engine::StoredProperty{engine::IccProfileTag, PropertyTagTypeUndefined, profile});
    engine::MemorySink sink;
    // The PNG round trip makes the profile reach the bitmap through the decoder's embedded-profile
    // path, not by setting the property directly.
    EXPECT_EQ(engine::encodePng(*bitmap, sink), Ok);
    std::unique_ptr<engine::Bitmap> decoded;
    EXPECT_EQ(engine::decodePng(sink.bytes(), decoded), Ok);
    return decoded;
}

::testing::AssertionResult within(ARGB actual, ARGB expected, int tolerance)
{
    // Compares alpha, red, green and blue separately. For example, 0xFFBDBCBC against 0xFFBCBCBC
    // differs by 1 in red only, so it passes with a tolerance of 1.
    for (int shift : {24, 16, 8, 0}) {
        const int difference =
            static_cast<int>((actual >> shift) & 0xFF) - static_cast<int>((expected >> shift) & 0xFF);
        if (std::abs(difference) > tolerance)
            return ::testing::AssertionFailure() << "expected about " << hex(expected) << ", actual " << hex(actual);
    }
    return ::testing::AssertionSuccess();
}

// Linear samples become sRGB: 0x80 (light 0.502) is 0xBC, 0x40 (0.251) is
// 0x89; 0 and 0xFF stay; alpha is kept. Each channel within 1 of the
// formula, for each way a format's pixels are converted.
TEST_F(ColourManagement, LinearSamplesBecomeSrgb)
{
    const struct {
        const char* why;
        PixelFormat format;
        std::vector<ARGB> pixels;
        std::vector<ARGB> expected;
    } cases[] = {
        {"24bppRGB", PixelFormat24bppRGB, {0xFF808080, 0xFF0040FF}, {0xFFBCBCBC, 0xFF0089FF}},
        {"32bppARGB", PixelFormat32bppARGB, {0x80808080, 0x400040FF}, {0x80BCBCBC, 0x400089FF}},
        {"48bppRGB", PixelFormat48bppRGB, {0xFF808080, 0xFF0040FF}, {0xFFBCBCBC, 0xFF0089FF}},
        {"64bppARGB", PixelFormat64bppARGB, {0x80808080, 0x400040FF}, {0x80BCBCBC, 0x400089FF}},
        {"a palette", PixelFormat8bppIndexed, {0xFF000000, 0xFFFFFFFF}, {0xFF000000, 0xFFFFFFFF}},
    };
    // Built once and shared by every row.
    const Bytes profile = linearRgbProfile();
    for (const auto& row : cases) {
        SCOPED_TRACE(row.why);
        auto bitmap = decodedWithProfile(row.format, row.pixels, profile);
        ASSERT_TRUE(bitmap);
        // Without this check, a decoder that dropped the profile would leave the pixels unchanged
        // and the test would prove nothing.
        ASSERT_NE(bitmap->propertyItems().find(engine::IccProfileTag), nullptr);
        // Worked example: 0x80 is 128/255 = 0.502, and 1.055 × 0.502^(1/2.4) − 0.055 = 0.737,
        // which is 0.737 × 255 ≈ 188, or 0xBC.
        ASSERT_EQ(engine::convertToSrgb(*bitmap), Ok);
        for (std::size_t x = 0; x < row.pixels.size(); ++x) {
            ARGB actual = 0;
            ASSERT_EQ(bitmap->getPixel(static_cast<INT>(x), 0, actual), Ok);
            EXPECT_TRUE(within(actual, row.expected[x], 1)) << "at x " << x;
        }
        // The pixels are sRGB now: the profile no longer describes them.
        EXPECT_EQ(bitmap->propertyItems().find(engine::IccProfileTag), nullptr);
    }
}

// A palette's own entries are converted, not the pixels' indices.
TEST_F(ColourManagement, PaletteEntriesAreConverted)
{
    std::unique_ptr<engine::Bitmap> bitmap;
    ASSERT_EQ(engine::Bitmap::create(2, 1, 0, PixelFormat8bppIndexed, nullptr, bitmap), Ok);
    engine::Palette palette;
    palette.entries = {0xFF808080, 0x400040FF};
    // Both entries are set here; whatever index the pixels hold, the expectations are read only
    // from the palette.
    bitmap->surface().setPalette(palette);
    bitmap->propertyItems().set(
        engine::StoredProperty{engine::IccProfileTag, PropertyTagTypeUndefined, linearRgbProfile()});
    ASSERT_EQ(engine::convertToSrgb(*bitmap), Ok);
    // Conversion keeps the palette's size.
    ASSERT_EQ(bitmap->palette().entries.size(), 2u);
    EXPECT_TRUE(within(bitmap->palette().entries[0], 0xFFBCBCBC, 1));
    // The entry's alpha, 0x40, comes through unchanged while its colour channels are converted.
    EXPECT_TRUE(within(bitmap->palette().entries[1], 0x400089FF, 1));
}

// A grey file's levels go through a grey profile.
TEST_F(ColourManagement, GreyProfilesConvertGreyLevels)
{
    std::unique_ptr<engine::Bitmap> bitmap;
    // An RGB bitmap with a grey profile; every test pixel has equal channels, so each channel is
    // treated as a grey level.
    ASSERT_EQ(engine::Bitmap::create(3, 1, 0, PixelFormat24bppRGB, nullptr, bitmap), Ok);
    const ARGB pixels[] = {0xFF000000, 0xFF808080, 0xFFFFFFFF};
    bitmap->surface().writePixels(0, 0, 3, pixels);
    bitmap->propertyItems().set(
        engine::StoredProperty{engine::IccProfileTag, PropertyTagTypeUndefined, linearGreyProfile()});
    ASSERT_EQ(engine::convertToSrgb(*bitmap), Ok);
    // The ends stay put, and mid-grey follows the same curve as the RGB case: 0x80 becomes 0xBC.
    const ARGB expected[] = {0xFF000000, 0xFFBCBCBC, 0xFFFFFFFF};
    for (int x = 0; x < 3; ++x) {
        ARGB actual = 0;
        ASSERT_EQ(bitmap->getPixel(x, 0, actual), Ok);
        EXPECT_TRUE(within(actual, expected[x], 1)) << "at x " << x;
    }
}

Bytes garbage(std::size_t length)
{
    Bytes bytes(length);
    // A fixed seed gives the same bytes on every run, so a failure can be reproduced.
    std::uint32_t state = 12345;
    for (auto& byte : bytes) {
        state = state * 1103515245u + 12345u;
        // Takes bits 16–23 of the state as each byte.
        byte = static_cast<std::uint8_t>(state >> 16);
    }
    return bytes;
}

// No profile, or one that cannot be used: the picture stays as it is, its
// property items too, and nothing crashes.
TEST_F(ColourManagement, UnusableOrMissingProfilesLeaveThePicture)
{
    const Bytes real = linearRgbProfile();
    Bytes lyingTagCount = real;
    lyingTagCount[128] = 0x7F; // a tag table of two billion entries
    // Keeps the 128-byte header and only the beginning of the tag table.
    Bytes cutShort(real.begin(), real.begin() + 140);
    const struct {
        const char* why;
        Bytes profile;
    } cases[] = {
        {"no profile", {}},
        {"one byte", {0x00}},
        {"random bytes", garbage(600)},
        {"a header claiming a huge tag table", lyingTagCount},
        {"cut off inside its tags", cutShort},
        {"a Lab profile, of another colour space", labProfile()},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.why);
        std::unique_ptr<engine::Bitmap> bitmap;
        // A fresh bitmap for each row, so one case cannot affect the next.
        ASSERT_EQ(engine::Bitmap::create(2, 1, 0, PixelFormat32bppARGB, nullptr, bitmap), Ok);
        const ARGB pixels[] = {0x80808080, 0xFF0040FF};
        bitmap->surface().writePixels(0, 0, 2, pixels);
        if (!row.profile.empty())
            bitmap->propertyItems().set(
                engine::StoredProperty{engine::IccProfileTag, PropertyTagTypeUndefined, row.profile});
        EXPECT_EQ(engine::convertToSrgb(*bitmap), Ok);
        for (int x = 0; x < 2; ++x) {
            ARGB actual = 0;
            ASSERT_EQ(bitmap->getPixel(x, 0, actual), Ok);
            // Compared exactly: an unusable profile must not change any sample, not even by
            // rounding.
            EXPECT_EQ(hex(actual), hex(pixels[x]));
        }
        // A profile that could not be used is kept, not stripped; only a bitmap that never had one
        // lacks the property.
        EXPECT_EQ(bitmap->propertyItems().find(engine::IccProfileTag) != nullptr, !row.profile.empty());
    }
}

TEST_F(ColourManagement, LockedBitmapIsRefused)
{
    std::unique_ptr<engine::Bitmap> bitmap;
    ASSERT_EQ(engine::Bitmap::create(2, 1, 0, PixelFormat24bppRGB, nullptr, bitmap), Ok);
    bitmap->propertyItems().set(
        engine::StoredProperty{engine::IccProfileTag, PropertyTagTypeUndefined, linearRgbProfile()});
    BitmapData data{};
    // The read lock stays held across the conversion.
    ASSERT_EQ(bitmap->lockBits(nullptr, ImageLockModeRead, PixelFormat24bppRGB, data), Ok);
    // Conversion must not change pixels while they are locked out, so it reports WrongState.
    EXPECT_EQ(engine::convertToSrgb(*bitmap), WrongState);
    // Unlocked so the bitmap can be destroyed in a consistent state.
    EXPECT_EQ(bitmap->unlockBits(data), Ok);
}

// The colour-managed loading routines convert a picture with a profile; the
// plain ones keep its samples. A linear 0x80 is 0xBC in sRGB.
TEST_F(ColourManagement, OnlyTheColourManagedLoadsConvert)
{
    std::unique_ptr<engine::Bitmap> bitmap;
    ASSERT_EQ(engine::Bitmap::create(1, 1, 0, PixelFormat24bppRGB, nullptr, bitmap), Ok);
    const ARGB pixel = 0xFF808080;
    bitmap->surface().writePixels(0, 0, 1, &pixel);
    bitmap->propertyItems().set(
        engine::StoredProperty{engine::IccProfileTag, PropertyTagTypeUndefined, linearRgbProfile()});
    engine::MemorySink sink;
    ASSERT_EQ(engine::encodePng(*bitmap, sink), Ok);
    const Bytes file = sink.bytes();
    // The seed keeps the temporary file name distinct between runs.
    const std::filesystem::path path = std::filesystem::temp_directory_path() /
        ("quillory-icm-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + ".png");
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    const std::u16string name = path.u16string();
    // The UTF-16 path is passed where a WCHAR string is expected.
    const WCHAR* wideName = reinterpret_cast<const WCHAR*>(name.c_str());

    using Load = GpStatus (*)(const Bytes&, const WCHAR*, GpImage**);
    const struct {
        const char* routine;
        Load load;
        ARGB expected;
    } cases[] = {
        {"GdipLoadImageFromStream",
            [](const Bytes& bytes, const WCHAR*, GpImage** image) {
                // This stream is gone when the lambda returns, and the image must remain readable
                // after that.
                raster_test::MemoryStream stream(bytes);
                return GdipLoadImageFromStream(stream.get(), image);
            },
            0xFF808080},
        {"GdipLoadImageFromStreamICM",
            [](const Bytes& bytes, const WCHAR*, GpImage** image) {
                raster_test::MemoryStream stream(bytes);
                return GdipLoadImageFromStreamICM(stream.get(), image);
            },
            0xFFBCBCBC},
        {"GdipCreateBitmapFromStreamICM",
            [](const Bytes& bytes, const WCHAR*, GpImage** image) {
                raster_test::MemoryStream stream(bytes);
                return GdipCreateBitmapFromStreamICM(stream.get(), reinterpret_cast<GpBitmap**>(image));
            },
            0xFFBCBCBC},
        {"GdipLoadImageFromFile",
            [](const Bytes&, const WCHAR* filename, GpImage** image) { return GdipLoadImageFromFile(filename, image); },
            0xFF808080},
        {"GdipLoadImageFromFileICM",
            [](const Bytes&, const WCHAR* filename, GpImage** image) {
                return GdipLoadImageFromFileICM(filename, image);
            },
            0xFFBCBCBC},
        {"GdipCreateBitmapFromFileICM",
            [](const Bytes&, const WCHAR* filename, GpImage** image) {
                return GdipCreateBitmapFromFileICM(filename, reinterpret_cast<GpBitmap**>(image));
            },
            0xFFBCBCBC},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.routine);
        GpImage* image = nullptr;
        ASSERT_EQ(row.load(file, wideName, &image), Ok);
        ARGB seen = 0;
        EXPECT_EQ(GdipBitmapGetPixel(reinterpret_cast<GpBitmap*>(image), 0, 0, &seen), Ok);
        EXPECT_TRUE(within(seen, row.expected, 1));
        // Each loaded image is disposed before the next row.
        EXPECT_EQ(GdipDisposeImage(image), Ok);
    }
    // Removes the temporary file written above.
    std::filesystem::remove(path);
}

// Every page of a colour-managed load is converted when it is selected, not
// only the first one decoded with the image.
TEST_F(ColourManagement, EveryPageOfAColourManagedLoadIsConverted)
{
    const Bytes profile = linearRgbProfile();
    raster_test::OwnedBitmap pages[2] = {
        raster_test::OwnedBitmap(1, 1, PixelFormat24bppRGB), raster_test::OwnedBitmap(1, 1, PixelFormat24bppRGB)};
    for (auto& page : pages) {
        ASSERT_EQ(GdipBitmapSetPixel(page.get(), 0, 0, 0xFF808080), Ok);
        PropertyItem item{engine::IccProfileTag, static_cast<ULONG>(profile.size()), PropertyTagTypeUndefined,
            const_cast<std::uint8_t*>(profile.data())};
        ASSERT_EQ(GdipSetPropertyItem(page.get(), &item), Ok);
    }
    std::uint32_t multiFrame = EncoderValueMultiFrame;
    std::uint32_t nextPage = EncoderValueFrameDimensionPage;
    std::uint32_t flush = EncoderValueFlush;
    // The three save-flag parameters drive a multi-frame save in order: start with the first page,
    // add the second, then flush to finish the file.
    EncoderParameters begin{1, {{saveFlagCategory, 1, EncoderParameterValueTypeLong, &multiFrame}}};
    EncoderParameters next{1, {{saveFlagCategory, 1, EncoderParameterValueTypeLong, &nextPage}}};
    EncoderParameters end{1, {{saveFlagCategory, 1, EncoderParameterValueTypeLong, &flush}}};
    raster_test::MemoryStream saved;
    ASSERT_EQ(GdipSaveImageToStream(pages[0].get(), saved.get(), &tiffEncoder, &begin), Ok);
    ASSERT_EQ(GdipSaveAddImage(pages[0].get(), pages[1].get(), &next), Ok);
    ASSERT_EQ(GdipSaveAdd(pages[0].get(), &end), Ok);
    const Bytes file = saved.contents();

    for (const bool managed : {false, true}) {
        SCOPED_TRACE(managed ? "colour-managed" : "plain");
        raster_test::MemoryStream stream(file);
        GpImage* image = nullptr;
        ASSERT_EQ(
            managed ? GdipLoadImageFromStreamICM(stream.get(), &image) : GdipLoadImageFromStream(stream.get(), &image),
            Ok);
        const ARGB expected = managed ? 0xFFBCBCBC : 0xFF808080;
        // Returning to page 0 after page 1 checks that a reselected page is neither left
        // unconverted nor converted a second time. A second conversion would push 0xBC beyond the
        // tolerance.
        for (UINT index : {0u, 1u, 0u}) {
            ASSERT_EQ(GdipImageSelectActiveFrame(image, &pageDimension, index), Ok);
            ARGB seen = 0;
            EXPECT_EQ(GdipBitmapGetPixel(reinterpret_cast<GpBitmap*>(image), 0, 0, &seen), Ok);
            EXPECT_TRUE(within(seen, expected, 1)) << "page " << index;
        }
        EXPECT_EQ(GdipDisposeImage(image), Ok);
    }
}

} // namespace
