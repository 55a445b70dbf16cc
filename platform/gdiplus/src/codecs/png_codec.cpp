#include "codecs/png_codec.h"

#include "codecs/colour_management.h"
#include "core/checked_size.h"
#include "core/failure.h"
#include "image/bitmap.h"
#include "image/image_format_ids.h"

#include <png.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace engine {

namespace {

constexpr GpStatus Undecodable = OutOfMemory;

// Property tags a PNG file's chunks map to.
constexpr PROPID GammaTag = 0x0301;
constexpr PROPID WhitePointTag = 0x013E;
constexpr PROPID PrimaryChromaticitiesTag = 0x013F;
constexpr PROPID SrgbRenderingIntentTag = 0x0303;
constexpr PROPID PixelUnitTag = 0x5110;
constexpr PROPID PixelPerUnitXTag = 0x5111;
constexpr PROPID PixelPerUnitYTag = 0x5112;

// The text keywords the PNG format defines whose meaning a property tag
// shares.
struct TextTag {
    const char* keyword;
    PROPID tag;
};
constexpr TextTag textTags[] = {
    {"Title", 0x0320},
    {"Author", 0x013B},
    {"Description", 0x010E},
    {"Copyright", 0x8298},
    {"Software", 0x0131},
};

constexpr double MetresPerInch = 0.0254;

// Ancillary chunks are held in memory whole (an ICC profile or a text
// inflated from its compressed form); these bound what a file can make the
// reader hold, whatever it declares.
constexpr png_alloc_size_t LargestAncillaryChunk = 32u << 20;
constexpr png_uint_32 MostAncillaryChunks = 1000;

// Errors end the step running, without a word on the standard error.
[[noreturn]] void stop(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

// Warnings (a corrupt but readable chunk) are not errors; stay silent.
void silence(png_structp, png_const_charp)
{
}

// The reading side of libpng over bytes in memory. libpng reports errors
// by calling the error function, which must not return: it jumps back to
// the setjmp of the step running. The steps below hold only plain data
// between their setjmp and the library calls, so the jump skips no
// destructor.
struct PngReader {
    png_structp png = nullptr;
    png_infop info = nullptr;
    std::span<const std::uint8_t> file;
    std::size_t position = 0;

    explicit PngReader(std::span<const std::uint8_t> bytes) : file(bytes)
    {
        png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, stop, silence);
        if (png)
            info = png_create_info_struct(png);
        if (info) {
            png_set_read_fn(png, this, readBytes);
            // The sizes the format allows; the picture's size is judged
            // against the data present before anything is allocated.
            png_set_user_limits(png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
            png_set_chunk_malloc_max(png, LargestAncillaryChunk);
            png_set_chunk_cache_max(png, MostAncillaryChunks);
        }
    }
    ~PngReader() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
    PngReader(const PngReader&) = delete;
    PngReader& operator=(const PngReader&) = delete;

    // A file that ends early is an error: libpng stops there, having read
    // only what the file holds.
    static void readBytes(png_structp png, png_bytep target, png_size_t count)
    {
        auto* reader = static_cast<PngReader*>(png_get_io_ptr(png));
        if (count > reader->file.size() - reader->position)
            png_error(png, "truncated");
        std::memcpy(target, reader->file.data() + reader->position, count);
        reader->position += count;
    }
};

// What the header says and how its pixels reach the bitmap.
struct DecodePlan {
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    std::uint64_t fileBitsPerPixel = 0;
    PixelFormat format = PixelFormat24bppRGB;
    // A 2-bit palette file: the engine has no 2-bit format, so its indices
    // are widened to 4 bits after reading.
    bool twoBitIndices = false;
    int passes = 1;
    png_size_t libraryRowBytes = 0;
};

PixelFormat indexedFormat(int bitDepth)
{
    switch (bitDepth) {
    case 1:
        return PixelFormat1bppIndexed;
    case 8:
        return PixelFormat8bppIndexed;
    default: // 2 and 4
        return PixelFormat4bppIndexed;
    }
}

// Reads the header and sets the transforms giving the plan's format: a
// palette file's indices as they are; 16-bit colour as little-endian B, G,
// R (and A); everything else as 8-bit B, G, R (and A), grey widened and
// low depths expanded, a tRNS colour becoming alpha.
bool readHeader(PngReader& reader, DecodePlan& plan)
{
    png_structp png = reader.png;
    png_infop info = reader.info;
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_read_info(png, info);
    plan.width = png_get_image_width(png, info);
    plan.height = png_get_image_height(png, info);
    const int bitDepth = png_get_bit_depth(png, info);
    const int colourType = png_get_color_type(png, info);
    plan.fileBitsPerPixel = std::uint64_t(bitDepth) * png_get_channels(png, info);
    const bool transparentColour = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    // A profile describes the samples as stored; gamma applied first would
    // be applied twice once the profile is.
    if (!png_get_valid(png, info, PNG_INFO_iCCP))
        png_set_alpha_mode(png, PNG_ALPHA_PNG, PNG_DEFAULT_sRGB);

    if (colourType == PNG_COLOR_TYPE_PALETTE) {
        plan.format = indexedFormat(bitDepth);
        plan.twoBitIndices = bitDepth == 2;
    } else {
        const bool alpha = (colourType & PNG_COLOR_MASK_ALPHA) || transparentColour;
        const bool deep = bitDepth == 16 && (colourType & PNG_COLOR_MASK_COLOR);
        if (transparentColour)
            png_set_tRNS_to_alpha(png);
        if (bitDepth < 8)
            png_set_expand_gray_1_2_4_to_8(png);
        if (!(colourType & PNG_COLOR_MASK_COLOR))
            png_set_gray_to_rgb(png);
        if (deep) {
            png_set_swap(png);
            plan.format = alpha ? PixelFormat64bppARGB : PixelFormat48bppRGB;
        } else {
            png_set_scale_16(png);
            plan.format = alpha ? PixelFormat32bppARGB : PixelFormat24bppRGB;
        }
        png_set_bgr(png);
    }
    plan.passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    plan.libraryRowBytes = png_get_rowbytes(png, info);
    const std::uint64_t expected =
        plan.twoBitIndices ? (std::uint64_t{plan.width} * 2 + 7) / 8 : pixelFormat(plan.format).pixelBytes(plan.width);
    return plan.libraryRowBytes == expected;
}

// Reads every pass into `rows(y)`, a row of libraryRowBytes bytes. An
// interlaced pass writes only its own pixels of a row, so those rows must
// keep what they hold.
template <typename RowOf> bool readPasses(PngReader& reader, const DecodePlan& plan, RowOf rows)
{
    if (setjmp(png_jmpbuf(reader.png)))
        return false;
    for (int pass = 0; pass < plan.passes; ++pass) {
        for (png_uint_32 y = 0; y < plan.height; ++y)
            png_read_row(reader.png, rows(static_cast<int>(y), pass), nullptr);
    }
    return true;
}

bool readRows(PngReader& reader, const DecodePlan& plan, PixelSurface& surface)
{
    return readPasses(reader, plan,
        [&](int y, int) { return plan.passes > 1 ? surface.writableRow(y).data() : surface.overwriteRow(y).data(); });
}

// A 2-bit palette file read whole into `indices` (packed as the file packs
// them), then each pixel's index put in a 4-bit nibble, leftmost pixel in
// the high nibble.
bool readTwoBitRows(
    PngReader& reader, const DecodePlan& plan, std::vector<std::uint8_t>& indices, PixelSurface& surface)
{
    const bool read = readPasses(
        reader, plan, [&](int y, int) { return indices.data() + static_cast<std::size_t>(y) * plan.libraryRowBytes; });
    if (!read)
        return false;
    for (png_uint_32 y = 0; y < plan.height; ++y) {
        const std::uint8_t* source = indices.data() + static_cast<std::size_t>(y) * plan.libraryRowBytes;
        std::span<std::uint8_t> target = surface.overwriteRow(static_cast<int>(y));
        std::fill(target.begin(), target.end(), 0);
        for (png_uint_32 x = 0; x < plan.width; ++x) {
            const unsigned index = (source[x / 4] >> (6 - 2 * (x % 4))) & 0x3;
            target[x / 2] |= static_cast<std::uint8_t>(x % 2 ? index : index << 4);
        }
    }
    return true;
}

// The chunks after the image data (texts, mostly). A damaged tail leaves
// the picture whole, so its failure is not the decoder's.
void readEnd(PngReader& reader)
{
    if (setjmp(png_jmpbuf(reader.png)))
        return;
    png_read_end(reader.png, reader.info);
}

// The bytes of image data the file's IDAT chunks hold, as far as the file
// goes.
std::uint64_t compressedBytes(std::span<const std::uint8_t> file)
{
    constexpr std::size_t SignatureBytes = 8;
    std::uint64_t total = 0;
    std::size_t at = SignatureBytes;
    while (at < file.size() && file.size() - at >= 8) {
        const std::uint64_t length = std::uint64_t{file[at]} << 24 | std::uint64_t{file[at + 1]} << 16 |
            std::uint64_t{file[at + 2]} << 8 | file[at + 3];
        const bool data = std::memcmp(file.data() + at + 4, "IDAT", 4) == 0;
        const std::uint64_t present = std::min<std::uint64_t>(length, file.size() - at - 8);
        if (data)
            total += present;
        if (std::memcmp(file.data() + at + 4, "IEND", 4) == 0 || present < length || file.size() - at - 8 - present < 4)
            break;
        at += static_cast<std::size_t>(8 + length + 4);
    }
    return total;
}

// Deflate cannot produce more than 1032 bytes per byte of compressed data
// (a 258-byte match coded in two bits), so a file whose image data is
// shorter than its pixels' bytes divided by that cannot hold its picture.
// Refusing such a file from its header keeps a small file that declares a
// huge picture from costing more than its bytes: nothing is allocated.
bool couldHoldPicture(
    std::span<const std::uint8_t> file, std::uint64_t width, std::uint64_t height, std::uint64_t bitsPerPixel)
{
    constexpr std::uint64_t DeflateLargestRatio = 1032;
    const auto bits = checkedMultiply(width * bitsPerPixel, height);
    return bits && compressedBytes(file) >= *bits / 8 / DeflateLargestRatio;
}

// The file's palette, with the alpha of its tRNS entries. Entries past
// what a pixel of the depth can index are dropped.
Palette filePalette(PngReader& reader, const PixelFormatDescriptor& format)
{
    Palette palette;
    png_colorp colours = nullptr;
    int count = 0;
    if (!png_get_PLTE(reader.png, reader.info, &colours, &count))
        return palette;
    png_bytep alphas = nullptr;
    int alphaCount = 0;
    png_color_16p unused = nullptr;
    if (!png_get_tRNS(reader.png, reader.info, &alphas, &alphaCount, &unused))
        alphaCount = 0;
    count = std::min(count, 1 << format.bitsPerPixel());
    for (int index = 0; index < count; ++index) {
        const ARGB alpha = index < alphaCount ? alphas[index] : 0xFF;
        if (alpha != 0xFF)
            palette.flags |= PaletteFlagsHasAlpha;
        palette.entries.push_back(
            alpha << 24 | ARGB{colours[index].red} << 16 | ARGB{colours[index].green} << 8 | colours[index].blue);
    }
    return palette;
}

void appendLittleEndian(std::vector<std::uint8_t>& bytes, std::uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        bytes.push_back(static_cast<std::uint8_t>(value >> shift));
}

StoredProperty rationals(PROPID id, std::initializer_list<std::uint32_t> numeratorsAndDenominators)
{
    StoredProperty property{id, PropertyTagTypeRational, {}};
    for (std::uint32_t value : numeratorsAndDenominators)
        appendLittleEndian(property.value, value);
    return property;
}

StoredProperty ascii(PROPID id, const std::string& text)
{
    StoredProperty property{id, PropertyTagTypeASCII, {text.begin(), text.end()}};
    property.value.push_back(0);
    return property;
}

// Latin-1 text (tEXt and zTXt chunks) as UTF-8.
std::string latin1ToUtf8(const char* text, std::size_t length)
{
    std::string result;
    for (std::size_t at = 0; at < length; ++at) {
        const auto byte = static_cast<unsigned char>(text[at]);
        if (byte < 0x80) {
            result.push_back(static_cast<char>(byte));
        } else {
            result.push_back(static_cast<char>(0xC0 | byte >> 6));
            result.push_back(static_cast<char>(0x80 | (byte & 0x3F)));
        }
    }
    return result;
}

void readProperties(PngReader& reader, PropertyItems& properties)
{
    png_structp png = reader.png;
    png_infop info = reader.info;
    constexpr std::uint32_t FixedPointUnit = 100000;
    if (png_fixed_point gamma = 0; png_get_gAMA_fixed(png, info, &gamma) && gamma > 0)
        properties.set(rationals(GammaTag, {FixedPointUnit, static_cast<std::uint32_t>(gamma)}));
    png_fixed_point white[2]{}, red[2]{}, green[2]{}, blue[2]{};
    if (png_get_cHRM_fixed(
            png, info, &white[0], &white[1], &red[0], &red[1], &green[0], &green[1], &blue[0], &blue[1])) {
        auto unit = [](png_fixed_point value) { return static_cast<std::uint32_t>(std::max(value, 0)); };
        properties.set(rationals(WhitePointTag, {unit(white[0]), FixedPointUnit, unit(white[1]), FixedPointUnit}));
        properties.set(rationals(PrimaryChromaticitiesTag,
            {unit(red[0]), FixedPointUnit, unit(red[1]), FixedPointUnit, unit(green[0]), FixedPointUnit, unit(green[1]),
                FixedPointUnit, unit(blue[0]), FixedPointUnit, unit(blue[1]), FixedPointUnit}));
    }
    if (int intent = 0; png_get_sRGB(png, info, &intent))
        properties.set(
            StoredProperty{SrgbRenderingIntentTag, PropertyTagTypeByte, {static_cast<std::uint8_t>(intent)}});
    png_charp name = nullptr;
    int compression = 0;
    png_bytep profile = nullptr;
    png_uint_32 profileBytes = 0;
    if (png_get_iCCP(png, info, &name, &compression, &profile, &profileBytes) && profile && profileBytes > 0) {
        properties.set(StoredProperty{IccProfileTag, PropertyTagTypeUndefined, {profile, profile + profileBytes}});
        properties.set(ascii(IccProfileDescriptorTag, latin1ToUtf8(name, std::strlen(name))));
    }
    png_uint_32 perUnitX = 0, perUnitY = 0;
    if (int unit = 0; png_get_pHYs(png, info, &perUnitX, &perUnitY, &unit)) {
        properties.set(StoredProperty{PixelUnitTag, PropertyTagTypeByte, {static_cast<std::uint8_t>(unit)}});
        StoredProperty x{PixelPerUnitXTag, PropertyTagTypeLong, {}};
        appendLittleEndian(x.value, perUnitX);
        properties.set(std::move(x));
        StoredProperty y{PixelPerUnitYTag, PropertyTagTypeLong, {}};
        appendLittleEndian(y.value, perUnitY);
        properties.set(std::move(y));
    }
    png_textp texts = nullptr;
    const int textCount = png_get_text(png, info, &texts, nullptr);
    for (int index = 0; index < textCount; ++index) {
        const png_text& text = texts[index];
        for (const TextTag& mapping : textTags) {
            if (std::strcmp(text.key, mapping.keyword) != 0 || !text.text)
                continue;
            const bool international =
                text.compression == PNG_ITXT_COMPRESSION_NONE || text.compression == PNG_ITXT_COMPRESSION_zTXt;
            properties.set(ascii(mapping.tag,
                international ? std::string(text.text, text.itxt_length) : latin1ToUtf8(text.text, text.text_length)));
        }
    }
}

// Dots per inch from pixels per metre; 96 for an unknown unit or none.
void fileResolution(PngReader& reader, float& horizontal, float& vertical)
{
    horizontal = vertical = Bitmap::DefaultResolution;
    png_uint_32 perUnitX = 0, perUnitY = 0;
    int unit = 0;
    if (!png_get_pHYs(reader.png, reader.info, &perUnitX, &perUnitY, &unit) || unit != PNG_RESOLUTION_METER ||
        perUnitX == 0 || perUnitY == 0)
        return;
    horizontal = static_cast<float>(perUnitX * MetresPerInch);
    vertical = static_cast<float>(perUnitY * MetresPerInch);
}

} // namespace

GpStatus decodePng(std::span<const std::uint8_t> file, std::unique_ptr<Bitmap>& result)
{
    PngReader reader(file);
    if (!reader.info)
        return fail(OutOfMemory);
    DecodePlan plan;
    if (!readHeader(reader, plan))
        return fail(Undecodable);
    if (plan.width < 1 || plan.height < 1 || plan.width > INT32_MAX || plan.height > INT32_MAX)
        return fail(Undecodable);
    if (!couldHoldPicture(file, plan.width, plan.height, plan.fileBitsPerPixel))
        return fail(Undecodable);
    const PixelFormatDescriptor& format = pixelFormat(plan.format);

    std::shared_ptr<PixelSurface> surface;
    ENGINE_PROPAGATE(
        PixelSurface::allocate(static_cast<int>(plan.width), static_cast<int>(plan.height), format, surface));
    if (format.indexed())
        surface->setPalette(filePalette(reader, format));
    if (plan.twoBitIndices) {
        // Half the surface's bytes, which was just allocated.
        std::vector<std::uint8_t> indices(static_cast<std::size_t>(plan.libraryRowBytes) * plan.height);
        if (!readTwoBitRows(reader, plan, indices, *surface))
            return fail(Undecodable);
    } else if (!readRows(reader, plan, *surface)) {
        return fail(Undecodable);
    }
    readEnd(reader);

    float horizontal = 0;
    float vertical = 0;
    fileResolution(reader, horizontal, vertical);
    auto bitmap = std::make_unique<Bitmap>(std::move(surface), image_format::PNG, horizontal, vertical);
    readProperties(reader, bitmap->propertyItems());
    result = std::move(bitmap);
    return Ok;
}

// Encoding.

namespace {

// The writing side of libpng into memory. Errors jump back to the setjmp
// of `writeFile`, which holds only plain data.
struct PngWriter {
    png_structp png = nullptr;
    png_infop info = nullptr;
    std::vector<std::uint8_t> file;
    bool outOfMemory = false;

    PngWriter()
    {
        png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, stop, silence);
        if (png)
            info = png_create_info_struct(png);
        if (info) {
            png_set_write_fn(png, this, writeBytes, nullptr);
            // A profile libpng finds wrong is left out rather than failing
            // the whole file.
            png_set_benign_errors(png, 1);
        }
    }
    ~PngWriter() { png_destroy_write_struct(&png, info ? &info : nullptr); }
    PngWriter(const PngWriter&) = delete;
    PngWriter& operator=(const PngWriter&) = delete;

    static void writeBytes(png_structp png, png_bytep data, png_size_t count)
    {
        auto* writer = static_cast<PngWriter*>(png_get_io_ptr(png));
        if (writer->outOfMemory)
            return;
        try {
            writer->file.insert(writer->file.end(), data, data + count);
        } catch (const std::bad_alloc&) {
            writer->outOfMemory = true;
        }
    }
};

// What goes into the file besides the pixels, gathered before libpng runs.
struct EncodePlan {
    int bitDepth = 8;
    int colourType = PNG_COLOR_TYPE_RGB;
    bool swapBytes = false; // 16-bit samples held little-endian
    bool blueFirst = false; // colour held as B, G, R
    std::vector<png_color> palette;
    std::vector<png_byte> paletteAlpha;
    png_uint_32 pixelsPerMetreX = 0;
    png_uint_32 pixelsPerMetreY = 0;
    const StoredProperty* profile = nullptr;
    std::string profileName = "ICC profile";
    int srgbIntent = -1;
    std::vector<std::string> textValues; // parallel to `texts`
    std::vector<png_text> texts;
};

png_uint_32 pixelsPerMetre(float dotsPerInch)
{
    const double value = std::round(dotsPerInch / MetresPerInch);
    return static_cast<png_uint_32>(std::clamp(value, 1.0, double(PNG_UINT_31_MAX)));
}

// The text of an ASCII property, up to its first NUL.
std::string propertyText(const StoredProperty& property)
{
    const auto end = std::find(property.value.begin(), property.value.end(), std::uint8_t{0});
    return std::string(property.value.begin(), end);
}

// A profile name libpng accepts: 1 to 79 printable Latin-1 characters.
bool usableProfileName(const std::string& name)
{
    return !name.empty() && name.size() < 80 &&
        std::all_of(name.begin(), name.end(), [](char c) { return c >= 0x20 && c < 0x7F; });
}

void planMetadata(const Bitmap& bitmap, EncodePlan& plan)
{
    plan.pixelsPerMetreX = pixelsPerMetre(bitmap.horizontalResolution());
    plan.pixelsPerMetreY = pixelsPerMetre(bitmap.verticalResolution());
    const PropertyItems& properties = bitmap.propertyItems();
    if (const StoredProperty* profile = properties.find(IccProfileTag);
        profile && !profile->value.empty() && profile->value.size() <= PNG_UINT_31_MAX) {
        plan.profile = profile;
        if (const StoredProperty* name = properties.find(IccProfileDescriptorTag);
            name && name->type == PropertyTagTypeASCII && usableProfileName(propertyText(*name)))
            plan.profileName = propertyText(*name);
    } else if (const StoredProperty* intent = properties.find(SrgbRenderingIntentTag);
               intent && intent->value.size() == 1 && intent->value[0] <= 3) {
        plan.srgbIntent = intent->value[0];
    }
    for (const TextTag& mapping : textTags) {
        const StoredProperty* text = properties.find(mapping.tag);
        if (text && text->type == PropertyTagTypeASCII)
            plan.textValues.push_back(propertyText(*text));
        else
            plan.textValues.emplace_back();
    }
    for (std::size_t index = 0; index < std::size(textTags); ++index) {
        std::string& value = plan.textValues[index];
        if (value.empty())
            continue;
        png_text text{};
        // Plain ASCII goes in a tEXt chunk; anything else needs UTF-8's iTXt.
        const bool plain =
            std::none_of(value.begin(), value.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
        text.compression = plain ? PNG_TEXT_COMPRESSION_NONE : PNG_ITXT_COMPRESSION_NONE;
        text.key = const_cast<char*>(textTags[index].keyword);
        text.text = value.data();
        text.text_length = plain ? value.size() : 0;
        text.itxt_length = plain ? 0 : value.size();
        plan.texts.push_back(text);
    }
}

// An indexed bitmap's pixels as they are, with a palette long enough for
// every index they use (entries the bitmap lacks read as opaque black, as
// they do on screen) and alpha for the entries up to the last that has
// any.
void planIndexed(PixelSurface& surface, EncodePlan& plan, std::vector<std::uint8_t>& rows, std::size_t rowBytes)
{
    const PixelFormatDescriptor& format = surface.format();
    const unsigned bits = format.bitsPerPixel();
    plan.bitDepth = static_cast<int>(bits);
    plan.colourType = PNG_COLOR_TYPE_PALETTE;
    unsigned highestIndex = 0;
    for (int y = 0; y < surface.height(); ++y) {
        const std::uint8_t* row = surface.readRow(y);
        std::memcpy(rows.data() + static_cast<std::size_t>(y) * rowBytes, row, rowBytes);
        for (int x = 0; x < surface.width(); ++x) {
            const unsigned index = bits == 8 ? row[x]
                : bits == 4                  ? (row[x / 2] >> (x % 2 ? 0 : 4)) & 0xF
                                             : (row[x / 8] >> (7 - x % 8)) & 1;
            highestIndex = std::max(highestIndex, index);
        }
    }
    const Palette& palette = surface.palette();
    const std::size_t count =
        std::min<std::size_t>(std::max<std::size_t>(palette.entries.size(), highestIndex + 1), std::size_t{1} << bits);
    std::size_t alphaCount = 0;
    for (std::size_t index = 0; index < count; ++index) {
        const ARGB colour = palette.color(static_cast<unsigned>(index));
        plan.palette.push_back(png_color{
            static_cast<png_byte>(colour >> 16), static_cast<png_byte>(colour >> 8), static_cast<png_byte>(colour)});
        plan.paletteAlpha.push_back(static_cast<png_byte>(colour >> 24));
        if ((colour >> 24) != 0xFF)
            alphaCount = index + 1;
    }
    plan.paletteAlpha.resize(alphaCount);
}

// 64bppPARGB's colour divided by its alpha, to nearest, into straight
// 16-bit B, G, R, A.
void unpremultiplyRow(const std::uint8_t* source, std::uint8_t* target, int width)
{
    for (int x = 0; x < width; ++x) {
        std::uint16_t channels[4];
        std::memcpy(channels, source + 8 * x, sizeof channels);
        const std::uint32_t alpha = channels[3];
        for (int channel = 0; channel < 3; ++channel) {
            const std::uint32_t value = alpha == 0
                ? 0
                : std::min<std::uint32_t>(65535, (std::uint32_t{channels[channel]} * 65535 + alpha / 2) / alpha);
            channels[channel] = static_cast<std::uint16_t>(value);
        }
        std::memcpy(target + 8 * x, channels, sizeof channels);
    }
}

// The rows libpng is given, in the layout the plan states.
void planPixels(PixelSurface& surface, EncodePlan& plan, std::vector<std::uint8_t>& rows, std::size_t& rowBytes)
{
    const PixelFormatDescriptor& format = surface.format();
    const int width = surface.width();
    const int height = surface.height();
    const std::size_t pixelRowBytes = surface.rowBytes();
    if (format.indexed()) {
        rowBytes = pixelRowBytes;
        rows.resize(rowBytes * height);
        planIndexed(surface, plan, rows, rowBytes);
        return;
    }
    switch (format.code) {
    case PixelFormat16bppGrayScale:
    case PixelFormat48bppRGB:
    case PixelFormat64bppARGB:
    case PixelFormat64bppPARGB:
        plan.bitDepth = 16;
        plan.swapBytes = true;
        plan.blueFirst = true;
        plan.colourType = format.gray ? PNG_COLOR_TYPE_GRAY
            : format.hasAlpha()       ? PNG_COLOR_TYPE_RGB_ALPHA
                                      : PNG_COLOR_TYPE_RGB;
        rowBytes = pixelRowBytes;
        rows.resize(rowBytes * height);
        for (int y = 0; y < height; ++y) {
            std::uint8_t* target = rows.data() + static_cast<std::size_t>(y) * rowBytes;
            if (format.premultiplied())
                unpremultiplyRow(surface.readRow(y), target, width);
            else
                std::memcpy(target, surface.readRow(y), rowBytes);
        }
        return;
    default:
        break;
    }
    // Straight ARGB words lie in memory as B, G, R, A.
    const bool alpha = format.hasAlpha();
    const std::size_t channels = alpha ? 4 : 3;
    plan.colourType = alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB;
    plan.blueFirst = true;
    rowBytes = static_cast<std::size_t>(width) * channels;
    rows.resize(rowBytes * height);
    std::vector<ARGB> row(static_cast<std::size_t>(width));
    for (int y = 0; y < height; ++y) {
        surface.readPixels(y, 0, width, row.data());
        std::uint8_t* target = rows.data() + static_cast<std::size_t>(y) * rowBytes;
        if (alpha) {
            std::memcpy(target, row.data(), rowBytes);
        } else {
            for (int x = 0; x < width; ++x)
                std::memcpy(target + 3 * x, &row[x], 3);
        }
    }
}

bool writeFile(
    PngWriter& writer, const EncodePlan& plan, int width, int height, const std::uint8_t* rows, std::size_t rowBytes)
{
    png_structp png = writer.png;
    png_infop info = writer.info;
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), plan.bitDepth,
        plan.colourType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!plan.palette.empty())
        png_set_PLTE(png, info, plan.palette.data(), static_cast<int>(plan.palette.size()));
    if (!plan.paletteAlpha.empty())
        png_set_tRNS(png, info, plan.paletteAlpha.data(), static_cast<int>(plan.paletteAlpha.size()), nullptr);
    png_set_pHYs(png, info, plan.pixelsPerMetreX, plan.pixelsPerMetreY, PNG_RESOLUTION_METER);
    if (plan.profile)
        png_set_iCCP(png, info, plan.profileName.c_str(), PNG_COMPRESSION_TYPE_BASE, plan.profile->value.data(),
            static_cast<png_uint_32>(plan.profile->value.size()));
    else if (plan.srgbIntent >= 0)
        png_set_sRGB(png, info, plan.srgbIntent);
    if (!plan.texts.empty())
        png_set_text(png, info, plan.texts.data(), static_cast<int>(plan.texts.size()));
    png_write_info(png, info);
    if (plan.swapBytes)
        png_set_swap(png);
    if (plan.blueFirst)
        png_set_bgr(png);
    for (int y = 0; y < height; ++y)
        png_write_row(png, rows + static_cast<std::size_t>(y) * rowBytes);
    png_write_end(png, info);
    return true;
}

} // namespace

GpStatus encodePng(Bitmap& bitmap, ByteSink& sink)
{
    PixelSurface& surface = bitmap.surface();
    EncodePlan plan;
    std::vector<std::uint8_t> rows;
    std::size_t rowBytes = 0;
    planPixels(surface, plan, rows, rowBytes);
    planMetadata(bitmap, plan);

    PngWriter writer;
    if (!writer.info)
        return fail(OutOfMemory);
    if (!writeFile(writer, plan, surface.width(), surface.height(), rows.data(), rowBytes))
        return fail(GenericError);
    if (writer.outOfMemory)
        return fail(OutOfMemory);
    return sink.write(writer.file.data(), writer.file.size());
}

} // namespace engine
