// The library's encoder, saving and metadata operations through the real
// engine: what a file written by one operation holds when another reads it
// back, and what the engine's metadata looks like through the wrappers.

#include "bitmap.h"
#include "codecs.h"
#include "imaging_startup.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace quillory {
namespace {

// The format ids are compared as text, both with CodecInfo::FormatID and with GetRawFormat, so
// they must match the engine's spelling exactly.
constexpr const char* BmpFormat = "{B96B3CAB-0728-11D3-9D7B-0000F81EF32E}";
constexpr const char* JpegFormat = "{B96B3CAE-0728-11D3-9D7B-0000F81EF32E}";
constexpr const char* GifFormat = "{B96B3CB0-0728-11D3-9D7B-0000F81EF32E}";
constexpr const char* TiffFormat = "{B96B3CB1-0728-11D3-9D7B-0000F81EF32E}";
constexpr const char* PngFormat = "{B96B3CAF-0728-11D3-9D7B-0000F81EF32E}";

// This id names the page dimension that GetFrameDimensionsList reports for bitmaps and TIFFs.
constexpr const char* PageDimension = "{7462DC86-6180-4C7E-8E3F-EE7333A7A483}";

// These categories are the Guid values given to LongParameter for JPEG quality and for the
// multi-frame save flags.
constexpr const char* QualityCategory = "{1D5BE4B5-FA4A-452D-9CDD-5DB35105E7EB}";
constexpr const char* SaveFlagCategory = "{292266FC-AC40-47BF-8CFC-A85B89A655DE}";

// The same value type code is used for encoder parameters and for property items that hold 32-bit
// values.
constexpr std::uint32_t ValueTypeLong = 4;
constexpr std::uint32_t PropertyTypeAscii = 2;
constexpr std::uint32_t EquipmentMakeTag = 0x010F;

// Same engine start and stop around each test as in the bitmap tests.
class ImageFilesEngineTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NE(StartImaging(), 0u); }
    void TearDown() override { StopImaging(); }
};

// One Long parameter of `category`.
EncoderParameterSet LongParameter(const char* category, std::uint32_t value)
{
    // The item describes exactly one value, and the Count of 1 in the returned set matches its
    // single item.
    EncoderParameterItem item;
    item.Guid = category;
    item.NumberOfValues = 1;
    item.Type = ValueTypeLong;
    // Value is raw bytes: the 32-bit value is copied in host byte order. For example, 100 becomes
    // four bytes, 100 0 0 0, on a little-endian machine.
    item.Value.resize(sizeof value);
    std::memcpy(item.Value.data(), &value, sizeof value);
    return EncoderParameterSet{1, {item}};
}

// A 4 × 2 picture whose pixels all differ, every one opaque.
constexpr ARGB Picture[2][4] = {
    {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF},
    {0xFF000000, 0xFF808080, 0xFFFFFF00, 0xFF00FFFF},
};

// An ASSERT failure in Draw returns from Draw only; the failure is still recorded against the
// calling test.
void Draw(Bitmap& bitmap)
{
    ASSERT_TRUE(bitmap.Create(4, 2));
    for (std::int32_t y = 0; y < 2; ++y)
        for (std::int32_t x = 0; x < 4; ++x)
            ASSERT_TRUE(bitmap.SetPixel(x, y, Picture[y][x]));
}

// A folder of its own for the files one test writes.
class ScratchFolder {
public:
    // mkdtemp replaces the trailing XXXXXX in place, so it needs the string's writable buffer. It
    // creates a directory under the system temporary folder.
    ScratchFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "quillory-image-files-XXXXXX").string();
        path_ = mkdtemp(pattern.data());
    }
    // The folder and every file written into it are removed when the object leaves scope,
    // including when an ASSERT ends the test early.
    ~ScratchFolder() { std::filesystem::remove_all(path_); }
    // Joins a name under the folder without creating any file.
    std::string file(const char* name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

// The checks rely on the engine listing its encoders in the same order as the two vectors below.
TEST_F(ImageFilesEngineTest, TheFiveEncodersAreListedAndFoundByFormat)
{
    std::vector<CodecInfo> encoders;
    ASSERT_EQ(GetImageEncoders(encoders), 5);
    const std::vector<std::string> mimeTypes = {"image/bmp", "image/jpeg", "image/gif", "image/tiff", "image/png"};
    const std::vector<std::string> formats = {BmpFormat, JpegFormat, GifFormat, TiffFormat, PngFormat};
    for (std::size_t at = 0; at < encoders.size(); ++at) {
        SCOPED_TRACE(mimeTypes[at]);
        EXPECT_EQ(encoders[at].MimeType, mimeTypes[at]);
        EXPECT_EQ(encoders[at].FormatID, formats[at]);
        EXPECT_EQ(FindEncoderClsid(formats[at]), encoders[at].Clsid);
        // SigPattern holds SigCount signatures of SigSize bytes each, laid end to end.
        EXPECT_EQ(encoders[at].SigPattern.size(), std::size_t{encoders[at].SigCount} * encoders[at].SigSize);
    }
    EXPECT_EQ(FindEncoderClsid("{00000000-0000-0000-0000-000000000000}"), "");
}

// Every lossless encoder gives back the exact pixels. JPEG keeps the middle
// of each 16 × 16 block of one colour close: the block is a whole unit of its
// subsampled colour, so only the blocks' edges blur.
TEST_F(ImageFilesEngineTest, SavedBytesLoadBackAsTheSamePicture)
{
    struct Case {
        const char* format;
        int tolerance; // per channel, at the middle of each block
    };
    // Lossless formats must give back every pixel exactly. JPEG may differ by up to 12 per
    // channel, and only at block middles.
    const Case cases[] = {{BmpFormat, 0}, {PngFormat, 0}, {GifFormat, 0}, {TiffFormat, 0}, {JpegFormat, 12}};
    // Each Picture colour fills a 16 × 16 block, which makes a 64 × 32 canvas.
    constexpr std::int32_t Block = 16;
    Bitmap drawn;
    ASSERT_TRUE(drawn.Create(4 * Block, 2 * Block));
    for (std::int32_t y = 0; y < 2 * Block; ++y)
        for (std::int32_t x = 0; x < 4 * Block; ++x)
            ASSERT_TRUE(drawn.SetPixel(x, y, Picture[y / Block][x / Block]));
    for (const Case& test : cases) {
        SCOPED_TRACE(test.format);
        const Bytes encoded = drawn.SaveToBytes(test.format);
        ASSERT_FALSE(encoded.empty()) << "status " << LastStatus;
        Bitmap loaded;
        ASSERT_TRUE(loaded.LoadFromBytes(encoded)) << "status " << LastStatus;
        EXPECT_EQ(loaded.GetRawFormat(), test.format);
        ASSERT_EQ(loaded.GetWidth(), 4u * Block);
        ASSERT_EQ(loaded.GetHeight(), 2u * Block);
        for (std::int32_t y = 0; y < 2 * Block; ++y)
            for (std::int32_t x = 0; x < 4 * Block; ++x) {
                // The middle of a block is its pixel (8, 8). For example, (24, 8) is the middle of
                // block (1, 0). With a tolerance of 0, every pixel is checked.
                const bool middle = x % Block == Block / 2 && y % Block == Block / 2;
                if (test.tolerance != 0 && !middle)
                    continue;
                const ARGB expected = Picture[y / Block][x / Block];
                const ARGB seen = loaded.GetPixel(x, y);
                // The shifts 0, 8, 16 and 24 pick blue, green, red and alpha out of the ARGB
                // value.
                for (int shift = 0; shift < 32; shift += 8) {
                    const int want = static_cast<int>((expected >> shift) & 0xFF);
                    const int got = static_cast<int>((seen >> shift) & 0xFF);
                    // An ASSERT here leaves the whole test body, so formats later in the list are
                    // not checked once one pixel fails.
                    ASSERT_LE(std::abs(want - got), test.tolerance)
                        << std::hex << "pixel " << std::dec << x << "," << y << std::hex << " seen " << seen
                        << " expected " << expected;
                }
            }
    }
}

TEST_F(ImageFilesEngineTest, EncoderParameterListsAreTheDocumentedOnes)
{
    Bitmap bitmap;
    Draw(bitmap);
    EncoderParameterSet jpeg;
    ASSERT_TRUE(bitmap.GetEncoderParameterList(JpegFormat, jpeg)) << "status " << LastStatus;
    // JPEG offers four parameters, and the second of them is quality.
    ASSERT_EQ(jpeg.Count, 4);
    EXPECT_EQ(jpeg.Parameters[1].Guid, QualityCategory);
    EXPECT_EQ(jpeg.Parameters[1].Type, 6u) << "quality is a range of Longs";
    ASSERT_EQ(jpeg.Parameters[1].Value.size(), 8u);
    // The eight bytes are two 32-bit values in host order: the lowest allowed quality, then the
    // highest.
    std::uint32_t range[2] = {};
    std::memcpy(range, jpeg.Parameters[1].Value.data(), sizeof range);
    EXPECT_EQ(range[0], 0u);
    EXPECT_EQ(range[1], 100u);

    EncoderParameterSet tiff;
    ASSERT_TRUE(bitmap.GetEncoderParameterList(TiffFormat, tiff)) << "status " << LastStatus;
    // TIFF offers three parameters, and the third is the save-flag category that the multi-page
    // test uses.
    ASSERT_EQ(tiff.Count, 3);
    EXPECT_EQ(tiff.Parameters[2].Guid, SaveFlagCategory);
}

TEST_F(ImageFilesEngineTest, JpegQualityDecidesTheFileSize)
{
    Bitmap bitmap;
    ASSERT_TRUE(bitmap.Create(64, 64));
    for (std::int32_t y = 0; y < 64; ++y)
        for (std::int32_t x = 0; x < 64; ++x)
            ASSERT_TRUE(bitmap.SetPixel(x, y, 0xFF000000u | static_cast<ARGB>((x * 4) << 16 | (y * 4) << 8 | (x ^ y))));
    const EncoderParameterSet low = LongParameter(QualityCategory, 5);
    const EncoderParameterSet high = LongParameter(QualityCategory, 100);
    const Bytes small = bitmap.SaveToBytes(JpegFormat, &low);
    const Bytes large = bitmap.SaveToBytes(JpegFormat, &high);
    ASSERT_FALSE(small.empty());
    ASSERT_FALSE(large.empty());
    // The quality 100 file must be more than twice the size of the quality 5 file.
    EXPECT_LT(small.size() * 2, large.size()) << small.size() << " vs " << large.size();
}

TEST_F(ImageFilesEngineTest, AFileSavedInEachFormatLoadsBackByName)
{
    ScratchFolder folder;
    Bitmap drawn;
    Draw(drawn);
    // Each file is saved with the format id paired with its name. Loading must then report that
    // same raw format.
    const std::pair<const char*, const char*> files[] = {{"picture.png", PngFormat}, {"picture.tif", TiffFormat},
        {"picture.gif", GifFormat}, {"picture.bmp", BmpFormat}};
    for (const auto& [name, format] : files) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(drawn.SaveToFile(folder.file(name), format)) << "status " << LastStatus;
        Image loaded;
        ASSERT_TRUE(loaded.LoadFromFile(folder.file(name))) << "status " << LastStatus;
        EXPECT_EQ(loaded.GetRawFormat(), format);
        EXPECT_EQ(loaded.GetWidth(), 4u);
    }
}

TEST_F(ImageFilesEngineTest, PaletteOfAnIndexedBitmapIsReadAndReplaced)
{
    Bitmap bitmap;
    // A new 8bppIndexed bitmap already has a palette from the engine, and its Count matches the
    // entries the wrapper returns.
    ASSERT_TRUE(bitmap.Create(2, 2, PixelFormat8bppIndexed));
    ImagePalette palette;
    ASSERT_TRUE(bitmap.GetPalette(palette)) << "status " << LastStatus;
    EXPECT_EQ(palette.Count, palette.Entries.size());
    ASSERT_GT(palette.Count, 0u);

    // Count is 2, matching the two entries. The second entry is half transparent, so reading it
    // back also checks that alpha survives.
    const ImagePalette mine{0, 2, {0xFF102030, 0x80405060}};
    ASSERT_TRUE(bitmap.SetPalette(mine)) << "status " << LastStatus;
    // Pixels of a new indexed bitmap hold index 0, so this pixel shows whatever colour the first
    // palette entry now has.
    EXPECT_EQ(bitmap.GetPixel(0, 0), 0xFF102030u) << "index 0 is the new first entry";
    ImagePalette read;
    ASSERT_TRUE(bitmap.GetPalette(read));
    ASSERT_EQ(read.Count, 2u);
    EXPECT_EQ(read.Entries[1], 0x80405060u);
}

TEST_F(ImageFilesEngineTest, PropertyItemsAreSetReadListedAndRemoved)
{
    Bitmap bitmap;
    Draw(bitmap);
    const std::string make = "Quillory";
    // The ASCII value includes the terminating zero: eight characters become 9 bytes, and the
    // length field says 9 as well.
    ImagePropertyItem item{EquipmentMakeTag, static_cast<std::uint32_t>(make.size() + 1), PropertyTypeAscii,
        Bytes(make.c_str(), make.c_str() + make.size() + 1)};
    ASSERT_TRUE(bitmap.SetPropertyItem(item)) << "status " << LastStatus;

    std::vector<std::uint32_t> ids;
    // A bitmap from Draw carries no other properties, so the list holds exactly the one just set.
    ASSERT_EQ(bitmap.GetPropertyIdList(ids), 1u);
    EXPECT_EQ(ids[0], EquipmentMakeTag);
    ImagePropertyItem read;
    ASSERT_TRUE(bitmap.GetPropertyItem(EquipmentMakeTag, read)) << "status " << LastStatus;
    EXPECT_EQ(read.Type, PropertyTypeAscii);
    EXPECT_EQ(read.Value, item.Value);

    ASSERT_TRUE(bitmap.RemovePropertyItem(EquipmentMakeTag));
    // Once removed, the item cannot be read and the id list is empty.
    EXPECT_FALSE(bitmap.GetPropertyItem(EquipmentMakeTag, read));
    EXPECT_EQ(bitmap.GetPropertyIdList(ids), 0u);
}

TEST_F(ImageFilesEngineTest, TheJpegEncoderWritesThePropertiesBackAndBmpDropsThem)
{
    Bitmap bitmap;
    Draw(bitmap);
    const std::string make = "Quillory";
    const ImagePropertyItem item{EquipmentMakeTag, static_cast<std::uint32_t>(make.size() + 1), PropertyTypeAscii,
        Bytes(make.c_str(), make.c_str() + make.size() + 1)};
    ASSERT_TRUE(bitmap.SetPropertyItem(item));

    Bitmap jpeg;
    // The property set on the bitmap is written by the JPEG encoder and is read back from the
    // loaded file.
    ASSERT_TRUE(jpeg.LoadFromBytes(bitmap.SaveToBytes(JpegFormat))) << "status " << LastStatus;
    ImagePropertyItem read;
    ASSERT_TRUE(jpeg.GetPropertyItem(EquipmentMakeTag, read)) << "status " << LastStatus;
    EXPECT_EQ(read.Value, item.Value);

    Bitmap bmp;
    ASSERT_TRUE(bmp.LoadFromBytes(bitmap.SaveToBytes(BmpFormat)));
    // The same bitmap saved as BMP loads back without the property.
    EXPECT_FALSE(bmp.GetPropertyItem(EquipmentMakeTag, read));
}

TEST_F(ImageFilesEngineTest, FrameDelaysComeFromTheirProperty)
{
    Bitmap bitmap;
    Draw(bitmap);
    // The vector starts as {7} to show that a failed call leaves the caller's vector untouched.
    std::vector<std::uint32_t> delays = {7};
    EXPECT_FALSE(bitmap.GetFrameDelays(delays)) << "a bitmap made in memory has no delays";
    EXPECT_EQ(delays, std::vector<std::uint32_t>{7});

    const std::uint32_t values[2] = {10, 250};
    // Two Long delays, 10 and 250, make an 8-byte value. GetFrameDelays then returns them in
    // order.
    ImagePropertyItem item{FrameDelayPropertyId, sizeof values, ValueTypeLong,
        Bytes(reinterpret_cast<const std::uint8_t*>(values),
            reinterpret_cast<const std::uint8_t*>(values) + sizeof values)};
    ASSERT_TRUE(bitmap.SetPropertyItem(item));
    ASSERT_TRUE(bitmap.GetFrameDelays(delays));
    EXPECT_EQ(delays, (std::vector<std::uint32_t>{10, 250}));
}

TEST_F(ImageFilesEngineTest, ABitmapMadeInMemoryHasOnePage)
{
    Bitmap bitmap;
    Draw(bitmap);
    std::vector<std::string> dimensions;
    // A bitmap made in memory reports exactly one dimension, the page dimension, with one frame in
    // it, and frame 0 can be selected.
    ASSERT_EQ(bitmap.GetFrameDimensionsList(dimensions), 1u);
    EXPECT_EQ(dimensions[0], PageDimension);
    EXPECT_EQ(bitmap.GetFrameCount(PageDimension), 1u);
    EXPECT_TRUE(bitmap.SelectActiveFrame(PageDimension, 0));
}

TEST_F(ImageFilesEngineTest, RotateFlipTurnsThePixels)
{
    Bitmap bitmap;
    Draw(bitmap);
    // Rotate90FlipNone turns the 4 × 2 picture into 2 × 4.
    ASSERT_TRUE(bitmap.RotateFlip(Rotate90FlipNone)) << "status " << LastStatus;
    ASSERT_EQ(bitmap.GetWidth(), 2u);
    ASSERT_EQ(bitmap.GetHeight(), 4u);
    // A quarter turn clockwise: the old bottom-left corner is the new top-left.
    EXPECT_EQ(bitmap.GetPixel(0, 0), Picture[1][0]);
    // After the turn, new pixel (x, y) is old pixel (y, 1 − x). So (1, 0) is old (0, 0), and (0,
    // 3) is old (3, 1).
    EXPECT_EQ(bitmap.GetPixel(1, 0), Picture[0][0]);
    EXPECT_EQ(bitmap.GetPixel(0, 3), Picture[1][3]);
}

TEST_F(ImageFilesEngineTest, AThumbnailHasTheAskedSize)
{
    Bitmap bitmap;
    Draw(bitmap);
    Image thumbnail;
    // The thumbnail has exactly the size asked for, even though 8 × 4 is larger than the 4 × 2
    // source.
    ASSERT_TRUE(bitmap.GetThumbnail(8, 4, thumbnail)) << "status " << LastStatus;
    EXPECT_EQ(thumbnail.GetWidth(), 8u);
    EXPECT_EQ(thumbnail.GetHeight(), 4u);
}

// A TIFF of pages begun by a multi-frame save, continued by SaveAddImage and
// ended by SaveAdd, loads back with every page's size and colour.
TEST_F(ImageFilesEngineTest, PagesAddedToATiffLoadBackOneByOne)
{
    constexpr std::uint32_t MultiFrame = 18;
    constexpr std::uint32_t Flush = 20;
    constexpr std::uint32_t FrameDimensionPage = 23;
    struct Page {
        std::int32_t width, height;
        ARGB colour;
    };
    // Each page has its own size and colour, so loading back the wrong page shows up in both its
    // size and its colour.
    const Page pages[] = {{10, 20, 0xFFFF0000}, {30, 15, 0xFF00FF00}, {7, 9, 0xFF0000FF}};
    // The Bitmaps are default-constructed first and only created in the loop, with each page's
    // size.
    std::vector<Bitmap> bitmaps(std::size(pages));
    for (std::size_t at = 0; at < std::size(pages); ++at) {
        ASSERT_TRUE(bitmaps[at].Create(pages[at].width, pages[at].height));
        for (std::int32_t y = 0; y < pages[at].height; ++y)
            for (std::int32_t x = 0; x < pages[at].width; ++x)
                ASSERT_TRUE(bitmaps[at].SetPixel(x, y, pages[at].colour));
    }
    ScratchFolder folder;
    const std::string name = folder.file("pages.tif");
    const EncoderParameterSet begin = LongParameter(SaveFlagCategory, MultiFrame);
    const EncoderParameterSet next = LongParameter(SaveFlagCategory, FrameDimensionPage);
    const EncoderParameterSet end = LongParameter(SaveFlagCategory, Flush);
    // Before any save with the multi-frame flag, SaveAdd fails and LastStatus is Win32Error.
    EXPECT_FALSE(bitmaps[0].SaveAdd(end)) << "no multi-frame save has begun";
    EXPECT_EQ(LastStatus, Win32Error);
    // The save with the MultiFrame flag opens the file through bitmaps[0]. Every later add and the
    // final flush must go through that same object. After the flush, further adds fail.
    ASSERT_TRUE(bitmaps[0].SaveToFile(name, TiffFormat, &begin)) << "status " << LastStatus;
    ASSERT_TRUE(bitmaps[0].SaveAddImage(bitmaps[1], next)) << "status " << LastStatus;
    ASSERT_TRUE(bitmaps[0].SaveAddImage(bitmaps[2], next)) << "status " << LastStatus;
    ASSERT_TRUE(bitmaps[0].SaveAdd(end)) << "status " << LastStatus;
    EXPECT_FALSE(bitmaps[0].SaveAddImage(bitmaps[1], next)) << "the save has ended";
    EXPECT_EQ(LastStatus, Win32Error);

    Bitmap loaded;
    ASSERT_TRUE(loaded.LoadFromFile(name)) << "status " << LastStatus;
    std::vector<std::string> dimensions;
    ASSERT_EQ(loaded.GetFrameDimensionsList(dimensions), 1u);
    EXPECT_EQ(dimensions[0], PageDimension);
    // All three pages must be in the file, and each can be selected by its index within the page
    // dimension.
    ASSERT_EQ(loaded.GetFrameCount(PageDimension), std::size(pages));
    for (std::uint32_t at = 0; at < std::size(pages); ++at) {
        SCOPED_TRACE(at);
        ASSERT_TRUE(loaded.SelectActiveFrame(PageDimension, at)) << "status " << LastStatus;
        EXPECT_EQ(loaded.GetWidth(), static_cast<std::uint32_t>(pages[at].width));
        EXPECT_EQ(loaded.GetHeight(), static_cast<std::uint32_t>(pages[at].height));
        // The bottom-right pixel is read with each page's own size, so it checks the size and the
        // colour together.
        EXPECT_EQ(loaded.GetPixel(pages[at].width - 1, pages[at].height - 1), pages[at].colour);
    }
    // Index 3 is one past the last page.
    EXPECT_FALSE(loaded.SelectActiveFrame(PageDimension, 3));
    EXPECT_EQ(LastStatus, InvalidParameter);
}

// An animation saved frame by frame through the library loads back along
// time, with the delays each frame carried.
TEST_F(ImageFilesEngineTest, FramesAddedToAGifLoadBackAlongTime)
{
    // A GIF animation reports this time dimension instead of the page dimension.
    constexpr const char* TimeDimension = "{6AEDBD6D-3FB5-418A-83A6-7F45229DC872}";
    constexpr std::uint32_t MultiFrame = 18;
    constexpr std::uint32_t Flush = 20;
    constexpr std::uint32_t FrameDimensionTime = 21;
    const ARGB colours[] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF};
    const std::uint32_t delays[] = {10, 20, 30};
    std::vector<Bitmap> frames(std::size(colours));
    for (std::size_t at = 0; at < frames.size(); ++at) {
        ASSERT_TRUE(frames[at].Create(6, 4));
        for (std::int32_t y = 0; y < 4; ++y)
            for (std::int32_t x = 0; x < 6; ++x)
                ASSERT_TRUE(frames[at].SetPixel(x, y, colours[at]));
        // Each frame carries its own single 4-byte delay. The loaded file then answers all three
        // delays as one list, in frame order.
        const std::uint32_t delay = delays[at];
        const ImagePropertyItem item{FrameDelayPropertyId, sizeof delay, ValueTypeLong,
            Bytes(reinterpret_cast<const std::uint8_t*>(&delay), reinterpret_cast<const std::uint8_t*>(&delay) + 4)};
        ASSERT_TRUE(frames[at].SetPropertyItem(item)) << "status " << LastStatus;
    }
    ScratchFolder folder;
    const std::string name = folder.file("frames.gif");
    const EncoderParameterSet begin = LongParameter(SaveFlagCategory, MultiFrame);
    const EncoderParameterSet next = LongParameter(SaveFlagCategory, FrameDimensionTime);
    ASSERT_TRUE(frames[0].SaveToFile(name, GifFormat, &begin)) << "status " << LastStatus;
    ASSERT_TRUE(frames[0].SaveAddImage(frames[1], next)) << "status " << LastStatus;
    ASSERT_TRUE(frames[0].SaveAddImage(frames[2], next)) << "status " << LastStatus;
    // The flush ends the multi-frame save, so the file is complete before it is loaded.
    ASSERT_TRUE(frames[0].SaveAdd(LongParameter(SaveFlagCategory, Flush))) << "status " << LastStatus;

    Bitmap loaded;
    ASSERT_TRUE(loaded.LoadFromFile(name)) << "status " << LastStatus;
    std::vector<std::string> dimensions;
    ASSERT_EQ(loaded.GetFrameDimensionsList(dimensions), 1u);
    EXPECT_EQ(dimensions[0], TimeDimension);
    ASSERT_EQ(loaded.GetFrameCount(TimeDimension), 3u);
    std::vector<std::uint32_t> read;
    ASSERT_TRUE(loaded.GetFrameDelays(read)) << "status " << LastStatus;
    EXPECT_EQ(read, (std::vector<std::uint32_t>{10, 20, 30}));
    for (std::uint32_t at = 0; at < 3; ++at) {
        SCOPED_TRACE(at);
        ASSERT_TRUE(loaded.SelectActiveFrame(TimeDimension, at)) << "status " << LastStatus;
        // (5, 3) is the last pixel of a 6 × 4 frame.
        EXPECT_EQ(loaded.GetPixel(5, 3), colours[at]);
    }
    // Asking for the page dimension on a loaded animation fails with InvalidParameter.
    EXPECT_FALSE(loaded.SelectActiveFrame(PageDimension, 0)) << "an animation has no pages";
    EXPECT_EQ(LastStatus, InvalidParameter);
}

} // namespace
} // namespace quillory
