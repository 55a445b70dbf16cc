#include "codecs/codec.h"
#include "codecs/frame_writer.h"
#include "codecs/gif_frame_writer.h"
#include "codecs/tiff_frame_writer.h"
#include "image/image_format_ids.h"

#include <iterator>

namespace engine {

namespace {

// The formats that hold several frames, each with the writer that builds
// its files; chosen by the format an encoder writes.
struct FrameFormat {
    GUID format;
    std::unique_ptr<FrameWriter> (*create)();
};

constexpr FrameFormat frameFormats[] = {
    {image_format::TIFF, createTiffFrameWriter},
    {image_format::GIF, createGifFrameWriter},
};

} // namespace

std::unique_ptr<FrameWriter> createFrameWriter(const Codec& encoder)
{
    for (const FrameFormat& entry : frameFormats) {
        if (sameGuid(entry.format, encoder.formatId))
            return entry.create();
    }
    return nullptr;
}

} // namespace engine
