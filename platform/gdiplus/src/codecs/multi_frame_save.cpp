/*
 * Runs a save of several frames. Each add hands a frame to the FrameWriter, and only finish has
 * the writer produce the whole file in memory, then writes it to the stream or to the file at the
 * path the save was built with. Once finish runs, every later add or finish fails with Win32Error.
 * A save destroyed unfinished finishes itself unless its writer failed.
 */
#include "codecs/multi_frame_save.h"

#include "codecs/encoder_parameters.h"
#include "codecs/file_sink.h"
#include "codecs/stream_sink.h"
#include "core/failure.h"
#include "image/image.h"
#include "image/image_format_ids.h"

#include <utility>
#include <vector>

namespace engine {

// An image ends the save it owns, so its constructor and destructor live
// where that save is a complete type.
Image::Image() = default;
Image::~Image() = default;

MultiFrameSave::MultiFrameSave(std::unique_ptr<FrameWriter> writer, std::string path)
    : writer_(std::move(writer)),
      path_(std::move(path))
{
}

MultiFrameSave::MultiFrameSave(std::unique_ptr<FrameWriter> writer, IStream* stream)
    : writer_(std::move(writer)),
      stream_(stream)
{
}

MultiFrameSave::~MultiFrameSave()
{
    // A writer that has failed leaves nothing to write, so destruction leaves the destination
    // untouched.
    if (finished_ || writer_->failed())
        return;
    try {
        finish();
    } catch (...) {
        // Out of memory while writing: the destination is left as the
        // failed write left it, as a failing Flush would.
    }
}

std::uint32_t MultiFrameSave::dimensionValue() const
{
    // Any dimension other than time is reported as page.
    return sameGuid(writer_->dimension(), frame_dimension::FrameDimensionTime) ? EncoderValueFrameDimensionTime
                                                                               : EncoderValueFrameDimensionPage;
}

GpStatus MultiFrameSave::add(Bitmap& frame, const EncoderParameters* parameters)
{
    if (finished_)
        return fail(Win32Error);
    return writer_->addFrame(frame, parameters);
}

GpStatus MultiFrameSave::finish()
{
    if (finished_)
        return fail(Win32Error);
    // Set before encoding, so a failed encode still ends the save and nothing can be written
    // twice.
    finished_ = true;
    std::vector<std::uint8_t> file;
    const GpStatus encoded = writer_->finish(file);
    if (encoded != Ok) {
        stream_.reset();
        return encoded;
    }
    if (IStream* stream = stream_.get()) {
        StreamSink sink(stream);
        const GpStatus written = sink.write(file.data(), file.size());
        stream_.reset();
        return written;
    }
    // With no stream, the file is opened only after encoding succeeded, so an existing file is
    // replaced only by a whole picture.
    std::unique_ptr<FileSink> sink;
    ENGINE_PROPAGATE(FileSink::open(path_, sink));
    const GpStatus written = sink->write(file.data(), file.size());
    const GpStatus closed = sink->finish();
    // A write failure is reported ahead of a close failure.
    return written != Ok ? written : closed;
}

GpStatus saveFlagOf(const EncoderParameters* parameters, std::optional<std::uint32_t>& flag)
{
    const EncoderParameter* found = findParameter(parameters, encoder_category::SaveFlag);
    if (!found) {
        flag.reset();
        return Ok;
    }
    std::uint32_t value = 0;
    ENGINE_PROPAGATE(singleLong(*found, value));
    flag = value;
    return Ok;
}

} // namespace engine
