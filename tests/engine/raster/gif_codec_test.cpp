/*
 * Tests the engine's GIF codec by building GIF files in memory with giflib, decoding them, and
 * checking pixels, palettes, frames and properties through the flat bitmap API. writeGif turns a
 * GifPicture of Frames into bytes. The tests pass those bytes, or bytes saved by the engine's own
 * GIF encoder, to decode and inspect the bitmap with helpers such as indicesOf, paletteOf,
 * expectShown and propertyOf. Damaged files are made by patching known offsets of a written file,
 * found with frameOffsets or fixed header sizes.
 */
#include "engine_fixture.h"
#include "memory_streams.h"
#include "pixel_expectations.h"

#include <gif_lib.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

namespace {

using raster_test::decode;
using raster_test::encode;
using raster_test::expectLoadRefused;
using raster_test::gifEncoder;
using raster_test::gifFormat;
using raster_test::hex;
using raster_test::OwnedBitmap;
using raster_test::pageDimension;
using raster_test::pixelsAre;
using raster_test::timeDimension;

using Bytes = std::vector<std::uint8_t>;

// Fixture for every test below; each test case builds its own files and bitmaps and shares no
// state with the others.
class GifCodec : public EngineTest { };

// One frame of a GIF written by the test; `indices` row after row, in
// picture order (the writer interlaces them when asked).
struct Frame {
    // Spelled out so that a table row may stop after any field.
    Frame(int left, int top, int width, int height, std::vector<std::uint8_t> indices, bool interlaced = false,
        std::vector<ARGB> localColours = {}, int transparentIndex = -1, int disposal = DISPOSAL_UNSPECIFIED,
        int delay = -1)
        : left(left),
          top(top),
          width(width),
          height(height),
          indices(std::move(indices)),
          interlaced(interlaced),
          localColours(std::move(localColours)),
          transparentIndex(transparentIndex),
          disposal(disposal),
          delay(delay)
    {
    }

    // Position and size in screen pixels, written as they stand into the image descriptor; a frame
    // may reach past the screen.
    int left;
    int top;
    int width;
    int height;
    // Must hold at least width * height entries, since writeGif slices whole rows out of it.
    std::vector<std::uint8_t> indices;
    // When true, writeGif emits rows in the four GIF interlace passes rather than top to bottom.
    bool interlaced;
    std::vector<ARGB> localColours; // empty: the global table
    int transparentIndex;           // -1: none
    // One of giflib's disposal modes; anything but DISPOSAL_UNSPECIFIED forces a graphic control
    // extension.
    int disposal;
    int delay; // hundredths of a second; with the two above at their
               // defaults, -1 writes no graphic control extension
};

// A whole GIF for writeGif: logical screen, optional global table, frames in file order and an
// optional loop count.
struct GifPicture {
    int screenWidth = 0;
    int screenHeight = 0;
    // Index into the global table that the decoder uses for screen area no frame covers, unless
    // the frame has a transparent index.
    int backgroundIndex = 0;
    std::vector<ARGB> globalColours; // a power of two of entries, or empty
    std::vector<Frame> frames;
    // Zero is kept and written as a loop count of zero; the property test expects it read back as
    // two zero bytes.
    int loopCount = -1; // -1: no looping application extension
};

// giflib output callback: appends each chunk to the Bytes passed as user data to EGifOpen and
// reports the whole count written, so giflib sees no short write.
int collect(GifFileType* gif, const GifByteType* data, int count)
{
    auto* bytes = static_cast<Bytes*>(gif->UserData);
    bytes->insert(bytes->end(), data, data + count);
    return count;
}

// Builds a giflib colour map from ARGB entries, keeping red, green and blue and dropping alpha,
// since GIF tables hold only RGB.
ColorMapObject* colourMap(const std::vector<ARGB>& colours)
{
    // A null map makes giflib write the descriptor with no table, which is how a frame falls back
    // to the global table.
    if (colours.empty())
        return nullptr;
    std::vector<GifColorType> entries;
    for (ARGB colour : colours) {
        // The casts keep the low byte of each shift: for 0xFF123456 that gives red 0x12, green
        // 0x34, blue 0x56.
        entries.push_back({static_cast<GifByteType>(colour >> 16), static_cast<GifByteType>(colour >> 8),
            static_cast<GifByteType>(colour)});
    }
    return GifMakeMapObject(static_cast<int>(entries.size()), entries.data());
}

// The file giflib writes for `picture`.
Bytes writeGif(const GifPicture& picture)
{
    Bytes bytes;
    int error = 0;
    // The output goes through collect into `bytes`; `error` receives giflib's code if opening
    // fails.
    GifFileType* gif = EGifOpen(&bytes, collect, &error);
    EXPECT_NE(gif, nullptr);
    // Forces the GIF89a signature, which the graphic control and application extensions below
    // belong to.
    EGifSetGifVersion(gif, true);
    ColorMapObject* global = colourMap(picture.globalColours);
    // Colour resolution 8 bits; the background index and global map go into the logical screen
    // descriptor.
    EXPECT_EQ(
        EGifPutScreenDesc(gif, picture.screenWidth, picture.screenHeight, 8, picture.backgroundIndex, global), GIF_OK);
    // Each map is freed right after being handed to giflib, so writeGif holds no map across calls.
    GifFreeMapObject(global);
    if (picture.loopCount >= 0) {
        // The NETSCAPE2.0 sub-block: a leading 1, then the loop count low byte first; 3 gives {1,
        // 3, 0}.
        const GifByteType loop[] = {
            1, static_cast<GifByteType>(picture.loopCount), static_cast<GifByteType>(picture.loopCount >> 8)};
        EXPECT_EQ(EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE), GIF_OK);
        EXPECT_EQ(EGifPutExtensionBlock(gif, 11, "NETSCAPE2.0"), GIF_OK);
        EXPECT_EQ(EGifPutExtensionBlock(gif, 3, loop), GIF_OK);
        EXPECT_EQ(EGifPutExtensionTrailer(gif), GIF_OK);
    }
    for (const Frame& frame : picture.frames) {
        // Any one non-default field writes the extension; the others then take their defaults, so
        // a transparent frame with no delay still gets a delay of 0.
        if (frame.transparentIndex >= 0 || frame.disposal != DISPOSAL_UNSPECIFIED || frame.delay >= 0) {
            GraphicsControlBlock control{};
            control.TransparentColor = frame.transparentIndex;
            control.DisposalMode = frame.disposal;
            // A delay of -1 means "unset", clamped to 0 since the extension has no unset value.
            control.DelayTime = std::max(frame.delay, 0);
            GifByteType extension[4];
            // Packs the four-byte extension body (flags, delay, transparent index) in giflib's
            // layout.
            EGifGCBToExtension(&control, extension);
            EXPECT_EQ(EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, extension), GIF_OK);
        }
        ColorMapObject* local = colourMap(frame.localColours);
        EXPECT_EQ(
            EGifPutImageDesc(gif, frame.left, frame.top, frame.width, frame.height, frame.interlaced, local), GIF_OK);
        GifFreeMapObject(local);
        // Rows are emitted in the order the file stores them; EGifPutLine is called exactly height
        // times, once per row.
        std::vector<int> order;
        if (frame.interlaced) {
            // Interlace passes: every 8th row from 0, every 8th from 4, every 4th from 2, every
            // 2nd from 1; for height 10 the order is 0, 8, 4, 2, 6, 1, 3, 5, 7, 9.
            for (auto [start, step] : {std::pair{0, 8}, {4, 8}, {2, 4}, {1, 2}})
                for (int row = start; row < frame.height; row += step)
                    order.push_back(row);
        } else {
            for (int row = 0; row < frame.height; ++row)
                order.push_back(row);
        }
        // Each call gets one full row, so a frame's indices are taken in picture order whatever
        // the file order.
        for (int row : order) {
            std::vector<GifPixelType> line(
                frame.indices.begin() + row * frame.width, frame.indices.begin() + (row + 1) * frame.width);
            EXPECT_EQ(EGifPutLine(gif, line.data(), frame.width), GIF_OK);
        }
    }
    // Closing flushes the trailer into `bytes` and frees the giflib handle, so the vector is
    // complete only after this call.
    EXPECT_EQ(EGifCloseFile(gif, &error), GIF_OK);
    return bytes;
}

// The indices of an 8bppIndexed bitmap, row after row.
std::vector<std::uint8_t> indicesOf(GpBitmap* bitmap)
{
    UINT width = 0;
    UINT height = 0;
    EXPECT_EQ(GdipGetImageWidth(bitmap, &width), Ok);
    EXPECT_EQ(GdipGetImageHeight(bitmap, &height), Ok);
    BitmapData data{};
    // Locking as 8bppIndexed reads the stored indices directly instead of colours converted
    // through the palette.
    EXPECT_EQ(GdipBitmapLockBits(bitmap, nullptr, ImageLockModeRead, PixelFormat8bppIndexed, &data), Ok);
    std::vector<std::uint8_t> indices;
    for (UINT y = 0; y < height; ++y) {
        // Stride may exceed width, so each row starts at Scan0 plus y strides and only `width`
        // bytes are copied, dropping the padding.
        const auto* row = static_cast<const std::uint8_t*>(data.Scan0) + static_cast<std::ptrdiff_t>(y) * data.Stride;
        indices.insert(indices.end(), row, row + width);
    }
    EXPECT_EQ(GdipBitmapUnlockBits(bitmap, &data), Ok);
    return indices;
}

// A bitmap's palette copied out of the variable-length ColorPalette so it can be compared by
// value.
struct PaletteRecord {
    UINT flags = 0;
    std::vector<ARGB> entries;
};

// The size reported is in bytes and covers the header plus all entries, so the buffer is sized by
// it rather than by sizeof(ColorPalette).
PaletteRecord paletteOf(GpBitmap* bitmap)
{
    INT size = 0;
    EXPECT_EQ(GdipGetImagePaletteSize(bitmap, &size), Ok);
    std::vector<std::uint8_t> storage(static_cast<std::size_t>(size));
    auto* palette = reinterpret_cast<ColorPalette*>(storage.data());
    EXPECT_EQ(GdipGetImagePalette(bitmap, palette, size), Ok);
    return {palette->Flags, std::vector<ARGB>(palette->Entries, palette->Entries + palette->Count)};
}

// Four opaque entries, a power of two, usable as a global or local table; index 0 is black.
const std::vector<ARGB> fourColours = {0xFF000000, 0xFFFF0000, 0xFF00FF00, 0xFF0000FF};

TEST_F(GifCodec, DecodesTheFirstFrameThroughItsPalette)
{
    // Sixteen opaque entries with red rising in steps of 0x11 from 0x00 to 0xFF and blue fixed at
    // 0x33.
    std::vector<ARGB> sixteen;
    for (ARGB level = 0; level < 16; ++level)
        sixteen.push_back(0xFF000000u | level * 0x110000u | 0x000033u);
    // Row r holds indices {r, 15 - r}, so every row differs and a misplaced interlaced row shows
    // up.
    std::vector<std::uint8_t> tenRows;
    for (std::uint8_t row = 0; row < 10; ++row)
        tenRows.insert(tenRows.end(), {row, static_cast<std::uint8_t>(15 - row)});

    // Each expected row is the whole screen; for the background case the 3 x 2 screen in index 1
    // (red) gets the frame's green and blue at (1,1) and (2,1), while with a transparent index
    // uncovered pixels take that entry with alpha 0 instead of the background colour.
    const struct {
        const char* why;
        GifPicture picture;
        std::vector<ARGB> pixels; // row after row, screen wide
        UINT paletteFlags;
    } cases[] = {
        {"global table", {3, 2, 0, fourColours, {{0, 0, 3, 2, {0, 1, 2, 3, 2, 1}}}},
            {0xFF000000, 0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFF00FF00, 0xFFFF0000}, 0},
        {"transparent index", {2, 2, 0, fourColours, {{0, 0, 2, 2, {2, 3, 3, 2}, false, {}, 3}}},
            {0xFF00FF00, 0x000000FF, 0x000000FF, 0xFF00FF00}, PaletteFlagsHasAlpha},
        {"local table over the global one",
            {2, 1, 0, fourColours, {{0, 0, 2, 1, {0, 1}, false, {0xFF123456, 0xFFABCDEF}}}}, {0xFF123456, 0xFFABCDEF},
            0},
        {"interlaced rows back in order", {2, 10, 0, sixteen, {{0, 0, 2, 10, tenRows, true}}},
            [&] {
                std::vector<ARGB> pixels;
                for (std::uint8_t index : tenRows)
                    pixels.push_back(sixteen[index]);
                return pixels;
            }(),
            0},
        {"frame inside the screen on the background index", {3, 2, 1, fourColours, {{1, 1, 2, 1, {2, 3}}}},
            {0xFFFF0000, 0xFFFF0000, 0xFFFF0000, 0xFFFF0000, 0xFF00FF00, 0xFF0000FF}, 0},
        {"frame inside the screen on the transparent index",
            {2, 2, 1, fourColours, {{0, 1, 2, 1, {2, 2}, false, {}, 0}}},
            {0x00000000, 0x00000000, 0xFF00FF00, 0xFF00FF00}, PaletteFlagsHasAlpha},
        {"screen grown to a frame reaching past it", {1, 1, 0, fourColours, {{0, 0, 2, 1, {1, 2}}}},
            {0xFFFF0000, 0xFF00FF00}, 0},
        {"only the first of two frames", {2, 1, 0, fourColours, {{0, 0, 2, 1, {1, 1}}, {0, 0, 2, 1, {3, 3}}}},
            {0xFFFF0000, 0xFFFF0000}, 0},
    };
    // Each case checks that the bitmap is 8bppIndexed, that its raw format is GIF, its pixels, and
    // whether the palette is flagged as holding alpha.
    for (const auto& row : cases) {
        SCOPED_TRACE(row.why);
        OwnedBitmap bitmap;
        // A failed decode stops only this case; SCOPED_TRACE names which one.
        ASSERT_EQ(decode(writeGif(row.picture), bitmap), Ok);
        PixelFormat format = PixelFormatUndefined;
        GUID raw{};
        UINT width = 0;
        EXPECT_EQ(GdipGetImagePixelFormat(bitmap.get(), &format), Ok);
        EXPECT_EQ(GdipGetImageRawFormat(bitmap.get(), &raw), Ok);
        EXPECT_EQ(GdipGetImageWidth(bitmap.get(), &width), Ok);
        // Formats go through hex so a mismatch prints as readable hexadecimal.
        EXPECT_EQ(hex(format), hex(PixelFormat8bppIndexed));
        EXPECT_EQ(0, std::memcmp(&raw, &gifFormat, sizeof raw));
        // The bitmap width indexes the expected row, so the screen-grown case reads a
        // two-pixel-wide row.
        EXPECT_TRUE(pixelsAre(bitmap.get(), [&](int x, int y) { return row.pixels[y * width + x]; }));
        EXPECT_EQ(paletteOf(bitmap.get()).flags, row.paletteFlags);
    }
}

TEST_F(GifCodec, PaletteAndIndicesAreTheFilesOwn)
{
    // A 2 x 2 frame on the global table with transparent index 1.
    const GifPicture picture{2, 2, 0, fourColours, {{0, 0, 2, 2, {3, 0, 1, 3}, false, {}, 1}}};
    OwnedBitmap bitmap;
    ASSERT_EQ(decode(writeGif(picture), bitmap), Ok);
    // The indices come back exactly as stored: none are remapped or merged, even with a
    // transparent entry present.
    EXPECT_EQ(indicesOf(bitmap.get()), (std::vector<std::uint8_t>{3, 0, 1, 3}));
    const PaletteRecord palette = paletteOf(bitmap.get());
    // Only the transparent entry loses its alpha; the red of entry 1 stays as 0x00FF0000.
    EXPECT_EQ(palette.entries, (std::vector<ARGB>{0xFF000000, 0x00FF0000, 0xFF00FF00, 0xFF0000FF}));
}

// Sets `palette` on a bitmap of the given format.
void setPalette(GpBitmap* bitmap, UINT flags, const std::vector<ARGB>& entries)
{
    // ColorPalette ends in a variable array, so the buffer is sized as the header up to Entries
    // plus one ARGB per entry.
    std::vector<std::uint8_t> storage(offsetof(ColorPalette, Entries) + entries.size() * sizeof(ARGB));
    auto* palette = reinterpret_cast<ColorPalette*>(storage.data());
    palette->Flags = flags;
    palette->Count = static_cast<UINT>(entries.size());
    std::memcpy(palette->Entries, entries.data(), entries.size() * sizeof(ARGB));
    ASSERT_EQ(GdipSetImagePalette(bitmap, palette), Ok);
}

// Encodes an 8bppIndexed bitmap of five palette entries and checks the decoded file keeps the same
// indices and the palette in front.
TEST_F(GifCodec, IndexedBitmapKeepsItsIndicesAndPalette)
{
    const std::vector<ARGB> entries = {0xFF102030, 0x00405060, 0xFF708090, 0xFFA0B0C0, 0xFFD0E0F0};
    OwnedBitmap bitmap(3, 2, PixelFormat8bppIndexed);
    ASSERT_EQ(bitmap.status(), Ok);
    setPalette(bitmap.get(), PaletteFlagsHasAlpha, entries);
    const std::vector<std::uint8_t> indices = {4, 1, 0, 2, 3, 4};
    BitmapData data{};
    ASSERT_EQ(GdipBitmapLockBits(bitmap.get(), nullptr, ImageLockModeWrite, PixelFormat8bppIndexed, &data), Ok);
    // Only 3 bytes per row are written, at each row's stride, leaving any padding as it was.
    for (int y = 0; y < 2; ++y)
        std::memcpy(static_cast<std::uint8_t*>(data.Scan0) + y * data.Stride, indices.data() + 3 * y, 3);
    ASSERT_EQ(GdipBitmapUnlockBits(bitmap.get(), &data), Ok);

    OwnedBitmap decoded;
    ASSERT_EQ(decode(encode(bitmap.get(), gifEncoder), decoded), Ok);
    EXPECT_EQ(indicesOf(decoded.get()), indices);
    // The file's table holds a power of two of entries; the bitmap's come first.
    const PaletteRecord palette = paletteOf(decoded.get());
    // Five entries round up to the next power of two, 8; what fills entries 5 to 7 is not checked.
    ASSERT_EQ(palette.entries.size(), 8u);
    EXPECT_EQ(std::vector<ARGB>(palette.entries.begin(), palette.entries.begin() + 5), entries);
    // The flag survives because entry 1 has alpha 0 and decodes as the transparent entry.
    EXPECT_EQ(palette.flags, static_cast<UINT>(PaletteFlagsHasAlpha));
}

TEST_F(GifCodec, FewColoursRoundTripExactly)
{
    // Five colours, one of them fully transparent, are few enough for the encoder to keep each one
    // exactly.
    const ARGB colours[] = {0xFF112233, 0xFFFEDCBA, 0x00000000, 0xFF00FF00, 0xFF010101};
    for (const PixelFormat written : {PixelFormat32bppARGB, PixelFormat24bppRGB}) {
        SCOPED_TRACE(hex(written));
        // Runs once with an alpha format and once without, to show transparency only matters where
        // the source can hold it.
        const bool alpha = written == PixelFormat32bppARGB;
        OwnedBitmap bitmap(7, 5, written);
        auto colourAt = [&](int x, int y) {
            // (x * 3 + y) % 5 spreads the five colours over the 7 x 5 bitmap; for (2, 1) it picks
            // colours[2].
            const ARGB colour = colours[(x * 3 + y) % 5];
            // A 24bppRGB bitmap cannot store alpha 0, so the transparent colour is expected back
            // as opaque black there.
            return alpha || colour != 0 ? colour : 0xFF000000u;
        };
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 7; ++x)
                ASSERT_EQ(GdipBitmapSetPixel(bitmap.get(), x, y, colourAt(x, y)), Ok);
        OwnedBitmap decoded;
        ASSERT_EQ(decode(encode(bitmap.get(), gifEncoder), decoded), Ok);
        EXPECT_TRUE(pixelsAre(decoded.get(), colourAt));
    }
}

// A 32 x 32 ramp has more colours than a GIF table holds, so the encoder must reduce them; the
// test bounds the worst channel error.
TEST_F(GifCodec, ManyColoursStayWithinTolerance)
{
    // 1024 colours on smooth ramps; median cut into 256 boxes keeps every
    // channel of every pixel within this many levels of the original.
    constexpr int Tolerance = 12;
    constexpr int Side = 32;
    OwnedBitmap bitmap(Side, Side, PixelFormat24bppRGB);
    // Red is x * 8 and green y * 8, each 0 to 248, and blue (x + y) * 4, 0 to 248; at (31, 31) the
    // colour is 0xFFF8F8F8.
    auto colourAt = [](int x, int y) {
        return 0xFF000000u | static_cast<ARGB>(x * 8) << 16 | static_cast<ARGB>(y * 8) << 8 |
            static_cast<ARGB>((x + y) * 4);
    };
    for (int y = 0; y < Side; ++y)
        for (int x = 0; x < Side; ++x)
            ASSERT_EQ(GdipBitmapSetPixel(bitmap.get(), x, y, colourAt(x, y)), Ok);
    OwnedBitmap decoded;
    ASSERT_EQ(decode(encode(bitmap.get(), gifEncoder), decoded), Ok);
    int worst = 0;
    for (int y = 0; y < Side; ++y) {
        for (int x = 0; x < Side; ++x) {
            ARGB actual = 0;
            ASSERT_EQ(GdipBitmapGetPixel(decoded.get(), x, y, &actual), Ok);
            // No pixel may become transparent, since the source is opaque throughout.
            ASSERT_EQ(actual >> 24, 0xFFu);
            for (int shift : {0, 8, 16}) {
                const int difference =
                    static_cast<int>((actual >> shift) & 0xFF) - static_cast<int>((colourAt(x, y) >> shift) & 0xFF);
                // The largest absolute difference over blue, green and red of all 1024 pixels is
                // kept.
                worst = std::max(worst, std::abs(difference));
            }
        }
    }
    EXPECT_LE(worst, Tolerance);
}

// Every format the engine stores, saved and loaded again: few colours are
// kept exactly, pixels of alpha below 0x80 become the transparent entry
// (alpha 0, the first such pixel's colour) and the others are opaque.
TEST_F(GifCodec, EveryStoredFormatRoundTrips)
{
    // Each case is one scanline in a stored format, given as raw bytes padded to a multiple of 4,
    // with the colours expected after a GIF round trip.
    const struct {
        const char* what;
        PixelFormat format;
        int width;
        std::vector<ARGB> palette; // for indexed formats
        Bytes row;                 // one row, padded to 4 bytes
        std::vector<ARGB> pixels;
    } cases[] = {
        {"1bppIndexed", PixelFormat1bppIndexed, 2, {0xFF00FF00, 0xFF800000}, {0x40, 0, 0, 0}, {0xFF00FF00, 0xFF800000}},
        {"4bppIndexed", PixelFormat4bppIndexed, 3, {0xFF112233, 0xFF445566, 0xFF778899}, {0x12, 0x00, 0, 0},
            {0xFF445566, 0xFF778899, 0xFF112233}},
        {"8bppIndexed, an entry of alpha 0x40", PixelFormat8bppIndexed, 3, {0xFF123456, 0x40ABCDEF, 0xFF000080},
            {2, 1, 0, 0}, {0xFF000080, 0x00ABCDEF, 0xFF123456}},
        {"16bppGrayScale", PixelFormat16bppGrayScale, 3, {}, {0xFF, 0xFF, 0x00, 0x00, 0x12, 0x12, 0, 0},
            {0xFFFFFFFF, 0xFF000000, 0xFF121212}},
        {"16bppRGB555", PixelFormat16bppRGB555, 3, {}, {0x00, 0x7C, 0xE0, 0x03, 0x10, 0x42, 0, 0},
            {0xFFFF0000, 0xFF00FF00, 0xFF848484}},
        {"16bppRGB565", PixelFormat16bppRGB565, 3, {}, {0x00, 0xF8, 0x1F, 0x00, 0x10, 0x84, 0, 0},
            {0xFFFF0000, 0xFF0000FF, 0xFF848284}},
        {"16bppARGB1555", PixelFormat16bppARGB1555, 2, {}, {0x00, 0xFC, 0x1F, 0x00}, {0xFFFF0000, 0x000000FF}},
        {"24bppRGB", PixelFormat24bppRGB, 2, {}, {0x30, 0x20, 0x10, 0x03, 0x02, 0x01, 0, 0}, {0xFF102030, 0xFF010203}},
        {"32bppRGB", PixelFormat32bppRGB, 2, {}, {0x30, 0x20, 0x10, 0x99, 0x03, 0x02, 0x01, 0x00},
            {0xFF102030, 0xFF010203}},
        {"32bppARGB", PixelFormat32bppARGB, 3, {},
            {0x30, 0x20, 0x10, 0x90, 0x03, 0x02, 0x01, 0x40, 0x06, 0x05, 0x04, 0xFF},
            {0xFF102030, 0x00010203, 0xFF040506}},
        {"32bppPARGB", PixelFormat32bppPARGB, 3, {}, {0x30, 0x20, 0x10, 0xFF, 0x80, 0x80, 0x80, 0x80, 0, 0, 0, 0},
            {0xFF102030, 0xFFFFFFFF, 0x00000000}},
        {"48bppRGB", PixelFormat48bppRGB, 2, {},
            {0x30, 0x30, 0x20, 0x20, 0x10, 0x10, 0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF}, {0xFF102030, 0xFFFF0000}},
        {"64bppARGB", PixelFormat64bppARGB, 2, {},
            {0x30, 0x30, 0x20, 0x20, 0x10, 0x10, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0x80, 0x80},
            {0xFF102030, 0xFFFF0000}},
        {"64bppPARGB", PixelFormat64bppPARGB, 2, {},
            {0x30, 0x30, 0x20, 0x20, 0x10, 0x10, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0}, {0xFF102030, 0x00000000}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.what);
        // A mutable copy, because GdipCreateBitmapFromScan0 takes a non-const pointer to the pixel
        // bytes.
        Bytes rows = row.row;
        GpBitmap* made = nullptr;
        ASSERT_EQ(
            GdipCreateBitmapFromScan0(row.width, 1, static_cast<INT>(rows.size()), row.format, rows.data(), &made), Ok);
        OwnedBitmap bitmap(made);
        // Indexed formats get their palette with no flags; the other formats carry their colours
        // in the bytes.
        if (!row.palette.empty())
            setPalette(bitmap.get(), 0, row.palette);
        OwnedBitmap decoded;
        ASSERT_EQ(decode(encode(bitmap.get(), gifEncoder), decoded), Ok);
        PixelFormat format = 0;
        EXPECT_EQ(GdipGetImagePixelFormat(decoded.get(), &format), Ok);
        // Whatever the source format, the saved and reloaded image is 8bppIndexed.
        EXPECT_EQ(format, PixelFormat8bppIndexed);
        EXPECT_TRUE(pixelsAre(decoded.get(), [&](int x, int) { return row.pixels[x]; }));
    }
}

TEST_F(GifCodec, BadFilesAreRefusedFast)
{
    // A valid 4 x 4 file in index 2, from which each damaged file below is cut or patched.
    const Bytes good = writeGif({4, 4, 0, fourColours, {{0, 0, 4, 4, std::vector<std::uint8_t>(16, 2)}}});
    // Dropping the last 8 bytes removes the trailer and the end of the image data.
    Bytes truncated(good.begin(), good.end() - 8);
    Bytes garbage = {'G', 'I', 'F', '8', '9', 'a'};
    // A fixed byte sequence, index * 37 + 11 taken modulo 256, that repeats whenever the test is
    // run.
    for (int index = 0; index < 200; ++index)
        garbage.push_back(static_cast<std::uint8_t>(index * 37 + 11));
    // The screen declares 65535 x 65535 pixels: 4 GiB, beyond the engine.
    Bytes hugeScreen = good;
    // Bytes 6 to 9 are the logical screen's width and height, two little-endian 16-bit values.
    hugeScreen[6] = hugeScreen[7] = hugeScreen[8] = hugeScreen[9] = 0xFF;
    // The frame declares 60000 x 30000 pixels one column in, far more than
    // the few bytes of data could describe; the screen around it, in a
    // background index other than zero, would cost a pass over all of them.
    Bytes lyingFrame = writeGif({60000, 30000, 1, fourColours, {{0, 0, 1, 1, {1}}}});
    // 6 + 7 + 12 = 25 for a four-entry global table; the image separator 0x2C must sit there.
    const std::size_t descriptor = 6 + 7 + 3 * 4; // header, screen descriptor, global table
    ASSERT_EQ(lyingFrame[descriptor], 0x2C);
    // Descriptor fields after the separator: left at +1, top at +3, width at +5, height at +7,
    // each little-endian; 0xEA60 is 60000 and 0x7530 is 30000.
    lyingFrame[descriptor + 1] = 1;    // left 1
    lyingFrame[descriptor + 5] = 0x60; // width 60000
    lyingFrame[descriptor + 6] = 0xEA;
    lyingFrame[descriptor + 7] = 0x30; // height 30000
    lyingFrame[descriptor + 8] = 0x75;
    // Everything before the first image descriptor, then the trailer 0x3B, so the file is well
    // formed up to having no image.
    Bytes noFrame(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(descriptor));
    noFrame.push_back(0x3B);
    Bytes zeroWidthFrame = good;
    // Width bytes at +5 and +6 set to zero; height is left at 4.
    zeroWidthFrame[descriptor + 5] = zeroWidthFrame[descriptor + 6] = 0;

    const struct {
        const char* why;
        Bytes file;
    } cases[] = {
        {"signature only", Bytes(good.begin(), good.begin() + 6)},
        {"screen descriptor cut", Bytes(good.begin(), good.begin() + 10)},
        {"image data cut", truncated},
        {"garbage after the signature", garbage},
        {"screen beyond the engine", hugeScreen},
        {"frame beyond its data", lyingFrame},
        {"no frame", noFrame},
        {"frame of no width", zeroWidthFrame},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.why);
        const auto started = std::chrono::steady_clock::now();
        // Every one of these files must fail with OutOfMemory, not another status.
        expectLoadRefused(row.file, OutOfMemory);
        // Each refusal must come within a second, so none may walk or allocate the sizes its
        // header declares.
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(1));
    }
}

TEST_F(GifCodec, EncoderRefusesWhatTheFormatCannotHold)
{
    // 70000 exceeds the 16-bit width field of a GIF descriptor, whose largest value is 65535.
    OwnedBitmap wide(70000, 1, PixelFormat8bppIndexed);
    ASSERT_EQ(wide.status(), Ok);
    raster_test::MemoryStream stream;
    // Saving must fail with ValueOverflow rather than write a wrapped width.
    EXPECT_EQ(GdipSaveImageToStream(wide.get(), stream.get(), &gifEncoder, nullptr), ValueOverflow);
}

// Black, red, green and blue.
constexpr ARGB K = 0xFF000000;
constexpr ARGB R = 0xFFFF0000;
constexpr ARGB G = 0xFF00FF00;
constexpr ARGB B = 0xFF0000FF;

// One selected frame as a viewer shows it: its pixels row after row across
// the whole screen, and the pixel format it is given.
struct Shown {
    std::vector<ARGB> pixels;
    PixelFormat format = PixelFormat8bppIndexed;
};

// Checks the selected frame's size, pixel format and every pixel against `shown`.
void expectShown(GpBitmap* bitmap, const Shown& shown)
{
    UINT width = 0;
    UINT height = 0;
    PixelFormat format = PixelFormatUndefined;
    EXPECT_EQ(GdipGetImageWidth(bitmap, &width), Ok);
    EXPECT_EQ(GdipGetImageHeight(bitmap, &height), Ok);
    EXPECT_EQ(GdipGetImagePixelFormat(bitmap, &format), Ok);
    EXPECT_EQ(hex(format), hex(shown.format));
    // Asserted first, so the pixel lambda below never indexes past the expected vector.
    ASSERT_EQ(std::size_t{width} * height, shown.pixels.size());
    EXPECT_TRUE(pixelsAre(bitmap, [&](int x, int y) { return shown.pixels[y * width + x]; }));
}

TEST_F(GifCodec, SelectedFramesAreComposedAsAViewerShowsThem)
{
    // In the first case frame 0 fills the 3 x 1 screen red and is kept, frame 1 adds green at x =
    // 1, and its disposal to the background index (black) clears x = 1 before frame 2 puts blue at
    // x = 2, giving R, K, B; a later frame whose table lacks a colour left on screen, or
    // transparency left where its table has none, is shown as 32bppARGB.
    const struct {
        const char* why;
        GifPicture picture;
        std::vector<Shown> frames;
    } cases[] = {
        {"kept, then disposed of to the background index",
            {3, 1, 0, fourColours,
                {{0, 0, 3, 1, {1, 1, 1}, false, {}, -1, DISPOSE_DO_NOT},
                    {1, 0, 1, 1, {2}, false, {}, -1, DISPOSE_BACKGROUND}, {2, 0, 1, 1, {3}}}},
            {{{R, R, R}}, {{R, G, R}}, {{R, K, B}}}},
        {"disposed of to what the frame covered",
            {2, 1, 0, fourColours,
                {{0, 0, 2, 1, {1, 1}}, {0, 0, 1, 1, {2}, false, {}, -1, DISPOSE_PREVIOUS}, {1, 0, 1, 1, {3}}}},
            {{{R, R}}, {{G, R}}, {{R, B}}}},
        {"transparent pixels leave what was there",
            {2, 1, 0, fourColours, {{0, 0, 2, 1, {1, 2}}, {0, 0, 2, 1, {0, 3}, false, {}, 0}}}, {{{R, G}}, {{R, B}}}},
        {"background of a first frame with a transparent index is transparent",
            {2, 1, 0, fourColours,
                {{0, 0, 2, 1, {1, 3}, false, {}, 3, DISPOSE_BACKGROUND}, {1, 0, 1, 1, {2}, false, {}, 3}}},
            {{{R, 0x000000FF}}, {{0x000000FF, G}}}},
        {"a later frame's own table lacking colours left on the screen",
            {2, 1, 0, fourColours, {{0, 0, 2, 1, {1, 1}}, {0, 0, 1, 1, {1}, false, {0xFF123456, 0xFFABCDEF}}}},
            {{{R, R}}, {{0xFFABCDEF, R}, PixelFormat32bppARGB}}},
        {"transparency left where the frame's table has none",
            {2, 1, 0, fourColours, {{1, 0, 1, 1, {1}, false, {}, 2}, {1, 0, 1, 1, {3}}}},
            {{{0x0000FF00, R}}, {{0x0000FF00, B}, PixelFormat32bppARGB}}},
        {"a later frame cut where it reaches past the screen",
            {2, 2, 0, fourColours,
                {{0, 0, 2, 2, {1, 1, 1, 1}}, {1, 1, 2, 2, {2, 3, 3, 3}, false, {}, -1, DISPOSE_BACKGROUND},
                    {0, 0, 1, 1, {3}}}},
            {{{R, R, R, R}}, {{R, R, R, G}}, {{B, R, R, K}}}},
        {"interlaced later frame", {1, 3, 0, fourColours, {{0, 0, 1, 3, {1, 1, 1}}, {0, 0, 1, 3, {2, 3, 2}, true}}},
            {{{R, R, R}}, {{G, B, G}}}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.why);
        OwnedBitmap bitmap;
        // Only frame 0 is composed as loaded; each later frame is shown once selected.
        ASSERT_EQ(decode(writeGif(row.picture), bitmap), Ok);
        UINT count = 0;
        EXPECT_EQ(GdipImageGetFrameCount(bitmap.get(), &timeDimension, &count), Ok);
        // Asserted so that row.frames can be indexed by every selectable frame number.
        ASSERT_EQ(count, row.frames.size());
        {
            SCOPED_TRACE("as loaded");
            expectShown(bitmap.get(), row.frames[0]);
        }
        // Forward, then back: each selection shows the same frame whichever
        // was shown before it.
        std::vector<UINT> order;
        for (UINT index = 0; index < count; ++index)
            order.push_back(index);
        // Counts down from count - 1 to 0; the post-decrement test stops before the unsigned index
        // wraps; for three frames the full order is 0, 1, 2, 2, 1, 0.
        for (UINT index = count; index-- > 0;)
            order.push_back(index);
        for (UINT index : order) {
            SCOPED_TRACE("frame " + std::to_string(index));
            // Each selection is compared with the expected frame, so a selection depending on the
            // frame shown before it fails on the way back.
            ASSERT_EQ(GdipImageSelectActiveFrame(bitmap.get(), &timeDimension, index), Ok);
            expectShown(bitmap.get(), row.frames[index]);
        }
    }
}

TEST_F(GifCodec, SelectedFrameKeepsTheFilesIndices)
{
    // Index 0 and index 4 are both black: the frame's own index is kept.
    const std::vector<ARGB> eight = {K, R, G, B, K, K, K, K};
    // Frame 1 covers only x = 1 with index 0, leaving x = 0 from frame 0's index 4.
    const GifPicture picture{2, 1, 0, eight, {{0, 0, 2, 1, {4, 1}}, {1, 0, 1, 1, {0}}}};
    OwnedBitmap bitmap;
    ASSERT_EQ(decode(writeGif(picture), bitmap), Ok);
    ASSERT_EQ(GdipImageSelectActiveFrame(bitmap.get(), &timeDimension, 1), Ok);
    // The composed frame keeps index 4 at x = 0 rather than mapping black to index 0, and the
    // palette stays the file's eight entries.
    EXPECT_EQ(indicesOf(bitmap.get()), (std::vector<std::uint8_t>{4, 0}));
    EXPECT_EQ(paletteOf(bitmap.get()).entries, eight);
}

TEST_F(GifCodec, FramesRunAlongTimeAndBadSelectionsAreRefused)
{
    const GifPicture animation{
        2, 1, 0, fourColours, {{0, 0, 2, 1, {1, 1}}, {0, 0, 2, 1, {2, 2}}, {0, 0, 2, 1, {3, 3}}}};
    const GifPicture still{2, 1, 0, fourColours, {{0, 0, 2, 1, {1, 1}}}};
    // The same checks run for a three-frame animation and a single still frame.
    for (const auto& [why, picture, frames] :
        {std::tuple{"three frames", animation, 3u}, std::tuple{"one frame", still, 1u}}) {
        SCOPED_TRACE(why);
        OwnedBitmap bitmap;
        ASSERT_EQ(decode(writeGif(picture), bitmap), Ok);
        UINT dimensions = 0;
        EXPECT_EQ(GdipImageGetFrameDimensionsCount(bitmap.get(), &dimensions), Ok);
        // A GIF lists exactly one frame dimension, time, whatever its frame count.
        EXPECT_EQ(dimensions, 1u);
        GUID listed{};
        EXPECT_EQ(GdipImageGetFrameDimensionsList(bitmap.get(), &listed, 1), Ok);
        EXPECT_EQ(0, std::memcmp(&listed, &timeDimension, sizeof listed));
        UINT count = 0;
        EXPECT_EQ(GdipImageGetFrameCount(bitmap.get(), &timeDimension, &count), Ok);
        EXPECT_EQ(count, frames);
        // Only the time dimension is accepted: the page dimension and a null dimension are both
        // InvalidParameter.
        EXPECT_EQ(GdipImageGetFrameCount(bitmap.get(), &pageDimension, &count), InvalidParameter);
        EXPECT_EQ(GdipImageSelectActiveFrame(bitmap.get(), &pageDimension, 0), InvalidParameter);
        EXPECT_EQ(GdipImageSelectActiveFrame(bitmap.get(), nullptr, 0), InvalidParameter);
        EXPECT_EQ(GdipImageSelectActiveFrame(bitmap.get(), &timeDimension, 0), Ok);
        // Frame 0 of both pictures is index 1, red, across the screen.
        EXPECT_TRUE(pixelsAre(bitmap.get(), [](int, int) { return R; }));
    }

    OwnedBitmap bitmap;
    ASSERT_EQ(decode(writeGif(animation), bitmap), Ok);
    ASSERT_EQ(GdipImageSelectActiveFrame(bitmap.get(), &timeDimension, 1), Ok);
    // 3 is one past the last frame; 0xFFFFFFFF checks the top of the unsigned range.
    for (const UINT past : {3u, 4u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(past);
        EXPECT_EQ(GdipImageSelectActiveFrame(bitmap.get(), &timeDimension, past), InvalidParameter);
        // A refused selection leaves the frame shown.
        EXPECT_TRUE(pixelsAre(bitmap.get(), [](int, int) { return G; }));
    }
    // A clone has the same frames.
    GpImage* clone = nullptr;
    // The clone is selected independently: choosing its frame 2 (blue) leaves the original on
    // frame 1 (green).
    ASSERT_EQ(GdipCloneImage(bitmap.get(), &clone), Ok);
    UINT count = 0;
    EXPECT_EQ(GdipImageGetFrameCount(clone, &timeDimension, &count), Ok);
    EXPECT_EQ(count, 3u);
    EXPECT_EQ(GdipImageSelectActiveFrame(clone, &timeDimension, 2), Ok);
    EXPECT_TRUE(pixelsAre(static_cast<GpBitmap*>(clone), [](int, int) { return B; }));
    EXPECT_TRUE(pixelsAre(bitmap.get(), [](int, int) { return G; }));
    GdipDisposeImage(clone);
}

// A property item's type and value bytes, or type 0 when it is missing.
struct PropertyValue {
    // Zero marks a missing property, since propertyOf returns a default value when the size query
    // fails.
    WORD type = 0;
    Bytes value;
    // Defaulted comparison, so the type and every value byte must match.
    bool operator==(const PropertyValue&) const = default;
};

PropertyValue propertyOf(GpBitmap* bitmap, PROPID id)
{
    UINT size = 0;
    // Any failure of the size query counts as missing, not only an absent id.
    if (GdipGetPropertyItemSize(bitmap, id, &size) != Ok)
        return {};
    std::vector<std::uint8_t> storage(size);
    auto* item = reinterpret_cast<PropertyItem*>(storage.data());
    // The item is written into `storage`; its value pointer is read only while `storage` lives.
    EXPECT_EQ(GdipGetPropertyItem(bitmap, id, size, item), Ok);
    const auto* value = static_cast<const std::uint8_t*>(item->value);
    // Copies exactly `length` bytes of the value, so the comparison covers all of it.
    return {item->type, Bytes(value, value + item->length)};
}

TEST_F(GifCodec, AnimationPropertiesComeFromTheFile)
{
    const PropertyValue missing{};
    // The four global entries as red, green, blue bytes, with alpha dropped: black, red, green,
    // blue.
    const PropertyValue globalTable{PropertyTagTypeByte, {0, 0, 0, 0xFF, 0, 0, 0, 0xFF, 0, 0, 0, 0xFF}};
    // Delays are one little-endian long per frame in hundredths of a second (10 and 0x1234 give
    // {10, 0, 0, 0, 0x34, 0x12, 0, 0}); a frame without control counts as 0, and the transparent
    // value is taken from the first frame.
    const struct {
        const char* why;
        GifPicture picture;
        PropertyValue delays, loops, global, background, transparent;
    } cases[] = {
        {"delays, looping forever, a transparent first frame",
            {1, 1, 2, fourColours,
                {{0, 0, 1, 1, {1}, false, {}, 3, DISPOSAL_UNSPECIFIED, 10},
                    {0, 0, 1, 1, {2}, false, {}, -1, DISPOSAL_UNSPECIFIED, 0x1234}},
                0},
            {PropertyTagTypeLong, {10, 0, 0, 0, 0x34, 0x12, 0, 0}}, {PropertyTagTypeShort, {0, 0}}, globalTable,
            {PropertyTagTypeByte, {2}}, {PropertyTagTypeByte, {3}}},
        {"a frame without control has no delay, three loops",
            {1, 1, 0, fourColours, {{0, 0, 1, 1, {1}}, {0, 0, 1, 1, {2}, false, {}, -1, DISPOSAL_UNSPECIFIED, 7}}, 3},
            {PropertyTagTypeLong, {0, 0, 0, 0, 7, 0, 0, 0}}, {PropertyTagTypeShort, {3, 0}}, globalTable,
            {PropertyTagTypeByte, {0}}, missing},
        {"one frame without control and no global table",
            {1, 1, 0, {}, {{0, 0, 1, 1, {1}, false, {0xFF123456, 0xFFABCDEF}}}}, missing, missing, missing, missing,
            missing},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.why);
        OwnedBitmap bitmap;
        ASSERT_EQ(decode(writeGif(row.picture), bitmap), Ok);
        // Each id is checked against the field named in the same row, so any mismatch names its
        // field and case.
        EXPECT_EQ(propertyOf(bitmap.get(), 0x5100), row.delays);
        EXPECT_EQ(propertyOf(bitmap.get(), 0x5101), row.loops);
        EXPECT_EQ(propertyOf(bitmap.get(), 0x5102), row.global);
        EXPECT_EQ(propertyOf(bitmap.get(), 0x5103), row.background);
        EXPECT_EQ(propertyOf(bitmap.get(), 0x5104), row.transparent);
    }
}

// Where each image separator of a GIF written by the test is.
std::vector<std::size_t> frameOffsets(const Bytes& file)
{
    // Skips data or extension sub-blocks: each starts with its length byte, and a zero length ends
    // the run, whose position + 1 is returned.
    auto skipBlocks = [&](std::size_t at) {
        while (at < file.size() && file[at] != 0)
            at += file[at] + std::size_t{1};
        return at + 1;
    };
    std::vector<std::size_t> offsets;
    // Byte 10 holds the global table flag and size: a table of 3 << (n + 1) bytes, 12 for the
    // four-entry table, so scanning starts at 25.
    std::size_t at = 13 + ((file[10] & 0x80) ? 3u << ((file[10] & 7) + 1) : 0u);
    while (at < file.size() && file[at] != 0x3B) {
        // An extension: introducer and label take two bytes, then its sub-blocks are skipped.
        if (file[at] == 0x21) {
            at = skipBlocks(at + 2);
            continue;
        }
        offsets.push_back(at);
        // The descriptor's packed byte holds the local table flag and size in the same layout as
        // the screen's.
        const std::uint8_t flags = file[at + 9];
        // Past the 10-byte descriptor, any local table and the one-byte LZW code size, to the
        // first data sub-block.
        at += 10 + ((flags & 0x80) ? 3u << ((flags & 7) + 1) : 0u) + 1;
        at = skipBlocks(at);
    }
    return offsets;
}

TEST_F(GifCodec, DamagedLaterFramesAreNotShown)
{
    // Three full-screen frames in indices 1, 2 and 3: red, green and blue.
    const GifPicture picture{
        4, 4, 0, fourColours, {{0, 0, 4, 4, Bytes(16, 1)}, {0, 0, 4, 4, Bytes(16, 2)}, {0, 0, 4, 4, Bytes(16, 3)}}};
    const Bytes good = writeGif(picture);
    const std::vector<std::size_t> offsets = frameOffsets(good);
    ASSERT_EQ(offsets.size(), 3u);

    // Cut inside the last frame's data: the frames before it remain.
    const Bytes cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(offsets[2] + 14));
    // The second frame's data blocks are all there but their codes name
    // strings the decoder has not yet built.
    Bytes defective = good;
    // From the byte after the first data sub-block's length up to just before the terminator
    // preceding frame 2's separator, each byte becomes 0xFF.
    for (std::size_t at = offsets[1] + 12; at < offsets[2] - 1; ++at)
        defective[at] = 0xFF;
    // The last frame claims 60000 x 30000 pixels from a few bytes.
    Bytes lying = good;
    // Width at +5 and height at +7 of frame 2's descriptor, as in the bad-file test.
    lying[offsets[2] + 5] = 0x60;
    lying[offsets[2] + 6] = 0xEA;
    lying[offsets[2] + 7] = 0x30;
    lying[offsets[2] + 8] = 0x75;

    {
        SCOPED_TRACE("cut");
        OwnedBitmap bitmap;
        ASSERT_EQ(decode(cut, bitmap), Ok);
        UINT count = 0;
        EXPECT_EQ(GdipImageGetFrameCount(bitmap.get(), &timeDimension, &count), Ok);
        // The cut third frame is dropped, and frame 1 still shows green.
        EXPECT_EQ(count, 2u);
        EXPECT_EQ(GdipImageSelectActiveFrame(bitmap.get(), &timeDimension, 1), Ok);
        EXPECT_TRUE(pixelsAre(bitmap.get(), [](int, int) { return G; }));
    }
    {
        SCOPED_TRACE("lying");
        const auto started = std::chrono::steady_clock::now();
        OwnedBitmap bitmap;
        ASSERT_EQ(decode(lying, bitmap), Ok);
        UINT count = 0;
        EXPECT_EQ(GdipImageGetFrameCount(bitmap.get(), &timeDimension, &count), Ok);
        // The lying frame is dropped instead of refusing the file, and the screen is not grown to
        // its size.
        EXPECT_EQ(count, 2u);
        UINT width = 0;
        EXPECT_EQ(GdipGetImageWidth(bitmap.get(), &width), Ok);
        EXPECT_EQ(width, 4u);
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(1));
    }
    {
        SCOPED_TRACE("defective");
        OwnedBitmap bitmap;
        ASSERT_EQ(decode(defective, bitmap), Ok);
        // Decoding frame 1 fails on selection, and the frame shown before it, red frame 0, stays.
        EXPECT_EQ(GdipImageSelectActiveFrame(bitmap.get(), &timeDimension, 1), OutOfMemory);
        EXPECT_TRUE(pixelsAre(bitmap.get(), [](int, int) { return R; }));
        // Frame 2 is refused as well, since showing it requires composing frame 1 first.
        EXPECT_EQ(GdipImageSelectActiveFrame(bitmap.get(), &timeDimension, 2), OutOfMemory);
        // Frame 0 stays selectable after both refusals.
        EXPECT_EQ(GdipImageSelectActiveFrame(bitmap.get(), &timeDimension, 0), Ok);
        EXPECT_TRUE(pixelsAre(bitmap.get(), [](int, int) { return R; }));
    }
}

} // namespace
