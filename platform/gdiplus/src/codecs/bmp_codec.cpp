#include "codecs/bmp_codec.h"

#include "codecs/byte_reader.h"
#include "core/checked_size.h"
#include "core/failure.h"
#include "image/bitmap.h"
#include "image/color_math.h"
#include "image/image_format_ids.h"
#include "image/palette.h"
#include "image/pixel_surface.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <vector>

namespace engine {

namespace {

constexpr std::size_t FileHeaderBytes = 14;
constexpr std::size_t InfoHeaderBytes = 40;
constexpr std::size_t CoreHeaderBytes = 12;

enum Compression : std::uint32_t {
    CompressionRgb = 0,
    CompressionRle8 = 1,
    CompressionRle4 = 2,
    CompressionBitFields = 3,
    CompressionAlphaBitFields = 6,
};

// Metres per inch, for converting between pixels per metre and dots per inch.
constexpr double MetresPerInch = 0.0254;

// The status for data that is not a decodable BMP.
constexpr GpStatus Undecodable = OutOfMemory;

// Run-length pictures are taken to describe at most this many pixels for
// each byte of their data: far beyond what writers produce (a two-byte run
// stands for at most 255 pixels), so only a picture whose size lies about
// its data is refused, before a block of that size is made for it.
constexpr std::uint64_t MostPixelsPerCodedByte = 16384;

// Where a channel sits in a 16- or 32-bit pixel and how to widen it to 8 bits.
struct MaskChannel {
    std::uint32_t mask = 0;
    int shift = 0;
    std::uint32_t maximum = 0;

    explicit MaskChannel(std::uint32_t bits = 0) : mask(bits)
    {
        if (mask) {
            shift = std::countr_zero(mask);
            maximum = mask >> shift;
        }
    }

    std::uint32_t read(std::uint32_t pixel, std::uint32_t absent) const
    {
        if (!mask)
            return absent;
        const std::uint32_t value = (pixel & mask) >> shift;
        return static_cast<std::uint32_t>((static_cast<std::uint64_t>(value) * 255 + maximum / 2) / maximum);
    }
};

struct BmpLayout {
    std::int64_t width = 0;
    std::int64_t rows = 0;
    bool topDown = false;
    unsigned bitCount = 0;
    std::uint32_t compression = CompressionRgb;
    std::uint32_t redMask = 0, greenMask = 0, blueMask = 0, alphaMask = 0;
    std::uint64_t paletteOffset = 0;
    std::size_t paletteEntryBytes = 4;
    std::uint32_t paletteEntries = 0;
    std::int32_t pixelsPerMetreX = 0;
    std::int32_t pixelsPerMetreY = 0;
    std::uint64_t pixelOffset = 0;
    std::uint64_t rowBytes = 0;

    bool runLengths() const { return compression == CompressionRle8 || compression == CompressionRle4; }
};

// Where a DIB's pixels start: after the headers of a file, which say so, or,
// inside another file, straight after the masks and palette.
struct PixelStart {
    bool known = false;
    std::uint64_t offset = 0;
};

// Reads and checks the headers of the DIB whose info header starts at
// `headerStart`; Undecodable for anything malformed. The header's height is
// `heightDivisor` times the picture's. `file` holds the headers, masks and
// palette; `fileBytes` is the whole file's size, which the pixels must fit
// in (more than `file` holds when the pixels are still to be read).
GpStatus readLayout(const ByteReader& file, std::uint64_t fileBytes, std::size_t headerStart, PixelStart pixelStart,
    int heightDivisor, BmpLayout& layout)
{
    const auto headerBytes = file.u32(headerStart);
    if (!headerBytes || !file.fits(headerStart, *headerBytes))
        return fail(Undecodable);

    std::uint16_t planes = 0;
    std::int64_t height = 0;
    if (*headerBytes == CoreHeaderBytes) {
        layout.width = *file.u16(headerStart + 4);
        height = *file.u16(headerStart + 6);
        planes = *file.u16(headerStart + 8);
        layout.bitCount = *file.u16(headerStart + 10);
        layout.paletteEntryBytes = 3;
        // The core header knows 1, 4, 8 and 24 bits per pixel only.
        if (layout.bitCount == 16 || layout.bitCount == 32)
            return fail(Undecodable);
    } else if (*headerBytes >= InfoHeaderBytes) {
        layout.width = *file.i32(headerStart + 4);
        height = *file.i32(headerStart + 8);
        // Negative heights mark top-down rows.
        layout.topDown = height < 0;
        if (height < 0)
            height = -height;
        planes = *file.u16(headerStart + 12);
        layout.bitCount = *file.u16(headerStart + 14);
        layout.compression = *file.u32(headerStart + 16);
        layout.pixelsPerMetreX = *file.i32(headerStart + 24);
        layout.pixelsPerMetreY = *file.i32(headerStart + 28);
        layout.paletteEntries = *file.u32(headerStart + 32);
    } else {
        return fail(Undecodable);
    }
    layout.rows = height / heightDivisor;
    if (layout.width < 1 || layout.rows < 1 || layout.width > INT32_MAX || layout.rows > INT32_MAX || planes != 1)
        return fail(Undecodable);

    const std::uint64_t afterHeader = headerStart + std::uint64_t{*headerBytes};
    std::uint64_t afterMasks = afterHeader;
    const std::uint32_t depthColours = layout.bitCount <= 8 ? 1u << layout.bitCount : 0;
    switch (layout.bitCount) {
    case 1:
    case 4:
    case 8:
        // Run-length coding has one form per depth, and its rows run from
        // the bottom only.
        if (layout.runLengths()) {
            const unsigned codedDepth = layout.compression == CompressionRle8 ? 8 : 4;
            if (layout.bitCount != codedDepth || layout.topDown)
                return fail(Undecodable);
        } else if (layout.compression != CompressionRgb) {
            return fail(Undecodable);
        }
        if (layout.paletteEntries == 0 || layout.paletteEntries > depthColours)
            layout.paletteEntries = depthColours;
        break;
    case 16:
    case 24:
    case 32:
        if (layout.compression == CompressionRgb) {
            if (layout.bitCount == 16) {
                layout.redMask = 0x7C00;
                layout.greenMask = 0x03E0;
                layout.blueMask = 0x001F;
            } else {
                layout.redMask = 0xFF0000;
                layout.greenMask = 0x00FF00;
                layout.blueMask = 0x0000FF;
            }
        } else if ((layout.compression == CompressionBitFields || layout.compression == CompressionAlphaBitFields) &&
            layout.bitCount != 24 && *headerBytes != CoreHeaderBytes) {
            // Version 2 and later headers hold the masks (version 3 and later
            // the alpha mask too); a plain info header is followed by them.
            const bool inHeader = *headerBytes >= 52;
            const std::uint64_t masks = inHeader ? headerStart + InfoHeaderBytes : afterHeader;
            const bool withAlpha = inHeader ? *headerBytes >= 56 : layout.compression == CompressionAlphaBitFields;
            const std::uint64_t maskBytes = withAlpha ? 16 : 12;
            if (!file.fits(masks, maskBytes))
                return fail(Undecodable);
            layout.redMask = *file.u32(masks);
            layout.greenMask = *file.u32(masks + 4);
            layout.blueMask = *file.u32(masks + 8);
            layout.alphaMask = withAlpha ? *file.u32(masks + 12) : 0;
            if (!inHeader)
                afterMasks = masks + maskBytes;
        } else {
            return fail(Undecodable);
        }
        // A palette here is only a hint for displays of fewer colours; it
        // still sits between the header and the pixels.
        if (*headerBytes == CoreHeaderBytes || layout.paletteEntries > 256)
            layout.paletteEntries = 0;
        break;
    default:
        return fail(Undecodable);
    }

    layout.paletteOffset = afterMasks;
    if (pixelStart.known) {
        layout.pixelOffset = pixelStart.offset;
        // Writers often leave the colour count 0 and store fewer colours
        // than the depth allows: take what lies between header and pixels.
        if (depthColours && layout.pixelOffset > layout.paletteOffset) {
            const std::uint64_t room = (layout.pixelOffset - layout.paletteOffset) / layout.paletteEntryBytes;
            if (room < layout.paletteEntries)
                layout.paletteEntries = static_cast<std::uint32_t>(room);
        }
    } else {
        layout.pixelOffset = layout.paletteOffset + std::uint64_t{layout.paletteEntries} * layout.paletteEntryBytes;
    }
    if (depthColours &&
        (layout.paletteEntries == 0 ||
            !file.fits(layout.paletteOffset, std::uint64_t{layout.paletteEntries} * layout.paletteEntryBytes)))
        return fail(Undecodable);

    const auto rowBytes = paddedStride(static_cast<std::uint64_t>(layout.width), layout.bitCount);
    if (!rowBytes)
        return fail(Undecodable);
    layout.rowBytes = *rowBytes;
    // Coded rows take what they take; the smallest coded picture is one
    // end-of-bitmap mark.
    const auto pixelBytes = layout.runLengths() ? std::optional<std::uint64_t>{2}
                                                : checkedMultiply(*rowBytes, static_cast<std::uint64_t>(layout.rows));
    if (!pixelBytes || layout.pixelOffset > fileBytes || *pixelBytes > fileBytes - layout.pixelOffset)
        return fail(Undecodable);
    // A coded picture far larger than its data could describe is a lie, and
    // making it would cost a huge block for a few bytes of file.
    if (layout.runLengths() &&
        static_cast<std::uint64_t>(layout.width) * static_cast<std::uint64_t>(layout.rows) >
            (fileBytes - layout.pixelOffset) * MostPixelsPerCodedByte)
        return fail(Undecodable);
    return Ok;
}

// The pixel format a decoded file keeps, copying rows unchanged where the
// file's layout is that format's.
PixelFormat chooseFormat(const BmpLayout& layout, bool& copyRows)
{
    copyRows = false;
    const bool standardColour =
        layout.redMask == 0xFF0000 && layout.greenMask == 0x00FF00 && layout.blueMask == 0x0000FF;
    switch (layout.bitCount) {
    case 1:
        copyRows = true;
        return PixelFormat1bppIndexed;
    case 4:
        copyRows = true;
        return PixelFormat4bppIndexed;
    case 8:
        copyRows = true;
        return PixelFormat8bppIndexed;
    case 24:
        copyRows = true;
        return PixelFormat24bppRGB;
    case 32:
        if (standardColour && (layout.alphaMask == 0 || layout.alphaMask == 0xFF000000u))
            copyRows = true;
        return layout.alphaMask ? PixelFormat32bppARGB : PixelFormat32bppRGB;
    case 16:
        if (layout.alphaMask == 0 && layout.blueMask == 0x001F) {
            if (layout.redMask == 0x7C00 && layout.greenMask == 0x03E0) {
                copyRows = true;
                return PixelFormat16bppRGB555;
            }
            if (layout.redMask == 0xF800 && layout.greenMask == 0x07E0) {
                copyRows = true;
                return PixelFormat16bppRGB565;
            }
        }
        return layout.alphaMask ? PixelFormat32bppARGB : PixelFormat32bppRGB;
    default:
        return PixelFormat32bppRGB;
    }
}

// The file's colour table, every entry opaque.
Palette paletteOf(const ByteReader& file, const BmpLayout& layout)
{
    Palette palette;
    palette.entries.reserve(layout.paletteEntries);
    for (std::uint32_t index = 0; index < layout.paletteEntries; ++index) {
        const std::uint8_t* entry = file.at(layout.paletteOffset + index * layout.paletteEntryBytes);
        palette.entries.push_back(makeArgb(255, entry[2], entry[1], entry[0]));
    }
    return palette;
}

// One file row as straight ARGB, for the layouts that are not copied.
void convertRow(const BmpLayout& layout, const Palette& palette, const std::uint8_t* source, ARGB* target)
{
    const auto width = static_cast<std::size_t>(layout.width);
    if (layout.bitCount <= 8) {
        const unsigned bits = layout.bitCount;
        const unsigned perByte = 8 / bits;
        const unsigned indexMask = (1u << bits) - 1;
        for (std::size_t x = 0; x < width; ++x) {
            const std::uint8_t byte = source[x / perByte];
            // The leftmost pixel is in the byte's highest bits.
            const unsigned shift = 8 - bits * (static_cast<unsigned>(x % perByte) + 1);
            target[x] = palette.color((byte >> shift) & indexMask);
        }
        return;
    }
    const MaskChannel red(layout.redMask), green(layout.greenMask), blue(layout.blueMask), alpha(layout.alphaMask);
    const unsigned bytes = layout.bitCount / 8;
    for (std::size_t x = 0; x < width; ++x) {
        std::uint32_t pixel = 0;
        std::memcpy(&pixel, source + x * bytes, bytes);
        target[x] = makeArgb(alpha.read(pixel, 255), red.read(pixel, 0), green.read(pixel, 0), blue.read(pixel, 0));
    }
}

// Writes palette index `value` at column `x` of an indexed row of 4 or 8
// bits per pixel.
void putIndex(std::span<std::uint8_t> row, unsigned bits, std::int64_t x, unsigned value)
{
    if (bits == 8) {
        row[static_cast<std::size_t>(x)] = static_cast<std::uint8_t>(value);
        return;
    }
    std::uint8_t& byte = row[static_cast<std::size_t>(x / 2)];
    byte = x % 2 == 0 ? static_cast<std::uint8_t>((byte & 0x0F) | (value & 0x0F) << 4)
                      : static_cast<std::uint8_t>((byte & 0xF0) | (value & 0x0F));
}

// Decodes BI_RLE8 and BI_RLE4 pixels into an indexed surface of the same
// depth. Runs and absolute runs past the row's end are cut there, a delta
// past the picture's top ends it, and coded data that stops early leaves
// the rest of the picture at index 0, as skipped pixels are.
void decodeRunLengths(std::span<const std::uint8_t> bytes, const BmpLayout& layout, PixelSurface& surface)
{
    const bool fourBits = layout.compression == CompressionRle4;
    const unsigned bits = fourBits ? 4 : 8;
    const std::int64_t width = layout.width;
    const std::int64_t rows = layout.rows;
    std::size_t at = static_cast<std::size_t>(layout.pixelOffset);
    const std::size_t end = bytes.size();
    std::int64_t x = 0;
    std::int64_t fileRow = 0; // counted from the bottom
    std::span<std::uint8_t> row;
    auto currentRow = [&]() {
        if (row.empty())
            row = surface.writableRow(static_cast<int>(rows - 1 - fileRow));
        return row;
    };
    while (fileRow < rows && end - at >= 2) {
        const unsigned count = bytes[at];
        const unsigned code = bytes[at + 1];
        at += 2;
        if (count > 0) {
            // An encoded run: `count` pixels of one index, or of the two
            // indices of `code` in turn.
            const std::span<std::uint8_t> target = currentRow();
            for (unsigned index = 0; index < count && x < width; ++index, ++x)
                putIndex(target, bits, x, fourBits ? (index % 2 == 0 ? code >> 4 : code & 0x0F) : code);
            continue;
        }
        if (code == 0) { // end of line
            ++fileRow;
            x = 0;
            row = {};
        } else if (code == 1) { // end of bitmap
            return;
        } else if (code == 2) { // delta: right and up from here
            if (end - at < 2)
                return;
            x = std::min<std::int64_t>(x + bytes[at], width);
            if (bytes[at + 1]) {
                fileRow += bytes[at + 1];
                row = {};
            }
            at += 2;
        } else {
            // An absolute run of `code` indices, padded to a 16-bit boundary.
            const std::size_t dataBytes = fourBits ? (code + 1) / 2 : code;
            if (end - at < dataBytes)
                return;
            const std::span<std::uint8_t> target = currentRow();
            for (unsigned index = 0; index < code && x < width; ++index, ++x) {
                const std::uint8_t byte = bytes[at + (fourBits ? index / 2 : index)];
                putIndex(target, bits, x, fourBits ? (index % 2 == 0 ? byte >> 4 : byte & 0x0F) : byte);
            }
            at += std::min(end - at, dataBytes + dataBytes % 2);
        }
    }
}

float resolutionOf(std::int32_t pixelsPerMetre)
{
    if (pixelsPerMetre <= 0)
        return Bitmap::DefaultResolution;
    return static_cast<float>(pixelsPerMetre * MetresPerInch);
}

void put16(std::uint8_t* at, std::uint32_t value)
{
    at[0] = static_cast<std::uint8_t>(value);
    at[1] = static_cast<std::uint8_t>(value >> 8);
}

void put32(std::uint8_t* at, std::uint32_t value)
{
    put16(at, value & 0xFFFF);
    put16(at + 2, value >> 16);
}

// The first `count` bytes of `value`, least significant first: B, G, R, A
// of a colour.
void put32Bytes(std::uint8_t* at, std::uint32_t value, unsigned count)
{
    for (unsigned index = 0; index < count; ++index)
        at[index] = static_cast<std::uint8_t>(value >> (8 * index));
}

// The depth a bitmap of each format is written at; 0 for a format the file
// cannot hold.
struct FileDepth {
    unsigned bitCount;
    bool indexed;
};

FileDepth fileDepthOf(PixelFormat format)
{
    switch (format) {
    case PixelFormat1bppIndexed:
        return {1, true};
    case PixelFormat4bppIndexed:
        return {4, true};
    case PixelFormat8bppIndexed:
        return {8, true};
    case PixelFormat24bppRGB:
    case PixelFormat48bppRGB:
        return {24, false};
    case PixelFormat16bppGrayScale:
        // The platform's BMP encoder has no way to write 16-bit grey.
        return {0, false};
    default:
        return {32, false};
    }
}

// Reads exactly `count` bytes; false when the stream fails or ends first.
bool readExactly(IStream* stream, std::uint8_t* target, std::size_t count)
{
    constexpr std::size_t LargestRead = std::size_t{1} << 30;
    while (count > 0) {
        const auto asked = static_cast<ULONG>(std::min(count, LargestRead));
        ULONG got = 0;
        if (stream->lpVtbl->Read(stream, target, asked, &got) < 0 || got == 0)
            return false;
        got = std::min(got, asked);
        target += got;
        count -= got;
    }
    return true;
}

// Files whose headers, masks and palette take more than this before the
// pixels are left to the whole-file decoding.
constexpr std::uint64_t LargestStreamedHeaders = std::uint64_t{1} << 20;

// Decodes the file at the stream's position when its rows are stored as the
// bitmap keeps them, reading each row straight into the bitmap; false, with
// the stream somewhere after its start, for any other file and any failure.
bool decodeStoredRows(IStream* stream, std::uint64_t fileBytes, std::unique_ptr<Bitmap>& result)
{
    std::vector<std::uint8_t> headers(FileHeaderBytes);
    if (!readExactly(stream, headers.data(), headers.size()) || headers[0] != 'B' || headers[1] != 'M')
        return false;
    const auto offset = ByteReader(headers).u32(10);
    if (*offset <= FileHeaderBytes || *offset > LargestStreamedHeaders || *offset > fileBytes)
        return false;
    headers.resize(*offset);
    if (!readExactly(stream, headers.data() + FileHeaderBytes, headers.size() - FileHeaderBytes))
        return false;
    const ByteReader file(headers);
    BmpLayout layout;
    bool copyRows = false;
    if (readLayout(file, fileBytes, FileHeaderBytes, PixelStart{true, *offset}, 1, layout) != Ok || layout.runLengths())
        return false;
    const PixelFormatDescriptor& format = pixelFormat(chooseFormat(layout, copyRows));
    if (!copyRows)
        return false;
    const int width = static_cast<int>(layout.width);
    const int rows = static_cast<int>(layout.rows);
    std::shared_ptr<PixelSurface> surface;
    if (PixelSurface::allocate(width, rows, format, surface) != Ok)
        return false;
    if (layout.bitCount <= 8)
        surface->setPalette(paletteOf(file, layout));
    const std::size_t storedBytes = surface->rowBytes();
    if (storedBytes > layout.rowBytes)
        return false;
    const std::size_t padding = static_cast<std::size_t>(layout.rowBytes) - storedBytes;
    std::vector<std::uint8_t> skipped(padding);
    for (int fileRow = 0; fileRow < rows; ++fileRow) {
        const int y = layout.topDown ? fileRow : rows - 1 - fileRow;
        // Every byte of the row is read into it.
        if (!readExactly(stream, surface->overwriteRow(y).data(), storedBytes) ||
            !readExactly(stream, skipped.data(), padding))
            return false;
    }
    result = std::make_unique<Bitmap>(std::move(surface), image_format::BMP, resolutionOf(layout.pixelsPerMetreX),
        resolutionOf(layout.pixelsPerMetreY));
    return true;
}

} // namespace

GpStatus decodeBmp(std::span<const std::uint8_t> bytes, std::unique_ptr<Bitmap>& result)
{
    const ByteReader file(bytes);
    const auto offset = file.u32(10);
    if (!offset)
        return fail(Undecodable);
    BmpLayout layout;
    ENGINE_PROPAGATE(readLayout(file, bytes.size(), FileHeaderBytes, PixelStart{true, *offset}, 1, layout));

    bool copyRows = false;
    const PixelFormatDescriptor& format = pixelFormat(chooseFormat(layout, copyRows));
    const int width = static_cast<int>(layout.width);
    const int rows = static_cast<int>(layout.rows);
    std::shared_ptr<PixelSurface> surface;
    ENGINE_PROPAGATE(PixelSurface::allocate(width, rows, format, surface));
    const Palette palette = paletteOf(file, layout);
    if (layout.bitCount <= 8)
        surface->setPalette(palette);

    if (layout.runLengths()) {
        decodeRunLengths(bytes, layout, *surface);
    } else {
        std::vector<ARGB> converted(copyRows ? 0 : static_cast<std::size_t>(width));
        const std::size_t copiedBytes = surface->rowBytes();
        for (int fileRow = 0; fileRow < rows; ++fileRow) {
            const std::uint8_t* source = file.at(layout.pixelOffset + fileRow * layout.rowBytes);
            const int y = layout.topDown ? fileRow : rows - 1 - fileRow;
            // Every byte of the row is written below.
            std::uint8_t* target = surface->overwriteRow(y).data();
            if (copyRows) {
                std::memcpy(target, source, copiedBytes);
            } else {
                convertRow(layout, palette, source, converted.data());
                storeRow(format, converted.data(), target, width);
            }
        }
    }
    result = std::make_unique<Bitmap>(std::move(surface), image_format::BMP, resolutionOf(layout.pixelsPerMetreX),
        resolutionOf(layout.pixelsPerMetreY));
    return Ok;
}

GpStatus decodeBmpFromStream(IStream* stream, std::unique_ptr<Bitmap>& result, bool& decoded)
{
    decoded = false;
    ULARGE_INTEGER start{};
    STATSTG status{};
    if (stream->lpVtbl->Seek(stream, LARGE_INTEGER{}, STREAM_SEEK_CUR, &start) < 0 ||
        stream->lpVtbl->Stat(stream, &status, STATFLAG_NONAME) < 0 || status.cbSize.QuadPart <= start.QuadPart)
        return Ok;
    std::unique_ptr<Bitmap> bitmap;
    if (!decodeStoredRows(stream, status.cbSize.QuadPart - start.QuadPart, bitmap)) {
        LARGE_INTEGER back{};
        back.QuadPart = static_cast<std::int64_t>(start.QuadPart);
        if (stream->lpVtbl->Seek(stream, back, STREAM_SEEK_SET, nullptr) < 0)
            return fail(Win32Error);
        return Ok;
    }
    // A whole read leaves the stream at its end; so does this one.
    if (stream->lpVtbl->Seek(stream, LARGE_INTEGER{}, STREAM_SEEK_END, nullptr) < 0)
        return fail(Win32Error);
    result = std::move(bitmap);
    decoded = true;
    return Ok;
}

GpStatus readDibPixels(std::span<const std::uint8_t> dib, int heightDivisor, bool fourthByteIsAlpha, DibPixels& result)
{
    const ByteReader file(dib);
    BmpLayout layout;
    ENGINE_PROPAGATE(readLayout(file, dib.size(), 0, PixelStart{}, heightDivisor, layout));
    if (layout.runLengths())
        return fail(Undecodable);
    if (fourthByteIsAlpha && layout.bitCount == 32 && layout.compression == CompressionRgb)
        layout.alphaMask = 0xFF000000u;
    const auto pixelBytes = checkedMultiply(
        static_cast<std::uint64_t>(layout.width) * static_cast<std::uint64_t>(layout.rows), sizeof(ARGB));
    if (!pixelBytes || *pixelBytes > INT32_MAX)
        return fail(OutOfMemory);

    const Palette palette = paletteOf(file, layout);
    const auto width = static_cast<std::size_t>(layout.width);
    const auto rows = static_cast<std::size_t>(layout.rows);
    std::vector<ARGB> pixels(width * rows);
    for (std::size_t fileRow = 0; fileRow < rows; ++fileRow) {
        const std::size_t y = layout.topDown ? fileRow : rows - 1 - fileRow;
        convertRow(layout, palette, file.at(layout.pixelOffset + fileRow * layout.rowBytes), pixels.data() + y * width);
    }
    result.width = static_cast<int>(layout.width);
    result.height = static_cast<int>(layout.rows);
    result.rows = std::move(pixels);
    result.pixelsEnd = static_cast<std::size_t>(layout.pixelOffset + layout.rowBytes * rows);
    return Ok;
}

GpStatus encodeBmp(Bitmap& bitmap, ByteSink& sink)
{
    PixelSurface& surface = bitmap.surface();
    const PixelFormatDescriptor& format = surface.format();
    const int width = surface.width();
    const int height = surface.height();
    const FileDepth depth = fileDepthOf(format.code);
    if (depth.bitCount == 0)
        return fail(InvalidParameter);
    std::vector<ARGB> colours;
    if (depth.indexed) {
        colours = Palette::forConversion(surface.palette(), format.code).entries;
        colours.resize(std::min<std::size_t>(colours.size(), std::size_t{1} << depth.bitCount));
    }
    const std::size_t paletteBytes = colours.size() * 4;
    const std::size_t pixelOffset = FileHeaderBytes + InfoHeaderBytes + paletteBytes;
    const auto rowBytes = paddedStride(static_cast<std::uint64_t>(width), depth.bitCount);
    const auto imageBytes = rowBytes ? checkedMultiply(*rowBytes, static_cast<std::uint64_t>(height)) : std::nullopt;
    const auto fileBytes = imageBytes ? checkedAdd(*imageBytes, pixelOffset) : std::nullopt;
    if (!fileBytes || *fileBytes > UINT32_MAX)
        return fail(ValueOverflow);

    std::vector<std::uint8_t> header(pixelOffset, 0);
    header[0] = 'B';
    header[1] = 'M';
    put32(&header[2], static_cast<std::uint32_t>(*fileBytes));
    put32(&header[10], static_cast<std::uint32_t>(pixelOffset));
    std::uint8_t* info = &header[FileHeaderBytes];
    put32(info + 0, InfoHeaderBytes);
    put32(info + 4, static_cast<std::uint32_t>(width));
    put32(info + 8, static_cast<std::uint32_t>(height)); // positive: rows bottom-up
    put16(info + 12, 1);
    put16(info + 14, depth.bitCount);
    put32(info + 16, CompressionRgb);
    put32(info + 20, static_cast<std::uint32_t>(*imageBytes));
    put32(info + 24, static_cast<std::uint32_t>(std::lround(bitmap.horizontalResolution() / MetresPerInch)));
    put32(info + 28, static_cast<std::uint32_t>(std::lround(bitmap.verticalResolution() / MetresPerInch)));
    put32(info + 32, static_cast<std::uint32_t>(colours.size()));
    // Palette entries are B, G, R and a reserved zero: alpha is dropped.
    for (std::size_t index = 0; index < colours.size(); ++index)
        put32(&header[FileHeaderBytes + InfoHeaderBytes + index * 4], colours[index] & 0x00FFFFFFu);
    ENGINE_PROPAGATE(sink.write(header.data(), header.size()));

    // Rows whose bytes are already what the file holds go out straight from
    // the pixels, with no copy of the image (a row that is still a plain
    // background goes out from one row made for it).
    const bool direct = format.code == PixelFormat32bppARGB || format.code == PixelFormat32bppRGB;
    std::vector<std::uint8_t> row(direct ? 0 : static_cast<std::size_t>(*rowBytes));
    std::vector<ARGB> colourRow(depth.indexed || direct ? 0 : static_cast<std::size_t>(width));
    for (int y = height - 1; y >= 0; --y) {
        if (direct) {
            ENGINE_PROPAGATE(sink.write(surface.readRow(y), static_cast<std::size_t>(*rowBytes)));
            continue;
        }
        if (depth.indexed || format.code == PixelFormat24bppRGB) {
            // Indices and 24-bit colours keep their bytes; the padding is zero.
            std::memcpy(row.data(), surface.readRow(y), surface.rowBytes());
        } else {
            // Any other format is read as straight ARGB and written as the
            // file's B, G, R (and A) bytes.
            surface.readPixels(y, 0, width, colourRow.data());
            const unsigned bytesPerPixel = depth.bitCount / 8;
            for (int x = 0; x < width; ++x)
                put32Bytes(&row[static_cast<std::size_t>(x) * bytesPerPixel], colourRow[static_cast<std::size_t>(x)],
                    bytesPerPixel);
        }
        ENGINE_PROPAGATE(sink.write(row.data(), row.size()));
    }
    return Ok;
}

} // namespace engine
