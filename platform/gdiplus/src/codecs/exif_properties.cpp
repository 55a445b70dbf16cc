#include "codecs/exif_properties.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <libexif/exif-data.h>

namespace engine {

namespace {

constexpr std::array<std::uint8_t, 6> ExifHeader = {'E', 'x', 'i', 'f', 0, 0};
// An APP1 segment's length field counts itself (2 bytes) in 16 bits.
constexpr std::size_t MaximumSegmentPayload = 65533;

struct DataRelease {
    void operator()(ExifData* data) const { exif_data_unref(data); }
};
struct EntryRelease {
    void operator()(ExifEntry* entry) const { exif_entry_unref(entry); }
};
struct MemoryRelease {
    void operator()(ExifMem* memory) const { exif_mem_unref(memory); }
};
struct BufferRelease {
    void operator()(unsigned char* buffer) const { std::free(buffer); }
};
using DataOwner = std::unique_ptr<ExifData, DataRelease>;
using EntryOwner = std::unique_ptr<ExifEntry, EntryRelease>;
using MemoryOwner = std::unique_ptr<ExifMem, MemoryRelease>;
using BufferOwner = std::unique_ptr<unsigned char, BufferRelease>;

// The property type an entry's format becomes. The interface has no signed
// byte or short, nor floating point: those keep their bits under the nearest
// unsigned or untyped code.
WORD propertyTypeOf(ExifFormat format)
{
    switch (format) {
    case EXIF_FORMAT_BYTE:
    case EXIF_FORMAT_SBYTE:
        return PropertyTagTypeByte;
    case EXIF_FORMAT_ASCII:
        return PropertyTagTypeASCII;
    case EXIF_FORMAT_SHORT:
    case EXIF_FORMAT_SSHORT:
        return PropertyTagTypeShort;
    case EXIF_FORMAT_LONG:
        return PropertyTagTypeLong;
    case EXIF_FORMAT_RATIONAL:
        return PropertyTagTypeRational;
    case EXIF_FORMAT_SLONG:
        return PropertyTagTypeSLONG;
    case EXIF_FORMAT_SRATIONAL:
        return PropertyTagTypeSRational;
    default:
        return PropertyTagTypeUndefined;
    }
}

// The bytes of one number inside an element whose order the block's byte
// order decides: rationals are two 32-bit numbers.
std::size_t orderedUnit(ExifFormat format)
{
    switch (format) {
    case EXIF_FORMAT_SHORT:
    case EXIF_FORMAT_SSHORT:
        return 2;
    case EXIF_FORMAT_LONG:
    case EXIF_FORMAT_SLONG:
    case EXIF_FORMAT_RATIONAL:
    case EXIF_FORMAT_SRATIONAL:
    case EXIF_FORMAT_FLOAT:
        return 4;
    case EXIF_FORMAT_DOUBLE:
        return 8;
    default:
        return 1;
    }
}

void addEntry(const ExifEntry& entry, ExifByteOrder order, PropertyItems& items)
{
    const std::size_t elementSize = exif_format_get_size(entry.format);
    if (elementSize == 0 || !entry.data)
        return;
    // libexif keeps at least components × element bytes; anything past them
    // is not part of the value.
    const std::size_t length =
        std::min<std::size_t>(entry.size, entry.components * elementSize) / elementSize * elementSize;
    StoredProperty property{static_cast<PROPID>(entry.tag), propertyTypeOf(entry.format),
        std::vector<std::uint8_t>(entry.data, entry.data + length)};
    const std::size_t unit = orderedUnit(entry.format);
    if (order == EXIF_BYTE_ORDER_MOTOROLA && unit > 1) {
        for (std::size_t offset = 0; offset + unit <= length; offset += unit)
            std::reverse(property.value.begin() + offset, property.value.begin() + offset + unit);
    }
    items.set(std::move(property));
}

// Whether a tag belongs in the Exif directory rather than the main one.
bool inExifDirectory(PROPID id)
{
    return id == 0x829A || id == 0x829D || (id >= 0x8822 && id <= 0x8832) || (id >= 0x9000 && id <= 0x92FF) ||
        (id >= 0xA000 && id <= 0xA4FF);
}

// Tags an Exif block of a new file must not carry: the pointers libexif
// writes itself, the layout of pixels the block does not describe, and the
// interface's own tags.
bool leftOut(PROPID id)
{
    static constexpr PROPID layoutTags[] = {0x00FE, 0x00FF, 0x0100, 0x0101, 0x0102, 0x0103, 0x0106, 0x0111, 0x0115,
        0x0116, 0x0117, 0x011C, 0x0140, 0x0142, 0x0143, 0x0144, 0x0145, 0x0201, 0x0202, 0x8769, 0x8825, 0xA005};
    return (id >= 0x5000 && id <= 0x5FFF) ||
        std::find(std::begin(layoutTags), std::end(layoutTags), id) != std::end(layoutTags);
}

// The items the interface gives an embedded thumbnail's description: its
// directory's tags under ids of their own, so they never collide with the
// main picture's.
struct ThumbnailTag {
    PROPID directoryTag;
    PROPID itemId;
};
constexpr ThumbnailTag ThumbnailTags[] = {
    {0x0100, 0x5020}, // ThumbnailImageWidth
    {0x0101, 0x5021}, // ThumbnailImageHeight
    {0x0103, 0x5023}, // ThumbnailCompression
    {0x011A, 0x502D}, // ThumbnailResolutionX
    {0x011B, 0x502E}, // ThumbnailResolutionY
    {0x0128, 0x5030}, // ThumbnailResolutionUnit
};
constexpr PROPID ThumbnailFormatId = 0x5012;
constexpr PROPID ThumbnailDataId = 0x501B;
// ThumbnailFormat's value for a thumbnail stored as a JPEG stream, the only
// kind libexif keeps.
constexpr std::uint32_t ThumbnailFormatJpeg = 1;

// Adds the thumbnail the block carries, if any: its JPEG stream, its format,
// and the entries of its directory that describe it. The directory's
// pointer to the stream is left out: the data item holds the stream itself.
void addThumbnail(const ExifData& data, ExifByteOrder order, PropertyItems& items)
{
    if (!data.data || data.size == 0)
        return;
    items.set(StoredProperty{
        ThumbnailDataId, PropertyTagTypeByte, std::vector<std::uint8_t>(data.data, data.data + data.size)});
    // Property values are little-endian.
    items.set(StoredProperty{ThumbnailFormatId, PropertyTagTypeLong,
        {static_cast<std::uint8_t>(ThumbnailFormatJpeg), static_cast<std::uint8_t>(ThumbnailFormatJpeg >> 8),
            static_cast<std::uint8_t>(ThumbnailFormatJpeg >> 16),
            static_cast<std::uint8_t>(ThumbnailFormatJpeg >> 24)}});
    const ExifContent* content = data.ifd[EXIF_IFD_1];
    if (!content)
        return;
    for (const ThumbnailTag& tag : ThumbnailTags) {
        for (unsigned int index = 0; index < content->count; ++index) {
            const ExifEntry* entry = content->entries[index];
            if (!entry || static_cast<PROPID>(entry->tag) != tag.directoryTag)
                continue;
            PropertyItems single;
            addEntry(*entry, order, single);
            if (const StoredProperty* found = single.find(tag.directoryTag)) {
                StoredProperty renamed = *found;
                renamed.id = tag.itemId;
                items.set(std::move(renamed));
            }
        }
    }
}

ExifIfd directoryOf(PROPID id)
{
    if (id <= 0x001F)
        return EXIF_IFD_GPS;
    return inExifDirectory(id) ? EXIF_IFD_EXIF : EXIF_IFD_0;
}

} // namespace

void readExifProperties(std::span<const std::uint8_t> block, PropertyItems& items)
{
    if (block.size() <= ExifHeader.size() || !std::equal(ExifHeader.begin(), ExifHeader.end(), block.begin()))
        return;
    DataOwner data(exif_data_new());
    if (!data)
        return;
    clearExifOptions(data.get());
    exif_data_load_data(data.get(), block.data(), static_cast<unsigned int>(block.size()));
    const ExifByteOrder order = exif_data_get_byte_order(data.get());
    for (ExifIfd directory : {EXIF_IFD_0, EXIF_IFD_EXIF, EXIF_IFD_GPS}) {
        const ExifContent* content = data->ifd[directory];
        if (!content)
            continue;
        for (unsigned int index = 0; index < content->count; ++index) {
            if (content->entries[index])
                addEntry(*content->entries[index], order, items);
        }
    }
    addThumbnail(*data, order, items);
}

void writeExifBlock(const PropertyItems& items, std::vector<std::uint8_t>& block)
{
    block.clear();
    MemoryOwner memory(exif_mem_new_default());
    DataOwner data(memory ? exif_data_new_mem(memory.get()) : nullptr);
    if (!data)
        return;
    clearExifOptions(data.get());
    exif_data_set_byte_order(data.get(), EXIF_BYTE_ORDER_INTEL);
    bool any = false;
    for (const StoredProperty& property : items.items()) {
        if (leftOut(property.id) || property.id > 0xFFFF)
            continue;
        const std::size_t elementSize = PropertyItems::elementBytes(property.type);
        EntryOwner entry(exif_entry_new_mem(memory.get()));
        if (!entry || elementSize == 0)
            continue;
        // Property values are little-endian, the Intel byte order of the block.
        auto* value = static_cast<unsigned char*>(
            exif_mem_alloc(memory.get(), std::max<ExifLong>(1, static_cast<ExifLong>(property.value.size()))));
        if (!value)
            return;
        if (!property.value.empty())
            std::memcpy(value, property.value.data(), property.value.size());
        entry->tag = static_cast<ExifTag>(property.id);
        entry->format = static_cast<ExifFormat>(property.type);
        entry->components = property.value.size() / elementSize;
        entry->data = value;
        entry->size = static_cast<unsigned int>(property.value.size());
        exif_content_add_entry(data->ifd[directoryOf(property.id)], entry.get());
        any = true;
    }
    if (!any)
        return;
    unsigned char* saved = nullptr;
    unsigned int savedSize = 0;
    exif_data_save_data(data.get(), &saved, &savedSize);
    BufferOwner owner(saved);
    if (saved && savedSize > ExifHeader.size() && savedSize <= MaximumSegmentPayload)
        block.assign(saved, saved + savedSize);
}

void clearExifOptions(ExifData* data)
{
    // The options are single bits, the highest the one about maker notes.
    for (unsigned option = EXIF_DATA_OPTION_IGNORE_UNKNOWN_TAGS; option <= EXIF_DATA_OPTION_DONT_CHANGE_MAKER_NOTE;
         option <<= 1)
        exif_data_unset_option(data, static_cast<ExifDataOption>(option));
}

} // namespace engine
