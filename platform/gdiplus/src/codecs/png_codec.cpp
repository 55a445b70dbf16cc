#include "codecs/png_codec.h"

#include "core/checked_size.h"
#include "core/failure.h"
#include "image/bitmap.h"
#include "image/image_format_ids.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace engine {

namespace {

constexpr GpStatus Undecodable = OutOfMemory;

// Frees what the simplified reader or writer holds, on every path.
struct PngImage {
    png_image image{};
    PngImage() { image.version = PNG_IMAGE_VERSION; }
    ~PngImage() { png_image_free(&image); }
    PngImage(const PngImage&) = delete;
    PngImage& operator=(const PngImage&) = delete;
};

// A memory buffer behind a FILE, so libpng compresses once, straight into it.
struct MemoryFile {
    char* data = nullptr;
    std::size_t size = 0;
    FILE* file = nullptr;
    MemoryFile() { file = open_memstream(&data, &size); }
    ~MemoryFile()
    {
        if (file)
            std::fclose(file);
        std::free(data);
    }
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;
    bool close()
    {
        const bool closed = std::fclose(file) == 0;
        file = nullptr;
        return closed;
    }
};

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
        if (info)
            png_set_read_fn(png, this, readBytes);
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

    // Errors end the step running, without a word on the standard error.
    [[noreturn]] static void stop(png_structp png, png_const_charp) { png_longjmp(png, 1); }

    // Warnings (a corrupt but readable chunk) are not errors; stay silent.
    static void silence(png_structp, png_const_charp) { }
};

// Reads the header and sets the transforms giving 8-bit B, G, R (and A when
// the file has any transparency) as the simplified reader would: palettes,
// low bit depths and transparency chunks expanded, 16-bit samples scaled,
// gray widened, gamma brought to sRGB.
// `fileBitsPerPixel` receives the size of a pixel as the file stores it.
bool readHeader(PngReader& reader, bool& alpha, int& passes, std::uint64_t& fileBitsPerPixel)
{
    if (setjmp(png_jmpbuf(reader.png)))
        return false;
    png_read_info(reader.png, reader.info);
    fileBitsPerPixel =
        std::uint64_t{png_get_bit_depth(reader.png, reader.info)} * png_get_channels(reader.png, reader.info);
    const png_byte colorType = png_get_color_type(reader.png, reader.info);
    alpha = (colorType & PNG_COLOR_MASK_ALPHA) || png_get_valid(reader.png, reader.info, PNG_INFO_tRNS);
    png_set_expand(reader.png);
    png_set_scale_16(reader.png);
    if (!(colorType & PNG_COLOR_MASK_COLOR))
        png_set_gray_to_rgb(reader.png);
    png_set_alpha_mode(reader.png, PNG_ALPHA_PNG, PNG_DEFAULT_sRGB);
    png_set_bgr(reader.png);
    passes = png_set_interlace_handling(reader.png);
    png_read_update_info(reader.png, reader.info);
    return png_get_rowbytes(reader.png, reader.info) ==
        png_get_image_width(reader.png, reader.info) * (alpha ? 4u : 3u);
}

bool readRows(PngReader& reader, PixelSurface& surface, int passes)
{
    if (setjmp(png_jmpbuf(reader.png)))
        return false;
    for (int pass = 0; pass < passes; ++pass) {
        for (int y = 0; y < surface.height(); ++y) {
            // An interlaced pass writes only its own pixels of a row, so
            // those rows keep what they hold; a plain row is written whole.
            png_bytep row = passes > 1 ? surface.writableRow(y).data() : surface.overwriteRow(y).data();
            png_read_row(reader.png, row, nullptr);
        }
    }
    return true;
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

} // namespace

GpStatus decodePng(std::span<const std::uint8_t> file, std::unique_ptr<Bitmap>& result)
{
    PngReader reader(file);
    if (!reader.info)
        return fail(OutOfMemory);
    bool alpha = false;
    int passes = 1;
    std::uint64_t fileBitsPerPixel = 0;
    if (!readHeader(reader, alpha, passes, fileBitsPerPixel))
        return fail(Undecodable);
    const png_uint_32 width = png_get_image_width(reader.png, reader.info);
    const png_uint_32 height = png_get_image_height(reader.png, reader.info);
    if (width < 1 || height < 1 || width > INT32_MAX || height > INT32_MAX)
        return fail(Undecodable);
    if (!couldHoldPicture(file, width, height, fileBitsPerPixel))
        return fail(Undecodable);
    const PixelFormatDescriptor& format = pixelFormat(alpha ? PixelFormat32bppARGB : PixelFormat24bppRGB);

    std::shared_ptr<PixelSurface> surface;
    ENGINE_PROPAGATE(PixelSurface::allocate(static_cast<int>(width), static_cast<int>(height), format, surface));
    if (!readRows(reader, *surface, passes))
        return fail(Undecodable);
    result = std::make_unique<Bitmap>(
        std::move(surface), image_format::PNG, Bitmap::DefaultResolution, Bitmap::DefaultResolution);
    return Ok;
}

GpStatus encodePng(Bitmap& bitmap, ByteSink& sink)
{
    PixelSurface& surface = bitmap.surface();
    const PixelFormatDescriptor& format = surface.format();
    const int width = surface.width();
    const int height = surface.height();
    // An indexed bitmap has alpha when an entry of its palette does.
    const std::vector<ARGB>& entries = surface.palette().entries;
    const bool alpha = format.hasAlpha() ||
        std::any_of(entries.begin(), entries.end(), [](ARGB entry) { return (entry >> 24) != 0xFF; });
    const std::size_t channels = alpha ? 4 : 3;

    // libpng reads straight BGRA or BGR rows; gather them once.
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * channels);
    std::vector<ARGB> row(static_cast<std::size_t>(width));
    for (int y = 0; y < height; ++y) {
        // Through the surface's own palette: an indexed bitmap's colours
        // are its palette's, not its format's standard ones.
        surface.readPixels(y, 0, width, row.data());
        std::uint8_t* target = pixels.data() + static_cast<std::size_t>(y) * width * channels;
        if (alpha) {
            std::memcpy(target, row.data(), static_cast<std::size_t>(width) * 4);
        } else {
            for (int x = 0; x < width; ++x) {
                std::memcpy(target + 3 * x, &row[x], 3);
            }
        }
    }

    PngImage png;
    png.image.width = static_cast<png_uint_32>(width);
    png.image.height = static_cast<png_uint_32>(height);
    png.image.format = alpha ? PNG_FORMAT_BGRA : PNG_FORMAT_BGR;
    MemoryFile memory;
    if (!memory.file)
        return fail(OutOfMemory);
    if (!png_image_write_to_stdio(&png.image, memory.file, 0, pixels.data(), 0, nullptr))
        return fail(GenericError);
    if (!memory.close())
        return fail(OutOfMemory);
    return sink.write(memory.data, memory.size);
}

} // namespace engine
