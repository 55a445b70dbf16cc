// Selecting a page of a TIFF file of many decodes that page alone: the
// other pages' strips are never decompressed, neither at loading nor at the
// selection. The file's pages between the first and the last hold strips
// that no decompressor accepts, so an engine that decoded them on the way
// would fail or show their damage.

#include "engine_fixture.h"
#include "memory_streams.h"
#include "pixel_expectations.h"

#include <tiffio.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

using raster_test::decode;
using raster_test::OwnedBitmap;
using raster_test::pageDimension;
using raster_test::pixelsAre;

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint32_t PageCount = 24;
constexpr std::uint32_t PageWidth = 16;
constexpr std::uint32_t PageHeight = 8;

class TiffPages : public EngineTest { };

// The opaque colour every pixel of page `index` takes.
ARGB colorOfPage(std::uint32_t index)
{
    return 0xFF000000u | (0x10 + index) << 16 | (0x80 + index) << 8 | (0xF0 - index);
}

class TemporaryPath {
public:
    TemporaryPath()
        : path_(std::filesystem::temp_directory_path() / ("tiff-pages-test-" + std::to_string(::getpid()) + ".tif"))
    {
    }
    ~TemporaryPath() { std::filesystem::remove(path_); }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// A file of PageCount pages of one colour each, RGB, each page one strip
// compressed with deflate.
Bytes writePages()
{
    TemporaryPath file;
    TIFF* tiff = TIFFOpen(file.path().c_str(), "w");
    EXPECT_NE(tiff, nullptr);
    if (!tiff)
        return {};
    for (std::uint32_t index = 0; index < PageCount; ++index) {
        TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, PageWidth);
        TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, PageHeight);
        TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 3);
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
        TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, PageHeight);
        TIFFSetField(tiff, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
        const ARGB color = colorOfPage(index);
        Bytes strip;
        for (std::uint32_t pixel = 0; pixel < PageWidth * PageHeight; ++pixel)
            strip.insert(strip.end(), {std::uint8_t(color >> 16), std::uint8_t(color >> 8), std::uint8_t(color)});
        EXPECT_GE(TIFFWriteEncodedStrip(tiff, 0, strip.data(), static_cast<tmsize_t>(strip.size())), 0);
        TIFFWriteDirectory(tiff);
    }
    TIFFClose(tiff);
    std::ifstream in(file.path(), std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Where each page's strip lies in `file`, as libtiff reads the directories.
std::vector<std::pair<std::uint64_t, std::uint64_t>> stripsOf(const Bytes& file)
{
    TemporaryPath path;
    std::ofstream(path.path(), std::ios::binary).write(reinterpret_cast<const char*>(file.data()), file.size());
    std::vector<std::pair<std::uint64_t, std::uint64_t>> strips;
    TIFF* tiff = TIFFOpen(path.path().c_str(), "r");
    EXPECT_NE(tiff, nullptr);
    if (!tiff)
        return strips;
    do {
        strips.emplace_back(TIFFGetStrileOffset(tiff, 0), TIFFGetStrileByteCount(tiff, 0));
    } while (TIFFReadDirectory(tiff));
    TIFFClose(tiff);
    return strips;
}

// The file with the strips of every page but the first and the last
// overwritten by bytes deflate refuses as a stream header.
Bytes withMiddlePagesDamaged()
{
    Bytes file = writePages();
    const auto strips = stripsOf(file);
    EXPECT_EQ(strips.size(), PageCount);
    for (std::size_t index = 1; index + 1 < strips.size(); ++index) {
        const auto [offset, count] = strips[index];
        EXPECT_LE(offset + count, file.size());
        std::fill(file.begin() + static_cast<std::ptrdiff_t>(offset),
            file.begin() + static_cast<std::ptrdiff_t>(offset + count), std::uint8_t{0xFF});
    }
    return file;
}

TEST_F(TiffPages, TheLastPageIsDecodedWithoutTheOthersStrips)
{
    OwnedBitmap bitmap;
    ASSERT_EQ(decode(withMiddlePagesDamaged(), bitmap), Ok) << "loading decodes the first page alone";
    UINT count = 0;
    EXPECT_EQ(GdipImageGetFrameCount(bitmap.get(), &pageDimension, &count), Ok);
    EXPECT_EQ(count, PageCount) << "counting pages reads their directories, not their strips";
    EXPECT_TRUE(pixelsAre(bitmap.get(), [](int, int) { return 0xFF1080F0u; }));

    ASSERT_EQ(GdipImageSelectActiveFrame(bitmap.get(), &pageDimension, PageCount - 1), Ok);
    EXPECT_TRUE(pixelsAre(bitmap.get(), [](int, int) { return 0xFF2797D9u; }));
}

TEST_F(TiffPages, ADamagedPageFailsWhenItIsSelected)
{
    // The damage the test above relies on is seen when that page is asked
    // for: without it, the test above would prove nothing.
    OwnedBitmap bitmap;
    ASSERT_EQ(decode(withMiddlePagesDamaged(), bitmap), Ok);
    EXPECT_NE(GdipImageSelectActiveFrame(bitmap.get(), &pageDimension, PageCount / 2), Ok);
}

TEST_F(TiffPages, EveryUndamagedPageShowsItsOwnColor)
{
    OwnedBitmap bitmap;
    ASSERT_EQ(decode(writePages(), bitmap), Ok);
    for (const std::uint32_t index : {PageCount - 1, 0u, 11u, 1u}) {
        ASSERT_EQ(GdipImageSelectActiveFrame(bitmap.get(), &pageDimension, index), Ok) << "page " << index;
        const ARGB expected = colorOfPage(index);
        EXPECT_TRUE(pixelsAre(bitmap.get(), [expected](int, int) { return expected; })) << "page " << index;
    }
}

} // namespace
