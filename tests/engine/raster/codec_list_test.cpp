/*
 * Checks the image encoder list and the decoder lookup through an engine fixture. The first two
 * tests follow a two-call pattern: ask for the record count and byte size, then pass a buffer of
 * exactly that size, which is filled with codec records whose strings and signature bytes live in
 * the same buffer. The third test hands leading file bytes to the engine's decoder lookup and
 * checks which format, if any, claims them.
 */
#include "engine_fixture.h"

#include "codecs/codec_table.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

class CodecList : public EngineTest { };

// Copies wide characters up to the terminator; a null pointer yields an empty string, so a missing
// field fails the comparison instead of crashing.
std::u16string textOf(const WCHAR* text)
{
    std::u16string result;
    if (!text)
        return result;
    while (*text)
        result.push_back(static_cast<char16_t>(*text++));
    return result;
}

// Every expected GUID shares the same last six bytes, so only the fields that differ are passed
// in.
GUID guid(std::uint32_t data1, std::uint16_t data2, std::uint16_t data3, std::uint8_t d0, std::uint8_t d1)
{
    return GUID{data1, data2, data3, {d0, d1, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};
}

bool same(const GUID& a, const GUID& b)
{
    // Compares all sixteen bytes, so every field of the GUID must match.
    return std::memcmp(&a, &b, sizeof(GUID)) == 0;
}

// One row per encoder, in the order the list must return them.
struct ExpectedEncoder {
    GUID clsid;
    GUID format;
    std::u16string name;
    std::u16string extensions;
    std::u16string mime;
    std::u16string description;
    std::vector<std::uint8_t> signatures;
};

TEST_F(CodecList, ListsTheFiveEncodersInOneBuffer)
{
    UINT count = 0;
    UINT size = 0;
    ASSERT_EQ(GdipGetImageEncodersSize(&count, &size), Ok);
    ASSERT_EQ(count, 5u);
    // The records come first as an array; strings and signatures take the rest of the reported
    // size.
    ASSERT_GE(size, count * sizeof(ImageCodecInfo));
    // One extra byte on each side shows any write outside the buffer.
    std::vector<std::uint8_t> memory(size + 2 * sizeof(ImageCodecInfo), 0xCD);
    // The records start after a guard region of one record's size filled with 0xCD, and another
    // guard follows the buffer.
    auto* buffer = reinterpret_cast<std::uint8_t*>(memory.data()) + sizeof(ImageCodecInfo);
    auto* codecs = reinterpret_cast<ImageCodecInfo*>(buffer);
    ASSERT_EQ(GdipGetImageEncoders(count, size, codecs), Ok);
    EXPECT_EQ(memory[sizeof(ImageCodecInfo) - 1], 0xCD);
    EXPECT_EQ(memory[sizeof(ImageCodecInfo) + size], 0xCD);

    const ExpectedEncoder expected[] = {
        {guid(0x557CF400, 0x1A04, 0x11D3, 0x9A, 0x73), guid(0xB96B3CAB, 0x0728, 0x11D3, 0x9D, 0x7B),
            u"Built-in BMP Codec", u"*.BMP;*.DIB;*.RLE", u"image/bmp", u"BMP", {'B', 'M'}},
        {guid(0x557CF401, 0x1A04, 0x11D3, 0x9A, 0x73), guid(0xB96B3CAE, 0x0728, 0x11D3, 0x9D, 0x7B),
            u"Built-in JPEG Codec", u"*.JPG;*.JPEG;*.JPE;*.JFIF", u"image/jpeg", u"JPEG", {0xFF, 0xD8}},
        {guid(0x557CF402, 0x1A04, 0x11D3, 0x9A, 0x73), guid(0xB96B3CB0, 0x0728, 0x11D3, 0x9D, 0x7B),
            u"Built-in GIF Codec", u"*.GIF", u"image/gif", u"GIF",
            {'G', 'I', 'F', '8', '9', 'a', 'G', 'I', 'F', '8', '7', 'a'}},
        {guid(0x557CF405, 0x1A04, 0x11D3, 0x9A, 0x73), guid(0xB96B3CB1, 0x0728, 0x11D3, 0x9D, 0x7B),
            u"Built-in TIFF Codec", u"*.TIF;*.TIFF", u"image/tiff", u"TIFF", {'I', 'I', 'M', 'M'}},
        {guid(0x557CF406, 0x1A04, 0x11D3, 0x9A, 0x73), guid(0xB96B3CAF, 0x0728, 0x11D3, 0x9D, 0x7B),
            u"Built-in PNG Codec", u"*.PNG", u"image/png", u"PNG", {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}},
    };
    // True only for addresses in [buffer, buffer + size), the region handed to the call.
    auto inside = [&](const void* pointer) {
        const auto* byte = static_cast<const std::uint8_t*>(pointer);
        return byte >= buffer && byte < buffer + size;
    };
    for (UINT index = 0; index < count; ++index) {
        const ImageCodecInfo& codec = codecs[index];
        const ExpectedEncoder& want = expected[index];
        // Names are ASCII, so narrowing each char16_t keeps the trace readable.
        SCOPED_TRACE(std::string(want.name.begin(), want.name.end()));
        EXPECT_TRUE(same(codec.Clsid, want.clsid));
        EXPECT_TRUE(same(codec.FormatID, want.format));
        EXPECT_TRUE(textOf(codec.CodecName) == want.name);
        EXPECT_TRUE(textOf(codec.FilenameExtension) == want.extensions);
        EXPECT_TRUE(textOf(codec.MimeType) == want.mime);
        EXPECT_TRUE(textOf(codec.FormatDescription) == want.description);
        EXPECT_EQ(codec.DllName, nullptr);
        // Exact equality, so no flag beyond these four may be set.
        EXPECT_EQ(codec.Flags,
            static_cast<DWORD>(ImageCodecFlagsEncoder | ImageCodecFlagsDecoder | ImageCodecFlagsSupportBitmap |
                ImageCodecFlagsBuiltin));
        EXPECT_EQ(codec.Version, 1u);
        // Only the product is checked, so the twelve GIF bytes pass as 2×6 or 1×12.
        ASSERT_EQ(codec.SigCount * codec.SigSize, want.signatures.size());
        EXPECT_EQ(
            std::vector<std::uint8_t>(codec.SigPattern, codec.SigPattern + want.signatures.size()), want.signatures);
        // All-0xFF masks mean every byte of each pattern must match exactly.
        EXPECT_EQ(std::vector<std::uint8_t>(codec.SigMask, codec.SigMask + want.signatures.size()),
            std::vector<std::uint8_t>(want.signatures.size(), 0xFF));
        // The records must own no storage of their own: every string and signature points into the
        // caller's buffer.
        for (const void* pointer : {static_cast<const void*>(codec.CodecName), static_cast<const void*>(codec.MimeType),
                 static_cast<const void*>(codec.FilenameExtension), static_cast<const void*>(codec.FormatDescription),
                 static_cast<const void*>(codec.SigPattern), static_cast<const void*>(codec.SigMask)})
            EXPECT_TRUE(inside(pointer)) << "every pointer aims into the caller's buffer";
    }
}

TEST_F(CodecList, RefusesAnythingButTheReportedSizes)
{
    UINT count = 0;
    UINT size = 0;
    ASSERT_EQ(GdipGetImageEncodersSize(&count, &size), Ok);
    std::vector<std::uint8_t> memory(size + 64, 0xCD);
    auto* codecs = reinterpret_cast<ImageCodecInfo*>(memory.data());
    EXPECT_EQ(GdipGetImageEncoders(count, size, nullptr), GenericError) << "the platform's answer to no buffer";
    // The count and size must both equal the reported values; a smaller or a larger size is
    // refused alike.
    EXPECT_EQ(GdipGetImageEncoders(count - 1, size, codecs), GenericError);
    EXPECT_EQ(GdipGetImageEncoders(count, size - 1, codecs), GenericError);
    EXPECT_EQ(GdipGetImageEncoders(count, size + 64, codecs), GenericError);
    // Covers all four refused calls, including the one that was offered 64 spare bytes.
    EXPECT_EQ(memory, std::vector<std::uint8_t>(size + 64, 0xCD)) << "a refusal writes nothing";
    EXPECT_EQ(GdipGetImageEncodersSize(nullptr, &size), InvalidParameter);
    EXPECT_EQ(GdipGetImageEncodersSize(&count, nullptr), InvalidParameter);
}

TEST_F(CodecList, TheTiffSignatureNamesTheByteOrderAndTheVersionConfirmsIt)
{
    const struct {
        const char* why;
        std::vector<std::uint8_t> start;
        const char16_t* decoder; // null: no decoder takes the file
    } cases[] = {
        {"little-endian TIFF", {'I', 'I', 42, 0, 8, 0, 0, 0}, u"TIFF"},
        {"big-endian TIFF", {'M', 'M', 0, 42, 0, 0, 0, 8}, u"TIFF"},
        {"the byte-order mark alone", {'I', 'I'}, nullptr},
        {"a little-endian mark with the version big-endian", {'I', 'I', 0, 42, 8, 0, 0, 0}, nullptr},
        {"a big-endian mark with another version", {'M', 'M', 0, 43, 0, 8, 0, 0}, nullptr},
        {"a mark of mixed orders", {'I', 'M', 42, 0, 8, 0, 0, 0}, nullptr},
        {"an icon directory", {0, 0, 1, 0, 1, 0}, u"ICO"},
        {"a bitmap", {'B', 'M', 0, 0}, u"BMP"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.why);
        // Only the leading bytes are given; the mark 'I','I' must be followed by 42 in the same
        // byte order, so 'I','I',42,0 is accepted while 'I','I',0,42 is not.
        const engine::Codec* found = engine::findDecoder(row.start);
        if (!row.decoder) {
            EXPECT_EQ(found, nullptr);
            continue;
        }
        ASSERT_NE(found, nullptr);
        // ICO is found even though it is not among the five encoders, so the decoder lookup covers
        // more formats than the encoder list.
        EXPECT_TRUE(std::u16string(found->formatDescription) == row.decoder);
    }
}

} // namespace
