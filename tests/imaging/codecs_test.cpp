// Listing the platform's encoders, finding one by format, and building the
// platform's encoder parameter list.

#include "codecs.h"

#include "conversions.h"
#include "encoder_listing.h"
#include "fake_fixture.h"

#include <gmock/gmock.h>

namespace quillory::testing {
namespace {

using ::testing::ElementsAre;

// Format texts in the form GuidToText gives (upper case, in braces); the tests compare them with
// the FormatID the listing wrote from BmpFormatGuid and PngFormatGuid.
const char* const BmpFormat = "{B96B3CAB-0728-11D3-9D7B-0000F81EF32E}";
const char* const PngFormat = "{B96B3CAF-0728-11D3-9D7B-0000F81EF32E}";

using CodecsTest = FakeTest;

// A two-encoder listing must come back as two records in listing order, with every text turned
// into a narrow string. The expected signature lengths equal SigCount times SigSize: 1 × 2 = 2 for
// BMP and 1 × 8 = 8 for PNG.
TEST_F(CodecsTest, EveryFieldOfEveryRecordIsCopiedOut)
{
    const EncoderListing listing({BmpEncoder(), PngEncoder()});
    listing.Install(fake);

    std::vector<CodecInfo> records;
    // The return is the record count, and LastStatus must have moved from the fixture's
    // UntouchedStatus to Ok.
    ASSERT_EQ(GetImageEncoders(records), 2);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(LastStatus, Ok);

    const CodecInfo& bmp = records[0];
    EXPECT_EQ(bmp.Clsid, BmpEncoderClsidText);
    EXPECT_EQ(bmp.FormatID, BmpFormat);
    EXPECT_EQ(bmp.CodecName, "Built-in BMP Codec");
    // A text holding only its terminator comes out as an empty string.
    EXPECT_EQ(bmp.DllName, "");
    EXPECT_EQ(bmp.FormatDescription, "BMP");
    EXPECT_EQ(bmp.FilenameExtension, "*.BMP;*.DIB;*.RLE");
    EXPECT_EQ(bmp.MimeType, "image/bmp");
    EXPECT_EQ(bmp.Flags, BuiltInEncoderFlags);
    EXPECT_EQ(bmp.Version, 1u);
    EXPECT_EQ(bmp.SigCount, 1u);
    EXPECT_EQ(bmp.SigSize, 2u);
    EXPECT_EQ(bmp.SigPattern, (Bytes{0x42, 0x4D}));
    EXPECT_EQ(bmp.SigMask, (Bytes{0xFF, 0xFF}));

    // For the second record only the fields that differ from BMP are checked; that it sits at
    // index 1 shows the listing's order is kept.
    const CodecInfo& png = records[1];
    EXPECT_EQ(png.Clsid, PngEncoderClsidText);
    EXPECT_EQ(png.FormatID, PngFormat);
    EXPECT_EQ(png.MimeType, "image/png");
    EXPECT_EQ(png.SigPattern, (Bytes{0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A}));
    EXPECT_EQ(png.SigMask, Bytes(8, 0xFF));
}

// Checks the two-step protocol: the size query comes first, and the list call gets back the count
// and byte size the query reported, plus a buffer.
TEST_F(CodecsTest, TheListCallGetsTheCountAndSizeTheQueryGave)
{
    const EncoderListing listing({BmpEncoder(), PngEncoder()});
    listing.Install(fake);
    std::vector<CodecInfo> records;
    GetImageEncoders(records);

    ASSERT_THAT(fake.RoutinesCalled(), ElementsAre("GdipGetImageEncodersSize", "GdipGetImageEncoders"));
    // Arguments 0, 1 and 2 of the list call are count, size and buffer. The installed listing
    // refuses with InvalidParameter if any of them differs from what it reported.
    const auto list = fake.CallsTo("GdipGetImageEncoders").front();
    EXPECT_EQ(list.arguments[0].integer, 2);
    EXPECT_EQ(list.arguments[1].integer, listing.Size());
    EXPECT_NE(list.arguments[2].pointer, nullptr);
}

// Each case makes one routine refuse with GenericError. GetImageEncoders must then return 0, store
// the refusal and leave the caller's three records untouched, and no routine after the refusing
// one may be called.
TEST_F(CodecsTest, AFailedQueryOrListLeavesTheCallersRecords)
{
    const EncoderListing listing({BmpEncoder()});
    struct Case {
        const char* failing;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {"GdipGetImageEncodersSize", {"GdipGetImageEncodersSize"}},
        // A failed list must not pass for a list of zeroed encoders.
        {"GdipGetImageEncoders", {"GdipGetImageEncodersSize", "GdipGetImageEncoders"}},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.failing);
        // Reinstalling resets the other routine's handler, which the previous case replaced.
        // Clearing the calls keeps the previous case's calls out of the routine check.
        fake.ClearCalls();
        listing.Install(fake);
        const GpStatus refusal = GenericError;
        // A single expected call means the size query is the one to refuse; otherwise the size
        // query succeeds and the list call refuses.
        if (each.calls.size() == 1)
            fake.on.GdipGetImageEncodersSize = [refusal](UINT*, UINT*) { return refusal; };
        else
            fake.on.GdipGetImageEncoders = [refusal](UINT, UINT, ImageCodecInfo*) { return refusal; };

        // Three records with one marked field make any clearing, resizing or overwriting by the
        // failed call visible.
        std::vector<CodecInfo> records(3);
        records[0].MimeType = "kept";
        EXPECT_EQ(GetImageEncoders(records), 0);
        EXPECT_EQ(LastStatus, refusal);
        ASSERT_EQ(records.size(), 3u);
        EXPECT_EQ(records[0].MimeType, "kept");
        EXPECT_EQ(fake.RoutinesCalled(), each.calls);
    }
}

TEST_F(CodecsTest, RecordsTheBufferDoesNotHoldAreLeftEmptyNotReadPast)
{
    // The platform claims three records but its buffer holds one, with short
    // texts so that not even a second record's worth of bytes follows it.
    ScriptedEncoder tiny = BmpEncoder();
    // Short texts keep the one record and its tail small.
    tiny.codecName = u"B";
    tiny.filenameExtension = u"";
    tiny.formatDescription = u"";
    tiny.mimeType = u"x";
    const EncoderListing listing({tiny});
    const UINT size = listing.Size();
    // Keeping the buffer under two record headers means a second record would end past the buffer,
    // so reading it at all would read past the buffer.
    ASSERT_LT(size, 2 * sizeof(ImageCodecInfo));
    // The query claims three records but gives only the byte size of the one-record listing.
    fake.on.GdipGetImageEncodersSize = [size](UINT* count, UINT* total) {
        *count = 3;
        *total = size;
        return GpStatus{Ok};
    };
    // WriteInto fills only the listing's one record and its tail, whatever count and size the code
    // under test passes.
    fake.on.GdipGetImageEncoders = [&listing](UINT, UINT, ImageCodecInfo* records) {
        listing.WriteInto(records);
        return GpStatus{Ok};
    };
    std::vector<CodecInfo> records;
    // The claimed count is still returned and the vector still sized to it, with the records the
    // buffer cannot hold left with empty texts.
    EXPECT_EQ(GetImageEncoders(records), 3);
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].MimeType, "x");
    EXPECT_EQ(records[1].Clsid, "");
    EXPECT_EQ(records[2].Clsid, "");
}

// An empty listing reports count 0. The caller's two records are cleared and Ok is stored, unlike
// the failure cases, which keep the records.
TEST_F(CodecsTest, NoEncodersGiveAnEmptyList)
{
    const EncoderListing listing({});
    listing.Install(fake);
    std::vector<CodecInfo> records(2);
    EXPECT_EQ(GetImageEncoders(records), 0);
    EXPECT_TRUE(records.empty());
    EXPECT_EQ(LastStatus, Ok);
}

TEST_F(CodecsTest, FindEncoderClsidMatchesTheFormatTextExactly)
{
    // A second BMP-format encoder carrying the PNG clsid, placed last.
    ScriptedEncoder secondBmp = BmpEncoder();
    secondBmp.clsid = PngEncoderClsid;
    // PNG comes first, so the BMP lookup must skip a non-matching record. The BMP case can only
    // pass by taking the first BMP-format record in list order, because the later one would give
    // PngEncoderClsidText.
    const EncoderListing listing({PngEncoder(), BmpEncoder(), secondBmp});
    listing.Install(fake);

    struct Case {
        const char* format;
        const char* expected;
    };
    const Case cases[] = {
        {BmpFormat, BmpEncoderClsidText}, // the first of two BMP encoders
        {PngFormat, PngEncoderClsidText},
        {"{b96b3cab-0728-11d3-9d7b-0000f81ef32e}", ""}, // case counts
        {"{B96B3CAA-0728-11D3-9D7B-0000F81EF32E}", ""}, // a memory bitmap's format has no encoder
        {"", ""},
    };
    for (const auto& each : cases)
        EXPECT_EQ(FindEncoderClsid(each.format), each.expected) << each.format;
}

// Two lookups against an unchanged listing still make two list calls, so nothing is kept between
// lookups.
TEST_F(CodecsTest, FindEncoderClsidEnumeratesAnewEachTime)
{
    const EncoderListing listing({BmpEncoder()});
    listing.Install(fake);
    FindEncoderClsid(BmpFormat);
    FindEncoderClsid(BmpFormat);
    EXPECT_EQ(fake.CallsTo("GdipGetImageEncoders").size(), 2u);
}

// With the size query refused, FindEncoderClsid gives empty text and leaves the refusal in
// LastStatus.
TEST_F(CodecsTest, FindEncoderClsidWithoutAListGivesEmptyText)
{
    fake.SetStatus("GdipGetImageEncodersSize", GdiplusNotInitialized);
    EXPECT_EQ(FindEncoderClsid(BmpFormat), "");
    EXPECT_EQ(LastStatus, GdiplusNotInitialized);
}

// Builds an item from a GUID text, a value count, a value type and the raw value bytes, which are
// moved in.
EncoderParameterItem Item(const char* guid, std::uint32_t count, std::uint32_t type, Bytes value)
{
    return {guid, count, type, std::move(value)};
}

const char* const QualityGuid = "{1D5BE4B5-FA4A-452D-9CDD-5DB35105E7EB}";
const char* const ColorDepthGuid = "{66087055-AD66-4C7C-9A18-38A2310B8337}";

// The native entries' Value fields are the items' own byte buffers, so the EncoderParameterSet
// must outlive the NativeEncoderParameters built from it and stay unchanged while it is in use.
TEST(NativeEncoderParametersTest, EachItemBecomesAnEntryPointingAtItsValues)
{
    EncoderParameterSet set;
    set.Count = 2;
    set.Parameters = {Item(QualityGuid, 1, EncoderParameterValueTypeLong, {90, 0, 0, 0}),
        Item(ColorDepthGuid, 2, EncoderParameterValueTypeLong, Bytes(8, 1))};
    const NativeEncoderParameters native(set);
    ASSERT_TRUE(native.Valid());
    const EncoderParameters* list = native.Get();
    ASSERT_EQ(list->Count, 2u);
    const EncoderParameter* entries = list->Parameter;
    // GuidBytes and GuidToText turn each native GUID back into text, so the item's GUID text must
    // have been parsed into the entry.
    EXPECT_EQ(GuidToText(GuidBytes(entries[0].Guid)), QualityGuid);
    EXPECT_EQ(entries[0].NumberOfValues, 1u);
    EXPECT_EQ(entries[0].Type, std::uint32_t{EncoderParameterValueTypeLong});
    EXPECT_EQ(entries[0].Value, set.Parameters[0].Value.data()) << "the values are the caller's, not a copy";
    EXPECT_EQ(GuidToText(GuidBytes(entries[1].Guid)), ColorDepthGuid);
    EXPECT_EQ(entries[1].NumberOfValues, 2u);
    EXPECT_EQ(entries[1].Value, set.Parameters[1].Value.data());
}

// Valid() requires the count to equal the number of items and not be negative, and each item's
// bytes to cover NumberOfValues times its type's value size. One long needs 4 bytes, so 3 fails.
// Three shorts need 6, so 6 passes. A rational range needs 16, so 15 fails. The pointer type has
// no fixed size, so five values with no bytes still pass.
TEST(NativeEncoderParametersTest, ASetThatWouldMakeThePlatformReadPastABufferIsNotValid)
{
    struct Case {
        const char* why;
        std::int32_t count;
        std::vector<EncoderParameterItem> items;
        bool valid;
    };
    const Case cases[] = {
        {"count and items agree", 1, {Item(QualityGuid, 1, EncoderParameterValueTypeLong, Bytes(4, 0))}, true},
        {"no items", 0, {}, true},
        {"count above the items", 2, {Item(QualityGuid, 1, EncoderParameterValueTypeLong, Bytes(4, 0))}, false},
        {"count below the items", 0, {Item(QualityGuid, 1, EncoderParameterValueTypeLong, Bytes(4, 0))}, false},
        {"negative count", -1, {}, false},
        {"one long needs 4 bytes", 1, {Item(QualityGuid, 1, EncoderParameterValueTypeLong, Bytes(3, 0))}, false},
        {"three shorts need 6 bytes", 1, {Item(QualityGuid, 3, EncoderParameterValueTypeShort, Bytes(6, 0))}, true},
        {"a rational range needs 16 bytes", 1,
            {Item(QualityGuid, 1, EncoderParameterValueTypeRationalRange, Bytes(15, 0))}, false},
        {"values without bytes", 1, {Item(QualityGuid, 1, EncoderParameterValueTypeByte, {})}, false},
        {"a type without a fixed size is the platform's to judge", 1,
            {Item(QualityGuid, 5, EncoderParameterValueTypePointer, {})}, true},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.why);
        EncoderParameterSet set;
        set.Count = each.count;
        set.Parameters = each.items;
        // Only Valid() is checked; the temporary is built and dropped within the one expression.
        EXPECT_EQ(NativeEncoderParameters(set).Valid(), each.valid);
    }
}

// An item with zero values and no bytes is valid, and its entry gets a null Value rather than an
// empty vector's data address.
TEST(NativeEncoderParametersTest, AnEmptyValuePassesANullAddress)
{
    EncoderParameterSet set;
    set.Count = 1;
    set.Parameters = {Item(QualityGuid, 0, EncoderParameterValueTypeLong, {})};
    const NativeEncoderParameters native(set);
    ASSERT_TRUE(native.Valid());
    EXPECT_EQ(native.Get()->Parameter[0].Value, nullptr);
}

} // namespace
} // namespace quillory::testing
