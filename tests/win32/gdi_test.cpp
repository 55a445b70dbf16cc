/*
 * Tests the Win32 graphics calls that win32/win32.h provides here: the stock GUI font and its
 * logical-font record, screen device contexts, DIB sections, device-dependent bitmaps, GetDIBits,
 * palettes and icons. The stock font's face name is checked against what fontconfig resolves for
 * sans-serif. Most tests fill their output buffers with a marker byte first, so that a write the
 * call should not make, or a field it leaves out, shows up. Handles are checked to refuse every
 * call once DeleteObject or DestroyIcon has released them. GetObjectA and GetObjectW are checked
 * to answer size queries and to refuse buffers that are too short.
 */
#include "win32/win32.h"

#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

// What fontconfig itself names as the default sans-serif family.
std::string fontconfigSansSerif()
{
    // Config and default substitution must run on the pattern before FcFontMatch, so the
    // sans-serif alias resolves to a real family.
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("sans-serif"));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    std::string family;
    FcChar8* name = nullptr;
    // An empty string comes back when there is no match or no family, and the test that calls this
    // then fails its check for a non-empty name.
    if (match != nullptr && FcPatternGetString(match, FC_FAMILY, 0, &name) == FcResultMatch) {
        family = reinterpret_cast<const char*>(name);
    }
    // The match is freed only when one was returned; the parsed pattern is always freed.
    if (match != nullptr) {
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    return family;
}

TEST(StockFont, OnlyTheDefaultGuiFontIsAStockObject)
{
    const HGDIOBJ font = GetStockObject(DEFAULT_GUI_FONT);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(GetStockObject(DEFAULT_GUI_FONT), font) << "stock objects are shared";
    // Only DEFAULT_GUI_FONT has a stock object; every other index tried, negative or past the
    // known range included, gives null.
    for (const int other : {0, 13, 16, 18, -1, 1000}) {
        EXPECT_EQ(GetStockObject(other), nullptr) << other;
    }
}

TEST(StockFont, LogicalFontDescribesTheDesktopsDefaultSansSerif)
{
    LOGFONTA font;
    // Filling with 0xCC makes any field the call leaves unwritten differ from the values expected.
    std::memset(&font, 0xCC, sizeof font);
    ASSERT_EQ(GetObjectA(GetStockObject(DEFAULT_GUI_FONT), sizeof font, &font), static_cast<int>(sizeof font));
    EXPECT_EQ(font.lfHeight, -12);
    EXPECT_EQ(font.lfWidth, 0);
    EXPECT_EQ(font.lfEscapement, 0);
    EXPECT_EQ(font.lfOrientation, 0);
    EXPECT_EQ(font.lfWeight, FW_NORMAL);
    EXPECT_EQ(font.lfItalic, 0);
    EXPECT_EQ(font.lfUnderline, 0);
    EXPECT_EQ(font.lfStrikeOut, 0);
    EXPECT_EQ(font.lfCharSet, DEFAULT_CHARSET);
    ASSERT_NE(std::memchr(font.lfFaceName, 0, LF_FACESIZE), nullptr) << "the face name is terminated";
    // The face name is cut to LF_FACESIZE - 1 characters (31 of the 32), leaving room for its
    // terminator.
    const std::string expected = fontconfigSansSerif().substr(0, LF_FACESIZE - 1);
    ASSERT_FALSE(expected.empty()) << "this machine has a sans-serif font";
    EXPECT_EQ(std::string(font.lfFaceName), expected);
}

TEST(StockFont, GetObjectAnswersSizeQueriesAndRefusesShortBuffers)
{
    const HGDIOBJ font = GetStockObject(DEFAULT_GUI_FONT);
    constexpr int RecordBytes = static_cast<int>(sizeof(LOGFONTA));
    // 60 bytes is five LONGs (20), eight BYTE fields (8) and a 32-character face name (32).
    static_assert(RecordBytes == 60, "the logical font record has the platform's layout");
    // Four extra bytes filled with 0x77 show any write past the 60-byte record.
    std::vector<std::uint8_t> buffer(RecordBytes + 4, 0x77);
    const std::vector<std::uint8_t> untouched = buffer;

    // A null buffer or a size of zero is a size query: it returns 60 and writes nothing, even when
    // a buffer is given.
    EXPECT_EQ(GetObjectA(font, 0, nullptr), RecordBytes);
    EXPECT_EQ(GetObjectA(font, RecordBytes, nullptr), RecordBytes);
    EXPECT_EQ(GetObjectA(font, 0, buffer.data()), RecordBytes);
    EXPECT_EQ(buffer, untouched) << "a size query writes nothing";
    // A buffer one byte short, or a negative size, returns 0 and is left untouched.
    EXPECT_EQ(GetObjectA(font, RecordBytes - 1, buffer.data()), 0);
    EXPECT_EQ(GetObjectA(font, -5, buffer.data()), 0);
    EXPECT_EQ(buffer, untouched) << "a short buffer is not written";

    // A larger buffer gets exactly the 60-byte record, and its four extra bytes keep 0x77.
    EXPECT_EQ(GetObjectA(font, RecordBytes + 4, buffer.data()), RecordBytes);
    EXPECT_EQ(std::vector<std::uint8_t>(buffer.end() - 4, buffer.end()), std::vector<std::uint8_t>(4, 0x77))
        << "nothing past the record is written";
}

TEST(StockFont, UnknownObjectsHaveNoRecord)
{
    std::uint8_t buffer[64] = {};
    // A device context is a real handle but has no object record, and `local` stands for any
    // pointer that was never handed out.
    HDC dc = GetDC(nullptr);
    int local = 0;
    for (const HGDIOBJ object : {HGDIOBJ{nullptr}, HGDIOBJ{dc}, HGDIOBJ{&local}}) {
        EXPECT_EQ(GetObjectA(object, sizeof buffer, buffer), 0);
        EXPECT_EQ(GetObjectA(object, 0, nullptr), 0);
    }
    ReleaseDC(nullptr, dc);
}

TEST(ScreenDeviceContext, ScreenIsNinetySixDotsPerInch)
{
    HDC dc = GetDC(nullptr);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 96);
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 96);
    EXPECT_EQ(GetDeviceCaps(dc, 8), 0) << "an index this platform does not answer";
    EXPECT_EQ(ReleaseDC(nullptr, dc), 1);
}

TEST(ScreenDeviceContext, EachContextIsReleasedOnce)
{
    HDC first = GetDC(nullptr);
    HDC second = GetDC(nullptr);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // Each GetDC call returns its own handle, and each handle is released on its own.
    EXPECT_NE(first, second);
    EXPECT_EQ(ReleaseDC(nullptr, first), 1);
    EXPECT_EQ(ReleaseDC(nullptr, first), 0) << "released twice";
    EXPECT_EQ(GetDeviceCaps(first, LOGPIXELSX), 0) << "a released context answers nothing";
    EXPECT_EQ(GetDeviceCaps(second, LOGPIXELSX), 96) << "the other context is still live";
    EXPECT_EQ(ReleaseDC(nullptr, second), 1);
}

TEST(ScreenDeviceContext, ThereAreNoWindows)
{
    int local = 0;
    // Any non-null window is refused, because there are no windows on this platform.
    HWND window = reinterpret_cast<HWND>(&local);
    EXPECT_EQ(GetDC(window), nullptr);
    HDC dc = GetDC(nullptr);
    // Releasing with a window fails and leaves `dc` live, so the release without a window that
    // follows still succeeds.
    EXPECT_EQ(ReleaseDC(window, dc), 0) << "the screen's context does not belong to a window";
    EXPECT_EQ(ReleaseDC(nullptr, dc), 1);
    EXPECT_EQ(ReleaseDC(nullptr, reinterpret_cast<HDC>(&local)), 0);
    EXPECT_EQ(ReleaseDC(nullptr, nullptr), 0);
    EXPECT_EQ(GetDeviceCaps(nullptr, LOGPIXELSX), 0);
}

} // namespace

namespace {

// A BITMAPINFO with room for the largest colour table, its masks after a
// 40-byte header.
struct DibInfo {
    // `tail` holds 256 entries: enough for an 8-bit colour table, or for three masks right after
    // the header.
    BITMAPINFOHEADER header{};
    std::uint32_t tail[256]{};

    // The whole struct is read as a BITMAPINFO, so `tail` is where the colours or masks are looked
    // for.
    const BITMAPINFO* info() const { return reinterpret_cast<const BITMAPINFO*>(this); }
};

// Only the size, dimensions, one plane, bit count and compression are set; biClrUsed, biSizeImage
// and the rest stay zero.
DibInfo dibInfo(LONG width, LONG height, WORD bitCount, DWORD compression = BI_RGB)
{
    DibInfo info;
    info.header.biSize = sizeof(BITMAPINFOHEADER);
    info.header.biWidth = width;
    info.header.biHeight = height;
    info.header.biPlanes = 1;
    info.header.biBitCount = bitCount;
    info.header.biCompression = compression;
    return info;
}

// Deletes a bitmap or palette at the end of a test, and says whether that worked.
struct DeletedAtEnd {
    HGDIOBJ object;
    // The destructor expects TRUE, so a test that has already deleted the object fails here.
    ~DeletedAtEnd() { EXPECT_EQ(DeleteObject(object), TRUE); }
};

} // namespace

TEST(DibSection, EachBitCountAndOrientationAnswersItsRecord)
{
    struct Case {
        WORD bitCount;
        LONG height;
        // Rows are padded to 4 bytes: for a width of 3, 1 bit gives 3 bits and 4 bits give 12
        // bits, both padded to 4; 8 bits give 3 bytes, padded to 4; 16 bits give 6, padded to 8;
        // 24 and 32 bits both give 12.
        LONG stride; // for a width of 3
        // The masks expected when none are given: 5-5-5 for 16 bits, 8-8-8 for 24 and 32 bits, and
        // zero for indexed bit counts.
        DWORD masks[3];
    };
    const Case cases[] = {
        {1, 2, 4, {}},
        {4, -2, 4, {}},
        {8, 2, 4, {}},
        {16, -2, 8, {0x7C00, 0x03E0, 0x001F}},
        {24, 2, 12, {0xFF0000, 0x00FF00, 0x0000FF}},
        {32, -2, 12, {0xFF0000, 0x00FF00, 0x0000FF}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.bitCount);
        const DibInfo info = dibInfo(3, row.height, row.bitCount);
        void* bits = nullptr;
        const HBITMAP bitmap = CreateDIBSection(nullptr, info.info(), DIB_RGB_COLORS, &bits, nullptr, 0);
        ASSERT_NE(bitmap, nullptr);
        DeletedAtEnd deleted{bitmap};
        ASSERT_NE(bits, nullptr);
        // stride * 2 - 1 is the last byte of the second and last row.
        EXPECT_EQ(static_cast<std::uint8_t*>(bits)[row.stride * 2 - 1], 0) << "pixels start as zeros";

        DIBSECTION section;
        std::memset(&section, 0xCC, sizeof section);
        ASSERT_EQ(GetObjectW(bitmap, sizeof section, &section), static_cast<int>(sizeof(DIBSECTION)));
        EXPECT_EQ(section.dsBm.bmType, 0);
        EXPECT_EQ(section.dsBm.bmWidth, 3);
        // bmHeight is positive even when the header asks for top-down rows with a negative height.
        EXPECT_EQ(section.dsBm.bmHeight, 2) << "always positive";
        EXPECT_EQ(section.dsBm.bmWidthBytes, row.stride);
        EXPECT_EQ(section.dsBm.bmPlanes, 1);
        EXPECT_EQ(section.dsBm.bmBitsPixel, row.bitCount);
        EXPECT_EQ(section.dsBm.bmBits, bits);
        EXPECT_EQ(section.dsBmih.biSize, sizeof(BITMAPINFOHEADER));
        EXPECT_EQ(section.dsBmih.biHeight, row.height) << "the header keeps its orientation";
        // biSizeImage is filled in as stride × rows, for example 12 × 2 = 24 bytes at 24 bits.
        EXPECT_EQ(section.dsBmih.biSizeImage, static_cast<DWORD>(row.stride * 2));
        for (int channel = 0; channel < 3; ++channel) {
            EXPECT_EQ(section.dsBitfields[channel], row.masks[channel]) << channel;
        }
        EXPECT_EQ(section.dshSection, nullptr);
        EXPECT_EQ(section.dsOffset, 0u);

        BITMAP plain;
        // A buffer sized for a BITMAP only gets the BITMAP part, and bmBits still points at the
        // pixels.
        EXPECT_EQ(GetObjectA(bitmap, sizeof plain, &plain), static_cast<int>(sizeof(BITMAP)))
            << "a buffer too small for a DIBSECTION gets a BITMAP";
        EXPECT_EQ(plain.bmBits, bits);
    }
}

TEST(DibSection, BitfieldMasksAreKept)
{
    DibInfo info = dibInfo(2, 2, 16, BI_BITFIELDS);
    // The 5-6-5 masks sit right after the header, where BI_BITFIELDS looks for them.
    info.tail[0] = 0xF800;
    info.tail[1] = 0x07E0;
    info.tail[2] = 0x001F;
    // A null pointer for the bits out-argument is accepted.
    const HBITMAP bitmap = CreateDIBSection(nullptr, info.info(), DIB_RGB_COLORS, nullptr, nullptr, 0);
    ASSERT_NE(bitmap, nullptr);
    DeletedAtEnd deleted{bitmap};
    DIBSECTION section{};
    ASSERT_EQ(GetObjectW(bitmap, sizeof section, &section), static_cast<int>(sizeof section));
    EXPECT_EQ(section.dsBmih.biCompression, static_cast<DWORD>(BI_BITFIELDS));
    EXPECT_EQ(section.dsBitfields[0], 0xF800u);
    EXPECT_EQ(section.dsBitfields[1], 0x07E0u);
    EXPECT_EQ(section.dsBitfields[2], 0x001Fu);
}

TEST(DibSection, HeadersThatLieOrAskTooMuchAreRefused)
{
    struct Case {
        const char* why;
        void (*change)(DibInfo&);
        UINT usage;
    };
    const Case cases[] = {
        {"zero width", [](DibInfo& i) { i.header.biWidth = 0; }, DIB_RGB_COLORS},
        {"negative width", [](DibInfo& i) { i.header.biWidth = -3; }, DIB_RGB_COLORS},
        {"zero height", [](DibInfo& i) { i.header.biHeight = 0; }, DIB_RGB_COLORS},
        {"two planes", [](DibInfo& i) { i.header.biPlanes = 2; }, DIB_RGB_COLORS},
        {"seven bits", [](DibInfo& i) { i.header.biBitCount = 7; }, DIB_RGB_COLORS},
        {"core header size", [](DibInfo& i) { i.header.biSize = 12; }, DIB_RGB_COLORS},
        {"run-length pixels", [](DibInfo& i) { i.header.biCompression = BI_RLE8; }, DIB_RGB_COLORS},
        {"more colours than indices", [](DibInfo& i) { i.header.biClrUsed = 257; }, DIB_RGB_COLORS},
        {"masks on 8 bits", [](DibInfo& i) { i.header.biCompression = BI_BITFIELDS; }, DIB_RGB_COLORS},
        {"pixels over 2^31 - 1 bytes",
            [](DibInfo& i) {
                // 65536 × 65536 pixels at 8 bits is 2^32 bytes, more than 2^31 - 1.
                i.header.biWidth = 0x10000;
                i.header.biHeight = 0x10000;
            },
            DIB_RGB_COLORS},
        {"palette indices", [](DibInfo&) {}, DIB_PAL_COLORS},
    };
    for (const Case& row : cases) {
        // Each case starts from a valid 3 × 2 header at 8 bits and breaks one thing in it.
        DibInfo info = dibInfo(3, 2, 8);
        row.change(info);
        // `bits` is set to a non-null value first, so the test shows that a refusal writes null
        // into it.
        void* bits = &info;
        EXPECT_EQ(CreateDIBSection(nullptr, info.info(), row.usage, &bits, nullptr, 0), nullptr) << row.why;
        EXPECT_EQ(bits, nullptr) << row.why;
    }
    struct MaskCase {
        const char* why;
        DWORD masks[3];
    };
    // 16-bit masks must each be non-empty, contiguous and within 16 bits, and must not overlap:
    // 0xF000 | 0x0400 = 0xF400 leaves bit 11 out, and 0xF800 and 0x0FE0 share bit 11 (0x0800).
    const MaskCase masks[] = {
        {"an empty mask", {0xF800, 0, 0x001F}},
        {"a mask with a gap", {0xF000 | 0x0400, 0x03E0, 0x001F}},
        {"overlapping masks", {0xF800, 0x0FE0, 0x001F}},
        {"a mask past 16 bits", {0x1F0000, 0x07E0, 0x001F}},
    };
    for (const MaskCase& row : masks) {
        DibInfo info = dibInfo(3, 2, 16, BI_BITFIELDS);
        std::memcpy(info.tail, row.masks, sizeof row.masks);
        EXPECT_EQ(CreateDIBSection(nullptr, info.info(), DIB_RGB_COLORS, nullptr, nullptr, 0), nullptr) << row.why;
    }
    EXPECT_EQ(CreateDIBSection(nullptr, nullptr, DIB_RGB_COLORS, nullptr, nullptr, 0), nullptr);
}

TEST(DibSection, GetObjectSizesAndDeletion)
{
    const DibInfo info = dibInfo(3, 2, 24);
    const HBITMAP bitmap = CreateDIBSection(nullptr, info.info(), DIB_RGB_COLORS, nullptr, nullptr, 0);
    ASSERT_NE(bitmap, nullptr);
    std::uint8_t buffer[sizeof(DIBSECTION)] = {};
    EXPECT_EQ(GetObjectW(bitmap, 0, nullptr), static_cast<int>(sizeof(DIBSECTION)));
    EXPECT_EQ(GetObjectW(bitmap, 0, buffer), static_cast<int>(sizeof(DIBSECTION)));
    // Any buffer smaller than a BITMAP is refused, as is a negative size.
    EXPECT_EQ(GetObjectW(bitmap, sizeof(BITMAP) - 1, buffer), 0);
    EXPECT_EQ(GetObjectW(bitmap, -1, buffer), 0);
    // After the first delete the handle is stale: a second delete and every GetObjectW call on it
    // fail.
    EXPECT_EQ(DeleteObject(bitmap), TRUE);
    EXPECT_EQ(DeleteObject(bitmap), FALSE) << "a stale handle";
    EXPECT_EQ(GetObjectW(bitmap, sizeof buffer, buffer), 0) << "a stale handle";
    EXPECT_EQ(GetObjectW(bitmap, 0, nullptr), 0) << "a stale handle";
    // Values never handed out, zero among them, are refused by DeleteObject and by GetObjectW.
    for (const std::uintptr_t madeUp : {std::uintptr_t{0}, std::uintptr_t{0x14}, std::uintptr_t{0xDEADBEE4}}) {
        EXPECT_EQ(DeleteObject(reinterpret_cast<HGDIOBJ>(madeUp)), FALSE) << madeUp;
        EXPECT_EQ(GetObjectW(reinterpret_cast<HGDIOBJ>(madeUp), sizeof buffer, buffer), 0) << madeUp;
    }
}

TEST(DeviceDependentBitmap, RowsArePaddedToTwoBytesAndCopied)
{
    // Three 8-bit pixels a row take 3 bytes, padded to 4.
    const std::uint8_t pixels[8] = {0x11, 0x22, 0x33, 0x00, 0x44, 0x55, 0x66, 0x00};
    const HBITMAP bitmap = CreateBitmap(3, 2, 1, 8, pixels);
    ASSERT_NE(bitmap, nullptr);
    DeletedAtEnd deleted{bitmap};
    DIBSECTION record{};
    // A device-dependent bitmap reports no pixel pointer.
    ASSERT_EQ(GetObjectW(bitmap, sizeof record, &record), static_cast<int>(sizeof(BITMAP)))
        << "a device-dependent bitmap answers a BITMAP even given room for more";
    EXPECT_EQ(record.dsBm.bmWidth, 3);
    EXPECT_EQ(record.dsBm.bmHeight, 2);
    EXPECT_EQ(record.dsBm.bmWidthBytes, 4);
    EXPECT_EQ(record.dsBm.bmBitsPixel, 8);
    EXPECT_EQ(record.dsBm.bmBits, nullptr);
    EXPECT_EQ(GetObjectW(bitmap, 0, nullptr), static_cast<int>(sizeof(BITMAP)));

    std::uint8_t copy[10];
    std::memset(copy, 0xCC, sizeof copy);
    // A null buffer asks for the size: 4 bytes a row × 2 rows = 8.
    EXPECT_EQ(GetBitmapBits(bitmap, 0, nullptr), 8);
    ASSERT_EQ(GetBitmapBits(bitmap, sizeof copy, copy), 8);
    EXPECT_EQ(std::memcmp(copy, pixels, sizeof pixels), 0);
    EXPECT_EQ(copy[8], 0xCC) << "nothing past the pixels is written";
    // A short buffer is filled only as far as its size, and the count returned is that size.
    EXPECT_EQ(GetBitmapBits(bitmap, 3, copy), 3);
}

TEST(DeviceDependentBitmap, EmptySizeIsOneMonochromePixelAndBadArgumentsFail)
{
    // A zero width gives a 1 × 1 monochrome bitmap, whatever height and bit count were asked; its
    // one row is padded to 2 bytes.
    const HBITMAP empty = CreateBitmap(0, 5, 1, 32, nullptr);
    ASSERT_NE(empty, nullptr);
    DeletedAtEnd deleted{empty};
    BITMAP record{};
    ASSERT_EQ(GetObjectA(empty, sizeof record, &record), static_cast<int>(sizeof record));
    EXPECT_EQ(record.bmWidth, 1);
    EXPECT_EQ(record.bmHeight, 1);
    EXPECT_EQ(record.bmBitsPixel, 1);
    EXPECT_EQ(record.bmWidthBytes, 2);

    // A negative width, two planes, 7 bits, and 65536 × 65536 pixels at 32 bits (2^34 bytes) are
    // all refused.
    EXPECT_EQ(CreateBitmap(-1, 2, 1, 8, nullptr), nullptr);
    EXPECT_EQ(CreateBitmap(2, 2, 2, 8, nullptr), nullptr);
    EXPECT_EQ(CreateBitmap(2, 2, 1, 7, nullptr), nullptr);
    EXPECT_EQ(CreateBitmap(0x10000, 0x10000, 1, 32, nullptr), nullptr);
}

TEST(DibBits, IndexedSectionGivesItsColourTableAndRowsInTheOrderAsked)
{
    DibInfo info = dibInfo(3, 2, 8);
    // biClrUsed = 2 means the colour table is the first two entries of `tail`.
    info.header.biClrUsed = 2;
    info.tail[0] = 0x00112233;
    info.tail[1] = 0x00445566;
    void* bits = nullptr;
    const HBITMAP bitmap = CreateDIBSection(nullptr, info.info(), DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(bitmap, nullptr);
    DeletedAtEnd deleted{bitmap};
    // Bottom-up: the first row in memory is the bottom one.
    const std::uint8_t memory[8] = {1, 0, 1, 0, 0, 1, 0, 0};
    std::memcpy(bits, memory, sizeof memory);

    const HDC screen = GetDC(nullptr);
    DibInfo asked{};
    asked.header.biSize = sizeof(BITMAPINFOHEADER);
    // With no buffer, only the header is filled in, and the call returns the bitmap's 2 scan
    // lines.
    ASSERT_EQ(GetDIBits(screen, bitmap, 0, 0, nullptr, reinterpret_cast<BITMAPINFO*>(&asked), DIB_RGB_COLORS), 2);
    EXPECT_EQ(asked.header.biWidth, 3);
    EXPECT_EQ(asked.header.biHeight, 2);
    EXPECT_EQ(asked.header.biBitCount, 8);
    EXPECT_EQ(asked.tail[0], 0u) << "a header request writes no colours";

    // A negative height asks for top-down rows: the top row {0, 1, 0} comes first, then the bottom
    // row {1, 0, 1}, each with its padding byte.
    asked.header.biHeight = -2;
    std::uint8_t rows[8];
    std::memset(rows, 0xCC, sizeof rows);
    ASSERT_EQ(GetDIBits(screen, bitmap, 0, 2, rows, reinterpret_cast<BITMAPINFO*>(&asked), DIB_RGB_COLORS), 2);
    EXPECT_EQ(asked.tail[0], 0x00112233u);
    EXPECT_EQ(asked.tail[1], 0x00445566u);
    const std::uint8_t topDown[8] = {0, 1, 0, 0, 1, 0, 1, 0};
    EXPECT_EQ(std::memcmp(rows, topDown, sizeof rows), 0);

    // Asking for 32 bits from an 8-bit section is refused, as is a null device context.
    asked.header.biBitCount = 32;
    EXPECT_EQ(GetDIBits(screen, bitmap, 0, 2, rows, reinterpret_cast<BITMAPINFO*>(&asked), DIB_RGB_COLORS), 0)
        << "no conversion between layouts";
    EXPECT_EQ(GetDIBits(nullptr, bitmap, 0, 2, rows, reinterpret_cast<BITMAPINFO*>(&asked), DIB_RGB_COLORS), 0)
        << "no device context";
    EXPECT_EQ(ReleaseDC(nullptr, screen), 1);
}

TEST(Palette, EntriesAreKeptAndReadBackInRanges)
{
    // The two extra entries sit right after the single palPalEntry in LOGPALETTE, so the three
    // entries are contiguous.
    struct {
        LOGPALETTE palette;
        PALETTEENTRY more[2];
    } logical{};
    logical.palette.palVersion = 0x300;
    logical.palette.palNumEntries = 3;
    logical.palette.palPalEntry[0] = {0x10, 0x20, 0x30, 0};
    logical.more[0] = {0x40, 0x50, 0x60, 0};
    logical.more[1] = {0x70, 0x80, 0x90, 0};
    const HPALETTE palette = CreatePalette(&logical.palette);
    ASSERT_NE(palette, nullptr);
    // A null buffer returns the number of entries.
    EXPECT_EQ(GetPaletteEntries(palette, 0, 0, nullptr), 3u);
    PALETTEENTRY entries[4];
    std::memset(entries, 0xCC, sizeof entries);
    // Starting at 1 and asking for 4 returns only entries 1 and 2, so entries[2] keeps its 0xCC.
    ASSERT_EQ(GetPaletteEntries(palette, 1, 4, entries), 2u);
    EXPECT_EQ(entries[0].peRed, 0x40);
    EXPECT_EQ(entries[1].peBlue, 0x90);
    EXPECT_EQ(entries[2].peRed, 0xCC) << "nothing past the palette's end";
    // A start at or past the last entry returns nothing.
    EXPECT_EQ(GetPaletteEntries(palette, 3, 1, entries), 0u);
    WORD count = 0;
    // GetObjectW on a palette writes the entry count as a WORD.
    EXPECT_EQ(GetObjectW(palette, sizeof count, &count), static_cast<int>(sizeof count));
    EXPECT_EQ(count, 3);
    EXPECT_EQ(DestroyIcon(reinterpret_cast<HICON>(palette)), FALSE) << "a palette is no icon";
    EXPECT_EQ(DeleteObject(palette), TRUE);
    EXPECT_EQ(GetPaletteEntries(palette, 0, 0, nullptr), 0u) << "a stale handle";

    // A palette version other than 0x300, a count of zero, or a null pointer is refused.
    logical.palette.palVersion = 0x200;
    EXPECT_EQ(CreatePalette(&logical.palette), nullptr);
    logical.palette.palVersion = 0x300;
    logical.palette.palNumEntries = 0;
    EXPECT_EQ(CreatePalette(&logical.palette), nullptr);
    EXPECT_EQ(CreatePalette(nullptr), nullptr);
}

TEST(Icon, KeepsCopiesAndHandsOutNewOnes)
{
    const std::uint32_t colourPixels[2] = {0xFF112233, 0x80445566};
    const HBITMAP colour = CreateBitmap(2, 1, 1, 32, colourPixels);
    const std::uint8_t maskPixels[2] = {0x40, 0x00};
    const HBITMAP mask = CreateBitmap(2, 1, 1, 1, maskPixels);
    ASSERT_NE(colour, nullptr);
    ASSERT_NE(mask, nullptr);
    // The colour bitmap is 2 × 1 at 32 bits, with a mask of the same size; the hot spot given (7,
    // 9) is not kept for an icon.
    ICONINFO info{TRUE, 7, 9, mask, colour};
    const HICON icon = CreateIconIndirect(&info);
    ASSERT_NE(icon, nullptr);
    // The icon holds its own copies, so the source bitmaps can be deleted right away and the
    // colours still read back below.
    EXPECT_EQ(DeleteObject(colour), TRUE);
    EXPECT_EQ(DeleteObject(mask), TRUE);

    ICONINFO parts{};
    ASSERT_EQ(GetIconInfo(icon, &parts), TRUE);
    EXPECT_EQ(parts.fIcon, TRUE);
    // The centre of a 2 × 1 icon is (2 / 2, 1 / 2) = (1, 0) in integers.
    EXPECT_EQ(parts.xHotspot, 1u) << "an icon's hot spot is its centre";
    EXPECT_EQ(parts.yHotspot, 0u) << "an icon's hot spot is its centre";
    ASSERT_NE(parts.hbmColor, nullptr);
    ASSERT_NE(parts.hbmMask, nullptr);
    std::uint32_t copy[2] = {};
    EXPECT_EQ(GetBitmapBits(parts.hbmColor, sizeof copy, copy), static_cast<LONG>(sizeof copy));
    EXPECT_EQ(copy[0], 0xFF112233u);
    EXPECT_EQ(copy[1], 0x80445566u);
    ICONINFO again{};
    ASSERT_EQ(GetIconInfo(icon, &again), TRUE);
    // Each GetIconInfo call hands out new bitmaps, which the caller must delete.
    EXPECT_NE(again.hbmColor, parts.hbmColor) << "each call hands out new copies";
    for (const HBITMAP part : {parts.hbmColor, parts.hbmMask, again.hbmColor, again.hbmMask}) {
        EXPECT_EQ(DeleteObject(part), TRUE);
    }
    // DeleteObject refuses an icon and leaves it live, which is why DestroyIcon then succeeds.
    EXPECT_EQ(DeleteObject(icon), FALSE) << "icons are destroyed, not deleted";
    EXPECT_EQ(DestroyIcon(icon), TRUE);
    EXPECT_EQ(DestroyIcon(icon), FALSE) << "a stale handle";
    EXPECT_EQ(GetIconInfo(icon, &parts), FALSE) << "a stale handle";
}

TEST(Icon, MasksMustFitTheirColours)
{
    const HBITMAP colour = CreateBitmap(2, 2, 1, 32, nullptr);
    const HBITMAP narrowMask = CreateBitmap(1, 2, 1, 1, nullptr);
    const HBITMAP oddMask = CreateBitmap(2, 3, 1, 1, nullptr);
    const HBITMAP doubleMask = CreateBitmap(2, 4, 1, 1, nullptr);
    // A 1-wide mask does not fit a 2-wide colour bitmap.
    ICONINFO mismatched{TRUE, 0, 0, narrowMask, colour};
    EXPECT_EQ(CreateIconIndirect(&mismatched), nullptr);
    // Without a colour bitmap the mask's height must be even, so 3 rows are refused.
    ICONINFO odd{TRUE, 0, 0, oddMask, nullptr};
    EXPECT_EQ(CreateIconIndirect(&odd), nullptr) << "a monochrome mask holds two halves";
    ICONINFO noMask{TRUE, 0, 0, nullptr, colour};
    EXPECT_EQ(CreateIconIndirect(&noMask), nullptr);
    // A colour handle that was never handed out is refused.
    ICONINFO staleColour{TRUE, 0, 0, doubleMask, reinterpret_cast<HBITMAP>(0xDEADBEE4)};
    EXPECT_EQ(CreateIconIndirect(&staleColour), nullptr);
    EXPECT_EQ(CreateIconIndirect(nullptr), nullptr);

    // With fIcon FALSE the hot spot given is kept, and the 2 × 4 mask holds two 2 × 2 halves, so
    // no colour bitmap is needed.
    ICONINFO monochrome{FALSE, 1, 2, doubleMask, nullptr};
    const HICON cursor = CreateIconIndirect(&monochrome);
    ASSERT_NE(cursor, nullptr);
    ICONINFO parts{};
    ASSERT_EQ(GetIconInfo(cursor, &parts), TRUE);
    EXPECT_EQ(parts.fIcon, FALSE);
    EXPECT_EQ(parts.xHotspot, 1u);
    EXPECT_EQ(parts.yHotspot, 2u);
    EXPECT_EQ(parts.hbmColor, nullptr);
    EXPECT_EQ(DeleteObject(parts.hbmMask), TRUE);
    EXPECT_EQ(DestroyIcon(cursor), TRUE);
    // CreateIconIndirect never took ownership of these bitmaps, refused or not, so each one must
    // still be deleted here.
    for (const HBITMAP bitmap : {colour, narrowMask, oddMask, doubleMask}) {
        EXPECT_EQ(DeleteObject(bitmap), TRUE);
    }
}

TEST(StockFont, WideRecordNamesTheSameFamily)
{
    LOGFONTA narrow{};
    LOGFONTW wide{};
    ASSERT_EQ(GetObjectA(GetStockObject(DEFAULT_GUI_FONT), sizeof narrow, &narrow), static_cast<int>(sizeof narrow));
    ASSERT_EQ(GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof wide, &wide), static_cast<int>(sizeof wide));
    EXPECT_EQ(wide.lfHeight, narrow.lfHeight);
    EXPECT_EQ(wide.lfWeight, narrow.lfWeight);
    // Room for three UTF-8 bytes per wide character of a full face name.
    char back[LF_FACESIZE * 3] = {};
    ASSERT_GT(WideCharToMultiByte(CP_UTF8, 0, wide.lfFaceName, -1, back, sizeof back, nullptr, nullptr), 0);
    EXPECT_STREQ(back, narrow.lfFaceName);
    // Deleting the stock font reports success, and the font still answers size queries afterwards.
    EXPECT_EQ(DeleteObject(GetStockObject(DEFAULT_GUI_FONT)), TRUE) << "deleting a stock object does no harm";
    EXPECT_EQ(GetObjectW(GetStockObject(DEFAULT_GUI_FONT), 0, nullptr), static_cast<int>(sizeof wide));
}
