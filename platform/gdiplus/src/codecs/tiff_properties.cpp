/*
 * Reads a TIFF page's tags into PropertyItems and writes items back as libtiff tags. Reading
 * gathers the page's directory fields and its custom values into one list, sorts it by id, adds it
 * to the items, and then follows the Exif and GPS pointers into their subdirectories. The pointers
 * are taken before any subdirectory is read, because reading one moves libtiff off the page.
 * Writing builds the Exif directory and then the GPS directory, hands back their offsets, and
 * leaves a fresh page directory current for setTiffDescriptiveTags. Item values are little-endian
 * bytes; rationals pass through floating point and come back as fractions found by continued
 * fractions.
 */
#include "codecs/tiff_properties.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace engine {

namespace {

// The item ids of the orientation and of the ICC profile, which setTiffDescriptiveTags looks up.
constexpr PROPID OrientationTag = 0x0112;
constexpr PROPID IccProfileTag = 0x8773;

using Value = std::vector<std::uint8_t>;

// Appends the low `bytes` bytes of `number`, least significant first, and drops the higher ones;
// for example 0x0102 with 2 bytes appends 02 01.
void appendLittleEndian(Value& value, std::uint64_t number, unsigned bytes)
{
    for (unsigned index = 0; index < bytes; ++index)
        value.push_back(static_cast<std::uint8_t>(number >> (8 * index)));
}

// The inverse of appendLittleEndian for up to 8 bytes; `bytes` must hold `count` readable bytes.
std::uint64_t readLittleEndian(const std::uint8_t* bytes, unsigned count)
{
    std::uint64_t number = 0;
    for (unsigned index = 0; index < count; ++index)
        number |= std::uint64_t{bytes[index]} << (8 * index);
    return number;
}

// The fraction nearest `number` with terms that fit in 32 bits, by
// continued fractions: a value read from a rational comes back as the
// rational it was (1/125 rather than 8000000/1000000000).
void appendRational(Value& value, double number, bool isSigned)
{
    // A signed term keeps its sign apart, so its magnitude must fit 31 bits; an unsigned term may
    // use all 32.
    const double limit = isSigned ? 2147483647.0 : 4294967295.0;
    const bool negative = number < 0;
    double magnitude = std::fabs(number);
    // Non-finite, out-of-range, or negative-for-unsigned numbers become 0, which is written as
    // 0/1.
    if (!std::isfinite(magnitude) || magnitude > limit || (negative && !isSigned))
        magnitude = 0;
    // The convergent seeds h(-2)=0, h(-1)=1, k(-2)=1, k(-1)=0. For 0.008 the first term 0 gives
    // 0/1, which is too far off, so the rest becomes 125 and the next term gives 1/125, close
    // enough to stop.
    double previousNumerator = 0, numerator = 1, previousDenominator = 1, denominator = 0;
    double rest = magnitude;
    for (int step = 0; step < 40; ++step) {
        const double whole = std::floor(rest);
        const double nextNumerator = whole * numerator + previousNumerator;
        const double nextDenominator = whole * denominator + previousDenominator;
        // A term that would overflow stops the loop and keeps the last convergent that fits, so
        // large or irrational inputs still give a representable fraction.
        if (nextNumerator > limit || nextDenominator > limit)
            break;
        previousNumerator = numerator;
        numerator = nextNumerator;
        previousDenominator = denominator;
        denominator = nextDenominator;
        // Floats hold about seven digits: closer than that is the fraction.
        if (std::fabs(magnitude - numerator / denominator) <= magnitude * 1e-7)
            break;
        const double fraction = rest - whole;
        // The remainder has run out: the current convergent is exact.
        if (fraction < 1e-12)
            break;
        rest = 1 / fraction;
    }
    // Keeps the output a valid fraction should no convergent have been taken.
    if (denominator == 0) {
        numerator = 0;
        denominator = 1;
    }
    // A negative numerator is written as its two's-complement 32 bits, so -1/3 becomes FFFFFFFF
    // then 3.
    const auto top = static_cast<std::int64_t>(negative ? -numerator : numerator);
    appendLittleEndian(value, static_cast<std::uint32_t>(top), 4);
    appendLittleEndian(value, static_cast<std::uint32_t>(denominator), 4);
}

// The property type a libtiff type is reported as; 0 for the 64-bit and
// directory-pointer types, which are not reported. Signed bytes and shorts
// keep their bits under the unsigned code, floating point under Undefined.
WORD propertyTypeOf(TIFFDataType type)
{
    switch (type) {
    case TIFF_BYTE:
    case TIFF_SBYTE:
        return PropertyTagTypeByte;
    case TIFF_ASCII:
        return PropertyTagTypeASCII;
    case TIFF_SHORT:
    case TIFF_SSHORT:
        return PropertyTagTypeShort;
    case TIFF_LONG:
        return PropertyTagTypeLong;
    case TIFF_RATIONAL:
        return PropertyTagTypeRational;
    case TIFF_UNDEFINED:
    case TIFF_FLOAT:
    case TIFF_DOUBLE:
        return PropertyTagTypeUndefined;
    case TIFF_SLONG:
        return PropertyTagTypeSLONG;
    case TIFF_SRATIONAL:
        return PropertyTagTypeSRational;
    default:
        return 0;
    }
}

// Turns `count` values as libtiff keeps them in memory (`storage` bytes each,
// native order) into the item's little-endian value.
bool convertValues(TIFFDataType type, int storage, const void* data, std::uint32_t count, Value& value)
{
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    for (std::uint32_t index = 0; index < count; ++index) {
        // Elements sit `storage` bytes apart; the offset is computed in size_t so it cannot
        // overflow in 32 bits.
        const std::uint8_t* element = bytes + static_cast<std::size_t>(index) * storage;
        switch (type) {
        case TIFF_RATIONAL:
        case TIFF_SRATIONAL: {
            double number = 0;
            // libtiff keeps a rational as a double or a float, depending on the field; any other
            // size drops the whole tag.
            if (storage == 8) {
                std::memcpy(&number, element, sizeof number);
            } else if (storage == 4) {
                float single = 0;
                std::memcpy(&single, element, sizeof single);
                number = single;
            } else {
                return false;
            }
            appendRational(value, number, type == TIFF_SRATIONAL);
            break;
        }
        default: {
            // Other types are copied into the low bytes of a 64-bit number and written back with
            // the same width, so storage must be 1 to 8.
            if (storage < 1 || storage > 8)
                return false;
            std::uint64_t number = 0;
            // Native order is little-endian on every target the engine builds for.
            std::memcpy(&number, element, static_cast<std::size_t>(storage));
            appendLittleEndian(value, number, static_cast<unsigned>(storage));
        }
        }
    }
    return true;
}

// A tag libtiff keeps among its custom values (every tag of the Exif and GPS
// directories, the text tags and the tags it does not know), read the way
// libtiff hands such values out.
std::optional<StoredProperty> readCustomTag(TIFF* tiff, const TIFFField* field)
{
    const std::uint32_t tag = TIFFFieldTag(field);
    const TIFFDataType type = TIFFFieldDataType(field);
    const WORD propertyType = propertyTypeOf(type);
    // DotRange is handed out as two separate numbers, unlike every other tag.
    if (propertyType == 0 || tag > 0xFFFF || tag == TIFFTAG_DOTRANGE)
        return std::nullopt;
    // The bytes per value in libtiff's memory, which is not always the size of the value in the
    // file.
    int storage = TIFFFieldSetGetSize(field);
    const void* data = nullptr;
    std::uint32_t count = 0;
    // Receives a single value that libtiff writes through the pointer. It is sized and aligned for
    // the widest value, a double.
    alignas(8) std::uint8_t single[16] = {};
    const int readCount = TIFFFieldReadCount(field);
    // Tags whose count libtiff hands out put the count before the pointer. For TIFF_VARIABLE2 the
    // count is 32 bits, otherwise it is 16 bits.
    if (TIFFFieldPassCount(field)) {
        if (readCount == TIFF_VARIABLE2) {
            std::uint32_t given = 0;
            if (!TIFFGetField(tiff, tag, &given, &data))
                return std::nullopt;
            count = given;
        } else {
            std::uint16_t given = 0;
            if (!TIFFGetField(tiff, tag, &given, &data))
                return std::nullopt;
            count = given;
        }
    } else if (type == TIFF_ASCII) {
        const char* text = nullptr;
        if (!TIFFGetField(tiff, tag, &text) || !text)
            return std::nullopt;
        data = text;
        count = static_cast<std::uint32_t>(std::strlen(text));
        storage = 1;
    } else if (readCount > 1) {
        if (!TIFFGetField(tiff, tag, &data))
            return std::nullopt;
        // libtiff keeps as many values as it would write.
        const int writeCount = TIFFFieldWriteCount(field);
        count = static_cast<std::uint32_t>(writeCount > 0 ? std::min(readCount, writeCount) : readCount);
    } else if (readCount == 1) {
        if (!TIFFGetField(tiff, tag, single))
            return std::nullopt;
        data = single;
        count = 1;
    } else {
        // A count libtiff does not hand out with the values.
        return std::nullopt;
    }
    // A missing array with values claimed is refused; a zero count with no data yields an empty
    // value.
    if (!data && count > 0)
        return std::nullopt;
    StoredProperty property{tag, propertyType, {}};
    if (type == TIFF_ASCII) {
        const auto* text = static_cast<const std::uint8_t*>(data);
        property.value.assign(text, text + count);
        // An ASCII value ends with its NUL, counted in its length.
        if (property.value.empty() || property.value.back() != 0)
            property.value.push_back(0);
        return property;
    }
    // An unexpected storage size drops the tag rather than storing wrong bytes.
    if (!convertValues(type, storage, data, count, property.value))
        return std::nullopt;
    return property;
}

void addCustomTags(TIFF* tiff, std::vector<StoredProperty>& found)
{
    // Walks libtiff's list of custom tags. A tag libtiff cannot describe is skipped, and so are
    // the Exif and GPS pointers, because readTiffProperties follows those itself.
    const int count = TIFFGetTagListCount(tiff);
    for (int index = 0; index < count; ++index) {
        const std::uint32_t tag = TIFFGetTagListEntry(tiff, index);
        const TIFFField* field = TIFFFindField(tiff, tag, TIFF_ANY);
        if (!field || tag == TIFFTAG_EXIFIFD || tag == TIFFTAG_GPSIFD)
            continue;
        if (auto property = readCustomTag(tiff, field))
            found.push_back(std::move(*property));
    }
}

StoredProperty shorts(PROPID id, std::initializer_list<std::uint16_t> numbers)
{
    // Each number is written as 2 little-endian bytes.
    StoredProperty property{id, PropertyTagTypeShort, {}};
    for (std::uint16_t number : numbers)
        appendLittleEndian(property.value, number, 2);
    return property;
}

StoredProperty longs(PROPID id, const std::uint64_t* numbers, std::uint32_t count)
{
    // Each number is cut to its low 4 bytes; callers check the range where that matters.
    StoredProperty property{id, PropertyTagTypeLong, {}};
    for (std::uint32_t index = 0; index < count; ++index)
        appendLittleEndian(property.value, numbers[index], 4);
    return property;
}

// The tags libtiff keeps in its own directory fields, each read with the
// arguments libtiff gives it.
void addDirectoryTags(TIFF* tiff, std::vector<StoredProperty>& found)
{
    // The sample count, with its default, sets how often each per-sample value is repeated. For
    // example BitsPerSample 8 with 3 samples gives 8,8,8, six bytes in all.
    std::uint16_t samples = 1;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);

    // Fields libtiff hands out as 32-bit numbers are reported as Longs; a field the page lacks
    // adds nothing.
    for (std::uint32_t tag : {TIFFTAG_SUBFILETYPE, TIFFTAG_IMAGEWIDTH, TIFFTAG_IMAGELENGTH, TIFFTAG_ROWSPERSTRIP,
             TIFFTAG_TILEWIDTH, TIFFTAG_TILELENGTH}) {
        std::uint32_t number = 0;
        if (TIFFGetField(tiff, tag, &number)) {
            const std::uint64_t wide = number;
            found.push_back(longs(tag, &wide, 1));
        }
    }
    // Fields libtiff hands out as one 16-bit number.
    for (std::uint32_t tag :
        {TIFFTAG_COMPRESSION, TIFFTAG_PHOTOMETRIC, TIFFTAG_THRESHHOLDING, TIFFTAG_FILLORDER, TIFFTAG_ORIENTATION,
            TIFFTAG_SAMPLESPERPIXEL, TIFFTAG_PLANARCONFIG, TIFFTAG_RESOLUTIONUNIT, TIFFTAG_YCBCRPOSITIONING}) {
        std::uint16_t number = 0;
        if (TIFFGetField(tiff, tag, &number))
            found.push_back(shorts(tag, {number}));
    }
    // libtiff gives one number for the tags the file stores per sample.
    for (std::uint32_t tag :
        {TIFFTAG_BITSPERSAMPLE, TIFFTAG_MINSAMPLEVALUE, TIFFTAG_MAXSAMPLEVALUE, TIFFTAG_SAMPLEFORMAT}) {
        std::uint16_t number = 0;
        if (!TIFFGetField(tiff, tag, &number))
            continue;
        StoredProperty property{tag, PropertyTagTypeShort, {}};
        for (std::uint16_t sample = 0; sample < samples; ++sample)
            appendLittleEndian(property.value, number, 2);
        found.push_back(std::move(property));
    }
    // Fields libtiff hands out as two 16-bit numbers, reported as two Shorts.
    for (std::uint32_t tag : {TIFFTAG_PAGENUMBER, TIFFTAG_HALFTONEHINTS, TIFFTAG_YCBCRSUBSAMPLING}) {
        std::uint16_t first = 0;
        std::uint16_t second = 0;
        if (TIFFGetField(tiff, tag, &first, &second))
            found.push_back(shorts(tag, {first, second}));
    }
    // Resolutions and positions come out as floats and are turned back into fractions.
    for (std::uint32_t tag : {TIFFTAG_XRESOLUTION, TIFFTAG_YRESOLUTION, TIFFTAG_XPOSITION, TIFFTAG_YPOSITION}) {
        float number = 0;
        if (TIFFGetField(tiff, tag, &number)) {
            StoredProperty property{tag, PropertyTagTypeRational, {}};
            appendRational(property.value, number, false);
            found.push_back(std::move(property));
        }
    }
    std::uint16_t extraCount = 0;
    std::uint16_t* extraTypes = nullptr;
    // ExtraSamples comes as a count and an array; an empty one adds nothing.
    if (TIFFGetField(tiff, TIFFTAG_EXTRASAMPLES, &extraCount, &extraTypes) && extraTypes && extraCount > 0) {
        StoredProperty property{TIFFTAG_EXTRASAMPLES, PropertyTagTypeShort, {}};
        for (std::uint16_t index = 0; index < extraCount; ++index)
            appendLittleEndian(property.value, extraTypes[index], 2);
        found.push_back(std::move(property));
    }
    std::uint16_t bits = 1;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &bits);
    std::uint16_t* red = nullptr;
    std::uint16_t* green = nullptr;
    std::uint16_t* blue = nullptr;
    // The colour map holds 2^bits entries per channel; the limit of 16 keeps the shift in range.
    // For 8 bits that is 256 entries each, so 1536 bytes.
    if (bits <= 16 && TIFFGetField(tiff, TIFFTAG_COLORMAP, &red, &green, &blue) && red && green && blue) {
        StoredProperty property{TIFFTAG_COLORMAP, PropertyTagTypeShort, {}};
        const std::uint32_t entries = 1u << bits;
        for (const std::uint16_t* channel : {red, green, blue}) {
            for (std::uint32_t index = 0; index < entries; ++index)
                appendLittleEndian(property.value, channel[index], 2);
        }
        found.push_back(std::move(property));
    }
    // Strips and tiles share libtiff's arrays: each page reports the pair it
    // is stored in. Offsets past 32 bits (BigTIFF) have no Long to hold them.
    const bool tiled = TIFFIsTiled(tiff) != 0;
    // How many offsets and byte counts libtiff's arrays hold for this page.
    const std::uint32_t pieces = tiled ? TIFFNumberOfTiles(tiff) : TIFFNumberOfStrips(tiff);
    const std::uint32_t offsetsTag = tiled ? TIFFTAG_TILEOFFSETS : TIFFTAG_STRIPOFFSETS;
    const std::uint32_t countsTag = tiled ? TIFFTAG_TILEBYTECOUNTS : TIFFTAG_STRIPBYTECOUNTS;
    for (std::uint32_t tag : {offsetsTag, countsTag}) {
        std::uint64_t* numbers = nullptr;
        if (!TIFFGetField(tiff, tag, &numbers) || !numbers || pieces == 0)
            continue;
        // The tag is reported only when every entry fits a Long; otherwise the whole tag is left
        // out.
        if (std::all_of(numbers, numbers + pieces,
                [](std::uint64_t number) { return number <= std::numeric_limits<std::uint32_t>::max(); }))
            found.push_back(longs(tag, numbers, pieces));
    }
}

// Takes the list by value and sorts it by id. The sort is stable, so items with the same id keep
// the order they were found in: directory fields come before custom values.
void addInOrder(std::vector<StoredProperty> found, PropertyItems& items)
{
    std::stable_sort(found.begin(), found.end(),
        [](const StoredProperty& left, const StoredProperty& right) { return left.id < right.id; });
    for (StoredProperty& property : found)
        items.set(std::move(property));
}

// The tags of the directory at `offset`, read by `readDirectory`.
void addSubdirectory(TIFF* tiff, std::uint64_t offset, int (*readDirectory)(TIFF*, toff_t), PropertyItems& items)
{
    // An offset of 0 means the page has no such directory. When reading fails, nothing is added.
    // On success libtiff is left on the subdirectory.
    if (offset == 0 || !readDirectory(tiff, offset))
        return;
    std::vector<StoredProperty> found;
    addCustomTags(tiff, found);
    addInOrder(std::move(found), items);
}

// Writing.

bool inExifDirectory(PROPID id)
{
    // Two single ids and three ranges select the items written to the Exif directory.
    return id == 0x829A || id == 0x829D || (id >= 0x8822 && id <= 0x8832) || (id >= 0x9000 && id <= 0x92FF) ||
        (id >= 0xA000 && id <= 0xA4FF);
}

bool inGpsDirectory(PROPID id)
{
    // GPS ids are the small numbers 0 through 0x1F.
    return id <= 0x001F;
}

// The item's elements as libtiff takes them: `storage` bytes each, native
// order, rationals as floating point.
bool libraryValues(const StoredProperty& property, TIFFDataType type, int storage, std::vector<std::uint8_t>& values)
{
    // The item's length must be a whole number of its elements, or nothing is converted.
    const std::size_t element = PropertyItems::elementBytes(property.type);
    if (element == 0 || property.value.size() % element != 0)
        return false;
    const std::size_t count = property.value.size() / element;
    values.assign(count * static_cast<std::size_t>(storage), 0);
    for (std::size_t index = 0; index < count; ++index) {
        const std::uint8_t* source = property.value.data() + index * element;
        std::uint8_t* target = values.data() + index * static_cast<std::size_t>(storage);
        if (type == TIFF_RATIONAL || type == TIFF_SRATIONAL) {
            // A rational item becomes numerator divided by denominator; a zero denominator refuses
            // the item. For example 1/125 becomes 0.008.
            const std::uint64_t top = readLittleEndian(source, 4);
            const std::uint64_t bottom = readLittleEndian(source + 4, 4);
            if (bottom == 0)
                return false;
            // For signed rationals both 32-bit halves are reinterpreted as signed before dividing.
            const double number = type == TIFF_SRATIONAL
                ? static_cast<double>(static_cast<std::int32_t>(top)) / static_cast<std::int32_t>(bottom)
                : static_cast<double>(top) / static_cast<double>(bottom);
            if (storage == 8) {
                std::memcpy(target, &number, sizeof number);
            } else if (storage == 4) {
                const auto single = static_cast<float>(number);
                std::memcpy(target, &single, sizeof single);
            } else {
                return false;
            }
        } else {
            // Other values must already have libtiff's width; a Short item needs a storage of 2.
            if (static_cast<std::size_t>(storage) != element)
                return false;
            std::memcpy(target, source, element);
        }
    }
    return true;
}

// Sets one item on a custom directory when libtiff knows its tag with the
// item's type and count; anything else is skipped, never set wrongly.
bool setCustomTag(TIFF* tiff, const StoredProperty& property, bool& set)
{
    // Returns false only when libtiff refuses a value it was given; `set` tells whether a value
    // was handed over.
    set = false;
    const TIFFField* field = TIFFFindField(tiff, property.id, TIFF_ANY);
    // Tags libtiff does not know, or knows only as anonymous, are skipped.
    if (!field || TIFFFieldIsAnonymous(field))
        return true;
    const TIFFDataType type = TIFFFieldDataType(field);
    // The property type codes are the format's own type numbers.
    if (static_cast<WORD>(type) != property.type || property.type == 0)
        return true;
    const std::size_t element = PropertyItems::elementBytes(property.type);
    // Empty or ragged values are skipped.
    if (element == 0 || property.value.empty() || property.value.size() % element != 0)
        return true;
    const std::size_t count = property.value.size() / element;
    if (type == TIFF_ASCII) {
        // Text is cut at its first NUL.
        const std::string text(
            property.value.begin(), std::find(property.value.begin(), property.value.end(), std::uint8_t{0}));
        set = true;
        return TIFFSetField(tiff, property.id, text.c_str()) == 1;
    }
    const int storage = TIFFFieldSetGetSize(field);
    std::vector<std::uint8_t> values;
    if (storage <= 0 || !libraryValues(property, type, storage, values))
        return true;
    const int readCount = TIFFFieldReadCount(field);
    // For counted tags the count goes first, as 32 bits for TIFF_VARIABLE2 and otherwise as an
    // int.
    if (TIFFFieldPassCount(field)) {
        set = true;
        if (readCount == TIFF_VARIABLE2)
            return TIFFSetField(tiff, property.id, static_cast<std::uint32_t>(count), values.data()) == 1;
        // More than 65535 values do not fit a 16-bit count, so the item is skipped.
        if (count > std::numeric_limits<std::uint16_t>::max())
            return set = false, true;
        return TIFFSetField(tiff, property.id, static_cast<int>(count), values.data()) == 1;
    }
    if (readCount > 1) {
        // A fixed-count tag is set only when the item has exactly that many values.
        if (count != static_cast<std::size_t>(readCount))
            return true;
        set = true;
        return TIFFSetField(tiff, property.id, values.data()) == 1;
    }
    if (readCount != 1 || count != 1)
        return true;
    set = true;
    // One value goes by value, with the promotions of a variadic call.
    switch (type) {
    case TIFF_BYTE:
    case TIFF_SBYTE:
    case TIFF_UNDEFINED:
        return TIFFSetField(tiff, property.id, static_cast<int>(values[0])) == 1;
    case TIFF_SHORT:
    case TIFF_SSHORT:
        // A Short is read back from the native bytes, which are little-endian on every target, as
        // convertValues notes.
        return TIFFSetField(tiff, property.id, static_cast<int>(readLittleEndian(values.data(), 2))) == 1;
    case TIFF_LONG:
    case TIFF_SLONG:
        return TIFFSetField(tiff, property.id, static_cast<std::uint32_t>(readLittleEndian(values.data(), 4))) == 1;
    case TIFF_RATIONAL:
    case TIFF_SRATIONAL: {
        double number = 0;
        if (storage == 8) {
            std::memcpy(&number, values.data(), sizeof number);
        } else {
            float single = 0;
            std::memcpy(&single, values.data(), sizeof single);
            number = single;
        }
        return TIFFSetField(tiff, property.id, number) == 1;
    }
    default:
        set = false;
        return true;
    }
}

// Writes the items `belongs` picks as the custom directory `create` begins;
// `offset` stays 0 when none of them is one libtiff can write.
bool writeSubdirectory(
    TIFF* tiff, const PropertyItems& items, bool (*belongs)(PROPID), int (*create)(TIFF*), std::uint64_t& offset)
{
    // Reset first, so a caller sees 0 for any directory that is not written.
    offset = 0;
    const auto picked = std::count_if(
        items.items().begin(), items.items().end(), [belongs](const StoredProperty& p) { return belongs(p.id); });
    // With no item picked, no directory is created, and libtiff stays where it is.
    if (picked == 0)
        return true;
    // libtiff's create calls return 0 on success.
    if (create(tiff) != 0)
        return false;
    bool any = false;
    for (const StoredProperty& property : items.items()) {
        if (!belongs(property.id))
            continue;
        bool set = false;
        if (!setCustomTag(tiff, property, set))
            return false;
        any = any || set;
    }
    // The custom directory is written only when at least one value was set. libtiff stores where
    // it went in `offset`.
    if (any && !TIFFWriteCustomDirectory(tiff, &offset))
        return false;
    // Back to a page directory with the page's own tags; the custom one's
    // values are released first.
    TIFFFreeDirectory(tiff);
    return TIFFCreateDirectory(tiff) == 0;
}

bool exifTag(PROPID id)
{
    // Like inExifDirectory, except that the id 0xA005 is never written into the Exif directory.
    return inExifDirectory(id) && id != 0xA005;
}

} // namespace

void readTiffProperties(TIFF* tiff, PropertyItems& items)
{
    // Page fields come before custom values, so stable sorting keeps that order among equal ids.
    std::vector<StoredProperty> found;
    addDirectoryTags(tiff, found);
    addCustomTags(tiff, found);
    // The pointers are read before the page's directory is left.
    std::uint64_t exifOffset = 0;
    std::uint64_t gpsOffset = 0;
    // A pointer the page lacks leaves its offset at 0, and addSubdirectory then does nothing.
    TIFFGetField(tiff, TIFFTAG_EXIFIFD, &exifOffset);
    TIFFGetField(tiff, TIFFTAG_GPSIFD, &gpsOffset);
    addInOrder(std::move(found), items);
    // The GPS directory is read after the Exif one from its own saved offset, so leaving the page
    // does not lose it.
    addSubdirectory(tiff, exifOffset, TIFFReadEXIFDirectory, items);
    addSubdirectory(tiff, gpsOffset, TIFFReadGPSDirectory, items);
}

bool writeTiffSubdirectories(
    TIFF* tiff, const PropertyItems& items, std::uint64_t& exifOffset, std::uint64_t& gpsOffset)
{
    // Exif is written before GPS, and the first failure stops the rest.
    return writeSubdirectory(tiff, items, exifTag, TIFFCreateEXIFDirectory, exifOffset) &&
        writeSubdirectory(tiff, items, inGpsDirectory, TIFFCreateGPSDirectory, gpsOffset);
}

bool setTiffDescriptiveTags(TIFF* tiff, const PropertyItems& items)
{
    // A text item is set only when its type is ASCII, cut at its first NUL; missing items are
    // skipped.
    static constexpr PROPID textTags[] = {TIFFTAG_DOCUMENTNAME, TIFFTAG_IMAGEDESCRIPTION, TIFFTAG_MAKE, TIFFTAG_MODEL,
        TIFFTAG_PAGENAME, TIFFTAG_SOFTWARE, TIFFTAG_DATETIME, TIFFTAG_ARTIST, TIFFTAG_HOSTCOMPUTER, TIFFTAG_COPYRIGHT};
    for (PROPID tag : textTags) {
        const StoredProperty* property = items.find(tag);
        if (!property || property->type != PropertyTagTypeASCII)
            continue;
        const std::string text(
            property->value.begin(), std::find(property->value.begin(), property->value.end(), std::uint8_t{0}));
        if (!TIFFSetField(tiff, tag, text.c_str()))
            return false;
    }
    // Orientation is always set. It defaults to top-left when the item is missing, not a single
    // Short, or outside top-left to left-bottom; a stored 9 becomes top-left.
    std::uint16_t orientation = ORIENTATION_TOPLEFT;
    if (const StoredProperty* property = items.find(OrientationTag);
        property && property->type == PropertyTagTypeShort && property->value.size() == 2) {
        const auto given = static_cast<std::uint16_t>(readLittleEndian(property->value.data(), 2));
        if (given >= ORIENTATION_TOPLEFT && given <= ORIENTATION_LEFTBOT)
            orientation = given;
    }
    if (!TIFFSetField(tiff, TIFFTAG_ORIENTATION, orientation))
        return false;
    // The profile is copied as raw bytes whatever its item type, when it is non-empty and its size
    // fits the 32-bit count libtiff takes.
    if (const StoredProperty* profile = items.find(IccProfileTag);
        profile && !profile->value.empty() && profile->value.size() <= std::numeric_limits<std::uint32_t>::max()) {
        if (!TIFFSetField(
                tiff, TIFFTAG_ICCPROFILE, static_cast<std::uint32_t>(profile->value.size()), profile->value.data()))
            return false;
    }
    return true;
}

} // namespace engine
