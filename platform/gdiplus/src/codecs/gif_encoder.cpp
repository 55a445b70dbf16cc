#include "codecs/gif_codec.h"
#include "codecs/gif_frame_writer.h"

#include "codecs/encoder_parameters.h"
#include "codecs/memory_sink.h"
#include "core/failure.h"
#include "image/bitmap.h"
#include "image/frame_dimension_ids.h"

#include <gif_lib.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <unordered_map>
#include <vector>

namespace engine {

namespace {

// The format's sizes are 16-bit fields.
constexpr int LargestSide = 0xFFFF;

// Pixels of less alpha than this are written as the transparent index.
constexpr unsigned TransparentBelow = 0x80;

bool transparent(ARGB colour)
{
    return (colour >> 24) < TransparentBelow;
}

// What the encoder writes: one index per pixel, row after row, and the
// colours of the indices, with the transparent one if any.
struct IndexedPicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> indices;
    std::vector<ARGB> colours; // 1 to 256 entries
    int transparentIndex = -1;
};

// An 8bppIndexed bitmap is written with its own indices and palette. The
// first entry of alpha below 0x80 is the transparent index, and pixels of
// any other such entry take it too. Indices past the palette's end are
// opaque black, as the bitmap shows them.
void takeIndices(PixelSurface& surface, IndexedPicture& picture)
{
    const Palette& palette = surface.palette();
    std::array<std::uint8_t, 256> remap{};
    for (unsigned index = 0; index < 256; ++index) {
        remap[index] = static_cast<std::uint8_t>(index);
        picture.colours.push_back(palette.color(index));
    }
    for (unsigned index = 0; index < palette.entries.size(); ++index) {
        if (!transparent(palette.entries[index]))
            continue;
        if (picture.transparentIndex < 0)
            picture.transparentIndex = static_cast<int>(index);
        remap[index] = static_cast<std::uint8_t>(picture.transparentIndex);
    }
    unsigned highest = static_cast<unsigned>(palette.entries.empty() ? 0 : palette.entries.size() - 1);
    for (int y = 0; y < picture.height; ++y) {
        const std::uint8_t* row = surface.readRow(y);
        for (int x = 0; x < picture.width; ++x) {
            const std::uint8_t index = remap[row[x]];
            highest = std::max<unsigned>(highest, index);
            picture.indices.push_back(index);
        }
    }
    picture.colours.resize(highest + 1);
}

// Reduces `colours` (each with the number of pixels it covers) to at most
// `target` boxes by median cut: the box whose colours spread widest along
// one channel is split there at the pixel-weighted median, until there are
// enough boxes or none can be split. Each box's colour is the
// pixel-weighted mean of its colours; `indexOf` receives every colour's box.
struct CountedColour {
    ARGB colour;
    std::uint64_t pixels;
};

unsigned channel(ARGB colour, int which)
{
    return (colour >> (16 - 8 * which)) & 0xFF;
}

std::vector<ARGB> medianCut(
    std::vector<CountedColour>& colours, std::size_t target, std::unordered_map<ARGB, std::uint8_t>& indexOf)
{
    struct Box {
        std::size_t begin;
        std::size_t end;
        int widestChannel = 0;
        unsigned spread = 0;
    };
    auto measure = [&](Box& box) {
        box.spread = 0;
        for (int which = 0; which < 3; ++which) {
            unsigned low = 255;
            unsigned high = 0;
            for (std::size_t at = box.begin; at < box.end; ++at) {
                low = std::min(low, channel(colours[at].colour, which));
                high = std::max(high, channel(colours[at].colour, which));
            }
            if (high - low > box.spread || which == 0) {
                box.spread = high - low;
                box.widestChannel = which;
            }
        }
    };
    std::vector<Box> boxes{{0, colours.size()}};
    measure(boxes.front());
    while (boxes.size() < target) {
        auto widest = std::max_element(
            boxes.begin(), boxes.end(), [](const Box& a, const Box& b) { return a.spread < b.spread; });
        if (widest->spread == 0)
            break;
        Box& box = *widest;
        const int which = box.widestChannel;
        std::sort(colours.begin() + static_cast<std::ptrdiff_t>(box.begin),
            colours.begin() + static_cast<std::ptrdiff_t>(box.end),
            [which](const CountedColour& a, const CountedColour& b) {
                return channel(a.colour, which) < channel(b.colour, which);
            });
        std::uint64_t total = 0;
        for (std::size_t at = box.begin; at < box.end; ++at)
            total += colours[at].pixels;
        // The split falls at the pixel-weighted median, moved to where the
        // sorted channel changes value (forward if it can, else back), so
        // equal values stay in one box and each side keeps a colour.
        std::size_t split = box.begin + 1;
        std::uint64_t below = colours[box.begin].pixels;
        while (split < box.end - 1 && below * 2 < total) {
            below += colours[split].pixels;
            ++split;
        }
        auto sameAsPrevious = [&](std::size_t at) {
            return channel(colours[at].colour, which) == channel(colours[at - 1].colour, which);
        };
        std::size_t forward = split;
        while (forward < box.end && sameAsPrevious(forward))
            ++forward;
        if (forward < box.end) {
            split = forward;
        } else {
            while (split > box.begin + 1 && sameAsPrevious(split))
                --split;
        }
        Box upper{split, box.end};
        box.end = split;
        measure(box);
        measure(upper);
        boxes.push_back(upper);
    }
    std::vector<ARGB> palette;
    for (const Box& box : boxes) {
        std::array<std::uint64_t, 3> sums{};
        std::uint64_t total = 0;
        for (std::size_t at = box.begin; at < box.end; ++at) {
            for (int which = 0; which < 3; ++which)
                sums[which] += channel(colours[at].colour, which) * colours[at].pixels;
            total += colours[at].pixels;
            indexOf[colours[at].colour] = static_cast<std::uint8_t>(palette.size());
        }
        ARGB mean = 0xFF000000u;
        for (int which = 0; which < 3; ++which)
            mean |= static_cast<ARGB>((sums[which] + total / 2) / total) << (16 - 8 * which);
        palette.push_back(mean);
    }
    return palette;
}

// Any other bitmap is read as straight ARGB through its own palette. Its
// opaque colours (alpha dropped) are written exactly when they fit beside
// the transparent entry, else they are reduced by median cut.
void quantize(PixelSurface& surface, IndexedPicture& picture)
{
    const std::size_t count = static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height);
    std::vector<ARGB> pixels(count);
    for (int y = 0; y < picture.height; ++y)
        surface.readPixels(y, 0, picture.width, pixels.data() + static_cast<std::size_t>(y) * picture.width);

    std::unordered_map<ARGB, std::uint64_t> pixelsOf;
    bool anyTransparent = false;
    ARGB transparentColour = 0;
    for (ARGB& colour : pixels) {
        if (transparent(colour)) {
            if (!anyTransparent)
                transparentColour = colour & 0x00FFFFFFu;
            anyTransparent = true;
            continue;
        }
        colour |= 0xFF000000u;
        ++pixelsOf[colour];
    }
    const std::size_t room = anyTransparent ? 255 : 256;
    std::unordered_map<ARGB, std::uint8_t> indexOf;
    if (pixelsOf.size() <= room) {
        // In order of first appearance, so the same picture gives the same file.
        for (ARGB colour : pixels) {
            if (!transparent(colour) && indexOf.emplace(colour, picture.colours.size()).second)
                picture.colours.push_back(colour);
        }
    } else {
        std::vector<CountedColour> colours;
        colours.reserve(pixelsOf.size());
        for (const auto& [colour, covered] : pixelsOf)
            colours.push_back({colour, covered});
        // A fixed order first, so the result does not depend on the map's.
        std::sort(colours.begin(), colours.end(),
            [](const CountedColour& a, const CountedColour& b) { return a.colour < b.colour; });
        picture.colours = medianCut(colours, room, indexOf);
    }
    if (anyTransparent) {
        picture.transparentIndex = static_cast<int>(picture.colours.size());
        picture.colours.push_back(transparentColour);
    }
    if (picture.colours.empty())
        picture.colours.push_back(0xFF000000u);
    picture.indices.resize(count);
    for (std::size_t at = 0; at < count; ++at) {
        picture.indices[at] =
            transparent(pixels[at]) ? static_cast<std::uint8_t>(picture.transparentIndex) : indexOf.at(pixels[at]);
    }
}

// The bytes giflib writes, passed on to the sink; the sink's first failure
// is kept and stops the writing.
struct GifTarget {
    ByteSink& sink;
    GpStatus status = Ok;

    static int write(GifFileType* gif, const GifByteType* data, int count)
    {
        auto* target = static_cast<GifTarget*>(gif->UserData);
        if (target->status != Ok || count < 0)
            return 0;
        target->status = target->sink.write(data, static_cast<std::size_t>(count));
        return target->status == Ok ? count : 0;
    }
};

struct GifWriter {
    GifFileType* gif = nullptr;
    explicit GifWriter(GifTarget& target)
    {
        int error = 0;
        gif = EGifOpen(&target, GifTarget::write, &error);
    }
    ~GifWriter() { close(); }
    GifWriter(const GifWriter&) = delete;
    GifWriter& operator=(const GifWriter&) = delete;

    // Writes the trailer and frees the handle.
    bool close()
    {
        int error = 0;
        const bool closed = !gif || EGifCloseFile(gif, &error) == GIF_OK;
        gif = nullptr;
        return closed;
    }
};

struct ColourMap {
    ColorMapObject* map = nullptr;
    explicit ColourMap(const std::vector<ARGB>& colours)
    {
        // giflib's tables hold a power of two of entries, at least two.
        int size = 2;
        while (size < static_cast<int>(colours.size()))
            size *= 2;
        std::vector<GifColorType> entries(static_cast<std::size_t>(size), GifColorType{0, 0, 0});
        for (std::size_t index = 0; index < colours.size(); ++index) {
            entries[index] = GifColorType{static_cast<GifByteType>(colours[index] >> 16),
                static_cast<GifByteType>(colours[index] >> 8), static_cast<GifByteType>(colours[index])};
        }
        map = GifMakeMapObject(size, entries.data());
    }
    ~ColourMap() { GifFreeMapObject(map); }
    ColourMap(const ColourMap&) = delete;
    ColourMap& operator=(const ColourMap&) = delete;
};

// A graphic control extension: how the frame is disposed of, its delay and
// its transparent index (-1: none).
bool writeControl(GifFileType* gif, int disposal, int delay, int transparentIndex)
{
    GraphicsControlBlock control{};
    control.DisposalMode = disposal;
    control.DelayTime = delay;
    control.TransparentColor = transparentIndex >= 0 ? transparentIndex : NO_TRANSPARENT_COLOR;
    GifByteType extension[4] = {};
    EGifGCBToExtension(&control, extension);
    return EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, sizeof extension, extension) == GIF_OK;
}

// The image descriptor at the screen's corner, with `map` as its local table
// (null: the global one), and the picture's rows.
bool writeImage(GifFileType* gif, IndexedPicture& picture, const ColorMapObject* map)
{
    if (EGifPutImageDesc(gif, 0, 0, picture.width, picture.height, false, map) != GIF_OK)
        return false;
    for (int y = 0; y < picture.height; ++y) {
        GifPixelType* row = picture.indices.data() + static_cast<std::size_t>(y) * picture.width;
        if (EGifPutLine(gif, row, picture.width) != GIF_OK)
            return false;
    }
    return true;
}

bool writePicture(GifFileType* gif, IndexedPicture& picture, const ColorMapObject* map)
{
    EGifSetGifVersion(gif, true);
    const int background = std::max(picture.transparentIndex, 0);
    if (EGifPutScreenDesc(gif, picture.width, picture.height, 8, background, map) != GIF_OK)
        return false;
    if (picture.transparentIndex >= 0 && !writeControl(gif, DISPOSAL_UNSPECIFIED, 0, picture.transparentIndex))
        return false;
    return writeImage(gif, picture, nullptr);
}

// The indices and colours `bitmap` is written with.
GpStatus pictureOf(Bitmap& bitmap, IndexedPicture& picture)
{
    PixelSurface& surface = bitmap.surface();
    if (surface.width() > LargestSide || surface.height() > LargestSide)
        return fail(ValueOverflow);
    picture.width = surface.width();
    picture.height = surface.height();
    if (surface.format().code == PixelFormat8bppIndexed)
        takeIndices(surface, picture);
    else
        quantize(surface, picture);
    return Ok;
}

// The property items an animation takes from its images.
constexpr PROPID FrameDelayTag = 0x5100; // Long per frame, hundredths of a second
constexpr PROPID LoopCountTag = 0x5101;  // Short, 0 for ever

// The first element of property `id` of `image` when it is of `type` and
// holds one, read little-endian in `bytes` bytes.
std::optional<std::uint32_t> firstValue(const Image& image, PROPID id, WORD type, std::size_t bytes)
{
    const StoredProperty* property = image.propertyItems().find(id);
    if (!property || property->type != type || property->value.size() < bytes)
        return std::nullopt;
    std::uint32_t value = 0;
    for (std::size_t at = 0; at < bytes; ++at)
        value |= static_cast<std::uint32_t>(property->value[at]) << (8 * at);
    return value;
}

struct AnimationFrame {
    IndexedPicture picture;
    int delay = 0; // hundredths of a second
};

bool writeLoopCount(GifFileType* gif, unsigned loops)
{
    static const GifByteType application[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
    const GifByteType repeat[] = {1, static_cast<GifByteType>(loops & 0xFF), static_cast<GifByteType>(loops >> 8)};
    return EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
        EGifPutExtensionBlock(gif, sizeof application, application) == GIF_OK &&
        EGifPutExtensionBlock(gif, sizeof repeat, repeat) == GIF_OK && EGifPutExtensionTrailer(gif) == GIF_OK;
}

bool writeFrame(GifFileType* gif, AnimationFrame& frame)
{
    IndexedPicture& picture = frame.picture;
    if (!writeControl(gif, DISPOSE_BACKGROUND, frame.delay, picture.transparentIndex))
        return false;
    ColourMap map(picture.colours);
    return map.map && writeImage(gif, picture, map.map);
}

// The frames of an animation, kept as their indices until the last is
// known: the logical screen written first must hold the largest.
class GifFrameWriter final : public FrameWriter {
public:
    GUID dimension() const override { return frame_dimension::FrameDimensionTime; }
    bool failed() const override { return false; }

    GpStatus addFrame(Bitmap& bitmap, const EncoderParameters* parameters) override
    {
        if (finished_)
            return fail(GenericError);
        if (const EncoderParameter* saveFlag = findParameter(parameters, encoder_category::SaveFlag)) {
            std::uint32_t value = 0;
            ENGINE_PROPAGATE(singleLong(*saveFlag, value));
        }
        AnimationFrame frame;
        ENGINE_PROPAGATE(pictureOf(bitmap, frame.picture));
        // The field holds 16 bits; a longer delay is kept as the longest.
        const std::uint32_t delay = firstValue(bitmap, FrameDelayTag, PropertyTagTypeLong, 4).value_or(0);
        frame.delay = static_cast<int>(std::min<std::uint32_t>(delay, 0xFFFF));
        if (frames_.empty())
            loops_ = firstValue(bitmap, LoopCountTag, PropertyTagTypeShort, 2).value_or(0);
        frames_.push_back(std::move(frame));
        return Ok;
    }

    GpStatus finish(std::vector<std::uint8_t>& file) override
    {
        if (finished_ || frames_.empty())
            return fail(GenericError);
        finished_ = true;
        int width = 0;
        int height = 0;
        for (const AnimationFrame& frame : frames_) {
            width = std::max(width, frame.picture.width);
            height = std::max(height, frame.picture.height);
        }
        MemorySink bytes;
        GifTarget target{bytes};
        GifWriter writer(target);
        if (!writer.gif)
            return fail(OutOfMemory);
        EGifSetGifVersion(writer.gif, true);
        // No global colour table: every frame carries its own.
        bool written =
            EGifPutScreenDesc(writer.gif, width, height, 8, 0, nullptr) == GIF_OK && writeLoopCount(writer.gif, loops_);
        for (AnimationFrame& frame : frames_)
            written = written && writeFrame(writer.gif, frame);
        const bool closed = writer.close();
        frames_.clear();
        if (target.status != Ok)
            return target.status;
        if (!written || !closed)
            return fail(GenericError);
        file = bytes.bytes();
        return Ok;
    }

private:
    std::vector<AnimationFrame> frames_;
    std::uint32_t loops_ = 0;
    bool finished_ = false;
};

} // namespace

GpStatus encodeGif(Bitmap& bitmap, ByteSink& sink)
{
    IndexedPicture picture;
    ENGINE_PROPAGATE(pictureOf(bitmap, picture));

    ColourMap map(picture.colours);
    if (!map.map)
        return fail(OutOfMemory);
    GifTarget target{sink};
    GifWriter writer(target);
    if (!writer.gif)
        return fail(OutOfMemory);
    const bool written = writePicture(writer.gif, picture, map.map);
    const bool closed = writer.close();
    if (target.status != Ok)
        return target.status;
    if (!written || !closed)
        return fail(GenericError);
    return Ok;
}

std::unique_ptr<FrameWriter> createGifFrameWriter()
{
    return std::make_unique<GifFrameWriter>();
}

} // namespace engine
