#include "codecs/image_files.h"

#include "codecs/bmp_codec.h"
#include "codecs/codec_table.h"
#include "codecs/colour_management.h"
#include "codecs/file_path.h"
#include "codecs/file_sink.h"
#include "codecs/memory_sink.h"
#include "codecs/multi_frame_save.h"
#include "codecs/stream_sink.h"
#include "codecs/whole_file_reader.h"
#include "core/failure.h"
#include "image/page_source.h"

#include <optional>
#include <string>
#include <vector>

namespace engine {

namespace {

// The frames of a colour-managed load: each frame, when selected, is
// converted to sRGB as the first one was.
class ConvertedPages final : public PageSource {
public:
    explicit ConvertedPages(std::shared_ptr<const PageSource> pages) : pages_(std::move(pages)) { }

    UINT count() const override { return pages_->count(); }
    GUID dimension() const override { return pages_->dimension(); }
    GpStatus decode(UINT index, std::unique_ptr<Bitmap>& result) const override
    {
        std::unique_ptr<Bitmap> page;
        ENGINE_PROPAGATE(pages_->decode(index, page));
        ENGINE_PROPAGATE(convertToSrgb(*page));
        result = std::move(page);
        return Ok;
    }

private:
    std::shared_ptr<const PageSource> pages_;
};

// Converts a decoded bitmap's colours, and those of its other frames, as
// `colours` asks, then hands it over.
GpStatus deliver(std::unique_ptr<Bitmap> decoded, ColourHandling colours, std::unique_ptr<Bitmap>& result)
{
    if (colours == ColourHandling::ToSrgb) {
        ENGINE_PROPAGATE(convertToSrgb(*decoded));
        if (decoded->pages())
            decoded->setPages(std::make_shared<ConvertedPages>(decoded->pages()));
    }
    result = std::move(decoded);
    return Ok;
}

GpStatus decode(const ReadBytes& file, ColourHandling colours, std::unique_ptr<Bitmap>& result)
{
    const Codec* decoder = findDecoder(file);
    if (!decoder)
        return fail(OutOfMemory);
    if (!decoder->decode)
        return fail(NotImplemented);
    std::unique_ptr<Bitmap> decoded;
    ENGINE_PROPAGATE(decoder->decode(file, decoded));
    return deliver(std::move(decoded), colours, result);
}

// The encoder `clsid` names and the bitmap `image` is, or the status
// refusing them.
GpStatus findEncoding(Image& image, const CLSID* clsid, Bitmap*& bitmap, const Codec*& encoder)
{
    if (!clsid)
        return fail(InvalidParameter);
    encoder = findEncoder(*clsid);
    if (!encoder)
        return fail(InvalidParameter);
    bitmap = dynamic_cast<Bitmap*>(&image);
    if (!bitmap || !encoder->encode)
        return fail(NotImplemented);
    return Ok;
}

GpStatus encode(const Codec& codec, Bitmap& bitmap, const EncoderParameters* parameters, ByteSink& sink)
{
    if (codec.encodeWithParameters)
        return codec.encodeWithParameters(bitmap, parameters, sink);
    return codec.encode(bitmap, sink);
}

// Begins the save of several frames when the parameters ask for one and the
// encoder's format holds several: `began` tells whether it did, and the
// status is then the save's. `destination` makes the save once the first
// frame is encoded.
template <typename MakeSave>
GpStatus beginMultiFrameSave(Image& image, Bitmap& bitmap, const Codec& codec, const EncoderParameters* parameters,
    MakeSave&& destination, bool& began)
{
    began = false;
    std::unique_ptr<FrameWriter> writer = createFrameWriter(codec);
    if (!writer)
        return Ok;
    std::optional<std::uint32_t> flag;
    ENGINE_PROPAGATE(saveFlagOf(parameters, flag));
    if (flag != EncoderValueMultiFrame)
        return Ok;
    began = true;
    ENGINE_PROPAGATE(writer->addFrame(bitmap, parameters));
    // A new save of the image ends the one before it, whose file is then
    // complete with the frames it had.
    std::unique_ptr<MultiFrameSave> previous = std::move(image.multiFrameSave());
    if (previous && !previous->failed())
        previous->finish();
    image.multiFrameSave() = destination(std::move(writer));
    return Ok;
}

// Ends the save `image` holds, which is gone afterwards whatever happens.
GpStatus endSave(Image& image)
{
    std::unique_ptr<MultiFrameSave> save = std::move(image.multiFrameSave());
    return save->finish();
}

} // namespace

GpStatus loadImage(IStream* stream, std::unique_ptr<Bitmap>& result, ColourHandling colours)
{
    if (!stream)
        return fail(InvalidParameter);
    std::unique_ptr<Bitmap> decoded;
    // A BMP whose rows are stored as the bitmap keeps them is read from the
    // stream straight into the bitmap: a large picture is copied once.
    bool streamed = false;
    std::unique_ptr<Bitmap> rows;
    ENGINE_PROPAGATE(decodeBmpFromStream(stream, rows, streamed));
    if (streamed) {
        ENGINE_PROPAGATE(deliver(std::move(rows), colours, decoded));
    } else {
        ReadBytes file;
        ENGINE_PROPAGATE(readWholeStream(stream, file));
        ENGINE_PROPAGATE(decode(file, colours, decoded));
    }
    decoded->holdStream(stream);
    result = std::move(decoded);
    return Ok;
}

GpStatus loadImage(const WCHAR* filename, std::unique_ptr<Bitmap>& result, ColourHandling colours)
{
    std::string path;
    ENGINE_PROPAGATE(pathFromWide(filename, path));
    ReadBytes file;
    ENGINE_PROPAGATE(readWholeFile(path, file));
    return decode(file, colours, result);
}

GpStatus saveImage(Image& image, IStream* stream, const CLSID* encoder, const EncoderParameters* parameters)
{
    if (!stream)
        return fail(InvalidParameter);
    Bitmap* bitmap = nullptr;
    const Codec* codec = nullptr;
    ENGINE_PROPAGATE(findEncoding(image, encoder, bitmap, codec));
    bool began = false;
    const GpStatus multiFrame = beginMultiFrameSave(
        image, *bitmap, *codec, parameters,
        [&](std::unique_ptr<FrameWriter> writer) {
            return std::make_unique<MultiFrameSave>(std::move(writer), stream);
        },
        began);
    if (began || multiFrame != Ok)
        return multiFrame;
    StreamSink sink(stream);
    return encode(*codec, *bitmap, parameters, sink);
}

GpStatus saveImage(Image& image, const WCHAR* filename, const CLSID* encoder, const EncoderParameters* parameters)
{
    Bitmap* bitmap = nullptr;
    const Codec* codec = nullptr;
    ENGINE_PROPAGATE(findEncoding(image, encoder, bitmap, codec));
    std::string path;
    ENGINE_PROPAGATE(pathFromWide(filename, path));
    bool began = false;
    const GpStatus multiFrame = beginMultiFrameSave(
        image, *bitmap, *codec, parameters,
        [&](std::unique_ptr<FrameWriter> writer) { return std::make_unique<MultiFrameSave>(std::move(writer), path); },
        began);
    if (began || multiFrame != Ok)
        return multiFrame;
    // The picture is encoded before the file is opened: a refused parameter
    // or a failing encoder must not leave an existing file truncated.
    MemorySink encoded;
    ENGINE_PROPAGATE(encode(*codec, *bitmap, parameters, encoded));
    std::unique_ptr<FileSink> sink;
    ENGINE_PROPAGATE(FileSink::open(path, sink));
    const GpStatus written = sink->write(encoded.bytes().data(), encoded.bytes().size());
    const GpStatus finished = sink->finish();
    return written != Ok ? written : finished;
}

GpStatus saveAdd(Image& image, Image& frame, const EncoderParameters* parameters)
{
    if (!parameters)
        return fail(InvalidParameter);
    MultiFrameSave* save = image.multiFrameSave().get();
    if (!save)
        return fail(Win32Error);
    std::optional<std::uint32_t> flag;
    ENGINE_PROPAGATE(saveFlagOf(parameters, flag));
    if (flag == EncoderValueFlush)
        return endSave(image);
    if (flag && *flag != EncoderValueLastFrame && *flag != save->dimensionValue())
        return fail(InvalidParameter);
    auto* bitmap = dynamic_cast<Bitmap*>(&frame);
    if (!bitmap)
        return fail(NotImplemented);
    const GpStatus added = save->add(*bitmap, parameters);
    if (added != Ok) {
        if (save->failed())
            image.multiFrameSave().reset();
        return added;
    }
    if (flag == EncoderValueLastFrame)
        return endSave(image);
    return Ok;
}

} // namespace engine
