#include "codecs/image_files.h"

#include "codecs/codec_table.h"
#include "codecs/file_path.h"
#include "codecs/file_sink.h"
#include "codecs/memory_sink.h"
#include "codecs/stream_sink.h"
#include "codecs/whole_file_reader.h"
#include "core/failure.h"

#include <string>
#include <vector>

namespace engine {

namespace {

GpStatus decode(const std::vector<std::uint8_t>& file, std::unique_ptr<Bitmap>& result)
{
    const Codec* decoder = findDecoder(file);
    if (!decoder)
        return fail(OutOfMemory);
    if (!decoder->decode)
        return fail(NotImplemented);
    return decoder->decode(file, result);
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

} // namespace

GpStatus loadImage(IStream* stream, std::unique_ptr<Bitmap>& result)
{
    if (!stream)
        return fail(InvalidParameter);
    std::vector<std::uint8_t> file;
    ENGINE_PROPAGATE(readWholeStream(stream, file));
    return decode(file, result);
}

GpStatus loadImage(const WCHAR* filename, std::unique_ptr<Bitmap>& result)
{
    std::string path;
    ENGINE_PROPAGATE(pathFromWide(filename, path));
    std::vector<std::uint8_t> file;
    ENGINE_PROPAGATE(readWholeFile(path, file));
    return decode(file, result);
}

GpStatus saveImage(Image& image, IStream* stream, const CLSID* encoder, const EncoderParameters* parameters)
{
    if (!stream)
        return fail(InvalidParameter);
    Bitmap* bitmap = nullptr;
    const Codec* codec = nullptr;
    ENGINE_PROPAGATE(findEncoding(image, encoder, bitmap, codec));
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

} // namespace engine
