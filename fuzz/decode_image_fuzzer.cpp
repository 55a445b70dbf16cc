// Decodes arbitrary bytes as a picture, from a stream and from a file, then
// reads everything a program could read from the result and writes it out
// again as BMP and PNG. Built once for each of BMP, PNG, JPEG, GIF and TIFF, each with a
// corpus of its own files; the engine picks the decoder by the bytes, so any
// target reaches every decoder once a mutation finds another signature.
//
// Beyond the sanitizers' checks, the target aborts when the two ways of
// loading disagree, when a decoded image or one of its frames cannot answer
// about itself, and when a lossless re-encoding does not decode to the same
// opaque pixels.

#include "fuzz_support.h"
#include "image_examination.h"

#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

namespace quillory::fuzz {
namespace {

// Pictures larger than this are examined but not re-encoded: their encoding
// costs far more than their decoding and finds nothing the small ones miss.
constexpr std::uint64_t LargestPixelsReencoded = std::uint64_t{1} << 20;

enum class EncodedFormat { Bmp, Png };

GUID FormatGuid(EncodedFormat format)
{
    struct NamedFormat {
        const char* name;
        GUID guid;
    };
    static const NamedFormat formats[] = {
#define QUILLORY_IMAGE_FORMAT(name, d1, d2, d3, b0, b1, b2, b3, b4, b5, b6, b7)                                        \
    {#name, GUID{d1, d2, d3, {b0, b1, b2, b3, b4, b5, b6, b7}}},
#include <gdiplus/image_formats.def>
#undef QUILLORY_IMAGE_FORMAT
    };
    const std::string wanted = format == EncodedFormat::Bmp ? "BMP" : "PNG";
    for (const NamedFormat& known : formats) {
        if (known.name == wanted)
            return known.guid;
    }
    Fail("the format table lacks " + wanted);
}

CLSID EncoderFor(EncodedFormat format)
{
    UINT count = 0;
    UINT bytes = 0;
    Expect(GdipGetImageEncodersSize(&count, &bytes) == Ok, "GdipGetImageEncodersSize failed");
    std::vector<std::uint8_t> storage(bytes);
    auto* encoders = reinterpret_cast<ImageCodecInfo*>(storage.data());
    Expect(GdipGetImageEncoders(count, bytes, encoders) == Ok, "GdipGetImageEncoders failed");
    const GUID wanted = FormatGuid(format);
    for (UINT index = 0; index < count; ++index) {
        if (SameGuid(encoders[index].FormatID, wanted))
            return encoders[index].Clsid;
    }
    Fail("no encoder for a format the engine must write");
}

// One file per fuzzing process, rewritten for each input and removed when
// the process ends normally.
class ScratchFile {
public:
    ScratchFile()
    {
        char pattern[] = "/tmp/quillory-fuzz-XXXXXX";
        int descriptor = mkstemp(pattern);
        Expect(descriptor >= 0, "mkstemp failed");
        close(descriptor);
        path_ = pattern;
        widePath_ = WideText(path_);
    }
    ~ScratchFile() { unlink(path_.c_str()); }
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;

    const WCHAR* write(const std::uint8_t* data, std::size_t size)
    {
        std::ofstream file(path_, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        file.close();
        Expect(file.good(), "cannot write the scratch file " + path_);
        return widePath_.data();
    }

private:
    std::string path_;
    std::vector<WCHAR> widePath_;
};

struct Decoded {
    GpStatus status = GenericError;
    ImageOwner image;
};

Decoded DecodeFromStream(IStream* stream)
{
    GpImage* image = nullptr;
    Decoded decoded;
    decoded.status = GdipLoadImageFromStream(stream, &image);
    decoded.image.reset(image);
    Expect((decoded.status == Ok) == (image != nullptr), "GdipLoadImageFromStream's image and status disagree");
    return decoded;
}

Decoded DecodeFromFile(const WCHAR* path)
{
    GpBitmap* bitmap = nullptr;
    Decoded decoded;
    decoded.status = GdipCreateBitmapFromFile(path, &bitmap);
    decoded.image.reset(bitmap);
    Expect((decoded.status == Ok) == (bitmap != nullptr), "GdipCreateBitmapFromFile's bitmap and status disagree");
    return decoded;
}

void ExpectSameFacts(const ImageFacts& expected, const ImageFacts& actual, const std::string& what)
{
    Expect(actual.width == expected.width && actual.height == expected.height, what + ": sizes differ");
    Expect(actual.pixelFormat == expected.pixelFormat, what + ": pixel formats differ");
    Expect(actual.flags == expected.flags, what + ": flags differ");
    Expect(SameGuid(actual.rawFormat, expected.rawFormat), what + ": raw formats differ");
    Expect(actual.pixels == expected.pixels, what + ": pixels differ");
}

// Writes the image with a lossless encoder and decodes the result: the size
// must survive, and so must every opaque pixel examined. (Translucent pixels
// may legitimately change where a format stores premultiplied colour.)
void ExpectLosslessRoundTrip(GpImage* image, const ImageFacts& facts, EncodedFormat format)
{
    static const CLSID bmpEncoder = EncoderFor(EncodedFormat::Bmp);
    static const CLSID pngEncoder = EncoderFor(EncodedFormat::Png);
    const char* name = format == EncodedFormat::Bmp ? "BMP" : "PNG";
    StreamOwner stream = EmptyStream();
    const CLSID& encoder = format == EncodedFormat::Bmp ? bmpEncoder : pngEncoder;
    GpStatus saved = GdipSaveImageToStream(image, stream.get(), &encoder, nullptr);
    if (saved != Ok)
        return;
    LARGE_INTEGER start{0};
    Expect(stream->lpVtbl->Seek(stream.get(), start, STREAM_SEEK_SET, nullptr) == S_OK, "Seek to 0 failed");
    Decoded again = DecodeFromStream(stream.get());
    Expect(again.status == Ok,
        std::string("the engine cannot decode its own ") + name + " (status " + std::to_string(again.status) + ")");
    ImageFacts reread = Examine(again.image.get());
    Expect(reread.width == facts.width && reread.height == facts.height,
        std::string("re-encoding as ") + name + " changed the size");
    for (std::size_t index = 0; index < facts.pixels.size(); ++index) {
        ARGB original = facts.pixels[index];
        if ((original >> 24) != 0xFF)
            continue;
        if (reread.pixels[index] != original) {
            char message[160];
            std::snprintf(message, sizeof message,
                "re-encoding as %s changed the opaque pixel (%zu, %zu): %08X became %08X", name,
                index % facts.columnsRead, index / facts.columnsRead, original, reread.pixels[index]);
            Fail(message);
        }
    }
}

// Selects frames along the image's own dimension, the first few and the
// last, as a viewer stepping through an animation or a document would: each
// selection succeeds or answers a status, and a selected frame answers about
// itself. An index past the last is refused for an image of several frames.
void ExamineFrames(GpImage* image)
{
    constexpr UINT FramesExamined = 4;
    GUID dimension{};
    Expect(GdipImageGetFrameDimensionsList(image, &dimension, 1) == Ok, "GdipImageGetFrameDimensionsList failed");
    UINT count = 0;
    Expect(GdipImageGetFrameCount(image, &dimension, &count) == Ok && count > 0,
        "a decoded image has no frames along its own dimension");
    if (count < 2)
        return;
    Expect(GdipImageSelectActiveFrame(image, &dimension, count) == InvalidParameter,
        "selecting a frame past the last was not refused");
    std::vector<UINT> indices;
    for (UINT index = 0; index < std::min(count, FramesExamined); ++index)
        indices.push_back(index);
    if (count > FramesExamined)
        indices.push_back(count - 1);
    for (UINT index : indices) {
        if (GdipImageSelectActiveFrame(image, &dimension, index) == Ok)
            Examine(image);
    }
}

} // namespace
} // namespace quillory::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace quillory::fuzz;
    StartEngineOnce();
    static ScratchFile scratch;

    StreamOwner stream = StreamOverBytes(data, size);
    Decoded fromStream = DecodeFromStream(stream.get());
    Decoded fromFile = DecodeFromFile(scratch.write(data, size));
    // Both ways of loading share one decoder, so one cannot succeed where the
    // other fails.
    Expect((fromStream.status == Ok) == (fromFile.status == Ok),
        "loading from a stream gave status " + std::to_string(fromStream.status) + " but from a file " +
            std::to_string(fromFile.status));
    if (fromStream.status != Ok)
        return 0;

    ImageFacts facts = Examine(fromStream.image.get());
    ExpectSameFacts(facts, Examine(fromFile.image.get()), "loading from a stream and from a file");
    fromFile.image.reset();

    if (std::uint64_t{facts.width} * facts.height <= LargestPixelsReencoded) {
        ExpectLosslessRoundTrip(fromStream.image.get(), facts, EncodedFormat::Bmp);
        ExpectLosslessRoundTrip(fromStream.image.get(), facts, EncodedFormat::Png);
    }
    ExamineFrames(fromStream.image.get());
    return 0;
}
