#include "codecs/jpeg_codec.h"

#include "codecs/colour_management.h"
#include "codecs/exif_properties.h"
#include "core/failure.h"
#include "image/bitmap.h"
#include "image/image_format_ids.h"
#include "image/rotate_flip.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

#include <jpeglib.h>
// After jpeglib.h, which it needs.
#include <jerror.h>

namespace engine {

namespace {

constexpr GpStatus Undecodable = OutOfMemory;

// libjpeg reports errors by calling error_exit, which must not return: it
// jumps back to the setjmp of the step running. The steps below hold only
// plain data between their setjmp and the library calls, so the jump skips
// no destructor.
struct ErrorManager {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    // The scan data ended (a marker, or the file's end, where more blocks
    // were due); libjpeg goes on with flat grey blocks.
    bool dataEnded;
};

[[noreturn]] void jumpOut(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1);
}

// Warnings (a corrupt but readable stream) are not errors and stay silent;
// the one saying the data ended is noted.
void noteMessage(j_common_ptr info, int level)
{
    auto* errors = reinterpret_cast<ErrorManager*>(info->err);
    if (level < 0 && (errors->manager.msg_code == JWRN_HIT_MARKER || errors->manager.msg_code == JWRN_JPEG_EOF))
        errors->dataEnded = true;
}

struct Decompressor {
    jpeg_decompress_struct info{};
    ErrorManager errors{};
    Decompressor()
    {
        info.err = jpeg_std_error(&errors.manager);
        errors.manager.error_exit = jumpOut;
        errors.manager.emit_message = noteMessage;
        jpeg_create_decompress(&info);
    }
    ~Decompressor() { jpeg_destroy_decompress(&info); }
    Decompressor(const Decompressor&) = delete;
    Decompressor& operator=(const Decompressor&) = delete;
};

// The whole file as libjpeg's input, telling when libjpeg asked for more
// than the file holds. libjpeg then reads an end-of-image marker this
// source supplies and decodes every block it lacks as flat grey; the
// decoder uses `ranOut` to stop instead, so a short file costs what it
// holds rather than what it declares.
struct MemorySource {
    jpeg_source_mgr manager{};
    bool ranOut = false;

    MemorySource(const std::uint8_t* data, std::size_t size)
    {
        manager.next_input_byte = data;
        manager.bytes_in_buffer = size;
        manager.init_source = [](j_decompress_ptr) {};
        manager.fill_input_buffer = supplyEnd;
        manager.skip_input_data = skip;
        manager.resync_to_restart = jpeg_resync_to_restart;
        manager.term_source = [](j_decompress_ptr) {};
    }

    static boolean supplyEnd(j_decompress_ptr info)
    {
        static const JOCTET endOfImage[] = {0xFF, JPEG_EOI};
        auto* source = reinterpret_cast<MemorySource*>(info->src);
        source->ranOut = true;
        source->manager.next_input_byte = endOfImage;
        source->manager.bytes_in_buffer = sizeof endOfImage;
        return TRUE;
    }

    static void skip(j_decompress_ptr info, long count)
    {
        jpeg_source_mgr& manager = *info->src;
        if (count <= 0)
            return;
        if (static_cast<unsigned long>(count) > manager.bytes_in_buffer) {
            supplyEnd(info);
            return;
        }
        manager.next_input_byte += count;
        manager.bytes_in_buffer -= static_cast<std::size_t>(count);
    }
};

bool readHeader(Decompressor& jpeg, MemorySource& source)
{
    if (setjmp(jpeg.errors.jump))
        return false;
    jpeg.info.src = &source.manager;
    // APP1 segments are kept for their Exif block, APP2 for the chunks of
    // an ICC profile.
    jpeg_save_markers(&jpeg.info, JPEG_APP0 + 1, 0xFFFF);
    jpeg_save_markers(&jpeg.info, JPEG_APP0 + 2, 0xFFFF);
    return jpeg_read_header(&jpeg.info, TRUE) == JPEG_HEADER_OK;
}

// Whether the bytes after the headers could hold the picture's scans. A
// file whose data ends with its headers holds nothing to decode. A
// progressive file is gathered whole before its first row comes out, into
// coefficients for every block of the picture, so it must be judged before
// that: each of its components needs a first scan of DC values, and a
// Huffman-coded DC value takes at least one bit for each block.
bool couldHoldScans(const jpeg_decompress_struct& info, const MemorySource& source)
{
    const std::uint64_t present = source.ranOut ? 0 : source.manager.bytes_in_buffer;
    if (present == 0)
        return false;
    if (!jpeg_has_multiple_scans(const_cast<j_decompress_ptr>(&info)))
        return true;
    std::uint64_t blocks = 0;
    for (int component = 0; component < info.num_components; ++component)
        blocks += std::uint64_t{info.comp_info[component].width_in_blocks} * info.comp_info[component].height_in_blocks;
    return present * 8 >= blocks;
}

// Whether the file holds ink (CMYK, or YCCK which libjpeg turns into
// CMYK) rather than light.
bool holdsInk(const jpeg_decompress_struct& info)
{
    return info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
}

// One row of C, M, Y, K samples as B, G, R light, each colour what its ink
// and the black ink leave of white. A file with Adobe's APP14 segment
// stores its inks inverted, as Photoshop writes them (255 for no ink);
// others store the amounts of ink.
void inkToLight(const JSAMPLE* inks, std::uint8_t* target, JDIMENSION width, bool inverted)
{
    auto product = [](unsigned a, unsigned b) { return static_cast<std::uint8_t>((a * b + 127) / 255); };
    for (JDIMENSION x = 0; x < width; ++x) {
        const JSAMPLE* pixel = inks + 4 * x;
        const unsigned cyan = inverted ? pixel[0] : 255u - pixel[0];
        const unsigned magenta = inverted ? pixel[1] : 255u - pixel[1];
        const unsigned yellow = inverted ? pixel[2] : 255u - pixel[2];
        const unsigned black = inverted ? pixel[3] : 255u - pixel[3];
        target[3 * x] = product(yellow, black);
        target[3 * x + 1] = product(magenta, black);
        target[3 * x + 2] = product(cyan, black);
    }
}

// Decompresses into rows of 24-bit B, G, R pixels; a file of inks is read
// a row at a time into `inks` (four bytes a pixel, sized by the caller) and
// converted. A single-scan file whose data ends early (at the file's end
// or at a marker) stops soon after its end: the rows still in libjpeg's
// buffers (at most two row groups, as its upsampling reads one group
// ahead) come out, and the rows past them stay the surface's zeros.
bool readRows(Decompressor& jpeg, PixelSurface& surface, JSAMPLE* inks)
{
    if (setjmp(jpeg.errors.jump))
        return false;
    const bool ink = holdsInk(jpeg.info);
    jpeg.info.out_color_space = ink ? JCS_CMYK : JCS_EXT_BGR;
    const bool stopsAtEnd = !jpeg_has_multiple_scans(&jpeg.info);
    jpeg_start_decompress(&jpeg.info);
    JDIMENSION last = jpeg.info.output_height;
    while (jpeg.info.output_scanline < last) {
        // libjpeg writes every byte of each row it hands out.
        std::uint8_t* target = surface.overwriteRow(static_cast<int>(jpeg.info.output_scanline)).data();
        JSAMPROW row = ink ? inks : target;
        jpeg_read_scanlines(&jpeg.info, &row, 1);
        if (ink)
            inkToLight(inks, target, jpeg.info.output_width, jpeg.info.saw_Adobe_marker);
        if (stopsAtEnd && jpeg.errors.dataEnded && last == jpeg.info.output_height) {
            const JDIMENSION group = static_cast<JDIMENSION>(jpeg.info.max_v_samp_factor) * DCTSIZE;
            last = std::min(last, jpeg.info.output_scanline + 2 * group);
        }
    }
    if (last == jpeg.info.output_height)
        jpeg_finish_decompress(&jpeg.info);
    return true;
}

// The ICC profile gathered from the file's APP2 chunks, in memory libjpeg
// allocates with malloc; null when the file has none or its chunks do not
// make a whole profile.
bool readProfile(Decompressor& jpeg, JOCTET*& profile, unsigned int& length)
{
    if (setjmp(jpeg.errors.jump))
        return false;
    return jpeg_read_icc_profile(&jpeg.info, &profile, &length);
}

float resolutionOf(const jpeg_decompress_struct& info, UINT16 density)
{
    if (density == 0)
        return Bitmap::DefaultResolution;
    switch (info.density_unit) {
    case 1: // dots per inch
        return density;
    case 2: // dots per centimetre
        return density * 2.54f;
    default: // an aspect ratio only
        return Bitmap::DefaultResolution;
    }
}

} // namespace

GpStatus decodeJpeg(std::span<const std::uint8_t> file, std::unique_ptr<Bitmap>& result)
{
    // The source outlives the decompressor that reads from it.
    MemorySource source(file.data(), file.size());
    Decompressor jpeg;
    if (!readHeader(jpeg, source))
        return fail(Undecodable);
    if (jpeg.info.image_width < 1 || jpeg.info.image_height < 1 || !couldHoldScans(jpeg.info, source))
        return fail(Undecodable);

    // The saved segments go when decompressing finishes.
    PropertyItems properties;
    for (jpeg_saved_marker_ptr marker = jpeg.info.marker_list; marker; marker = marker->next) {
        if (marker->marker == JPEG_APP0 + 1)
            readExifProperties({marker->data, marker->data_length}, properties);
    }
    JOCTET* profile = nullptr;
    unsigned int profileLength = 0;
    if (readProfile(jpeg, profile, profileLength) && profile && profileLength > 0)
        properties.set(StoredProperty{IccProfileTag, PropertyTagTypeUndefined, {profile, profile + profileLength}});
    std::free(profile);

    std::shared_ptr<PixelSurface> surface;
    ENGINE_PROPAGATE(PixelSurface::allocate(static_cast<int>(jpeg.info.image_width),
        static_cast<int>(jpeg.info.image_height), pixelFormat(PixelFormat24bppRGB), surface));
    std::vector<JSAMPLE> inks(holdsInk(jpeg.info) ? std::size_t{4} * jpeg.info.image_width : 0);
    if (!readRows(jpeg, *surface, inks.data()))
        return fail(Undecodable);
    result = std::make_unique<Bitmap>(std::move(surface), image_format::JPEG,
        resolutionOf(jpeg.info, jpeg.info.X_density), resolutionOf(jpeg.info, jpeg.info.Y_density));
    result->propertyItems() = std::move(properties);
    return Ok;
}

// Encoding.

namespace {

constexpr std::uint32_t DefaultQuality = 75;
constexpr std::size_t QuantizationEntries = DCTSIZE2;

// What a caller's parameters ask of the encoder.
struct JpegSettings {
    std::uint32_t quality = DefaultQuality;
    std::optional<RotateFlipType> turn;
    std::optional<std::array<unsigned int, QuantizationEntries>> luminance;
    std::optional<std::array<unsigned int, QuantizationEntries>> chrominance;
};

GpStatus readTurn(const EncoderParameter& parameter, std::optional<RotateFlipType>& turn)
{
    std::uint32_t value = 0;
    ENGINE_PROPAGATE(singleLong(parameter, value));
    switch (value) {
    case EncoderValueTransformRotate90:
        turn = Rotate90FlipNone;
        return Ok;
    case EncoderValueTransformRotate180:
        turn = Rotate180FlipNone;
        return Ok;
    case EncoderValueTransformRotate270:
        turn = Rotate270FlipNone;
        return Ok;
    case EncoderValueTransformFlipHorizontal:
        turn = RotateNoneFlipX;
        return Ok;
    case EncoderValueTransformFlipVertical:
        turn = RotateNoneFlipY;
        return Ok;
    default:
        return fail(InvalidParameter);
    }
}

GpStatus readTable(
    const EncoderParameter& parameter, std::optional<std::array<unsigned int, QuantizationEntries>>& table)
{
    if (parameter.Type != EncoderParameterValueTypeShort || parameter.NumberOfValues != QuantizationEntries ||
        !parameter.Value)
        return fail(InvalidParameter);
    std::array<std::uint16_t, QuantizationEntries> values{};
    std::memcpy(values.data(), parameter.Value, sizeof values);
    // A zero step would divide by zero; the format holds steps up to 255 in
    // a baseline file.
    if (std::any_of(values.begin(), values.end(), [](std::uint16_t step) { return step == 0 || step > 255; }))
        return fail(InvalidParameter);
    table.emplace();
    std::copy(values.begin(), values.end(), table->begin());
    return Ok;
}

GpStatus readSettings(const EncoderParameters* parameters, JpegSettings& settings)
{
    if (const EncoderParameter* quality = findParameter(parameters, encoder_category::Quality)) {
        ENGINE_PROPAGATE(singleLong(*quality, settings.quality));
        if (settings.quality > 100)
            return fail(InvalidParameter);
    }
    if (const EncoderParameter* turn = findParameter(parameters, encoder_category::Transformation))
        ENGINE_PROPAGATE(readTurn(*turn, settings.turn));
    if (const EncoderParameter* table = findParameter(parameters, encoder_category::LuminanceTable))
        ENGINE_PROPAGATE(readTable(*table, settings.luminance));
    if (const EncoderParameter* table = findParameter(parameters, encoder_category::ChrominanceTable))
        ENGINE_PROPAGATE(readTable(*table, settings.chrominance));
    return Ok;
}

struct Compressor {
    jpeg_compress_struct info{};
    ErrorManager errors{};
    // The file libjpeg writes into memory it allocates with malloc.
    unsigned char* file = nullptr;
    unsigned long fileSize = 0;
    Compressor()
    {
        info.err = jpeg_std_error(&errors.manager);
        errors.manager.error_exit = jumpOut;
        errors.manager.emit_message = noteMessage;
        jpeg_create_compress(&info);
    }
    ~Compressor()
    {
        jpeg_destroy_compress(&info);
        std::free(file);
    }
    Compressor(const Compressor&) = delete;
    Compressor& operator=(const Compressor&) = delete;
};

UINT16 densityOf(float resolution)
{
    return static_cast<UINT16>(std::clamp(std::lround(resolution), 1L, 65535L));
}

// How the rows reach libjpeg: the surface's own rows where their bytes are
// already a layout it reads (no copy), else each row converted to straight
// ARGB words, which lie in memory as B, G, R, A and are read skipping the
// alpha byte, or to one byte a pixel for grey.
struct RowFeed {
    J_COLOR_SPACE space;
    int components;
    bool stored;
};

RowFeed rowFeedFor(const PixelFormatDescriptor& format)
{
    if (format.gray)
        return {JCS_GRAYSCALE, 1, false};
    switch (format.code) {
    case PixelFormat32bppRGB:
    case PixelFormat32bppARGB:
        return {JCS_EXT_BGRX, 4, true};
    case PixelFormat24bppRGB:
        return {JCS_EXT_BGR, 3, true};
    default:
        return {JCS_EXT_BGRX, 4, false};
    }
}

// Sets up the compressor for `surface` and writes `exif` (an APP1 payload,
// or nothing); libjpeg's failures jump back here.
bool start(Compressor& jpeg, const PixelSurface& surface, const JpegSettings& settings, float horizontal,
    float vertical, const std::vector<std::uint8_t>& exif)
{
    if (setjmp(jpeg.errors.jump))
        return false;
    jpeg_mem_dest(&jpeg.info, &jpeg.file, &jpeg.fileSize);
    jpeg.info.image_width = static_cast<JDIMENSION>(surface.width());
    jpeg.info.image_height = static_cast<JDIMENSION>(surface.height());
    const RowFeed feed = rowFeedFor(surface.format());
    jpeg.info.in_color_space = feed.space;
    jpeg.info.input_components = feed.components;
    jpeg_set_defaults(&jpeg.info);
    jpeg_set_quality(&jpeg.info, static_cast<int>(settings.quality), TRUE);
    if (settings.luminance)
        jpeg_add_quant_table(&jpeg.info, 0, settings.luminance->data(), 100, TRUE);
    if (settings.chrominance)
        jpeg_add_quant_table(&jpeg.info, 1, settings.chrominance->data(), 100, TRUE);
    jpeg.info.write_JFIF_header = TRUE;
    jpeg.info.density_unit = 1; // dots per inch
    jpeg.info.X_density = densityOf(horizontal);
    jpeg.info.Y_density = densityOf(vertical);
    jpeg_start_compress(&jpeg.info, TRUE);
    if (!exif.empty())
        jpeg_write_marker(&jpeg.info, JPEG_APP0 + 1, exif.data(), static_cast<unsigned int>(exif.size()));
    return true;
}

// Feeds every row of `surface` and finishes the file. `row` holds one
// row's straight pixels and `grayRow` one byte a pixel, both sized by the
// caller, so nothing here owns memory a jump could skip.
bool writeRows(Compressor& jpeg, PixelSurface& surface, ARGB* row, std::uint8_t* grayRow)
{
    if (setjmp(jpeg.errors.jump))
        return false;
    const RowFeed feed = rowFeedFor(surface.format());
    const bool gray = surface.format().gray;
    const int width = surface.width();
    for (int y = 0; y < surface.height(); ++y) {
        if (feed.stored) {
            // libjpeg only reads the rows it is given.
            JSAMPROW samples = const_cast<JSAMPROW>(surface.readRow(y));
            jpeg_write_scanlines(&jpeg.info, &samples, 1);
            continue;
        }
        surface.readPixels(y, 0, width, row);
        JSAMPROW samples = reinterpret_cast<JSAMPROW>(row);
        if (gray) {
            // A grey pixel reads with equal channels.
            for (int x = 0; x < width; ++x)
                grayRow[x] = static_cast<std::uint8_t>(row[x]);
            samples = grayRow;
        }
        jpeg_write_scanlines(&jpeg.info, &samples, 1);
    }
    jpeg_finish_compress(&jpeg.info);
    return true;
}

} // namespace

GpStatus encodeJpegWithParameters(Bitmap& bitmap, const EncoderParameters* parameters, ByteSink& sink)
{
    JpegSettings settings;
    ENGINE_PROPAGATE(readSettings(parameters, settings));

    std::shared_ptr<PixelSurface> turned;
    float horizontal = bitmap.horizontalResolution();
    float vertical = bitmap.verticalResolution();
    if (settings.turn) {
        ENGINE_PROPAGATE(rotateFlipPixels(bitmap.surface(), *settings.turn, turned));
        if (exchangesAxes(*settings.turn))
            std::swap(horizontal, vertical);
    }
    PixelSurface& surface = turned ? *turned : bitmap.surface();

    std::vector<ARGB> row(static_cast<std::size_t>(surface.width()));
    std::vector<std::uint8_t> grayRow(surface.format().gray ? row.size() : 0);
    std::vector<std::uint8_t> exif;
    writeExifBlock(bitmap.propertyItems(), exif);
    Compressor jpeg;
    if (!start(jpeg, surface, settings, horizontal, vertical, exif) ||
        !writeRows(jpeg, surface, row.data(), grayRow.data()))
        return fail(OutOfMemory);
    return sink.write(jpeg.file, jpeg.fileSize);
}

GpStatus encodeJpeg(Bitmap& bitmap, ByteSink& sink)
{
    return encodeJpegWithParameters(bitmap, nullptr, sink);
}

std::span<const ParameterDescription> jpegParameterList()
{
    static constexpr std::uint32_t transformations[] = {EncoderValueTransformRotate90, EncoderValueTransformRotate180,
        EncoderValueTransformRotate270, EncoderValueTransformFlipHorizontal, EncoderValueTransformFlipVertical};
    static constexpr std::uint32_t qualityRange[] = {0, 100};
    // The tables are accepted but list no values: any 64 steps will do.
    static const ParameterDescription list[] = {
        {encoder_category::Transformation, EncoderParameterValueTypeLong, std::size(transformations),
            std::as_bytes(std::span(transformations))},
        {encoder_category::Quality, EncoderParameterValueTypeLongRange, 1, std::as_bytes(std::span(qualityRange))},
        {encoder_category::LuminanceTable, EncoderParameterValueTypeShort, 0, {}},
        {encoder_category::ChrominanceTable, EncoderParameterValueTypeShort, 0, {}},
    };
    return list;
}

} // namespace engine
