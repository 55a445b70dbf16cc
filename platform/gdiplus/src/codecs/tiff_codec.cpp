#include "codecs/tiff_codec.h"

#include "codecs/tiff_io.h"
#include "codecs/tiff_properties.h"
#include "core/checked_size.h"
#include "core/failure.h"
#include "image/bitmap.h"
#include "image/image_format_ids.h"
#include "image/page_source.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace engine {

namespace {

constexpr GpStatus Undecodable = OutOfMemory;

// The most rows the RGBA reader converts at once stay within this many
// bytes of its buffer, so a page of one tall strip does not double the
// memory its bitmap takes.
constexpr std::uint64_t MostChunkBytes = std::uint64_t{16} << 20;

// How one page is laid out, as its tags say.
struct Page {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint16_t bitsPerSample = 1;
    std::uint16_t samplesPerPixel = 1;
    std::uint16_t photometric = PHOTOMETRIC_MINISWHITE;
    std::uint16_t planarConfiguration = PLANARCONFIG_CONTIG;
    std::uint16_t compression = COMPRESSION_NONE;
    std::uint16_t extraSampleCount = 0;
    std::uint16_t firstExtraSample = EXTRASAMPLE_UNSPECIFIED;
    bool tiled = false;
};

bool readPage(TIFF* tiff, Page& page)
{
    if (!TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &page.width) || !TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &page.height))
        return false;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &page.bitsPerSample);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &page.samplesPerPixel);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_PLANARCONFIG, &page.planarConfiguration);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_COMPRESSION, &page.compression);
    if (!TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &page.photometric)) {
        // Without the tag, a page of one sample is taken as black on white
        // and one of three or more as RGB, as readers commonly do.
        page.photometric = page.samplesPerPixel >= 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISWHITE;
    }
    std::uint16_t* extraTypes = nullptr;
    if (TIFFGetField(tiff, TIFFTAG_EXTRASAMPLES, &page.extraSampleCount, &extraTypes) && page.extraSampleCount > 0 &&
        extraTypes)
        page.firstExtraSample = extraTypes[0];
    page.tiled = TIFFIsTiled(tiff) != 0;
    return page.width > 0 && page.height > 0 && page.width <= INT32_MAX && page.height <= INT32_MAX;
}

// How many bytes of decoded rows one byte of compressed data gives at most.
// A picture needing more than that from the data its strips hold is a lie.
std::uint64_t mostDecodedBytesPerByte(std::uint16_t compression, std::uint64_t rowBytes)
{
    switch (compression) {
    case COMPRESSION_NONE:
        return 1;
    case COMPRESSION_PACKBITS:
        return 64; // two bytes repeat one byte 128 times
    case COMPRESSION_LZW:
        return 4096; // a code of nine bits or more stands for at most 4096 bytes
    case COMPRESSION_ADOBE_DEFLATE:
    case COMPRESSION_DEFLATE:
        return 1032; // deflate's best ratio
    case COMPRESSION_CCITTRLE:
    case COMPRESSION_CCITTRLEW:
    case COMPRESSION_CCITTFAX3:
    case COMPRESSION_CCITTFAX4:
        return 8 * rowBytes; // a row repeating the one above takes one bit
    default:
        return std::uint64_t{1} << 16;
    }
}

// The bytes of compressed data the page's strips or tiles hold within the
// file.
std::uint64_t compressedBytes(TIFF* tiff, std::uint64_t fileBytes)
{
    const std::uint32_t pieces = TIFFIsTiled(tiff) ? TIFFNumberOfTiles(tiff) : TIFFNumberOfStrips(tiff);
    std::uint64_t total = 0;
    for (std::uint32_t piece = 0; piece < pieces && total < fileBytes; ++piece) {
        const std::uint64_t offset = TIFFGetStrileOffset(tiff, piece);
        const std::uint64_t count = TIFFGetStrileByteCount(tiff, piece);
        if (offset < fileBytes)
            total += std::min(count, fileBytes - offset);
    }
    return std::min(total, fileBytes);
}

bool plausible(TIFF* tiff, const Page& page, std::uint64_t fileBytes)
{
    const auto bits = checkedMultiply(std::uint64_t{page.bitsPerSample} * page.samplesPerPixel, page.width);
    if (!bits || page.bitsPerSample == 0)
        return false;
    const std::uint64_t rowBytes = (*bits + 7) / 8;
    const auto decoded = checkedMultiply(rowBytes, page.height);
    const auto most =
        checkedMultiply(compressedBytes(tiff, fileBytes), mostDecodedBytesPerByte(page.compression, rowBytes));
    return decoded && most && *decoded <= *most;
}

Palette grayPalette(unsigned bits, bool whiteIsZero)
{
    Palette palette;
    palette.flags = PaletteFlagsGrayScale;
    const unsigned count = 1u << bits;
    for (unsigned index = 0; index < count; ++index) {
        const unsigned level = index * 255 / (count - 1);
        const unsigned gray = whiteIsZero ? 255 - level : level;
        palette.entries.push_back(0xFF000000u | gray << 16 | gray << 8 | gray);
    }
    return palette;
}

// The page's colour map. Its entries are 16-bit; a map whose entries all
// fit in 8 bits was written by a writer that stored 8-bit values, as some
// do, and is read as such.
bool colorMap(TIFF* tiff, unsigned bits, Palette& palette)
{
    std::uint16_t* red = nullptr;
    std::uint16_t* green = nullptr;
    std::uint16_t* blue = nullptr;
    if (!TIFFGetField(tiff, TIFFTAG_COLORMAP, &red, &green, &blue) || !red || !green || !blue)
        return false;
    const unsigned count = 1u << bits;
    bool eightBit = true;
    for (unsigned index = 0; index < count; ++index)
        eightBit = eightBit && red[index] < 256 && green[index] < 256 && blue[index] < 256;
    const unsigned shift = eightBit ? 0 : 8;
    for (unsigned index = 0; index < count; ++index) {
        palette.entries.push_back(0xFF000000u | ARGB{static_cast<std::uint8_t>(red[index] >> shift)} << 16 |
            ARGB{static_cast<std::uint8_t>(green[index] >> shift)} << 8 |
            ARGB{static_cast<std::uint8_t>(blue[index] >> shift)});
    }
    return true;
}

// How the rows of a page read by scanline become the bitmap's rows.
enum class RowLayout { Same, RgbToBgr, RgbaToBgra };

struct Direct {
    PixelFormat format = PixelFormatUndefined;
    RowLayout layout = RowLayout::Same;
    Palette palette;
};

// The bitmap format a page's scanlines go into unchanged or with their
// channels swapped; false for pages left to the RGBA reader.
bool directFormat(TIFF* tiff, const Page& page, Direct& direct)
{
    if (page.tiled || (page.planarConfiguration != PLANARCONFIG_CONTIG && page.samplesPerPixel > 1))
        return false;
    const unsigned bits = page.bitsPerSample;
    const bool oneSample = page.samplesPerPixel == 1;
    switch (page.photometric) {
    case PHOTOMETRIC_MINISBLACK:
    case PHOTOMETRIC_MINISWHITE:
        if (!oneSample || (bits != 1 && bits != 4 && bits != 8))
            return false;
        direct.format = bits == 1 ? PixelFormat1bppIndexed
            : bits == 4           ? PixelFormat4bppIndexed
                                  : PixelFormat8bppIndexed;
        direct.palette = grayPalette(bits, page.photometric == PHOTOMETRIC_MINISWHITE);
        return true;
    case PHOTOMETRIC_PALETTE:
        if (!oneSample || (bits != 1 && bits != 4 && bits != 8) || !colorMap(tiff, bits, direct.palette))
            return false;
        direct.format = bits == 1 ? PixelFormat1bppIndexed
            : bits == 4           ? PixelFormat4bppIndexed
                                  : PixelFormat8bppIndexed;
        return true;
    case PHOTOMETRIC_RGB:
        if (bits != 8)
            return false;
        if (page.samplesPerPixel == 3) {
            direct.format = PixelFormat24bppRGB;
            direct.layout = RowLayout::RgbToBgr;
            return true;
        }
        if (page.samplesPerPixel == 4) {
            direct.format =
                page.firstExtraSample == EXTRASAMPLE_ASSOCALPHA ? PixelFormat32bppPARGB : PixelFormat32bppARGB;
            direct.layout = RowLayout::RgbaToBgra;
            return true;
        }
        return false;
    default:
        return false;
    }
}

void placeRow(const std::uint8_t* line, RowLayout layout, std::span<std::uint8_t> row, std::uint32_t width)
{
    switch (layout) {
    case RowLayout::Same:
        std::memcpy(row.data(), line, row.size());
        return;
    case RowLayout::RgbToBgr:
        for (std::uint32_t x = 0; x < width; ++x) {
            row[3 * x] = line[3 * x + 2];
            row[3 * x + 1] = line[3 * x + 1];
            row[3 * x + 2] = line[3 * x];
        }
        return;
    case RowLayout::RgbaToBgra:
        for (std::uint32_t x = 0; x < width; ++x) {
            row[4 * x] = line[4 * x + 2];
            row[4 * x + 1] = line[4 * x + 1];
            row[4 * x + 2] = line[4 * x];
            row[4 * x + 3] = line[4 * x + 3];
        }
        return;
    }
}

GpStatus readScanlines(const TiffHandle& handle, const Page& page, RowLayout layout, PixelSurface& surface)
{
    TIFF* tiff = handle.tiff();
    const tmsize_t lineBytes = TIFFScanlineSize(tiff);
    if (lineBytes <= 0 || static_cast<std::uint64_t>(lineBytes) < surface.rowBytes())
        return fail(Undecodable);
    std::vector<std::uint8_t> line(static_cast<std::size_t>(lineBytes));
    for (std::uint32_t y = 0; y < page.height; ++y) {
        if (TIFFReadScanline(tiff, line.data(), y, 0) < 0 || handle.failed())
            return fail(Undecodable);
        placeRow(line.data(), layout, surface.overwriteRow(static_cast<int>(y)), page.width);
    }
    return Ok;
}

struct RgbaReader {
    TIFFRGBAImage image{};
    bool begun = false;
    ~RgbaReader()
    {
        if (begun)
            TIFFRGBAImageEnd(&image);
    }
};

// libtiff's RGBA reader gives alpha associated with the colour (it
// associates unassociated alpha itself); the bitmap holds it straight.
ARGB straight(std::uint32_t abgr, bool alpha)
{
    const unsigned red = TIFFGetR(abgr);
    const unsigned green = TIFFGetG(abgr);
    const unsigned blue = TIFFGetB(abgr);
    if (!alpha)
        return 0xFF000000u | red << 16 | green << 8 | blue;
    const unsigned opacity = TIFFGetA(abgr);
    if (opacity == 0)
        return 0;
    auto unassociate = [opacity](unsigned channel) { return std::min(255u, (channel * 255 + opacity / 2) / opacity); };
    return opacity << 24 | unassociate(red) << 16 | unassociate(green) << 8 | unassociate(blue);
}

GpStatus readThroughRgba(const TiffHandle& handle, const Page& page, PixelSurface& surface, bool alpha)
{
    TIFF* tiff = handle.tiff();
    char message[1024] = {};
    RgbaReader reader;
    if (!TIFFRGBAImageOK(tiff, message) || !TIFFRGBAImageBegin(&reader.image, tiff, 0, message))
        return fail(Undecodable);
    reader.begun = true;
    reader.image.req_orientation = ORIENTATION_TOPLEFT;

    // Whole strips or rows of tiles at a time, so each is decoded once.
    std::uint32_t chunk = 0;
    if (page.tiled)
        TIFFGetField(tiff, TIFFTAG_TILELENGTH, &chunk);
    else
        TIFFGetFieldDefaulted(tiff, TIFFTAG_ROWSPERSTRIP, &chunk);
    const std::uint64_t rowBytes = std::uint64_t{page.width} * sizeof(std::uint32_t);
    const std::uint64_t fitting = std::max<std::uint64_t>(1, MostChunkBytes / rowBytes);
    chunk =
        static_cast<std::uint32_t>(std::clamp<std::uint64_t>(chunk, 1, std::min<std::uint64_t>(fitting, page.height)));
    if (page.tiled && chunk < fitting) {
        // A tile's height must divide the chunk so rows of tiles are whole.
        chunk = static_cast<std::uint32_t>(std::min<std::uint64_t>(fitting / chunk * chunk, page.height));
    }

    std::vector<std::uint32_t> raster(static_cast<std::size_t>(page.width) * chunk);
    std::vector<ARGB> row(page.width);
    for (std::uint32_t top = 0; top < page.height; top += chunk) {
        const std::uint32_t rows = std::min(chunk, page.height - top);
        reader.image.row_offset = static_cast<int>(top);
        reader.image.col_offset = 0;
        if (!TIFFRGBAImageGet(&reader.image, raster.data(), page.width, rows) || handle.failed())
            return fail(Undecodable);
        for (std::uint32_t y = 0; y < rows; ++y) {
            const std::uint32_t* source = raster.data() + static_cast<std::size_t>(y) * page.width;
            for (std::uint32_t x = 0; x < page.width; ++x)
                row[x] = straight(source[x], alpha);
            surface.writePixels(static_cast<int>(top + y), 0, static_cast<int>(page.width), row.data());
        }
    }
    return Ok;
}

void readResolution(TIFF* tiff, float& horizontal, float& vertical)
{
    horizontal = Bitmap::DefaultResolution;
    vertical = Bitmap::DefaultResolution;
    float x = 0;
    float y = 0;
    std::uint16_t unit = RESUNIT_INCH;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_RESOLUTIONUNIT, &unit);
    if (!TIFFGetField(tiff, TIFFTAG_XRESOLUTION, &x) || !TIFFGetField(tiff, TIFFTAG_YRESOLUTION, &y))
        return;
    // Without a unit the values only give the pixels' aspect.
    if (!std::isfinite(x) || !std::isfinite(y) || x <= 0 || y <= 0 || unit == RESUNIT_NONE)
        return;
    const float perInch = unit == RESUNIT_CENTIMETER ? 2.54f : 1.0f;
    horizontal = x * perInch;
    vertical = y * perInch;
}

// Decodes page `index` of `file`; `pages` receives how many the file holds.
GpStatus decodePage(std::span<const std::uint8_t> file, UINT index, std::unique_ptr<Bitmap>& result, UINT* pages)
{
    TiffHandle handle(file);
    TIFF* tiff = handle.tiff();
    if (!tiff || handle.failed() || (index > 0 && !TIFFSetDirectory(tiff, static_cast<tdir_t>(index))))
        return fail(Undecodable);
    Page page;
    if (handle.failed() || !readPage(tiff, page) || !plausible(tiff, page, file.size()))
        return fail(Undecodable);

    Direct direct;
    const bool scanlines = directFormat(tiff, page, direct);
    const bool alpha = page.extraSampleCount > 0;
    const PixelFormat format = scanlines ? direct.format : alpha ? PixelFormat32bppARGB : PixelFormat24bppRGB;
    std::shared_ptr<PixelSurface> surface;
    ENGINE_PROPAGATE(PixelSurface::allocate(
        static_cast<int>(page.width), static_cast<int>(page.height), pixelFormat(format), surface));
    if (scanlines) {
        surface->setPalette(std::move(direct.palette));
        ENGINE_PROPAGATE(readScanlines(handle, page, direct.layout, *surface));
    } else {
        ENGINE_PROPAGATE(readThroughRgba(handle, page, *surface, alpha));
    }
    float horizontal = 0;
    float vertical = 0;
    readResolution(tiff, horizontal, vertical);
    // Counting walks the chain of directories only, none of their data; a
    // chain that loops or breaks ends the count where it goes wrong.
    if (pages)
        *pages = TIFFNumberOfDirectories(tiff);
    // The page's tags come last: reading its Exif and GPS directories leaves
    // the page's own directory.
    PropertyItems properties;
    readTiffProperties(tiff, properties);
    result = std::make_unique<Bitmap>(std::move(surface), image_format::TIFF, horizontal, vertical);
    result->propertyItems() = std::move(properties);
    return Ok;
}

// The pages of a file of several: its bytes, each page decoded when asked.
class TiffPages final : public PageSource {
public:
    TiffPages(std::span<const std::uint8_t> file, UINT count) : file_(file.begin(), file.end()), count_(count) { }
    UINT count() const override { return count_; }
    GpStatus decode(UINT index, std::unique_ptr<Bitmap>& result) const override
    {
        return decodePage(file_, index, result, nullptr);
    }

private:
    std::vector<std::uint8_t> file_;
    UINT count_;
};

} // namespace

GpStatus decodeTiff(std::span<const std::uint8_t> file, std::unique_ptr<Bitmap>& result)
{
    std::unique_ptr<Bitmap> first;
    UINT pages = 0;
    ENGINE_PROPAGATE(decodePage(file, 0, first, &pages));
    if (pages > 1)
        first->setPages(std::make_shared<TiffPages>(file, pages));
    result = std::move(first);
    return Ok;
}

} // namespace engine
