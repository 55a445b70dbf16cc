#pragma once

#include <gdiplus/flat_types.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace engine {

class Bitmap;
struct Codec;

// Builds one file of several frames in memory: each frame is encoded when it
// is added, the whole file is handed out at the end. Nothing reaches the
// destination before finish(), so a refused frame never leaves a partial
// file behind.
class FrameWriter {
public:
    virtual ~FrameWriter() = default;

    // The frame dimension the file's frames run along: pages for TIFF, time
    // for GIF.
    virtual GUID dimension() const = 0;

    // Encodes `frame` as the next frame, following the caller's encoder
    // parameters (null: the encoder's defaults; SaveFlag is the caller's
    // business and is only checked for its shape). A refused parameter
    // leaves the writer as it was; any other failure leaves it unusable
    // (failed() turns true).
    virtual GpStatus addFrame(Bitmap& frame, const EncoderParameters* parameters) = 0;

    // Whether an earlier failure broke the file being built.
    virtual bool failed() const = 0;

    // Ends the file and hands its bytes to `file`; the writer takes no more
    // frames afterwards. GenericError when the library fails.
    virtual GpStatus finish(std::vector<std::uint8_t>& file) = 0;
};

// A writer of the multi-frame file `encoder` writes, or null for an encoder
// of one frame only (BMP, JPEG, PNG), which saves just the image given.
std::unique_ptr<FrameWriter> createFrameWriter(const Codec& encoder);

} // namespace engine
