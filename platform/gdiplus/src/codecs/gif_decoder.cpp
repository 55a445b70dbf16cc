#include "codecs/gif_codec.h"

#include "core/checked_size.h"
#include "core/failure.h"
#include "image/bitmap.h"
#include "image/image_format_ids.h"

#include <gif_lib.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace engine {

namespace {

constexpr GpStatus Undecodable = OutOfMemory;

// The format's sizes are 16-bit fields.
constexpr int LargestSide = 0xFFFF;

// An LZW code of a GIF is at least two bits and stands for at most 4096
// pixels, so one byte of image data describes at most 16384 pixels. A
// picture needing more than that from the bytes the file holds is a lie.
constexpr std::uint64_t MostPixelsPerByte = 16384;

// The rows of an interlaced frame come in four passes: every eighth row from
// row 0, every eighth from row 4, every fourth from row 2, every second from
// row 1.
constexpr std::array<int, 4> InterlaceStart = {0, 4, 2, 1};
constexpr std::array<int, 4> InterlaceStep = {8, 8, 4, 2};

// The bytes of the file giflib reads from, in order.
struct GifSource {
    std::span<const std::uint8_t> file;
    std::size_t position = 0;

    // Hands over at most what the file still holds; giflib treats a
    // shorter read as the error it is.
    static int read(GifFileType* gif, GifByteType* target, int count)
    {
        auto* source = static_cast<GifSource*>(gif->UserData);
        const std::size_t available = source->file.size() - source->position;
        const std::size_t copied = std::min(static_cast<std::size_t>(std::max(count, 0)), available);
        std::memcpy(target, source->file.data() + source->position, copied);
        source->position += copied;
        return static_cast<int>(copied);
    }
};

// Closes a decoding handle on every path.
struct GifReader {
    GifFileType* gif = nullptr;
    explicit GifReader(GifSource& source)
    {
        int error = 0;
        gif = DGifOpen(&source, GifSource::read, &error);
    }
    ~GifReader()
    {
        int error = 0;
        if (gif)
            DGifCloseFile(gif, &error);
    }
    GifReader(const GifReader&) = delete;
    GifReader& operator=(const GifReader&) = delete;
};

Palette paletteOf(const ColorMapObject* map, int transparentIndex)
{
    if (!map || map->ColorCount < 1 || !map->Colors)
        return Palette::standard(PixelFormat8bppIndexed);
    Palette palette;
    const int count = std::min(map->ColorCount, 256);
    palette.entries.reserve(static_cast<std::size_t>(count));
    for (int index = 0; index < count; ++index) {
        const GifColorType& colour = map->Colors[index];
        palette.entries.push_back(0xFF000000u | ARGB{colour.Red} << 16 | ARGB{colour.Green} << 8 | ARGB{colour.Blue});
    }
    if (transparentIndex >= 0 && transparentIndex < count) {
        palette.entries[static_cast<std::size_t>(transparentIndex)] &= 0x00FFFFFFu;
        palette.flags |= PaletteFlagsHasAlpha;
    }
    return palette;
}

// Reads extensions up to the first image descriptor, keeping the transparent
// index of the graphic control extension that precedes it (-1 for none).
// False for a file that ends, fails or has no image.
bool readToFirstFrame(GifFileType* gif, int& transparentIndex)
{
    transparentIndex = -1;
    for (;;) {
        GifRecordType record = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif, &record) != GIF_OK)
            return false;
        if (record == IMAGE_DESC_RECORD_TYPE)
            return DGifGetImageDesc(gif) == GIF_OK;
        if (record != EXTENSION_RECORD_TYPE)
            return false;
        int code = 0;
        GifByteType* block = nullptr;
        if (DGifGetExtension(gif, &code, &block) != GIF_OK)
            return false;
        if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4) {
            GraphicsControlBlock control{};
            if (DGifExtensionToGCB(block[0], block + 1, &control) == GIF_OK)
                transparentIndex = control.TransparentColor;
        }
        while (block) {
            if (DGifGetExtensionNext(gif, &block) != GIF_OK)
                return false;
        }
    }
}

// Reads the frame's rows into the surface at the frame's place, in the
// order the file stores them.
bool readFrame(GifFileType* gif, PixelSurface& surface)
{
    const GifImageDesc& frame = gif->Image;
    std::vector<GifPixelType> line(static_cast<std::size_t>(frame.Width));
    auto readRow = [&](int row) {
        if (DGifGetLine(gif, line.data(), frame.Width) != GIF_OK)
            return false;
        std::memcpy(surface.writableRow(frame.Top + row).data() + frame.Left, line.data(), line.size());
        return true;
    };
    if (!frame.Interlace) {
        for (int row = 0; row < frame.Height; ++row) {
            if (!readRow(row))
                return false;
        }
        return true;
    }
    for (std::size_t pass = 0; pass < InterlaceStart.size(); ++pass) {
        for (int row = InterlaceStart[pass]; row < frame.Height; row += InterlaceStep[pass]) {
            if (!readRow(row))
                return false;
        }
    }
    return true;
}

// Writes `index` into every pixel of the surface; the frame overwrites its
// own place afterwards.
void fillSurface(PixelSurface& surface, std::uint8_t index)
{
    for (int y = 0; y < surface.height(); ++y) {
        std::span<std::uint8_t> row = surface.overwriteRow(y);
        std::fill(row.begin(), row.end(), index);
    }
}

} // namespace

GpStatus decodeGif(std::span<const std::uint8_t> file, std::unique_ptr<Bitmap>& result)
{
    GifSource source{file};
    GifReader reader(source);
    if (!reader.gif)
        return fail(Undecodable);
    GifFileType* gif = reader.gif;
    int transparentIndex = -1;
    if (!readToFirstFrame(gif, transparentIndex))
        return fail(Undecodable);

    const GifImageDesc& frame = gif->Image;
    if (frame.Width < 1 || frame.Height < 1 || frame.Left < 0 || frame.Top < 0)
        return fail(Undecodable);
    // The screen is grown to hold the frame: the frame's pixels are the
    // picture, and none of them is dropped.
    const std::int64_t width = std::max<std::int64_t>(gif->SWidth, std::int64_t{frame.Left} + frame.Width);
    const std::int64_t height = std::max<std::int64_t>(gif->SHeight, std::int64_t{frame.Top} + frame.Height);
    if (width > INT32_MAX || height > INT32_MAX)
        return fail(Undecodable);
    // Both the frame and the screen (which is filled) must be within what
    // the bytes after the header could describe, before anything is made.
    const std::uint64_t remaining = file.size() - source.position;
    const auto mostPixels = checkedMultiply(remaining, MostPixelsPerByte);
    const auto framePixels = checkedMultiply(static_cast<std::uint64_t>(frame.Width), frame.Height);
    const auto screenPixels = checkedMultiply(static_cast<std::uint64_t>(width), static_cast<std::uint64_t>(height));
    if (!mostPixels || !framePixels || !screenPixels || *framePixels > *mostPixels || *screenPixels > *mostPixels)
        return fail(Undecodable);

    std::shared_ptr<PixelSurface> surface;
    ENGINE_PROPAGATE(PixelSurface::allocate(
        static_cast<int>(width), static_cast<int>(height), pixelFormat(PixelFormat8bppIndexed), surface));
    const ColorMapObject* map = frame.ColorMap ? frame.ColorMap : gif->SColorMap;
    surface->setPalette(paletteOf(map, transparentIndex));

    // Outside the frame the screen shows its background: the transparent
    // index where the frame has one, else the screen's background index.
    const bool frameCoversScreen = frame.Left == 0 && frame.Top == 0 && frame.Width == width && frame.Height == height;
    const int backgroundIndex = transparentIndex >= 0 ? transparentIndex : gif->SBackGroundColor;
    if (!frameCoversScreen && backgroundIndex > 0 && backgroundIndex < 256)
        fillSurface(*surface, static_cast<std::uint8_t>(backgroundIndex));

    if (!readFrame(gif, *surface))
        return fail(Undecodable);
    result = std::make_unique<Bitmap>(
        std::move(surface), image_format::GIF, Bitmap::DefaultResolution, Bitmap::DefaultResolution);
    return Ok;
}

} // namespace engine
