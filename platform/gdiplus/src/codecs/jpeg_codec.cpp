#include "codecs/jpeg_codec.h"

#include "core/failure.h"
#include "image/bitmap.h"
#include "image/image_format_ids.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>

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

// Decompresses into rows of 24-bit B, G, R pixels. A single-scan file
// whose data ends early (at the file's end or at a marker) stops soon after its end: the rows still in
// libjpeg's buffers (at most two row groups, as its upsampling reads one
// group ahead) come out, and the rows past them stay the surface's zeros.
bool readRows(Decompressor& jpeg, PixelSurface& surface)
{
    if (setjmp(jpeg.errors.jump))
        return false;
    jpeg.info.out_color_space = JCS_EXT_BGR;
    const bool stopsAtEnd = !jpeg_has_multiple_scans(&jpeg.info);
    jpeg_start_decompress(&jpeg.info);
    JDIMENSION last = jpeg.info.output_height;
    while (jpeg.info.output_scanline < last) {
        // libjpeg writes every byte of each row it hands out.
        JSAMPROW row = surface.overwriteRow(static_cast<int>(jpeg.info.output_scanline)).data();
        jpeg_read_scanlines(&jpeg.info, &row, 1);
        if (stopsAtEnd && jpeg.errors.dataEnded && last == jpeg.info.output_height) {
            const JDIMENSION group = static_cast<JDIMENSION>(jpeg.info.max_v_samp_factor) * DCTSIZE;
            last = std::min(last, jpeg.info.output_scanline + 2 * group);
        }
    }
    if (last == jpeg.info.output_height)
        jpeg_finish_decompress(&jpeg.info);
    return true;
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
    if (jpeg.info.jpeg_color_space == JCS_CMYK || jpeg.info.jpeg_color_space == JCS_YCCK)
        return fail(NotImplemented);
    if (jpeg.info.image_width < 1 || jpeg.info.image_height < 1 || !couldHoldScans(jpeg.info, source))
        return fail(Undecodable);

    std::shared_ptr<PixelSurface> surface;
    ENGINE_PROPAGATE(PixelSurface::allocate(static_cast<int>(jpeg.info.image_width),
        static_cast<int>(jpeg.info.image_height), pixelFormat(PixelFormat24bppRGB), surface));
    if (!readRows(jpeg, *surface))
        return fail(Undecodable);
    result = std::make_unique<Bitmap>(std::move(surface), image_format::JPEG,
        resolutionOf(jpeg.info, jpeg.info.X_density), resolutionOf(jpeg.info, jpeg.info.Y_density));
    return Ok;
}

} // namespace engine
