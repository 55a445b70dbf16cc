/*
 * Checks the encoder parameter list the engine reports for each built-in encoder. The size call
 * gives the byte count a caller must supply. The list call fills the caller's block with an
 * EncoderParameters record whose entries point at values stored in that same block, after the
 * entries. The tests cover the JPEG and TIFF contents, blocks larger or smaller than needed,
 * encoders with no parameters, and refused arguments. A last test checks whether a save accepts
 * each reported JPEG transformation value. Every block comes from block(), which pre-fills memory
 * so that bytes left unwritten can be told apart.
 */
#include "engine_fixture.h"
#include "memory_streams.h"
#include "pixel_expectations.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

using raster_test::bmpEncoder;
using raster_test::chrominanceCategory;
using raster_test::colorDepthCategory;
using raster_test::compressionCategory;
using raster_test::gifEncoder;
using raster_test::jpegEncoder;
using raster_test::luminanceCategory;
using raster_test::OwnedBitmap;
using raster_test::pngEncoder;
using raster_test::qualityCategory;
using raster_test::saveFlagCategory;
using raster_test::tiffEncoder;
using raster_test::transformationCategory;

class EncoderParameterList : public EngineTest { };

const CLSID emfDecoder{0x557CF403, 0x1A04, 0x11D3, {0x9A, 0x73, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};

// The size the platform's rule gives: the record as declared with its one
// entry, an entry per parameter, and the values (five Longs and one Long
// range for JPEG).
constexpr std::size_t jpegListBytes =
    sizeof(EncoderParameters) + 4 * sizeof(EncoderParameter) + 5 * sizeof(std::uint32_t) + 2 * sizeof(std::uint32_t);

// A block for a list, aligned as the caller's allocator would align it.
std::vector<std::uint64_t> block(std::size_t bytes)
{
    // Rounds up to whole 8-byte words so the record's pointers are aligned: for 196 bytes that is
    // (196 + 7) / 8 = 25 words, or 200 bytes. The 0xA5 fill makes any byte the engine leaves
    // unwritten recognisable, which BlockSizes relies on when it compares a refused block with its
    // copy.
    return std::vector<std::uint64_t>((bytes + 7) / 8, 0xA5A5A5A5A5A5A5A5u);
}

TEST_F(EncoderParameterList, JpegListSizeFollowsThePlatformsRule)
{
    // The constant is checked at compile time against the sum for this target, so a change in
    // structure sizes fails the build instead of the comparison below.
    static_assert(jpegListBytes == 196, "40 + 4 x 32 + 28 on this 64-bit target");
    OwnedBitmap bitmap(1, 1);
    UINT size = 0;
    ASSERT_EQ(GdipGetEncoderParameterListSize(bitmap.get(), &jpegEncoder, &size), Ok);
    EXPECT_EQ(size, jpegListBytes);
}

TEST_F(EncoderParameterList, JpegListHoldsItsFourParametersAndTheirValues)
{
    OwnedBitmap bitmap(1, 1);
    std::vector<std::uint64_t> memory = block(jpegListBytes);
    auto* list = reinterpret_cast<EncoderParameters*>(memory.data());
    // The exact size is passed, so the value area ends exactly at the block's end and the inside
    // check below has no slack.
    ASSERT_EQ(GdipGetEncoderParameterList(bitmap.get(), &jpegEncoder, jpegListBytes, list), Ok);

    const auto* first = reinterpret_cast<const std::uint8_t*>(memory.data());
    // Accepts a value pointer only if the whole range from it to it plus bytes lies after the four
    // entries and within the reported size. Even an entry with no values must therefore point into
    // the value area and not outside the block.
    const auto inside = [&](const void* pointer, std::size_t bytes) {
        const auto* at = static_cast<const std::uint8_t*>(pointer);
        return at >= first + offsetof(EncoderParameters, Parameter) + 4 * sizeof(EncoderParameter) &&
            at + bytes <= first + jpegListBytes;
    };

    ASSERT_EQ(list->Count, 4u);
    const EncoderParameter* entries = list->Parameter;
    // The count column is the entry's NumberOfValues, which need not equal the number of 32-bit
    // words. The quality range is one value made of two words, 0 and 100, and the last two entries
    // report no values at all.
    const struct {
        GUID category;
        ULONG type;
        std::vector<std::uint32_t> values;
        ULONG count;
    } expected[] = {
        {transformationCategory, EncoderParameterValueTypeLong, {13, 14, 15, 16, 17}, 5},
        {qualityCategory, EncoderParameterValueTypeLongRange, {0, 100}, 1},
        {luminanceCategory, EncoderParameterValueTypeShort, {}, 0},
        {chrominanceCategory, EncoderParameterValueTypeShort, {}, 0},
    };
    for (std::size_t index = 0; index < 4; ++index) {
        SCOPED_TRACE(index);
        const EncoderParameter& entry = entries[index];
        EXPECT_EQ(std::memcmp(&entry.Guid, &expected[index].category, sizeof(GUID)), 0);
        EXPECT_EQ(entry.Type, expected[index].type);
        EXPECT_EQ(entry.NumberOfValues, expected[index].count);
        const std::size_t bytes = expected[index].values.size() * sizeof(std::uint32_t);
        EXPECT_TRUE(inside(entry.Value, bytes)) << "values live in the caller's block, after the entries";
        if (bytes > 0) {
            // Values are read as 32-bit words, so their pointer must be 4-byte aligned; entries
            // with no values are never read and are not checked.
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(entry.Value) % alignof(std::uint32_t), 0u);
            std::vector<std::uint32_t> values(expected[index].values.size());
            // Copying into a vector lets one EXPECT compare all the values and print both sets on
            // a mismatch.
            std::memcpy(values.data(), entry.Value, bytes);
            EXPECT_EQ(values, expected[index].values);
        }
    }
}

// TIFF lists Compression (five values), ColorDepth (five bit counts) and
// SaveFlag (MultiFrame), all Longs: 40 + 3 x 32 + 44 bytes on this target.
TEST_F(EncoderParameterList, TiffListHoldsItsThreeParametersAndTheirValues)
{
    constexpr std::size_t tiffListBytes =
        sizeof(EncoderParameters) + 3 * sizeof(EncoderParameter) + 11 * sizeof(std::uint32_t);
    static_assert(tiffListBytes == 180);
    OwnedBitmap bitmap(1, 1);
    UINT size = 0;
    // The reported size must match the computed one, and that same number is then used as the
    // block size for the list call.
    ASSERT_EQ(GdipGetEncoderParameterListSize(bitmap.get(), &tiffEncoder, &size), Ok);
    EXPECT_EQ(size, tiffListBytes);
    std::vector<std::uint64_t> memory = block(tiffListBytes);
    auto* list = reinterpret_cast<EncoderParameters*>(memory.data());
    ASSERT_EQ(GdipGetEncoderParameterList(bitmap.get(), &tiffEncoder, tiffListBytes, list), Ok);
    ASSERT_EQ(list->Count, 3u);
    const struct {
        GUID category;
        std::vector<std::uint32_t> values;
    } expected[] = {
        {compressionCategory, {2, 3, 4, 5, 6}},
        {colorDepthCategory, {1, 4, 8, 24, 32}},
        {saveFlagCategory, {18}},
    };
    for (std::size_t index = 0; index < 3; ++index) {
        SCOPED_TRACE(index);
        const EncoderParameter& entry = list->Parameter[index];
        EXPECT_EQ(std::memcmp(&entry.Guid, &expected[index].category, sizeof(GUID)), 0);
        EXPECT_EQ(entry.Type, static_cast<ULONG>(EncoderParameterValueTypeLong));
        // ASSERT rather than EXPECT: the next lines copy NumberOfValues words from the entry, so a
        // wrong count would read a different number of words than the table holds.
        ASSERT_EQ(entry.NumberOfValues, expected[index].values.size());
        std::vector<std::uint32_t> values(entry.NumberOfValues);
        std::memcpy(values.data(), entry.Value, values.size() * sizeof(std::uint32_t));
        EXPECT_EQ(values, expected[index].values);
    }
}

// A larger block is fine; a smaller one is refused and left as it was.
TEST_F(EncoderParameterList, BlockSizes)
{
    OwnedBitmap bitmap(1, 1);
    // With 64 spare bytes the call still succeeds and writes four entries, so the engine needs at
    // least, not exactly, the reported size.
    std::vector<std::uint64_t> roomy = block(jpegListBytes + 64);
    EXPECT_EQ(GdipGetEncoderParameterList(
                  bitmap.get(), &jpegEncoder, jpegListBytes + 64, reinterpret_cast<EncoderParameters*>(roomy.data())),
        Ok);
    EXPECT_EQ(reinterpret_cast<EncoderParameters*>(roomy.data())->Count, 4u);

    std::vector<std::uint64_t> small = block(jpegListBytes);
    // A copy of the 0xA5 fill is taken before the refused calls; equality afterwards shows that no
    // byte was written, not even Count.
    const std::vector<std::uint64_t> untouched = small;
    EXPECT_EQ(GdipGetEncoderParameterList(
                  bitmap.get(), &jpegEncoder, jpegListBytes - 1, reinterpret_cast<EncoderParameters*>(small.data())),
        InsufficientBuffer);
    EXPECT_EQ(small, untouched);
    // A size of zero is refused with InsufficientBuffer too, not with InvalidParameter.
    EXPECT_EQ(
        GdipGetEncoderParameterList(bitmap.get(), &jpegEncoder, 0, reinterpret_cast<EncoderParameters*>(small.data())),
        InsufficientBuffer);
    EXPECT_EQ(small, untouched);
}

// Encoders that take no parameters have no list to report (the platform's
// own callers see a size of 0).
TEST_F(EncoderParameterList, EncodersWithoutParameters)
{
    OwnedBitmap bitmap(1, 1);
    for (const CLSID* encoder : {&bmpEncoder, &gifEncoder, &pngEncoder}) {
        SCOPED_TRACE(encoder->Data1);
        // 12345 is a sentinel: the size call must leave it as it was when it fails.
        UINT size = 12345;
        EXPECT_EQ(GdipGetEncoderParameterListSize(bitmap.get(), encoder, &size), NotImplemented);
        EXPECT_EQ(size, 12345u) << "a failure writes no size";
        // A 256-byte block is larger than the JPEG list, so a refusal here can come only from the
        // encoder and not from the size.
        std::vector<std::uint64_t> memory = block(256);
        EXPECT_EQ(GdipGetEncoderParameterList(
                      bitmap.get(), encoder, 256, reinterpret_cast<EncoderParameters*>(memory.data())),
            NotImplemented);
    }
}

TEST_F(EncoderParameterList, BadArguments)
{
    OwnedBitmap bitmap(1, 1);
    GpImage* image = bitmap.get();
    const CLSID unknown{};
    const GUID jpegFormat{0xB96B3CAE, 0x0728, 0x11D3, {0x9D, 0x7B, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};
    UINT size = 0;
    std::vector<std::uint64_t> memory = block(jpegListBytes);
    auto* buffer = reinterpret_cast<EncoderParameters*>(memory.data());
    const struct {
        const char* why;
        GpImage* image;
        const CLSID* encoder;
        UINT* size;
        EncoderParameters* buffer;
        GpStatus expected;
    } cases[] = {
        {"no image", nullptr, &jpegEncoder, &size, buffer, InvalidParameter},
        {"a handle that is no image", reinterpret_cast<GpImage*>(&size), &jpegEncoder, &size, buffer, InvalidParameter},
        {"no class id", image, nullptr, &size, buffer, InvalidParameter},
        {"a class id no encoder has", image, &unknown, &size, buffer, InvalidParameter},
        {"a decoder's class id", image, &emfDecoder, &size, buffer, InvalidParameter},
        {"a format identifier", image, &jpegFormat, &size, buffer, InvalidParameter},
        {"no size or block", image, &jpegEncoder, nullptr, nullptr, InvalidParameter},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.why);
        // Each row goes through both entry points with the same arguments. The list call always
        // gets the exact JPEG size, so only the row's own argument can cause the refusal.
        EXPECT_EQ(GdipGetEncoderParameterListSize(test.image, test.encoder, test.size), test.expected);
        EXPECT_EQ(GdipGetEncoderParameterList(test.image, test.encoder, jpegListBytes, test.buffer), test.expected);
    }
}

// The list a caller gets back can be handed to a save: each entry whose
// values are a choice takes its first value.
TEST_F(EncoderParameterList, ReportedValuesAreAccepted)
{
    OwnedBitmap bitmap(16, 16, PixelFormat24bppRGB);
    std::vector<std::uint64_t> memory = block(jpegListBytes);
    auto* list = reinterpret_cast<EncoderParameters*>(memory.data());
    ASSERT_EQ(GdipGetEncoderParameterList(bitmap.get(), &jpegEncoder, jpegListBytes, list), Ok);
    // Five, because the first JPEG entry, checked above, is the transformation with five Long
    // values; each pass saves with one of them.
    for (std::uint32_t index = 0; index < 5; ++index) {
        // EncoderParameters declares room for one entry, so a value-initialised local with Count 1
        // is a complete list.
        EncoderParameters one{};
        one.Count = 1;
        // Copying the entry keeps its category and type; only the count and the value pointer are
        // narrowed afterwards.
        one.Parameter[0] = list->Parameter[0];
        one.Parameter[0].NumberOfValues = 1;
        // Points at the index-th Long inside memory, so memory must outlive the save; for index 3
        // that is the value 16.
        one.Parameter[0].Value = static_cast<std::uint32_t*>(list->Parameter[0].Value) + index;
        raster_test::MemoryStream stream;
        EXPECT_EQ(GdipSaveImageToStream(bitmap.get(), stream.get(), &jpegEncoder, &one), Ok) << "value " << index;
    }
}

} // namespace
