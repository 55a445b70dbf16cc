#pragma once

#include "codecs/frame_writer.h"
#include "codecs/stream_reference.h"

#include <gdiplus/flat_types.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace engine {

// A save of several frames in progress, owned by the image whose save began
// it (a save with the SaveFlag MultiFrame). Frames are encoded into memory
// as they are added; the destination receives the whole file when the save
// ends (Flush, LastFrame, a new multi-frame save of the same image, or the
// image's deletion), so no refused or abandoned frame ever leaves a
// partial file, and a file is opened, and one of the same name replaced,
// only then. A stream destination is held (AddRef) until the save ends.
class MultiFrameSave {
public:
    // `writer` already holds the first frame.
    MultiFrameSave(std::unique_ptr<FrameWriter> writer, std::string path);
    MultiFrameSave(std::unique_ptr<FrameWriter> writer, IStream* stream);
    // An image deleted in the middle of its save ends it as Flush would:
    // the frames added so far make a complete file. A save whose writer
    // failed writes nothing. Nothing can report a failure here.
    ~MultiFrameSave();
    MultiFrameSave(const MultiFrameSave&) = delete;
    MultiFrameSave& operator=(const MultiFrameSave&) = delete;

    // The EncoderValue naming the dimension of the file's frames
    // (FrameDimensionPage, FrameDimensionTime).
    std::uint32_t dimensionValue() const;

    // Encodes `frame` as the next frame. A refused parameter leaves the save
    // as it was; after any other failure failed() is true and the save can
    // only be abandoned.
    GpStatus add(Bitmap& frame, const EncoderParameters* parameters);
    bool failed() const { return writer_->failed(); }

    // Ends the file and writes it to the destination: the encoder's failure,
    // or the destination's (Win32Error for a stream refusing bytes;
    // AccessDenied, FileNotFound, Win32Error for a file).
    GpStatus finish();

private:
    std::unique_ptr<FrameWriter> writer_;
    std::string path_;       // the file, when the destination is one
    StreamReference stream_; // the stream, when the destination is one
    bool finished_ = false;
};

// The value of the SaveFlag among `parameters` (null: none given), empty
// when there is none; InvalidParameter unless it is one Long.
GpStatus saveFlagOf(const EncoderParameters* parameters, std::optional<std::uint32_t>& flag);

} // namespace engine
