/*
 * Encodes bitmaps as TIFF pages through libtiff into a byte buffer held in memory. readSettings
 * turns the Compression, ColorDepth and SaveFlag parameters into a compression and a
 * bits-per-pixel depth. TiffPageWriter::addFrame then clones the bitmap to an indexed copy when
 * the depth needs one, writes the Exif and GPS directories, sets the page's tags through
 * describePage and writes its rows through writeRows. finish closes the handle and moves the bytes
 * out; it needs at least one successful addFrame and runs only once. encodeTiffWithParameters
 * drives a single-page writer into a sink, and createTiffFrameWriter gives the writer of several
 * pages.
 */
#include "codecs/encoder_parameters.h"
#include "codecs/tiff_codec.h"
#include "codecs/tiff_frame_writer.h"
#include "codecs/tiff_io.h"
#include "codecs/tiff_properties.h"
#include "core/failure.h"
#include "image/bitmap.h"
#include "image/frame_dimension_ids.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

namespace engine {

namespace {

// compression holds an EncoderValueCompression value. depth is bits per pixel: it stays 0 until
// readSettings sets it to 1, 4, 8, 24 or 32.
struct TiffSettings {
    std::uint32_t compression = EncoderValueCompressionLZW;
    std::uint32_t depth = 0;
};

// True for CCITT3, CCITT4 and Rle. readSettings forces these to depth 1, and describeIndexed
// writes them black-and-white.
bool bilevelOnly(std::uint32_t compression)
{
    return compression == EncoderValueCompressionCCITT3 || compression == EncoderValueCompressionCCITT4 ||
        compression == EncoderValueCompressionRle;
}

// The depth used when no ColorDepth is given. The three indexed formats keep their own depth, any
// other format with the alpha flag gets 32, and the rest get 24; for example, 16bppGrayScale gives
// 24.
std::uint32_t ownDepth(const PixelFormatDescriptor& format)
{
    switch (format.code) {
    case PixelFormat1bppIndexed:
        return 1;
    case PixelFormat4bppIndexed:
        return 4;
    case PixelFormat8bppIndexed:
        return 8;
    default:
        return (format.code & PixelFormatAlpha) ? 32 : 24;
    }
}

// Parameters that are absent keep the defaults, LZW and the bitmap's own depth. A failure from
// singleLong is returned unchanged, and an out-of-range value is InvalidParameter before any
// setting is applied.
GpStatus readSettings(const EncoderParameters* parameters, const PixelFormatDescriptor& format, TiffSettings& settings)
{
    if (const EncoderParameter* compression = findParameter(parameters, encoder_category::Compression)) {
        ENGINE_PROPAGATE(singleLong(*compression, settings.compression));
        // Only values from LZW to None inclusive pass this check, so libraryCompression never sees
        // any other.
        if (settings.compression < EncoderValueCompressionLZW || settings.compression > EncoderValueCompressionNone)
            return fail(InvalidParameter);
    }
    std::optional<std::uint32_t> depth;
    if (const EncoderParameter* colorDepth = findParameter(parameters, encoder_category::ColorDepth)) {
        std::uint32_t value = 0;
        ENGINE_PROPAGATE(singleLong(*colorDepth, value));
        if (value != 1 && value != 4 && value != 8 && value != 24 && value != 32)
            return fail(InvalidParameter);
        depth = value;
    }
    // The fax compressions code black and white only.
    if (bilevelOnly(settings.compression)) {
        // An explicit depth other than 1 is refused. With no depth given, 1 is chosen over the
        // bitmap's own depth, so a 32bppARGB bitmap saved with CCITT4 is written at 1 bit.
        if (depth && *depth != 1)
            return fail(InvalidParameter);
        depth = 1;
    }
    // Example: an 8bppIndexed bitmap with LZW and no ColorDepth gets depth 8 from ownDepth.
    settings.depth = depth ? *depth : ownDepth(format);
    // What the flag asks for is the business of whoever runs the save; a
    // page is written the same way whatever it says.
    if (const EncoderParameter* saveFlag = findParameter(parameters, encoder_category::SaveFlag)) {
        std::uint32_t value = 0;
        // The value is only read, so that a SaveFlag which is not one Long fails here with
        // singleLong's status.
        ENGINE_PROPAGATE(singleLong(*saveFlag, value));
    }
    return Ok;
}

// Maps the encoder value to libtiff's compression tag. LZW, the default, falls to the default
// branch.
std::uint16_t libraryCompression(std::uint32_t compression)
{
    switch (compression) {
    case EncoderValueCompressionCCITT3:
        return COMPRESSION_CCITTFAX3;
    case EncoderValueCompressionCCITT4:
        return COMPRESSION_CCITTFAX4;
    case EncoderValueCompressionRle:
        return COMPRESSION_CCITTRLE;
    case EncoderValueCompressionNone:
        return COMPRESSION_NONE;
    default:
        return COMPRESSION_LZW;
    }
}

// Callers pass only 1, 4 or 8; any other depth would map to 8bppIndexed.
PixelFormat indexedFormat(std::uint32_t depth)
{
    return depth == 1 ? PixelFormat1bppIndexed : depth == 4 ? PixelFormat4bppIndexed : PixelFormat8bppIndexed;
}

// Brightness weighted 299, 587 and 114, whose sum is 1000, so white gives 255000 and black 0. It
// is used only to compare two entries.
unsigned luminance(ARGB colour)
{
    return 299 * ((colour >> 16) & 0xFF) + 587 * ((colour >> 8) & 0xFF) + 114 * (colour & 0xFF);
}

// True only when the palette has exactly 2^depth entries and entry i is the opaque grey
// i*255/(2^depth-1). At depth 4 this means greys 0, 17, 34 and so on up to 255.
bool ascendingGrays(const Palette& palette, unsigned depth)
{
    const unsigned count = 1u << depth;
    if (palette.entries.size() != count)
        return false;
    for (unsigned index = 0; index < count; ++index) {
        const unsigned gray = index * 255 / (count - 1);
        if (palette.entries[index] != (0xFF000000u | gray << 16 | gray << 8 | gray))
            return false;
    }
    return true;
}

// The tags of an indexed page: black-and-white for the fax compressions
// (entry 0 black when it is the darker one) and for ascending greys, a
// colour map of the palette otherwise.
bool describeIndexed(TIFF* tiff, const Palette& palette, std::uint32_t depth, bool fax)
{
    // Only entries 0 and 1 count at depth 1, and their colours are dropped. When entry 1 is the
    // darker one the page is min-is-white, so the stored pixel bits stay as they are.
    if (fax) {
        const bool zeroIsDark = luminance(palette.color(0)) <= luminance(palette.color(1));
        return TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, zeroIsDark ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_MINISWHITE);
    }
    // An exact ascending grey ramp needs no colour map, because min-is-black reproduces it.
    if (ascendingGrays(palette, depth))
        return TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
    const unsigned count = 1u << depth;
    std::vector<std::uint16_t> red(count);
    std::vector<std::uint16_t> green(count);
    std::vector<std::uint16_t> blue(count);
    for (unsigned index = 0; index < count; ++index) {
        // 16-bit entries: each 8-bit channel repeated, so 0xFF becomes 0xFFFF.
        const ARGB colour = palette.color(index);
        red[index] = static_cast<std::uint16_t>(((colour >> 16) & 0xFF) * 0x101);
        green[index] = static_cast<std::uint16_t>(((colour >> 8) & 0xFF) * 0x101);
        blue[index] = static_cast<std::uint16_t>((colour & 0xFF) * 0x101);
    }
    return TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_PALETTE) &&
        TIFFSetField(tiff, TIFFTAG_COLORMAP, red.data(), green.data(), blue.data());
}

// Sets every tag the page needs before any row is written. An indexed depth gives one sample of
// that many bits, 24 gives three 8-bit samples, and 32 gives four, the fourth declared
// unassociated alpha. Returns false at the first tag libtiff refuses.
bool describePage(TIFF* tiff, const PixelSurface& surface, const TiffSettings& settings, float horizontal,
    float vertical, const PropertyItems& items)
{
    const bool indexed = settings.depth <= 8;
    const std::uint16_t samples = indexed ? 1 : settings.depth == 24 ? 3 : 4;
    bool described = TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, static_cast<std::uint32_t>(surface.width())) &&
        TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, static_cast<std::uint32_t>(surface.height())) &&
        TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, indexed ? settings.depth : 8) &&
        TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, samples) &&
        TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG) &&
        TIFFSetField(tiff, TIFFTAG_COMPRESSION, libraryCompression(settings.compression)) &&
        TIFFSetField(tiff, TIFFTAG_XRESOLUTION, static_cast<double>(horizontal)) &&
        TIFFSetField(tiff, TIFFTAG_YRESOLUTION, static_cast<double>(vertical)) &&
        TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH) && setTiffDescriptiveTags(tiff, items);
    if (!described)
        return false;
    if (indexed)
        described = describeIndexed(tiff, surface.palette(), settings.depth, bilevelOnly(settings.compression));
    else
        described = TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    if (described && samples == 4) {
        const std::uint16_t extra[] = {EXTRASAMPLE_UNASSALPHA};
        described = TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, extra);
    }
    // Rows per strip are set last because TIFFDefaultStripSize works from the scanline size, which
    // the width, sample and depth tags above fix.
    return described && TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tiff, 0));
}

// Writes rows top to bottom, one TIFFWriteScanline each. Indexed rows are copied as packed bytes;
// deeper rows are read as ARGB and repacked.
bool writeRows(const TiffHandle& handle, PixelSurface& surface, std::uint32_t depth)
{
    TIFF* tiff = handle.tiff();
    const int width = surface.width();
    const tmsize_t lineBytes = TIFFScanlineSize(tiff);
    if (lineBytes <= 0)
        return false;
    std::vector<std::uint8_t> line(static_cast<std::size_t>(lineBytes));
    std::vector<ARGB> pixels(depth > 8 ? static_cast<std::size_t>(width) : 0);
    for (int y = 0; y < surface.height(); ++y) {
        if (depth <= 8) {
            // Copies the shorter of the two lengths, so neither the TIFF line nor the surface row
            // is overrun.
            std::memcpy(line.data(), surface.readRow(y), std::min(line.size(), surface.rowBytes()));
        } else {
            // Each pixel is packed as red, green and blue, then alpha at depth 32; for example,
            // 0x80FF0000 becomes the bytes FF 00 00 80.
            surface.readPixels(y, 0, width, pixels.data());
            std::uint8_t* target = line.data();
            for (ARGB colour : pixels) {
                *target++ = static_cast<std::uint8_t>(colour >> 16);
                *target++ = static_cast<std::uint8_t>(colour >> 8);
                *target++ = static_cast<std::uint8_t>(colour);
                if (depth == 32)
                    *target++ = static_cast<std::uint8_t>(colour >> 24);
            }
        }
        // A row also fails when the handle reports a failure, which is checked after every row.
        if (TIFFWriteScanline(tiff, line.data(), static_cast<std::uint32_t>(y), 0) < 0 || handle.failed())
            return false;
    }
    return true;
}

// Pages into one file held in memory. A writer of one page leaves its
// directory to be written when the file closes, as a single-page file has
// always been written; a writer of several writes each page's directory as
// soon as its rows are written and marks it as a page of a multi-page file.
class TiffPageWriter final : public FrameWriter {
public:
    // handle_ is opened on the empty file_. If opening fails, addFrame reports OutOfMemory.
    explicit TiffPageWriter(bool severalPages) : handle_(file_), severalPages_(severalPages) { }

    GUID dimension() const override { return frame_dimension::FrameDimensionPage; }
    // Set by any failed addFrame or finish; once set, every later frame and finish is refused.
    bool failed() const override { return broken_; }

    GpStatus addFrame(Bitmap& bitmap, const EncoderParameters* parameters) override
    {
        if (!handle_.tiff())
            return fail(OutOfMemory);
        // A writer that is broken or finished takes no frame, and a single-page writer takes no
        // second one.
        if (broken_ || finished_ || (!severalPages_ && pages_ > 0))
            return fail(GenericError);
        TiffSettings settings;
        // Settings are read against the original bitmap's format, so the default depth follows the
        // bitmap and not the copy.
        ENGINE_PROPAGATE(readSettings(parameters, bitmap.surface().format(), settings));

        // Pixels of another depth are written as the nearest entries of the
        // depth's standard palette, through a converted copy.
        std::unique_ptr<Bitmap> converted;
        // An 8bppIndexed bitmap saved at depth 8 skips the copy and keeps its own palette. A
        // 24bppRGB bitmap saved at depth 4 is first cloned whole to 4bppIndexed.
        if (settings.depth <= 8 && bitmap.pixelFormat() != indexedFormat(settings.depth)) {
            const GpRect whole{0, 0, bitmap.width(), bitmap.height()};
            ENGINE_PROPAGATE(bitmap.cloneArea(whole, indexedFormat(settings.depth), converted));
        }
        // surface may refer into converted, which stays alive until the end of this call, after
        // the rows are written.
        PixelSurface& surface = converted ? converted->surface() : bitmap.surface();

        TIFF* tiff = handle_.tiff();
        // The Exif and GPS directories go first, as each is written whole
        // before the page's own directory is begun.
        std::uint64_t exifOffset = 0;
        std::uint64_t gpsOffset = 0;
        const PropertyItems& items = bitmap.propertyItems();
        // An offset left at 0 means no pointer tag is set for that directory below.
        bool written = writeTiffSubdirectories(tiff, items, exifOffset, gpsOffset) && !handle_.failed();
        written = written &&
            describePage(tiff, surface, settings, bitmap.horizontalResolution(), bitmap.verticalResolution(), items);
        if (written && exifOffset != 0)
            written = TIFFSetField(tiff, TIFFTAG_EXIFIFD, exifOffset);
        if (written && gpsOffset != 0)
            written = TIFFSetField(tiff, TIFFTAG_GPSIFD, gpsOffset);
        if (written && severalPages_)
            written = TIFFSetField(tiff, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
        written = written && writeRows(handle_, surface, settings.depth);
        // TIFFWriteDirectory also begins a fresh directory, so the next addFrame describes a new
        // page.
        if (written && severalPages_)
            written = TIFFWriteDirectory(tiff) && !handle_.failed();
        // Part of a page may already be in the file, so the writer is marked broken and accepts
        // nothing more.
        if (!written) {
            broken_ = true;
            return fail(GenericError);
        }
        ++pages_;
        return Ok;
    }

    // Needs at least one page and runs only once. Closing the handle writes any pending directory
    // into file_.
    GpStatus finish(std::vector<std::uint8_t>& file) override
    {
        if (broken_ || finished_ || pages_ == 0)
            return fail(GenericError);
        finished_ = true;
        if (!handle_.finish()) {
            broken_ = true;
            return fail(GenericError);
        }
        // file_ is moved out only after the handle has finished writing into it.
        file = std::move(file_);
        return Ok;
    }

private:
    std::vector<std::uint8_t> file_; // before the handle, which writes into it
    TiffHandle handle_;
    bool severalPages_;
    bool broken_ = false;
    bool finished_ = false;
    unsigned pages_ = 0;
};

} // namespace

// The whole file is built in memory before any byte reaches the sink, so a page that fails leaves
// the sink untouched.
GpStatus encodeTiffWithParameters(Bitmap& bitmap, const EncoderParameters* parameters, ByteSink& sink)
{
    TiffPageWriter writer(false);
    ENGINE_PROPAGATE(writer.addFrame(bitmap, parameters));
    std::vector<std::uint8_t> file;
    ENGINE_PROPAGATE(writer.finish(file));
    return sink.write(file.data(), file.size());
}

// Writes each page's directory as soon as its rows are done, and marks each page FILETYPE_PAGE.
std::unique_ptr<FrameWriter> createTiffFrameWriter()
{
    return std::make_unique<TiffPageWriter>(true);
}

// No parameters, so LZW at the bitmap's own depth.
GpStatus encodeTiff(Bitmap& bitmap, ByteSink& sink)
{
    return encodeTiffWithParameters(bitmap, nullptr, sink);
}

// The arrays are static, so the returned span stays valid after the call; the listed compressions
// match the range readSettings accepts.
std::span<const ParameterDescription> tiffParameterList()
{
    static constexpr std::uint32_t compressions[] = {EncoderValueCompressionLZW, EncoderValueCompressionCCITT3,
        EncoderValueCompressionCCITT4, EncoderValueCompressionRle, EncoderValueCompressionNone};
    // Bits per pixel, not members of the EncoderValue enumeration.
    static constexpr std::uint32_t depths[] = {1, 4, 8, 24, 32};
    static constexpr std::uint32_t saveFlags[] = {EncoderValueMultiFrame};
    static const ParameterDescription list[] = {
        {encoder_category::Compression, EncoderParameterValueTypeLong, std::size(compressions),
            std::as_bytes(std::span(compressions))},
        {encoder_category::ColorDepth, EncoderParameterValueTypeLong, std::size(depths),
            std::as_bytes(std::span(depths))},
        {encoder_category::SaveFlag, EncoderParameterValueTypeLong, std::size(saveFlags),
            std::as_bytes(std::span(saveFlags))},
    };
    return list;
}

} // namespace engine
