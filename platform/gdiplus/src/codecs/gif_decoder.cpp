#include "codecs/gif_codec.h"

#include "core/checked_size.h"
#include "core/failure.h"
#include "image/bitmap.h"
#include "image/frame_dimension_ids.h"
#include "image/image_format_ids.h"
#include "image/page_source.h"

#include <gif_lib.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <mutex>
#include <new>
#include <optional>
#include <vector>

namespace engine {

namespace {

constexpr GpStatus Undecodable = OutOfMemory;

// An LZW code of a GIF is at least two bits and stands for at most 4096
// pixels, so one byte of image data describes at most 16384 pixels. A
// picture needing more than that from the bytes the file holds is a lie.
constexpr std::uint64_t MostPixelsPerByte = 16384;

// The rows of an interlaced frame come in four passes: every eighth row from
// row 0, every eighth from row 4, every fourth from row 2, every second from
// row 1.
constexpr std::array<int, 4> InterlaceStart = {0, 4, 2, 1};
constexpr std::array<int, 4> InterlaceStep = {8, 8, 4, 2};

// The property tags of a GIF's animation and colour tables.
constexpr PROPID FrameDelayTag = 0x5100;
constexpr PROPID LoopCountTag = 0x5101;
constexpr PROPID GlobalPaletteTag = 0x5102;
constexpr PROPID IndexBackgroundTag = 0x5103;
constexpr PROPID IndexTransparentTag = 0x5104;

// The bytes of the file giflib reads from, in order. A frame is read on its
// own by jumping from the end of the file's header (signature, screen
// descriptor and global table) straight to the frame's image separator, so
// that giflib meets the header it expects and then that frame.
struct GifSource {
    std::span<const std::uint8_t> file;
    std::size_t position = 0;
    std::size_t jumpFrom = std::numeric_limits<std::size_t>::max();
    std::size_t jumpTo = 0;

    // Hands over at most what the file still holds; giflib treats a
    // shorter read as the error it is.
    static int read(GifFileType* gif, GifByteType* target, int count)
    {
        auto* source = static_cast<GifSource*>(gif->UserData);
        std::size_t wanted = static_cast<std::size_t>(std::max(count, 0));
        std::size_t copied = 0;
        while (wanted > 0) {
            if (source->position == source->jumpFrom)
                source->position = source->jumpTo;
            const std::size_t end = source->position < source->jumpFrom
                ? std::min(source->jumpFrom, source->file.size())
                : source->file.size();
            const std::size_t piece = std::min(wanted, end - std::min(end, source->position));
            if (piece == 0)
                break;
            std::memcpy(target + copied, source->file.data() + source->position, piece);
            source->position += piece;
            copied += piece;
            wanted -= piece;
        }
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

// Where one frame is in the file and how it is shown.
struct FrameRecord {
    std::size_t offset = 0; // of its image separator
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    int disposal = DISPOSAL_UNSPECIFIED;
    int transparentIndex = NO_TRANSPARENT_COLOR;
    int delay = 0;           // hundredths of a second
    bool controlled = false; // whether a graphic control extension precedes it
};

// What a pass over the file's records finds, before any pixel is decoded.
struct GifLayout {
    std::size_t headerBytes = 0;
    // The logical screen, grown to hold the first frame: none of the first
    // picture's pixels is dropped. A later frame reaching past it is cut,
    // as a viewer shows it.
    int width = 0;
    int height = 0;
    int backgroundIndex = 0;
    std::vector<GifColorType> globalColours; // empty without a global table
    std::optional<int> loopCount;            // from a looping application extension
    std::vector<FrameRecord> frames;
};

// The loop count of a NETSCAPE2.0 (or ANIMEXTS1.0) application extension:
// its identifier block, then a sub-block of 1 followed by the count.
void readApplicationExtension(GifFileType* gif, GifByteType* block, GifLayout& layout, bool& failed)
{
    const bool looping = block && block[0] == 11 &&
        (std::memcmp(block + 1, "NETSCAPE2.0", 11) == 0 || std::memcmp(block + 1, "ANIMEXTS1.0", 11) == 0);
    bool first = true;
    while (block) {
        if (DGifGetExtensionNext(gif, &block) != GIF_OK) {
            failed = true;
            return;
        }
        if (looping && first && block && block[0] >= 3 && block[1] == 1)
            layout.loopCount = block[2] | block[3] << 8;
        first = false;
    }
}

// Passes over the file's records once, recording each frame's place and
// control and skipping its image data unread. A frame whose descriptor or
// data is cut short, or whose size its bytes could not describe, ends the
// pass: the frames before it are the picture. False when there is no such
// frame at all, or the screen is beyond what the bytes could describe.
bool readLayout(std::span<const std::uint8_t> file, GifLayout& layout)
{
    GifSource source{file};
    GifReader reader(source);
    if (!reader.gif)
        return false;
    GifFileType* gif = reader.gif;
    layout.headerBytes = source.position;
    layout.backgroundIndex = gif->SBackGroundColor;
    if (gif->SColorMap && gif->SColorMap->Colors && gif->SColorMap->ColorCount > 0)
        layout.globalColours.assign(gif->SColorMap->Colors, gif->SColorMap->Colors + gif->SColorMap->ColorCount);
    std::int64_t width = gif->SWidth;
    std::int64_t height = gif->SHeight;

    FrameRecord next;
    for (;;) {
        GifRecordType record = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif, &record) != GIF_OK || record == TERMINATE_RECORD_TYPE)
            break;
        if (record == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* block = nullptr;
            if (DGifGetExtension(gif, &code, &block) != GIF_OK)
                break;
            bool failed = false;
            if (code == APPLICATION_EXT_FUNC_CODE) {
                readApplicationExtension(gif, block, layout, failed);
            } else {
                if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4) {
                    GraphicsControlBlock control{};
                    if (DGifExtensionToGCB(block[0], block + 1, &control) == GIF_OK) {
                        next.disposal = control.DisposalMode;
                        next.transparentIndex = control.TransparentColor;
                        next.delay = control.DelayTime;
                        next.controlled = true;
                    }
                }
                while (block && !failed)
                    failed = DGifGetExtensionNext(gif, &block) != GIF_OK;
            }
            if (failed)
                break;
            continue;
        }
        if (record != IMAGE_DESC_RECORD_TYPE)
            break;
        next.offset = source.position - 1;
        if (DGifGetImageDesc(gif) != GIF_OK)
            break;
        const GifImageDesc& frame = gif->Image;
        if (frame.Width < 1 || frame.Height < 1 || frame.Left < 0 || frame.Top < 0)
            break;
        // The frame must be within what the bytes after its descriptor
        // could describe.
        const auto framePixels = checkedMultiply(static_cast<std::uint64_t>(frame.Width), frame.Height);
        const auto mostPixels = checkedMultiply(file.size() - source.position, MostPixelsPerByte);
        if (!framePixels || !mostPixels || *framePixels > *mostPixels)
            break;
        int codeSize = 0;
        GifByteType* block = nullptr;
        bool failed = DGifGetCode(gif, &codeSize, &block) != GIF_OK;
        while (block && !failed)
            failed = DGifGetCodeNext(gif, &block) != GIF_OK;
        if (failed)
            break;
        next.left = frame.Left;
        next.top = frame.Top;
        next.width = frame.Width;
        next.height = frame.Height;
        layout.frames.push_back(next);
        if (layout.frames.size() == 1) {
            width = std::max<std::int64_t>(width, std::int64_t{frame.Left} + frame.Width);
            height = std::max<std::int64_t>(height, std::int64_t{frame.Top} + frame.Height);
        }
        next = FrameRecord{};
    }
    if (layout.frames.empty() || width > INT32_MAX || height > INT32_MAX)
        return false;
    // The screen, which is filled, must be within what the bytes after the
    // header could describe, before anything is made.
    const auto mostPixels = checkedMultiply(file.size() - layout.headerBytes, MostPixelsPerByte);
    // The screen is composed in colours of four bytes, which the engine's
    // block limit holds too.
    const auto screenPixels = checkedMultiply(static_cast<std::uint64_t>(width), static_cast<std::uint64_t>(height));
    if (!mostPixels || !screenPixels || *screenPixels > *mostPixels || *screenPixels > MaximumBlockBytes / sizeof(ARGB))
        return false;
    layout.width = static_cast<int>(width);
    layout.height = static_cast<int>(height);
    return true;
}

// The picture on the logical screen after some frames: each pixel's colour,
// and the index it was written with (meaningful in the palette of the frame
// that wrote it).
struct Canvas {
    std::vector<std::uint8_t> indices;
    std::vector<ARGB> colours;
};

// Whether two colours look the same: every fully transparent colour does.
bool sameColour(ARGB first, ARGB second)
{
    return first == second || (first >> 24 == 0 && second >> 24 == 0);
}

// Frames drawn one after another onto the screen, each frame's disposal
// applied before the next is drawn.
class Composition {
public:
    // The screen before the first frame: its background. That is the first
    // frame's transparent index where it has one (the screen shows through),
    // else the screen's background index, in the first frame's colours.
    static GpStatus start(const GifLayout& layout, const Palette& firstPalette, std::unique_ptr<Composition>& result)
    {
        const auto pixels = static_cast<std::uint64_t>(layout.width) * static_cast<std::uint64_t>(layout.height);
        auto composition = std::make_unique<Composition>();
        const int first = layout.frames.front().transparentIndex;
        const int background = first >= 0 ? first : layout.backgroundIndex;
        composition->backgroundIndex_ = static_cast<std::uint8_t>(background);
        composition->backgroundColour_ = firstPalette.color(static_cast<unsigned>(background));
        composition->width_ = layout.width;
        composition->height_ = layout.height;
        composition->canvas_.indices.assign(static_cast<std::size_t>(pixels), composition->backgroundIndex_);
        composition->canvas_.colours.assign(static_cast<std::size_t>(pixels), composition->backgroundColour_);
        result = std::move(composition);
        return Ok;
    }

    // How many frames are drawn.
    std::size_t drawn() const { return drawn_; }

    // Disposes of the last frame drawn as it asks, then draws `record`
    // through `palette` with `rows` (its indices, row after row in picture
    // order). Transparent pixels leave the screen as it was.
    void draw(const GifLayout& layout, const FrameRecord& record, const Palette& palette,
        const std::vector<std::uint8_t>& rows)
    {
        if (drawn_ > 0)
            dispose(layout.frames[drawn_ - 1]);
        if (record.disposal == DISPOSE_PREVIOUS)
            saved_ = area(record);
        const Visible shown = visible(record);
        for (int row = 0; row < shown.rows; ++row) {
            const std::size_t start = offset(record.left, record.top + row);
            for (int column = 0; column < shown.columns; ++column) {
                const std::uint8_t index = rows[static_cast<std::size_t>(row) * record.width + column];
                if (index == record.transparentIndex)
                    continue;
                canvas_.indices[start + column] = index;
                canvas_.colours[start + column] = palette.color(index);
            }
        }
        ++drawn_;
    }

    // The screen as a bitmap: 8bppIndexed through `palette` (the last
    // frame's) when every pixel is one of its colours, keeping the index a
    // pixel was written with where it still names its colour; 32bppARGB
    // otherwise, the colours exactly.
    GpStatus picture(const GifLayout& layout, const Palette& palette, std::unique_ptr<Bitmap>& result) const
    {
        std::shared_ptr<PixelSurface> surface;
        std::vector<std::uint8_t> indices;
        if (indexedThrough(palette, indices)) {
            ENGINE_PROPAGATE(
                PixelSurface::allocate(layout.width, layout.height, pixelFormat(PixelFormat8bppIndexed), surface));
            surface->setPalette(palette);
            for (int y = 0; y < layout.height; ++y)
                std::memcpy(surface->overwriteRow(y).data(), indices.data() + offset(0, y),
                    static_cast<std::size_t>(layout.width));
        } else {
            ENGINE_PROPAGATE(
                PixelSurface::allocate(layout.width, layout.height, pixelFormat(PixelFormat32bppARGB), surface));
            for (int y = 0; y < layout.height; ++y) {
                std::memcpy(surface->overwriteRow(y).data(), canvas_.colours.data() + offset(0, y),
                    static_cast<std::size_t>(layout.width) * sizeof(ARGB));
            }
        }
        result = std::make_unique<Bitmap>(
            std::move(surface), image_format::GIF, Bitmap::DefaultResolution, Bitmap::DefaultResolution);
        return Ok;
    }

private:
    std::size_t offset(int x, int y) const
    {
        return static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x);
    }

    // The part of a frame on the screen, from its top left corner.
    struct Visible {
        int columns = 0;
        int rows = 0;
    };
    Visible visible(const FrameRecord& record) const
    {
        return {std::clamp(width_ - record.left, 0, record.width), std::clamp(height_ - record.top, 0, record.height)};
    }

    // A copy of the frame's place on the screen, row after row.
    Canvas area(const FrameRecord& record) const
    {
        Canvas copy;
        const Visible shown = visible(record);
        for (int row = 0; row < shown.rows; ++row) {
            const std::size_t start = offset(record.left, record.top + row);
            copy.indices.insert(
                copy.indices.end(), canvas_.indices.begin() + start, canvas_.indices.begin() + start + shown.columns);
            copy.colours.insert(
                copy.colours.end(), canvas_.colours.begin() + start, canvas_.colours.begin() + start + shown.columns);
        }
        return copy;
    }

    void dispose(const FrameRecord& record)
    {
        if (record.disposal != DISPOSE_BACKGROUND && record.disposal != DISPOSE_PREVIOUS)
            return;
        const Visible shown = visible(record);
        for (int row = 0; row < shown.rows; ++row) {
            const std::size_t start = offset(record.left, record.top + row);
            const std::size_t from = static_cast<std::size_t>(row) * shown.columns;
            for (int column = 0; column < shown.columns; ++column) {
                const bool restore = record.disposal == DISPOSE_PREVIOUS;
                canvas_.indices[start + column] = restore ? saved_.indices[from + column] : backgroundIndex_;
                canvas_.colours[start + column] = restore ? saved_.colours[from + column] : backgroundColour_;
            }
        }
        saved_ = Canvas{};
    }

    bool indexedThrough(const Palette& palette, std::vector<std::uint8_t>& indices) const
    {
        std::optional<std::uint8_t> transparent;
        for (std::size_t index = 0; index < palette.entries.size(); ++index) {
            if (palette.entries[index] >> 24 == 0) {
                transparent = static_cast<std::uint8_t>(index);
                break;
            }
        }
        indices.resize(canvas_.indices.size());
        for (std::size_t pixel = 0; pixel < canvas_.indices.size(); ++pixel) {
            const std::uint8_t index = canvas_.indices[pixel];
            const ARGB colour = canvas_.colours[pixel];
            if (sameColour(palette.color(index), colour)) {
                indices[pixel] = index;
                continue;
            }
            if (colour >> 24 == 0 && transparent) {
                indices[pixel] = *transparent;
                continue;
            }
            const auto found = std::find(palette.entries.begin(), palette.entries.end(), colour);
            if (found == palette.entries.end())
                return false;
            indices[pixel] = static_cast<std::uint8_t>(found - palette.entries.begin());
        }
        return true;
    }

    Canvas canvas_;
    Canvas saved_; // the place of the last frame drawn, when it is to be restored
    std::size_t drawn_ = 0;
    int width_ = 0;
    int height_ = 0;
    std::uint8_t backgroundIndex_ = 0;
    ARGB backgroundColour_ = 0;
};

// Decodes frame `record` alone: its palette (the local table, else the
// global one, else the halftone palette, its transparent index an entry of
// alpha 0) and its indices row after row in picture order, interlaced rows
// put back in place.
GpStatus readFrame(std::span<const std::uint8_t> file, const GifLayout& layout, const FrameRecord& record,
    Palette& palette, std::vector<std::uint8_t>& rows)
{
    GifSource source{file, 0, layout.headerBytes, record.offset};
    GifReader reader(source);
    GifRecordType type = UNDEFINED_RECORD_TYPE;
    if (!reader.gif || DGifGetRecordType(reader.gif, &type) != GIF_OK || type != IMAGE_DESC_RECORD_TYPE ||
        DGifGetImageDesc(reader.gif) != GIF_OK)
        return fail(Undecodable);
    GifFileType* gif = reader.gif;
    const GifImageDesc& frame = gif->Image;
    if (frame.Left != record.left || frame.Top != record.top || frame.Width != record.width ||
        frame.Height != record.height)
        return fail(Undecodable);
    palette = paletteOf(frame.ColorMap ? frame.ColorMap : gif->SColorMap, record.transparentIndex);
    const auto width = static_cast<std::size_t>(frame.Width);
    rows.assign(width * static_cast<std::size_t>(frame.Height), 0);
    auto readRow = [&](int row) { return DGifGetLine(gif, rows.data() + row * width, frame.Width) == GIF_OK; };
    if (!frame.Interlace) {
        for (int row = 0; row < frame.Height; ++row) {
            if (!readRow(row))
                return fail(Undecodable);
        }
        return Ok;
    }
    for (std::size_t pass = 0; pass < InterlaceStart.size(); ++pass) {
        for (int row = InterlaceStart[pass]; row < frame.Height; row += InterlaceStep[pass]) {
            if (!readRow(row))
                return fail(Undecodable);
        }
    }
    return Ok;
}

// The frames of an animated GIF: the file's bytes and where each frame is.
// The screen composed so far is kept, so that stepping through the frames
// in order decodes each once; going back starts again from the first.
class GifFrames final : public PageSource {
public:
    GifFrames(std::span<const std::uint8_t> file, GifLayout layout)
        : file_(file.begin(), file.end()),
          layout_(std::move(layout))
    {
    }
    UINT count() const override { return static_cast<UINT>(layout_.frames.size()); }
    GUID dimension() const override { return frame_dimension::FrameDimensionTime; }
    GpStatus decode(UINT index, std::unique_ptr<Bitmap>& result) const override
    {
        if (index == 0)
            return first(result);
        const std::lock_guard<std::mutex> guard(mutex_);
        try {
            const GpStatus status = compose(index, result);
            if (status != Ok)
                composition_.reset();
            return status;
        } catch (const std::bad_alloc&) {
            composition_.reset();
            return fail(OutOfMemory);
        }
    }
    const GifLayout& layout() const { return layout_; }

private:
    std::vector<std::uint8_t> file_;
    GifLayout layout_;
    mutable std::mutex mutex_;
    mutable std::unique_ptr<Composition> composition_;
    mutable Palette lastPalette_; // of the last frame drawn

    // The first frame needs no composing: its indices go straight onto the
    // screen filled with the background, transparent ones included, as
    // that background is the first frame's transparent index where it has
    // one. This is the picture composing it would give, at a quarter of
    // the memory and none kept.
    GpStatus first(std::unique_ptr<Bitmap>& result) const
    {
        const FrameRecord& record = layout_.frames.front();
        Palette palette;
        std::vector<std::uint8_t> rows;
        ENGINE_PROPAGATE(readFrame(file_, layout_, record, palette, rows));
        std::shared_ptr<PixelSurface> surface;
        ENGINE_PROPAGATE(
            PixelSurface::allocate(layout_.width, layout_.height, pixelFormat(PixelFormat8bppIndexed), surface));
        surface->setPalette(std::move(palette));
        const int background = record.transparentIndex >= 0 ? record.transparentIndex : layout_.backgroundIndex;
        if (background != 0) {
            for (int y = 0; y < layout_.height; ++y) {
                std::span<std::uint8_t> row = surface->overwriteRow(y);
                std::fill(row.begin(), row.end(), static_cast<std::uint8_t>(background));
            }
        }
        const auto width = static_cast<std::size_t>(record.width);
        for (int row = 0; row < record.height; ++row) {
            std::memcpy(surface->writableRow(record.top + row).data() + record.left, rows.data() + row * width, width);
        }
        result = std::make_unique<Bitmap>(
            std::move(surface), image_format::GIF, Bitmap::DefaultResolution, Bitmap::DefaultResolution);
        return Ok;
    }

    // Draws frames onto the kept screen up to frame `index`, starting again
    // from the first when the screen is past it. A failure leaves the kept
    // screen part drawn, for the caller to drop.
    GpStatus compose(UINT index, std::unique_ptr<Bitmap>& result) const
    {
        if (composition_ && composition_->drawn() > std::size_t{index} + 1)
            composition_.reset();
        Palette palette;
        std::vector<std::uint8_t> rows;
        while (!composition_ || composition_->drawn() <= index) {
            const FrameRecord& record = layout_.frames[composition_ ? composition_->drawn() : 0];
            ENGINE_PROPAGATE(readFrame(file_, layout_, record, palette, rows));
            if (!composition_)
                ENGINE_PROPAGATE(Composition::start(layout_, palette, composition_));
            composition_->draw(layout_, record, palette, rows);
            lastPalette_ = palette;
        }
        return composition_->picture(layout_, lastPalette_, result);
    }
};

StoredProperty byteProperty(PROPID id, std::vector<std::uint8_t> value)
{
    return {id, PropertyTagTypeByte, std::move(value)};
}

// The file's animation and colour tables as property items, those the file
// has: frame delays (when any frame has a graphic control extension), the
// loop count, the global table as RGB triples with the background index,
// and the first frame's transparent index.
void addProperties(const GifLayout& layout, PropertyItems& items)
{
    const bool delays = std::any_of(
        layout.frames.begin(), layout.frames.end(), [](const FrameRecord& frame) { return frame.controlled; });
    if (delays) {
        std::vector<std::uint8_t> value;
        for (const FrameRecord& frame : layout.frames) {
            const auto delay = static_cast<std::uint32_t>(frame.delay);
            value.insert(value.end(),
                {static_cast<std::uint8_t>(delay), static_cast<std::uint8_t>(delay >> 8),
                    static_cast<std::uint8_t>(delay >> 16), static_cast<std::uint8_t>(delay >> 24)});
        }
        items.set(StoredProperty{FrameDelayTag, PropertyTagTypeLong, std::move(value)});
    }
    if (layout.loopCount) {
        const auto count = static_cast<std::uint16_t>(*layout.loopCount);
        items.set(StoredProperty{LoopCountTag, PropertyTagTypeShort,
            {static_cast<std::uint8_t>(count), static_cast<std::uint8_t>(count >> 8)}});
    }
    if (!layout.globalColours.empty()) {
        std::vector<std::uint8_t> value;
        for (const GifColorType& colour : layout.globalColours)
            value.insert(value.end(), {colour.Red, colour.Green, colour.Blue});
        items.set(byteProperty(GlobalPaletteTag, std::move(value)));
        items.set(byteProperty(IndexBackgroundTag, {static_cast<std::uint8_t>(layout.backgroundIndex)}));
    }
    const int transparent = layout.frames.front().transparentIndex;
    if (transparent >= 0)
        items.set(byteProperty(IndexTransparentTag, {static_cast<std::uint8_t>(transparent)}));
}

} // namespace

GpStatus decodeGif(std::span<const std::uint8_t> file, std::unique_ptr<Bitmap>& result)
{
    GifLayout layout;
    if (!readLayout(file, layout))
        return fail(Undecodable);
    auto frames = std::make_shared<GifFrames>(file, std::move(layout));
    std::unique_ptr<Bitmap> first;
    ENGINE_PROPAGATE(frames->decode(0, first));
    addProperties(frames->layout(), first->propertyItems());
    if (frames->count() > 1)
        first->setPages(std::move(frames));
    else
        first->setFrameDimension(frame_dimension::FrameDimensionTime);
    result = std::move(first);
    return Ok;
}

} // namespace engine
