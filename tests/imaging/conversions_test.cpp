// Text and GUIDs across the platform boundary. The conversions run on the
// Windows stand-ins, not on the fake.

#include "conversions.h"

#include "fake_fixture.h"

#include <gtest/gtest.h>

namespace quillory::testing {
namespace {

// Lays each UTF-16 unit out as two bytes, low byte first, the layout the conversions' Bytes
// results are compared against.
Bytes Utf16(std::u16string_view text)
{
    Bytes bytes;
    for (char16_t unit : text) {
        bytes.push_back(static_cast<std::uint8_t>(unit & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(unit >> 8));
    }
    return bytes;
}

struct AnsiToWideCase {
    const char* why;
    std::string text;
    std::u16string expected; // with its terminating NUL
};

// Each case runs AnsiToWide on UTF-8 input and compares the result with the expected units plus
// one terminating NUL. Invalid or cut-off input gives one U+FFFD, and input stops at an embedded
// NUL.
TEST(AnsiToWideTest, GivesUtf16WithOneTerminatingUnit)
{
    const AnsiToWideCase cases[] = {
        {"empty text: only the terminator", "", std::u16string(1, u'\0')},
        {"ASCII", "Hi!", std::u16string(u"Hi!\0", 4)},
        {"Chinese, two units", "你好", std::u16string(u"你好\0", 3)},
        {"outside the basic plane: a surrogate pair", "\xF0\x9F\x98\x80", std::u16string(u"\U0001F600\0", 3)},
        {"malformed UTF-8 becomes U+FFFD",
            "a\xFF"
            "b",
            std::u16string(u"a\uFFFDb\0", 4)},
        {"a truncated sequence at the end is not read past", "a\xE4\xBD", std::u16string(u"a\uFFFD\0", 3)},
        {"text after an embedded NUL is not converted", std::string("ab\0cd", 5), std::u16string(u"ab\0", 3)},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.why);
        EXPECT_EQ(AnsiToWide(each.text), Utf16(each.expected));
    }
}

// A null pointer gives no bytes at all, whereas the empty text gives a two-byte terminator. No
// bytes reach the platform as a null WideText with WideLength 0.
TEST(AnsiToWideTest, MissingTextGivesEmptyBytesThatReachThePlatformAsNull)
{
    const Bytes wide = AnsiToWide(static_cast<const char*>(nullptr));
    EXPECT_TRUE(wide.empty());
    EXPECT_EQ(WideText(wide), nullptr);
    EXPECT_EQ(WideLength(wide), 0);
}

// Each text goes through WideToAnsi and back through AnsiToWide, so the UTF-8 in between must
// carry every unit, the surrogate pair included, back to the same UTF-16.
TEST(WideToAnsiTest, ConvertsToUtf8UpToTheFirstNul)
{
    EXPECT_EQ(WideToAnsi(nullptr), "");
    const std::u16string texts[] = {u"", u"Hello", u"华康娃娃体W5", u"\U0001F600"};
    for (const auto& text : texts)
        EXPECT_EQ(AnsiToWide(WideToAnsi(reinterpret_cast<const WCHAR*>(text.c_str()))), Utf16(text + u'\0'));
    // Six units with a NUL at index 2; conversion stops there, so only "ab" comes out.
    const std::u16string embedded(u"ab\0cd", 6);
    EXPECT_EQ(WideToAnsi(reinterpret_cast<const WCHAR*>(embedded.c_str())), "ab");
}

TEST(WideToAnsiTest, AsciiRoundTripsExactly)
{
    std::string ascii;
    // Characters 1 to 0x7E; a 0 would end the text early.
    for (char character = 1; character < 0x7F; ++character)
        ascii += character;
    const Bytes wide = AnsiToWide(ascii);
    EXPECT_EQ(WideToAnsi(WideText(wide)), ascii);
}

// Only whole two-byte units are counted, up to the first zero unit or the buffer's end. Six units
// with the NUL at index 2 give 2, and the three bytes {'a', 0, 'b'} hold one whole unit, so they
// give 1.
TEST(WideLengthTest, CountsUnitsBeforeTheFirstNulAndNeverPastTheBuffer)
{
    EXPECT_EQ(WideLength({}), 0);
    EXPECT_EQ(WideLength(Utf16(std::u16string(u"ab\0cd\0", 6))), 2);
    EXPECT_EQ(WideLength(Utf16(u"abc")), 3) << "no terminator: the count stops at the end of the buffer";
    EXPECT_EQ(WideLength(Bytes{'a', 0, 'b'}), 1) << "a half unit at the end is not a unit";
}

// A terminator is a zero unit at an even byte offset. In {'a', 0, 0} the two zero bytes sit at
// offsets 1 and 2, straddling two units, so they do not count.
TEST(HoldsWideTerminatorTest, OnlyAWholeZeroUnitCounts)
{
    struct Case {
        const char* why;
        Bytes wide;
        bool holds;
    };
    const Case cases[] = {
        {"empty", {}, false},
        {"the empty text", {0, 0}, true},
        {"terminated", Utf16(std::u16string(u"ab\0", 3)), true},
        {"a zero unit before the end", Utf16(std::u16string(u"a\0b", 3)), true},
        {"no zero unit", Utf16(u"abc"), false},
        {"a lone zero byte at the end is half a unit", {'a', 0, 0}, false},
        {"zero bytes across two units", {'a', 0, 'b', 0, 0, 'c'}, false},
        {"a unit whose low byte is zero is no terminator", {0, 0x4E}, false},
    };
    for (const auto& each : cases)
        EXPECT_EQ(HoldsWideTerminator(each.wide), each.holds) << each.why;
}

const char* const BmpFormat = "{B96B3CAB-0728-11D3-9D7B-0000F81EF32E}";
// The sixteen bytes whose text form is BmpFormat, as the round trip below checks both ways.
const Bytes BmpFormatBytes = {
    0xAB, 0x3C, 0x6B, 0xB9, 0x28, 0x07, 0xD3, 0x11, 0x9D, 0x7B, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E};

TEST(GuidTextTest, BmpFormatRoundTrips)
{
    EXPECT_EQ(GuidToText(BmpFormatBytes), BmpFormat);
    EXPECT_EQ(TextToGuid(BmpFormat), BmpFormatBytes);
}

// Empty text, free text, text missing its closing brace and a bare first group all give sixteen
// zero bytes rather than a partly filled GUID.
TEST(GuidTextTest, TextThatIsNoGuidGivesSixteenZeroBytes)
{
    const char* const texts[] = {"", "not a guid", "{B96B3CAB-0728-11D3-9D7B-0000F81EF32E", "B96B3CAB"};
    for (const char* text : texts)
        EXPECT_EQ(TextToGuid(text), Bytes(16, 0)) << text;
}

TEST(GuidTextTest, LowerCaseDigitsReadTheSameGuidButTextComesBackUpperCase)
{
    EXPECT_EQ(TextToGuid("{b96b3cab-0728-11d3-9d7b-0000f81ef32e}"), BmpFormatBytes);
    EXPECT_EQ(GuidToText(Bytes(16, 0)), "{00000000-0000-0000-0000-000000000000}");
}

// This test has no fixture, so it sets UntouchedStatus itself; the successful conversions must not
// store any status.
TEST(GuidTextTest, ConversionsLeaveLastStatusAlone)
{
    LastStatus = UntouchedStatus;
    GuidToText(BmpFormatBytes);
    TextToGuid(BmpFormat);
    AnsiToWide("x");
    EXPECT_EQ(LastStatus, UntouchedStatus);
}

// Fifteen bytes give empty text and store InvalidParameter, so this failure does set a status,
// unlike the successful conversions above.
TEST(GuidTextTest, FewerThanSixteenBytesAreRefusedNotReadPast)
{
    LastStatus = UntouchedStatus;
    EXPECT_EQ(GuidToText(Bytes(15, 0xAB)), "");
    EXPECT_EQ(LastStatus, InvalidParameter);
}

} // namespace
} // namespace quillory::testing
