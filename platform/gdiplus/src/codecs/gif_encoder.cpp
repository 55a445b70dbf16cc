#include "codecs/gif_codec.h"

#include "core/failure.h"
#include "image/bitmap.h"

#include <gif_lib.h>

#include <algorithm>
#include <array>
#include <cstring>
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

bool writePicture(GifFileType* gif, IndexedPicture& picture, const ColorMapObject* map)
{
    EGifSetGifVersion(gif, true);
    const int background = std::max(picture.transparentIndex, 0);
    if (EGifPutScreenDesc(gif, picture.width, picture.height, 8, background, map) != GIF_OK)
        return false;
    if (picture.transparentIndex >= 0) {
        GraphicsControlBlock control{};
        control.DisposalMode = DISPOSAL_UNSPECIFIED;
        control.DelayTime = 0;
        control.TransparentColor = picture.transparentIndex;
        GifByteType extension[4] = {};
        EGifGCBToExtension(&control, extension);
        if (EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, sizeof extension, extension) != GIF_OK)
            return false;
    }
    if (EGifPutImageDesc(gif, 0, 0, picture.width, picture.height, false, nullptr) != GIF_OK)
        return false;
    for (int y = 0; y < picture.height; ++y) {
        GifPixelType* row = picture.indices.data() + static_cast<std::size_t>(y) * picture.width;
        if (EGifPutLine(gif, row, picture.width) != GIF_OK)
            return false;
    }
    return true;
}

} // namespace

GpStatus encodeGif(Bitmap& bitmap, ByteSink& sink)
{
    PixelSurface& surface = bitmap.surface();
    if (surface.width() > LargestSide || surface.height() > LargestSide)
        return fail(ValueOverflow);
    IndexedPicture picture;
    picture.width = surface.width();
    picture.height = surface.height();
    if (surface.format().code == PixelFormat8bppIndexed)
        takeIndices(surface, picture);
    else
        quantize(surface, picture);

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

} // namespace engine
