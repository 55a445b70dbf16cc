// GdipGetImageThumbnail on decoded files: a JPEG file whose Exif block
// carries a thumbnail gives that thumbnail (a picture of another colour than
// the file's main one), at its own size when no size is asked and scaled to
// the size asked otherwise; a file without one, or whose thumbnail item was
// removed or does not decode, gives the main picture scaled.

#include "engine_fixture.h"
#include "jpeg_file_writer.h"
#include "memory_streams.h"
#include "pixel_expectations.h"

#include <jpeglib.h>
#include <libexif/exif-data.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using raster_test::decode;
using raster_test::hex;
using raster_test::OwnedBitmap;

using Bytes = std::vector<std::uint8_t>;

constexpr ARGB MainColor = 0xFFE0A020;
constexpr int MainWidth = 64;
constexpr int MainHeight = 48;
constexpr ARGB ThumbnailColor = 0xFF2040C0;
constexpr int ThumbnailWidth = 16;
constexpr int ThumbnailHeight = 8;
// JPEG keeps a flat colour within a few steps per channel.
constexpr int Tolerance = 6;

constexpr PROPID ThumbnailFormatId = 0x5012;
constexpr PROPID ThumbnailDataId = 0x501B;
constexpr PROPID ThumbnailCompressionId = 0x5023;

class Thumbnail : public EngineTest { };

// A JPEG file of one flat colour; `exif` (an APP1 payload) is written after
// the JFIF header when not empty.
Bytes writeJpeg(int width, int height, ARGB color, const Bytes& exif = {})
{
    raster_test::JpegFileWriter jpeg(width, height, 3, JCS_RGB);
    jpeg_set_quality(&jpeg.info, 95, TRUE);
    jpeg.start();
    if (!exif.empty())
        jpeg_write_marker(&jpeg.info, JPEG_APP0 + 1, exif.data(), static_cast<unsigned int>(exif.size()));
    std::vector<JSAMPLE> row;
    for (int x = 0; x < width; ++x)
        row.insert(row.end(), {JSAMPLE(color >> 16), JSAMPLE(color >> 8), JSAMPLE(color)});
    return jpeg.finish([&](int) { return row.data(); });
}

struct DataRelease {
    void operator()(ExifData* data) const { exif_data_unref(data); }
};

// A little-endian Exif block ("Exif\0\0" first) whose second directory
// says the thumbnail is JPEG compressed and points to `thumbnail`, written
// by libexif.
Bytes exifWithThumbnail(const Bytes& thumbnail)
{
    std::unique_ptr<ExifData, DataRelease> data(exif_data_new());
    for (unsigned option = EXIF_DATA_OPTION_IGNORE_UNKNOWN_TAGS; option <= EXIF_DATA_OPTION_DONT_CHANGE_MAKER_NOTE;
         option <<= 1)
        exif_data_unset_option(data.get(), static_cast<ExifDataOption>(option));
    exif_data_set_byte_order(data.get(), EXIF_BYTE_ORDER_INTEL);

    ExifEntry* compression = exif_entry_new();
    compression->tag = EXIF_TAG_COMPRESSION;
    compression->format = EXIF_FORMAT_SHORT;
    compression->components = 1;
    compression->size = 2;
    compression->data = static_cast<unsigned char*>(std::calloc(1, 2));
    exif_set_short(compression->data, EXIF_BYTE_ORDER_INTEL, 6);
    exif_content_add_entry(data->ifd[EXIF_IFD_1], compression);
    exif_entry_unref(compression);

    // libexif frees the thumbnail with the block.
    data->data = static_cast<unsigned char*>(std::malloc(thumbnail.size()));
    std::memcpy(data->data, thumbnail.data(), thumbnail.size());
    data->size = static_cast<unsigned int>(thumbnail.size());

    unsigned char* saved = nullptr;
    unsigned int savedSize = 0;
    exif_data_save_data(data.get(), &saved, &savedSize);
    Bytes block(saved, saved + savedSize);
    std::free(saved);
    return block;
}

Bytes jpegWithThumbnail()
{
    return writeJpeg(MainWidth, MainHeight, MainColor,
        exifWithThumbnail(writeJpeg(ThumbnailWidth, ThumbnailHeight, ThumbnailColor)));
}

bool near(ARGB actual, ARGB expected)
{
    for (int shift : {24, 16, 8, 0}) {
        if (std::abs(static_cast<int>((actual >> shift) & 0xFF) - static_cast<int>((expected >> shift) & 0xFF)) >
            Tolerance)
            return false;
    }
    return true;
}

// Whether every pixel of `image` is `color` within the JPEG tolerance, and
// its size is `width` x `height`.
::testing::AssertionResult flatPicture(GpImage* image, UINT width, UINT height, ARGB color)
{
    UINT actualWidth = 0;
    UINT actualHeight = 0;
    GdipGetImageWidth(image, &actualWidth);
    GdipGetImageHeight(image, &actualHeight);
    if (actualWidth != width || actualHeight != height)
        return ::testing::AssertionFailure()
            << "size " << actualWidth << " x " << actualHeight << ", expected " << width << " x " << height;
    for (UINT y = 0; y < height; ++y) {
        for (UINT x = 0; x < width; ++x) {
            ARGB actual = 0;
            const GpStatus status =
                GdipBitmapGetPixel(static_cast<GpBitmap*>(image), static_cast<INT>(x), static_cast<INT>(y), &actual);
            if (status != Ok || !near(actual, color))
                return ::testing::AssertionFailure() << "at x " << x << ", y " << y << ": expected " << hex(color)
                                                     << " within " << Tolerance << ", actual " << hex(actual);
        }
    }
    return ::testing::AssertionSuccess();
}

// The thumbnail of `image` for the size asked, disposed of at the end.
struct OwnedThumbnail {
    GpImage* image = nullptr;
    GpStatus status = GenericError;
    OwnedThumbnail(GpImage* source, UINT width, UINT height)
    {
        status = GdipGetImageThumbnail(source, width, height, &image, nullptr, nullptr);
    }
    ~OwnedThumbnail()
    {
        if (image)
            GdipDisposeImage(image);
    }
};

struct SizeCase {
    const char* what;
    UINT askedWidth;
    UINT askedHeight;
    UINT width;
    UINT height;
};

TEST_F(Thumbnail, AnExifThumbnailIsTheThumbnail)
{
    const SizeCase cases[] = {
        {"no size asked: the stored size", 0, 0, ThumbnailWidth, ThumbnailHeight},
        {"its own size", ThumbnailWidth, ThumbnailHeight, ThumbnailWidth, ThumbnailHeight},
        {"larger", 32, 24, 32, 24},
        {"smaller", 4, 4, 4, 4},
    };
    OwnedBitmap bitmap;
    ASSERT_EQ(decode(jpegWithThumbnail(), bitmap), Ok);
    for (const SizeCase& size : cases) {
        OwnedThumbnail thumbnail(bitmap.get(), size.askedWidth, size.askedHeight);
        ASSERT_EQ(thumbnail.status, Ok) << size.what;
        EXPECT_TRUE(flatPicture(thumbnail.image, size.width, size.height, ThumbnailColor)) << size.what;
    }
}

// The first `count` bytes of the value of item `id`, and its type; the
// status of reading it.
GpStatus itemOf(GpImage* image, PROPID id, WORD& type, Bytes& value)
{
    UINT size = 0;
    GpStatus status = GdipGetPropertyItemSize(image, id, &size);
    if (status != Ok)
        return status;
    std::vector<std::uint8_t> buffer(size);
    auto* item = reinterpret_cast<PropertyItem*>(buffer.data());
    status = GdipGetPropertyItem(image, id, size, item);
    if (status == Ok) {
        type = item->type;
        const auto* bytes = static_cast<const std::uint8_t*>(item->value);
        value.assign(bytes, bytes + item->length);
    }
    return status;
}

TEST_F(Thumbnail, TheExifThumbnailIsDescribedByItsItems)
{
    const Bytes thumbnailFile = writeJpeg(ThumbnailWidth, ThumbnailHeight, ThumbnailColor);
    OwnedBitmap bitmap;
    ASSERT_EQ(decode(writeJpeg(MainWidth, MainHeight, MainColor, exifWithThumbnail(thumbnailFile)), bitmap), Ok);
    struct Expected {
        PROPID id;
        WORD type;
        Bytes value;
    };
    const Expected items[] = {
        {ThumbnailDataId, PropertyTagTypeByte, thumbnailFile},
        {ThumbnailFormatId, PropertyTagTypeLong, {0x01, 0x00, 0x00, 0x00}},
        {ThumbnailCompressionId, PropertyTagTypeShort, {0x06, 0x00}},
    };
    for (const Expected& expected : items) {
        WORD type = 0;
        Bytes value;
        ASSERT_EQ(itemOf(bitmap.get(), expected.id, type, value), Ok) << "item " << hex(expected.id);
        EXPECT_EQ(type, expected.type) << "item " << hex(expected.id);
        EXPECT_EQ(value, expected.value) << "item " << hex(expected.id);
    }
    // The thumbnail's pointer tags are not items of the main picture.
    UINT size = 0;
    EXPECT_EQ(GdipGetPropertyItemSize(bitmap.get(), 0x0201, &size), PropertyNotFound);
    EXPECT_EQ(GdipGetPropertyItemSize(bitmap.get(), 0x0103, &size), PropertyNotFound);
}

TEST_F(Thumbnail, WithoutAnExifThumbnailThePictureIsScaled)
{
    OwnedBitmap bitmap;
    ASSERT_EQ(decode(writeJpeg(MainWidth, MainHeight, MainColor), bitmap), Ok);
    OwnedThumbnail asked(bitmap.get(), 16, 12);
    ASSERT_EQ(asked.status, Ok);
    EXPECT_TRUE(flatPicture(asked.image, 16, 12, MainColor));
    OwnedThumbnail standard(bitmap.get(), 0, 0);
    ASSERT_EQ(standard.status, Ok);
    EXPECT_TRUE(flatPicture(standard.image, 120, 120, MainColor));
}

TEST_F(Thumbnail, ARemovedThumbnailItemLeavesThePictureToScale)
{
    OwnedBitmap bitmap;
    ASSERT_EQ(decode(jpegWithThumbnail(), bitmap), Ok);
    ASSERT_EQ(GdipRemovePropertyItem(bitmap.get(), ThumbnailDataId), Ok);
    OwnedThumbnail thumbnail(bitmap.get(), 8, 6);
    ASSERT_EQ(thumbnail.status, Ok);
    EXPECT_TRUE(flatPicture(thumbnail.image, 8, 6, MainColor));
}

TEST_F(Thumbnail, AThumbnailItemThatDoesNotDecodeLeavesThePictureToScale)
{
    OwnedBitmap bitmap;
    ASSERT_EQ(decode(jpegWithThumbnail(), bitmap), Ok);
    // A JPEG stream cut after its first segment.
    Bytes damaged = writeJpeg(ThumbnailWidth, ThumbnailHeight, ThumbnailColor);
    damaged.resize(40);
    PropertyItem item{ThumbnailDataId, static_cast<ULONG>(damaged.size()), PropertyTagTypeByte, damaged.data()};
    ASSERT_EQ(GdipSetPropertyItem(bitmap.get(), &item), Ok);
    OwnedThumbnail thumbnail(bitmap.get(), 8, 6);
    ASSERT_EQ(thumbnail.status, Ok);
    EXPECT_TRUE(flatPicture(thumbnail.image, 8, 6, MainColor));
}

} // namespace
