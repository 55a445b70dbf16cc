/*
 * Tests of the engine's property items: setting, reading, replacing, removing and listing them on
 * a bitmap, the one-buffer layout of all items, the refusal of bad arguments, Exif entries in a
 * JPEG becoming items, and round trips through the JPEG and BMP encoders and through a clone. The
 * helpers `set`, `read` and `countOf` wrap the flat calls, so each test states only ids, type
 * codes and little-endian value bytes. `cameraExifBlock` builds a big-endian Exif block with
 * libexif, and `withApp1` splices it into an encoded JPEG before decoding.
 */
#include "codecs/exif_properties.h"
#include "engine_fixture.h"
#include "memory_streams.h"
#include "pixel_expectations.h"

#include <libexif/exif-data.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using raster_test::bmpEncoder;
using raster_test::decode;
using raster_test::encode;
using raster_test::jpegEncoder;
using raster_test::OwnedBitmap;

using Bytes = std::vector<std::uint8_t>;

// An empty fixture: each test gets only what EngineTest sets up and tears down.
class PropertyItems : public EngineTest { };

// Standard TIFF/Exif tag numbers, the same ones libexif's tag constants carry in cameraExifBlock.
constexpr PROPID ImageDescription = 0x010E;
constexpr PROPID EquipModel = 0x0110;
constexpr PROPID Orientation = 0x0112;
constexpr PROPID ExposureTime = 0x829A;
// GPS tags are numbered from zero inside their own directory; after loading, the tests look them
// up by these same numbers.
constexpr PROPID GpsVersion = 0x0000;
constexpr PROPID GpsLatitude = 0x0002;

// The record points into this by-value vector, which is gone once `set` returns, so tests that
// read an item afterwards rely on the setter having kept its own bytes.
GpStatus set(GpImage* image, PROPID id, WORD type, Bytes value)
{
    // An empty value is passed as length 0 with a null pointer, whatever data() of an empty vector
    // returns; the last row of EveryTypeIsKeptAsSet expects the engine to accept that.
    PropertyItem item{id, static_cast<ULONG>(value.size()), type, value.empty() ? nullptr : value.data()};
    return GdipSetPropertyItem(image, &item);
}

Bytes text(const std::string& characters)
{
    // The terminating NUL is included, so "HELLO" gives 6 bytes and "abc" gives 4, as the size
    // arithmetic in AllItemsShareOneBuffer counts.
    return Bytes(characters.c_str(), characters.c_str() + characters.size() + 1);
}

// The item of `id` as GdipGetPropertyItem hands it out, with a check that
// its value lies just after the record in the caller's buffer.
struct ReadItem {
    // The status of the size query, or of the item query if the size query succeeded; on any
    // failure the other fields keep these defaults.
    GpStatus status = Ok;
    PROPID id = 0;
    WORD type = 0;
    Bytes value;
};

// Two steps: ask for the item's exact size, then have the item written into a buffer of exactly
// that size.
ReadItem read(GpImage* image, PROPID id)
{
    ReadItem result;
    UINT size = 0;
    result.status = GdipGetPropertyItemSize(image, id, &size);
    if (result.status != Ok)
        return result;
    // Filled with 0xCD so bytes the engine did not write stand out.
    std::vector<std::uint8_t> buffer(size, 0xCD);
    auto* item = reinterpret_cast<PropertyItem*>(buffer.data());
    result.status = GdipGetPropertyItem(image, id, size, item);
    if (result.status != Ok)
        return result;
    EXPECT_EQ(size, sizeof(PropertyItem) + item->length);
    // A zero-length value has no place to point at, so the pointer check applies only when there
    // are value bytes.
    if (item->length > 0) {
        EXPECT_EQ(item->value, buffer.data() + sizeof(PropertyItem));
    }
    result.id = item->id;
    result.type = item->type;
    // The value is copied out now because it points into `buffer`, which is freed on return.
    const auto* bytes = static_cast<const std::uint8_t*>(item->value);
    result.value.assign(bytes, bytes + item->length);
    return result;
}

UINT countOf(GpImage* image)
{
    // Seeded with 0xFFFF so a call that returns Ok without writing the count shows as a wrong
    // count instead of a plausible zero.
    UINT count = 0xFFFF;
    EXPECT_EQ(GdipGetPropertyCount(image, &count), Ok);
    return count;
}

TEST_F(PropertyItems, NewBitmapHasNone)
{
    OwnedBitmap bitmap(3, 2);
    EXPECT_EQ(countOf(bitmap.get()), 0u);
    // Seeded with 7 so the expected zeros prove both outputs were written.
    UINT total = 7, count = 7;
    EXPECT_EQ(GdipGetPropertySize(bitmap.get(), &total, &count), Ok);
    EXPECT_EQ(total, 0u);
    EXPECT_EQ(count, 0u);
    UINT size = 7;
    EXPECT_EQ(GdipGetPropertyItemSize(bitmap.get(), ImageDescription, &size), PropertyNotFound);
    // A lookup that fails leaves the caller's size untouched.
    EXPECT_EQ(size, 7u);
}

TEST_F(PropertyItems, EveryTypeIsKeptAsSet)
{
    struct Row {
        WORD type;
        Bytes value;
    };
    // One row per type code, each value a whole number of its type's elements: 2 bytes per short,
    // 4 per long or signed long, 8 per rational.
    const Row rows[] = {
        {PropertyTagTypeByte, {0x01, 0x02, 0xFF}}, {PropertyTagTypeASCII, text("HELLO")},
        {PropertyTagTypeShort, {0x34, 0x12, 0x78, 0x56}}, {PropertyTagTypeLong, {0x78, 0x56, 0x34, 0x12}},
        {PropertyTagTypeRational, {0x01, 0x00, 0x00, 0x00, 0xFA, 0x00, 0x00, 0x00}},
        {PropertyTagTypeUndefined, {'0', '2', '2', '0'}}, {PropertyTagTypeSLONG, {0xFE, 0xFF, 0xFF, 0xFF}},
        {PropertyTagTypeSRational, {0xFF, 0xFF, 0xFF, 0xFF, 0x03, 0x00, 0x00, 0x00}},
        {PropertyTagTypeByte, {}}, // an empty value is an item all the same
    };
    OwnedBitmap bitmap(2, 2);
    // Each row gets its own id counting up from 0x9000, so every row adds an item and none
    // replaces another.
    PROPID id = 0x9000;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.type);
        ASSERT_EQ(set(bitmap.get(), id, row.type, row.value), Ok);
        const ReadItem item = read(bitmap.get(), id);
        ASSERT_EQ(item.status, Ok);
        EXPECT_EQ(item.id, id);
        EXPECT_EQ(item.type, row.type);
        EXPECT_EQ(item.value, row.value);
        ++id;
    }
    // Nine distinct ids were set, so nine items must exist.
    EXPECT_EQ(countOf(bitmap.get()), std::size(rows));
}

TEST_F(PropertyItems, SettingAnIdAgainReplacesItsItemInPlace)
{
    OwnedBitmap bitmap(2, 2);
    ASSERT_EQ(set(bitmap.get(), ImageDescription, PropertyTagTypeASCII, text("first")), Ok);
    ASSERT_EQ(set(bitmap.get(), Orientation, PropertyTagTypeShort, {0x01, 0x00}), Ok);
    // The same id again with another type and length; the count stays 2 and the item keeps its
    // first place in the id list.
    ASSERT_EQ(set(bitmap.get(), ImageDescription, PropertyTagTypeByte, {0xAB}), Ok);
    EXPECT_EQ(countOf(bitmap.get()), 2u);
    const ReadItem item = read(bitmap.get(), ImageDescription);
    EXPECT_EQ(item.type, PropertyTagTypeByte);
    EXPECT_EQ(item.value, (Bytes{0xAB}));
    // Exactly two slots, because the id-list call refuses a count other than the number of items.
    PROPID ids[2] = {};
    ASSERT_EQ(GdipGetPropertyIdList(bitmap.get(), 2, ids), Ok);
    EXPECT_EQ(ids[0], ImageDescription);
    EXPECT_EQ(ids[1], Orientation);
}

TEST_F(PropertyItems, RemovingTakesOnlyThatItem)
{
    OwnedBitmap bitmap(2, 2);
    ASSERT_EQ(set(bitmap.get(), ImageDescription, PropertyTagTypeASCII, text("a")), Ok);
    ASSERT_EQ(set(bitmap.get(), Orientation, PropertyTagTypeShort, {0x06, 0x00}), Ok);
    EXPECT_EQ(GdipRemovePropertyItem(bitmap.get(), ImageDescription), Ok);
    // A second removal of the same id, and removal of an id never set, both report
    // PropertyNotFound and change nothing.
    EXPECT_EQ(GdipRemovePropertyItem(bitmap.get(), ImageDescription), PropertyNotFound);
    EXPECT_EQ(GdipRemovePropertyItem(bitmap.get(), EquipModel), PropertyNotFound);
    EXPECT_EQ(countOf(bitmap.get()), 1u);
    EXPECT_EQ(read(bitmap.get(), ImageDescription).status, PropertyNotFound);
    EXPECT_EQ(read(bitmap.get(), Orientation).value, (Bytes{0x06, 0x00}));
}

// Records first, then the values in the same order, each pointer into the
// one buffer; the bytes after the last value are not written.
TEST_F(PropertyItems, AllItemsShareOneBuffer)
{
    OwnedBitmap bitmap(2, 2);
    ASSERT_EQ(set(bitmap.get(), ImageDescription, PropertyTagTypeASCII, text("abc")), Ok);
    ASSERT_EQ(set(bitmap.get(), Orientation, PropertyTagTypeShort, {0x03, 0x00}), Ok);
    ASSERT_EQ(set(bitmap.get(), ExposureTime, PropertyTagTypeRational, {1, 0, 0, 0, 0x7D, 0, 0, 0}), Ok);
    UINT total = 0, count = 0;
    ASSERT_EQ(GdipGetPropertySize(bitmap.get(), &total, &count), Ok);
    ASSERT_EQ(count, 3u);
    // Three records plus values of 4 ("abc" and its NUL), 2 and 8 bytes, 14 bytes in all.
    ASSERT_EQ(total, 3 * sizeof(PropertyItem) + 4 + 2 + 8);

    // Four spare bytes past `total`; the call is told only `total`, so these must stay 0xCD.
    std::vector<std::uint8_t> buffer(total + 4, 0xCD);
    auto* items = reinterpret_cast<PropertyItem*>(buffer.data());
    ASSERT_EQ(GdipGetAllPropertyItems(bitmap.get(), total, count, items), Ok);
    // Values are packed in the order the items were set, with no padding: offsets 0, 4 and 6.
    const std::uint8_t* values = buffer.data() + 3 * sizeof(PropertyItem);
    EXPECT_EQ(items[0].id, ImageDescription);
    EXPECT_EQ(items[0].type, PropertyTagTypeASCII);
    EXPECT_EQ(items[0].length, 4u);
    EXPECT_EQ(items[0].value, values);
    EXPECT_EQ(items[1].id, Orientation);
    EXPECT_EQ(items[1].value, values + 4);
    EXPECT_EQ(items[2].id, ExposureTime);
    EXPECT_EQ(items[2].length, 8u);
    EXPECT_EQ(items[2].value, values + 6);
    // The value bytes come back exactly as set, in little-endian order.
    EXPECT_EQ(Bytes(values, values + 14), (Bytes{'a', 'b', 'c', 0, 0x03, 0x00, 1, 0, 0, 0, 0x7D, 0, 0, 0}));
    EXPECT_EQ(Bytes(buffer.end() - 4, buffer.end()), (Bytes{0xCD, 0xCD, 0xCD, 0xCD}));
}

TEST_F(PropertyItems, BadArgumentsAreRefusedAndChangeNothing)
{
    OwnedBitmap bitmap(2, 2);
    GpImage* image = bitmap.get();
    ASSERT_EQ(set(image, Orientation, PropertyTagTypeShort, {0x01, 0x00}), Ok);
    // One Orientation item: the record plus its 2-byte short, which is also the size of all items
    // together.
    const UINT itemSize = sizeof(PropertyItem) + 2;
    const UINT totalSize = itemSize;
    // Every refused call must leave the first byte of this buffer at 0xCD.
    std::vector<std::uint8_t> buffer(64, 0xCD);
    auto* items = reinterpret_cast<PropertyItem*>(buffer.data());
    UINT number = 0;
    PROPID ids[2] = {};
    // Three bytes, not a whole number of 2-byte shorts.
    std::uint8_t three[3] = {1, 2, 3};

    struct Row {
        const char* what;
        std::function<GpStatus()> call;
        GpStatus expected;
    };
    // Each row is a call and the status it must give. Buffer sizes must match exactly, counts must
    // equal the single item held, and type codes must be among those used in EveryTypeIsKeptAsSet.
    const Row rows[] = {
        {"count of no image", [&] { return GdipGetPropertyCount(nullptr, &number); }, InvalidParameter},
        {"count into nothing", [&] { return GdipGetPropertyCount(image, nullptr); }, InvalidParameter},
        {"ids of no image", [&] { return GdipGetPropertyIdList(nullptr, 1, ids); }, InvalidParameter},
        {"ids into nothing", [&] { return GdipGetPropertyIdList(image, 1, nullptr); }, InvalidParameter},
        {"ids too few", [&] { return GdipGetPropertyIdList(image, 0, ids); }, InvalidParameter},
        {"ids too many", [&] { return GdipGetPropertyIdList(image, 2, ids); }, InvalidParameter},
        {"item size into nothing", [&] { return GdipGetPropertyItemSize(image, Orientation, nullptr); },
            InvalidParameter},
        {"item size of no image", [&] { return GdipGetPropertyItemSize(nullptr, Orientation, &number); },
            InvalidParameter},
        {"item into nothing", [&] { return GdipGetPropertyItem(image, Orientation, itemSize, nullptr); },
            InvalidParameter},
        {"item buffer one short", [&] { return GdipGetPropertyItem(image, Orientation, itemSize - 1, items); },
            InvalidParameter},
        {"item buffer one long", [&] { return GdipGetPropertyItem(image, Orientation, itemSize + 1, items); },
            InvalidParameter},
        {"item absent", [&] { return GdipGetPropertyItem(image, EquipModel, itemSize, items); }, PropertyNotFound},
        {"sizes into nothing", [&] { return GdipGetPropertySize(image, nullptr, &number); }, InvalidParameter},
        {"count of sizes into nothing", [&] { return GdipGetPropertySize(image, &number, nullptr); }, InvalidParameter},
        {"all into nothing", [&] { return GdipGetAllPropertyItems(image, totalSize, 1, nullptr); }, InvalidParameter},
        {"all buffer one short", [&] { return GdipGetAllPropertyItems(image, totalSize - 1, 1, items); },
            InvalidParameter},
        {"all buffer one long", [&] { return GdipGetAllPropertyItems(image, totalSize + 1, 1, items); },
            InvalidParameter},
        {"all with a wrong count", [&] { return GdipGetAllPropertyItems(image, totalSize, 2, items); },
            InvalidParameter},
        {"all of no image", [&] { return GdipGetAllPropertyItems(nullptr, totalSize, 1, items); }, InvalidParameter},
        {"set nothing", [&] { return GdipSetPropertyItem(image, nullptr); }, InvalidParameter},
        {"set on no image", [&] { return set(nullptr, EquipModel, PropertyTagTypeByte, {1}); }, InvalidParameter},
        {"type 0", [&] { return set(image, EquipModel, 0, {1}); }, InvalidParameter},
        {"type 6, not a code", [&] { return set(image, EquipModel, 6, {1}); }, InvalidParameter},
        {"type 8, not a code",
            [&] {
                // Two bytes would be a valid short, so only the unknown code can cause the
                // refusal.
                return set(image, EquipModel, 8, {1, 2});
            },
            InvalidParameter},
        {"type 11",
            [&] {
                // Four bytes would fit a long, so again only the code is at fault.
                return set(image, EquipModel, 11, {1, 2, 3, 4});
            },
            InvalidParameter},
        {"short of 3 bytes",
            [&] {
                // Three bytes is not a multiple of a short's 2 bytes.
                return set(image, EquipModel, PropertyTagTypeShort, {1, 2, 3});
            },
            InvalidParameter},
        {"long of 6 bytes",
            [&] {
                // Six bytes is not a multiple of a long's 4 bytes.
                return set(image, EquipModel, PropertyTagTypeLong, {1, 2, 3, 4, 5, 6});
            },
            InvalidParameter},
        {"rational of 4 bytes",
            [&] {
                // A rational takes 8 bytes, two 4-byte numbers, so 4 bytes is half of one.
                return set(image, EquipModel, PropertyTagTypeRational, {1, 2, 3, 4});
            },
            InvalidParameter},
        {"signed rational of 12 bytes", [&] { return set(image, EquipModel, PropertyTagTypeSRational, Bytes(12, 1)); },
            InvalidParameter},
        {"length without a value",
            [&] {
                // A nonzero length with no value bytes behind it.
                PropertyItem item{EquipModel, 3, PropertyTagTypeByte, nullptr};
                return GdipSetPropertyItem(image, &item);
            },
            InvalidParameter},
        {"replacing with a bad length",
            [&] {
                PropertyItem item{Orientation, 3, PropertyTagTypeShort, three};
                return GdipSetPropertyItem(image, &item);
            },
            InvalidParameter},
        {"remove from no image", [&] { return GdipRemovePropertyItem(nullptr, Orientation); }, InvalidParameter},
        {"remove absent", [&] { return GdipRemovePropertyItem(image, EquipModel); }, PropertyNotFound},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(row.call(), row.expected) << row.what;
        // A refused call must not have written into the item buffer.
        EXPECT_EQ(buffer[0], 0xCD) << row.what;
    }
    // After all the refusals the one Orientation item is still the only item, unchanged.
    EXPECT_EQ(countOf(image), 1u);
    EXPECT_EQ(read(image, Orientation).value, (Bytes{0x01, 0x00}));
}

// An Exif block as a camera would write it, in big-endian order so that
// every value must be turned to come out little-endian.
struct ExifRelease {
    // Lets unique_ptr drop its libexif reference with exif_data_unref instead of delete.
    void operator()(ExifData* data) const { exif_data_unref(data); }
};

void addEntry(ExifData* data, ExifIfd directory, ExifTag tag, ExifFormat format, const Bytes& bigEndian)
{
    ExifMem* memory = exif_mem_new_default();
    ExifEntry* entry = exif_entry_new_mem(memory);
    entry->tag = tag;
    entry->format = format;
    // The element count is the byte length divided by the format's element size: the 24-byte
    // latitude gives 3 rationals.
    entry->components = bigEndian.size() / exif_format_get_size(format);
    entry->size = static_cast<unsigned int>(bigEndian.size());
    // The bytes are allocated from the entry's own allocator, so libexif frees them along with the
    // entry.
    entry->data = static_cast<unsigned char*>(exif_mem_alloc(memory, entry->size));
    std::memcpy(entry->data, bigEndian.data(), bigEndian.size());
    // The directory takes its own reference, so releasing the entry and the allocator below leaves
    // the entry owned by the Exif data.
    exif_content_add_entry(data->ifd[directory], entry);
    exif_entry_unref(entry);
    exif_mem_unref(memory);
}

Bytes cameraExifBlock()
{
    std::unique_ptr<ExifData, ExifRelease> data(exif_data_new());
    engine::clearExifOptions(data.get());
    // Motorola order is big-endian; addEntry copies bytes unchanged, so each value below is
    // already written big-endian.
    exif_data_set_byte_order(data.get(), EXIF_BYTE_ORDER_MOTOROLA);
    addEntry(data.get(), EXIF_IFD_0, EXIF_TAG_IMAGE_DESCRIPTION, EXIF_FORMAT_ASCII, text("tree"));
    addEntry(data.get(), EXIF_IFD_0, EXIF_TAG_MODEL, EXIF_FORMAT_ASCII, text("Q1"));
    // Orientation 6 as a big-endian short; the test expects it back as {0x06, 0x00}.
    addEntry(data.get(), EXIF_IFD_0, EXIF_TAG_ORIENTATION, EXIF_FORMAT_SHORT, {0x00, 0x06});
    // One rational: numerator 1, denominator 0xFA, that is 1/250.
    addEntry(data.get(), EXIF_IFD_EXIF, EXIF_TAG_EXPOSURE_TIME, EXIF_FORMAT_RATIONAL, {0, 0, 0, 1, 0, 0, 0, 0xFA});
    addEntry(data.get(), EXIF_IFD_GPS, static_cast<ExifTag>(GpsVersion), EXIF_FORMAT_BYTE, {2, 2, 0, 0});
    // Three rationals: 0x30/1, 0x0F/1 and 0x012C/0x0A, that is 48/1, 15/1 and 300/10.
    addEntry(data.get(), EXIF_IFD_GPS, static_cast<ExifTag>(GpsLatitude), EXIF_FORMAT_RATIONAL,
        {0, 0, 0, 0x30, 0, 0, 0, 1, 0, 0, 0, 0x0F, 0, 0, 0, 1, 0, 0, 0x01, 0x2C, 0, 0, 0, 0x0A});
    unsigned char* saved = nullptr;
    unsigned int size = 0;
    exif_data_save_data(data.get(), &saved, &size);
    Bytes block(saved, saved + size);
    std::free(saved);
    return block;
}

// A JPEG file of `bitmap` with an APP1 segment holding `block` right after
// its start-of-image marker.
Bytes withApp1(const Bytes& file, const Bytes& block)
{
    // A JPEG segment length counts its own two length bytes but not the marker: a 100-byte block
    // gives 102, written 0x00 0x66.
    const std::size_t length = block.size() + 2;
    const std::uint8_t marker[] = {
        0xFF, 0xE1, static_cast<std::uint8_t>(length >> 8), static_cast<std::uint8_t>(length)};
    Bytes result;
    result.reserve(file.size() + sizeof marker + block.size());
    // The first two bytes of `file` are the start-of-image marker; the new segment goes right
    // after them and the rest of the file follows.
    result.insert(result.end(), file.begin(), file.begin() + 2);
    result.insert(result.end(), std::begin(marker), std::end(marker));
    result.insert(result.end(), block.begin(), block.end());
    result.insert(result.end(), file.begin() + 2, file.end());
    return result;
}

TEST_F(PropertyItems, JpegExifEntriesBecomeItems)
{
    OwnedBitmap source(4, 3);
    const Bytes plain = encode(source.get(), jpegEncoder);
    ASSERT_FALSE(plain.empty());
    OwnedBitmap loaded;
    ASSERT_EQ(decode(withApp1(plain, cameraExifBlock()), loaded), Ok);

    struct Row {
        PROPID id;
        WORD type;
        Bytes value;
    };
    // Bytes and ASCII come back unchanged, while each short or 4-byte number of a rational has its
    // bytes reversed, so 0x00 0x06 becomes 0x06 0x00 and 0x01 0x2C becomes 0x2C 0x01.
    const Row rows[] = {
        {ImageDescription, PropertyTagTypeASCII, text("tree")},
        {EquipModel, PropertyTagTypeASCII, text("Q1")},
        {Orientation, PropertyTagTypeShort, {0x06, 0x00}},
        {ExposureTime, PropertyTagTypeRational, {0x01, 0, 0, 0, 0xFA, 0, 0, 0}},
        {GpsVersion, PropertyTagTypeByte, {0x02, 0x02, 0x00, 0x00}},
        {GpsLatitude, PropertyTagTypeRational,
            {0x30, 0, 0, 0, 0x01, 0, 0, 0, 0x0F, 0, 0, 0, 0x01, 0, 0, 0, 0x2C, 0x01, 0, 0, 0x0A, 0, 0, 0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.id);
        const ReadItem item = read(loaded.get(), row.id);
        ASSERT_EQ(item.status, Ok);
        EXPECT_EQ(item.type, row.type);
        EXPECT_EQ(item.value, row.value);
    }
}

TEST_F(PropertyItems, DamagedExifBlockLeavesThePictureReadable)
{
    OwnedBitmap source(4, 3);
    const Bytes plain = encode(source.get(), jpegEncoder);
    Bytes block = cameraExifBlock();
    // Cut to 20 bytes, so the entries run past the end of the block; decoding must still succeed
    // and give the 4-pixel-wide picture.
    block.resize(20);
    OwnedBitmap loaded;
    ASSERT_EQ(decode(withApp1(plain, block), loaded), Ok);
    UINT width = 0;
    EXPECT_EQ(GdipGetImageWidth(loaded.get(), &width), Ok);
    EXPECT_EQ(width, 4u);
}

TEST_F(PropertyItems, JpegKeepsItemsSetOnABitmap)
{
    OwnedBitmap bitmap(5, 3);
    ASSERT_EQ(set(bitmap.get(), ImageDescription, PropertyTagTypeASCII, text("conformance check")), Ok);
    ASSERT_EQ(set(bitmap.get(), Orientation, PropertyTagTypeShort, {0x08, 0x00}), Ok);
    ASSERT_EQ(set(bitmap.get(), ExposureTime, PropertyTagTypeRational, {0x01, 0, 0, 0, 0x3C, 0, 0, 0}), Ok);
    // The interface's own tags describe the file being written, not the picture.
    ASSERT_EQ(set(bitmap.get(), 0x5010, PropertyTagTypeShort, {0x4B, 0x00}), Ok);
    OwnedBitmap loaded;
    ASSERT_EQ(decode(encode(bitmap.get(), jpegEncoder), loaded), Ok);

    // Text, short and rational all survive encoding to JPEG and decoding again, with their type
    // codes.
    EXPECT_EQ(read(loaded.get(), ImageDescription).value, text("conformance check"));
    EXPECT_EQ(read(loaded.get(), ImageDescription).type, PropertyTagTypeASCII);
    EXPECT_EQ(read(loaded.get(), Orientation).value, (Bytes{0x08, 0x00}));
    EXPECT_EQ(read(loaded.get(), ExposureTime).value, (Bytes{0x01, 0, 0, 0, 0x3C, 0, 0, 0}));
    // So after the round trip the 0x5010 item set on the source bitmap is not reported.
    EXPECT_EQ(read(loaded.get(), 0x5010).status, PropertyNotFound);
}

// A clone has its own copy: changing one leaves the other as it was.
TEST_F(PropertyItems, CloneKeepsItsOwnCopy)
{
    OwnedBitmap bitmap(2, 2);
    ASSERT_EQ(set(bitmap.get(), Orientation, PropertyTagTypeShort, {0x03, 0x00}), Ok);
    GpImage* copy = nullptr;
    ASSERT_EQ(GdipCloneImage(bitmap.get(), &copy), Ok);
    // Wrapped so the clone is released at the end of the test.
    OwnedBitmap owned(static_cast<GpBitmap*>(copy));
    // Changing the source after the clone leaves the clone's value at 3, and removing the clone's
    // item below leaves the source's at 5.
    ASSERT_EQ(set(bitmap.get(), Orientation, PropertyTagTypeShort, {0x05, 0x00}), Ok);
    EXPECT_EQ(read(copy, Orientation).value, (Bytes{0x03, 0x00}));
    EXPECT_EQ(GdipRemovePropertyItem(copy, Orientation), Ok);
    EXPECT_EQ(read(bitmap.get(), Orientation).value, (Bytes{0x05, 0x00}));
}

TEST_F(PropertyItems, BmpHoldsNone)
{
    OwnedBitmap bitmap(3, 2);
    ASSERT_EQ(set(bitmap.get(), ImageDescription, PropertyTagTypeASCII, text("conformance check")), Ok);
    OwnedBitmap loaded;
    ASSERT_EQ(decode(encode(bitmap.get(), bmpEncoder), loaded), Ok);
    // A BMP round trip yields no items, even though one was set on the source.
    EXPECT_EQ(countOf(loaded.get()), 0u);
}

} // namespace
