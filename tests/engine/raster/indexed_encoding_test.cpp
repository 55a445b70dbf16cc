#include "engine_fixture.h"
#include "memory_streams.h"
#include "pixel_expectations.h"

#include <cstdint>
#include <string>
#include <vector>

namespace {

using raster_test::bmpEncoder;
using raster_test::decode;
using raster_test::encode;
using raster_test::OwnedBitmap;
using raster_test::pixelsAre;
using raster_test::pngEncoder;

class IndexedEncoding : public EngineTest { };

// A colour table of up to 16 entries, laid out as the interface's
// ColorPalette.
struct SmallPalette {
    UINT flags = 0;
    UINT count = 0;
    ARGB entries[16] = {};
};

struct IndexedPicture {
    const char* why;
    PixelFormat format;
    int width;
    int height;
    std::vector<std::uint8_t> indexBytes; // rows of 4 bytes, packed as the format packs them
    SmallPalette palette;
    std::vector<int> indices; // the index of each pixel, row after row
};

// Pictures whose indices name colours far from the format's standard
// palette, so a file written through the standard colours shows.
const IndexedPicture pictures[] = {
    {"1 bpp across a byte", PixelFormat1bppIndexed, 10, 2, {0xB2, 0x40, 0x00, 0x00, 0x4D, 0x80, 0x00, 0x00},
        {0, 2, {0xFF123456, 0xFFABCDEF}}, {1, 0, 1, 1, 0, 0, 1, 0, 0, 1, 0, 1, 0, 0, 1, 1, 0, 1, 1, 0}},
    {"4 bpp, odd width", PixelFormat4bppIndexed, 5, 2, {0x01, 0x23, 0x40, 0x00, 0x43, 0x21, 0x00, 0x00},
        {0, 5, {0xFF0A0B0C, 0xFF112233, 0xFF445566, 0xFF778899, 0xFFAABBCC}}, {0, 1, 2, 3, 4, 4, 3, 2, 1, 0}},
    {"8 bpp", PixelFormat8bppIndexed, 3, 2, {0x03, 0x00, 0x02, 0x00, 0x01, 0x03, 0x00, 0x00},
        {0, 4, {0xFF102030, 0xFF405060, 0xFF708090, 0xFFA0B0C0}}, {3, 0, 2, 1, 3, 0}},
};

// An indexed bitmap over `picture`'s index bytes (which must outlive it)
// with the picture's own palette.
void makeBitmap(IndexedPicture& picture, OwnedBitmap& bitmap)
{
    ASSERT_EQ(GdipCreateBitmapFromScan0(
                  picture.width, picture.height, 4, picture.format, picture.indexBytes.data(), bitmap.out()),
        Ok);
    ASSERT_EQ(GdipSetImagePalette(bitmap.get(), reinterpret_cast<const ColorPalette*>(&picture.palette)), Ok);
}

// Saved as BMP or PNG and loaded again, every pixel is its index's colour
// in the bitmap's own palette.
TEST_F(IndexedEncoding, FilesHoldTheColoursOfTheBitmapsOwnPalette)
{
    const struct {
        const char* name;
        const CLSID& encoder;
    } encoders[] = {{"BMP", bmpEncoder}, {"PNG", pngEncoder}};
    for (const IndexedPicture& original : pictures) {
        for (const auto& encoder : encoders) {
            SCOPED_TRACE(std::string(original.why) + " as " + encoder.name);
            IndexedPicture picture = original;
            OwnedBitmap bitmap;
            makeBitmap(picture, bitmap);
            ASSERT_NE(bitmap.get(), nullptr);
            const std::vector<std::uint8_t> file = encode(bitmap.get(), encoder.encoder);
            ASSERT_FALSE(file.empty());
            OwnedBitmap loaded;
            ASSERT_EQ(decode(file, loaded), Ok);
            EXPECT_TRUE(pixelsAre(loaded.get(),
                [&](int x, int y) { return picture.palette.entries[picture.indices[y * picture.width + x]]; }));
        }
    }
}

// A palette entry with alpha keeps it in a PNG file.
TEST_F(IndexedEncoding, PngKeepsThePalettesAlpha)
{
    IndexedPicture picture{"4 bpp with a translucent entry", PixelFormat4bppIndexed, 3, 1, {0x01, 0x20, 0x00, 0x00},
        {PaletteFlagsHasAlpha, 3, {0xFF112233, 0x80445566, 0x00000000}}, {0, 1, 2}};
    OwnedBitmap bitmap;
    makeBitmap(picture, bitmap);
    ASSERT_NE(bitmap.get(), nullptr);
    const std::vector<std::uint8_t> file = encode(bitmap.get(), pngEncoder);
    ASSERT_FALSE(file.empty());
    OwnedBitmap loaded;
    ASSERT_EQ(decode(file, loaded), Ok);
    const ARGB expected[] = {0xFF112233, 0x80445566, 0x00000000};
    EXPECT_TRUE(pixelsAre(loaded.get(), [&](int x, int) { return expected[x]; }));
}

} // namespace
