#include "engine_fixture.h"
#include "memory_streams.h"
#include "pixel_expectations.h"

#include <gif_lib.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

using raster_test::decode;
using raster_test::encode;
using raster_test::expectLoadRefused;
using raster_test::hex;
using raster_test::OwnedBitmap;
using raster_test::pixelsAre;

using Bytes = std::vector<std::uint8_t>;

const CLSID gifEncoder{0x557CF402, 0x1A04, 0x11D3, {0x9A, 0x73, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};
const GUID gifFormat{0xB96B3CB0, 0x0728, 0x11D3, {0x9D, 0x7B, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};

class GifCodec : public EngineTest { };

// One frame of a GIF written by the test; `indices` row after row, in
// picture order (the writer interlaces them when asked).
struct Frame {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> indices;
    bool interlaced = false;
    std::vector<ARGB> localColours; // empty: the global table
    int transparentIndex = -1;      // -1: no graphic control extension
};

struct GifPicture {
    int screenWidth = 0;
    int screenHeight = 0;
    int backgroundIndex = 0;
    std::vector<ARGB> globalColours; // a power of two of entries, or empty
    std::vector<Frame> frames;
};

int collect(GifFileType* gif, const GifByteType* data, int count)
{
    auto* bytes = static_cast<Bytes*>(gif->UserData);
    bytes->insert(bytes->end(), data, data + count);
    return count;
}

ColorMapObject* colourMap(const std::vector<ARGB>& colours)
{
    if (colours.empty())
        return nullptr;
    std::vector<GifColorType> entries;
    for (ARGB colour : colours) {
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
    GifFileType* gif = EGifOpen(&bytes, collect, &error);
    EXPECT_NE(gif, nullptr);
    EGifSetGifVersion(gif, true);
    ColorMapObject* global = colourMap(picture.globalColours);
    EXPECT_EQ(
        EGifPutScreenDesc(gif, picture.screenWidth, picture.screenHeight, 8, picture.backgroundIndex, global), GIF_OK);
    GifFreeMapObject(global);
    for (const Frame& frame : picture.frames) {
        if (frame.transparentIndex >= 0) {
            GraphicsControlBlock control{};
            control.TransparentColor = frame.transparentIndex;
            GifByteType extension[4];
            EGifGCBToExtension(&control, extension);
            EXPECT_EQ(EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, extension), GIF_OK);
        }
        ColorMapObject* local = colourMap(frame.localColours);
        EXPECT_EQ(
            EGifPutImageDesc(gif, frame.left, frame.top, frame.width, frame.height, frame.interlaced, local), GIF_OK);
        GifFreeMapObject(local);
        std::vector<int> order;
        if (frame.interlaced) {
            for (auto [start, step] : {std::pair{0, 8}, {4, 8}, {2, 4}, {1, 2}})
                for (int row = start; row < frame.height; row += step)
                    order.push_back(row);
        } else {
            for (int row = 0; row < frame.height; ++row)
                order.push_back(row);
        }
        for (int row : order) {
            std::vector<GifPixelType> line(
                frame.indices.begin() + row * frame.width, frame.indices.begin() + (row + 1) * frame.width);
            EXPECT_EQ(EGifPutLine(gif, line.data(), frame.width), GIF_OK);
        }
    }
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
    EXPECT_EQ(GdipBitmapLockBits(bitmap, nullptr, ImageLockModeRead, PixelFormat8bppIndexed, &data), Ok);
    std::vector<std::uint8_t> indices;
    for (UINT y = 0; y < height; ++y) {
        const auto* row = static_cast<const std::uint8_t*>(data.Scan0) + static_cast<std::ptrdiff_t>(y) * data.Stride;
        indices.insert(indices.end(), row, row + width);
    }
    EXPECT_EQ(GdipBitmapUnlockBits(bitmap, &data), Ok);
    return indices;
}

struct PaletteRecord {
    UINT flags = 0;
    std::vector<ARGB> entries;
};

PaletteRecord paletteOf(GpBitmap* bitmap)
{
    INT size = 0;
    EXPECT_EQ(GdipGetImagePaletteSize(bitmap, &size), Ok);
    std::vector<std::uint8_t> storage(static_cast<std::size_t>(size));
    auto* palette = reinterpret_cast<ColorPalette*>(storage.data());
    EXPECT_EQ(GdipGetImagePalette(bitmap, palette, size), Ok);
    return {palette->Flags, std::vector<ARGB>(palette->Entries, palette->Entries + palette->Count)};
}

const std::vector<ARGB> fourColours = {0xFF000000, 0xFFFF0000, 0xFF00FF00, 0xFF0000FF};

TEST_F(GifCodec, DecodesTheFirstFrameThroughItsPalette)
{
    std::vector<ARGB> sixteen;
    for (ARGB level = 0; level < 16; ++level)
        sixteen.push_back(0xFF000000u | level * 0x110000u | 0x000033u);
    std::vector<std::uint8_t> tenRows;
    for (std::uint8_t row = 0; row < 10; ++row)
        tenRows.insert(tenRows.end(), {row, static_cast<std::uint8_t>(15 - row)});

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
    for (const auto& row : cases) {
        SCOPED_TRACE(row.why);
        OwnedBitmap bitmap;
        ASSERT_EQ(decode(writeGif(row.picture), bitmap), Ok);
        PixelFormat format = PixelFormatUndefined;
        GUID raw{};
        UINT width = 0;
        EXPECT_EQ(GdipGetImagePixelFormat(bitmap.get(), &format), Ok);
        EXPECT_EQ(GdipGetImageRawFormat(bitmap.get(), &raw), Ok);
        EXPECT_EQ(GdipGetImageWidth(bitmap.get(), &width), Ok);
        EXPECT_EQ(hex(format), hex(PixelFormat8bppIndexed));
        EXPECT_EQ(0, std::memcmp(&raw, &gifFormat, sizeof raw));
        EXPECT_TRUE(pixelsAre(bitmap.get(), [&](int x, int y) { return row.pixels[y * width + x]; }));
        EXPECT_EQ(paletteOf(bitmap.get()).flags, row.paletteFlags);
    }
}

TEST_F(GifCodec, PaletteAndIndicesAreTheFilesOwn)
{
    const GifPicture picture{2, 2, 0, fourColours, {{0, 0, 2, 2, {3, 0, 1, 3}, false, {}, 1}}};
    OwnedBitmap bitmap;
    ASSERT_EQ(decode(writeGif(picture), bitmap), Ok);
    EXPECT_EQ(indicesOf(bitmap.get()), (std::vector<std::uint8_t>{3, 0, 1, 3}));
    const PaletteRecord palette = paletteOf(bitmap.get());
    EXPECT_EQ(palette.entries, (std::vector<ARGB>{0xFF000000, 0x00FF0000, 0xFF00FF00, 0xFF0000FF}));
}

// Sets `palette` on a bitmap of the given format.
void setPalette(GpBitmap* bitmap, UINT flags, const std::vector<ARGB>& entries)
{
    std::vector<std::uint8_t> storage(offsetof(ColorPalette, Entries) + entries.size() * sizeof(ARGB));
    auto* palette = reinterpret_cast<ColorPalette*>(storage.data());
    palette->Flags = flags;
    palette->Count = static_cast<UINT>(entries.size());
    std::memcpy(palette->Entries, entries.data(), entries.size() * sizeof(ARGB));
    ASSERT_EQ(GdipSetImagePalette(bitmap, palette), Ok);
}

TEST_F(GifCodec, IndexedBitmapKeepsItsIndicesAndPalette)
{
    const std::vector<ARGB> entries = {0xFF102030, 0x00405060, 0xFF708090, 0xFFA0B0C0, 0xFFD0E0F0};
    OwnedBitmap bitmap(3, 2, PixelFormat8bppIndexed);
    ASSERT_EQ(bitmap.status(), Ok);
    setPalette(bitmap.get(), PaletteFlagsHasAlpha, entries);
    const std::vector<std::uint8_t> indices = {4, 1, 0, 2, 3, 4};
    BitmapData data{};
    ASSERT_EQ(GdipBitmapLockBits(bitmap.get(), nullptr, ImageLockModeWrite, PixelFormat8bppIndexed, &data), Ok);
    for (int y = 0; y < 2; ++y)
        std::memcpy(static_cast<std::uint8_t*>(data.Scan0) + y * data.Stride, indices.data() + 3 * y, 3);
    ASSERT_EQ(GdipBitmapUnlockBits(bitmap.get(), &data), Ok);

    OwnedBitmap decoded;
    ASSERT_EQ(decode(encode(bitmap.get(), gifEncoder), decoded), Ok);
    EXPECT_EQ(indicesOf(decoded.get()), indices);
    // The file's table holds a power of two of entries; the bitmap's come first.
    const PaletteRecord palette = paletteOf(decoded.get());
    ASSERT_EQ(palette.entries.size(), 8u);
    EXPECT_EQ(std::vector<ARGB>(palette.entries.begin(), palette.entries.begin() + 5), entries);
    EXPECT_EQ(palette.flags, static_cast<UINT>(PaletteFlagsHasAlpha));
}

TEST_F(GifCodec, FewColoursRoundTripExactly)
{
    const ARGB colours[] = {0xFF112233, 0xFFFEDCBA, 0x00000000, 0xFF00FF00, 0xFF010101};
    for (const PixelFormat written : {PixelFormat32bppARGB, PixelFormat24bppRGB}) {
        SCOPED_TRACE(hex(written));
        const bool alpha = written == PixelFormat32bppARGB;
        OwnedBitmap bitmap(7, 5, written);
        auto colourAt = [&](int x, int y) {
            const ARGB colour = colours[(x * 3 + y) % 5];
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

TEST_F(GifCodec, ManyColoursStayWithinTolerance)
{
    // 1024 colours on smooth ramps; median cut into 256 boxes keeps every
    // channel of every pixel within this many levels of the original.
    constexpr int Tolerance = 12;
    constexpr int Side = 32;
    OwnedBitmap bitmap(Side, Side, PixelFormat24bppRGB);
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
            ASSERT_EQ(actual >> 24, 0xFFu);
            for (int shift : {0, 8, 16}) {
                const int difference =
                    static_cast<int>((actual >> shift) & 0xFF) - static_cast<int>((colourAt(x, y) >> shift) & 0xFF);
                worst = std::max(worst, std::abs(difference));
            }
        }
    }
    EXPECT_LE(worst, Tolerance);
}

TEST_F(GifCodec, BadFilesAreRefusedFast)
{
    const Bytes good = writeGif({4, 4, 0, fourColours, {{0, 0, 4, 4, std::vector<std::uint8_t>(16, 2)}}});
    Bytes truncated(good.begin(), good.end() - 8);
    Bytes garbage = {'G', 'I', 'F', '8', '9', 'a'};
    for (int index = 0; index < 200; ++index)
        garbage.push_back(static_cast<std::uint8_t>(index * 37 + 11));
    // The screen declares 65535 x 65535 pixels: 4 GiB, beyond the engine.
    Bytes hugeScreen = good;
    hugeScreen[6] = hugeScreen[7] = hugeScreen[8] = hugeScreen[9] = 0xFF;
    // The frame declares 60000 x 30000 pixels one column in, far more than
    // the few bytes of data could describe; the screen around it, in a
    // background index other than zero, would cost a pass over all of them.
    Bytes lyingFrame = writeGif({60000, 30000, 1, fourColours, {{0, 0, 1, 1, {1}}}});
    const std::size_t descriptor = 6 + 7 + 3 * 4; // header, screen descriptor, global table
    ASSERT_EQ(lyingFrame[descriptor], 0x2C);
    lyingFrame[descriptor + 1] = 1;    // left 1
    lyingFrame[descriptor + 5] = 0x60; // width 60000
    lyingFrame[descriptor + 6] = 0xEA;
    lyingFrame[descriptor + 7] = 0x30; // height 30000
    lyingFrame[descriptor + 8] = 0x75;
    Bytes noFrame(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(descriptor));
    noFrame.push_back(0x3B);
    Bytes zeroWidthFrame = good;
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
        expectLoadRefused(row.file, OutOfMemory);
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(1));
    }
}

TEST_F(GifCodec, EncoderRefusesWhatTheFormatCannotHold)
{
    OwnedBitmap wide(70000, 1, PixelFormat8bppIndexed);
    ASSERT_EQ(wide.status(), Ok);
    raster_test::MemoryStream stream;
    EXPECT_EQ(GdipSaveImageToStream(wide.get(), stream.get(), &gifEncoder, nullptr), ValueOverflow);
}

} // namespace
