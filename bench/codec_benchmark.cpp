// Decoding and encoding a phone-sized picture through the flat routines,
// each figure set against the library underneath called directly on the same
// file with the same settings, measured in the same run: PNG within 1.2x of
// libpng (zlib's default level, libpng's default adaptive filters, rows as
// B, G, R, A), JPEG within 1.1x of libjpeg (quality 75, 4:2:0, the default
// integer DCT, rows as B, G, R), and BMP of 32bppARGB within 2x of a memcpy
// of the pixels.

#include <gdiplus/flat_api.h>
#include <win32/win32.h>

#include <benchmark/benchmark.h>
#include <jpeglib.h>
#include <png.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr int Width = 1440;
constexpr int Height = 2560;
constexpr std::size_t PixelBytes = static_cast<std::size_t>(Width) * Height * 4;
constexpr int JpegQuality = 75;

using Bytes = std::vector<std::uint8_t>;

const CLSID bmpEncoder{0x557CF400, 0x1A04, 0x11D3, {0x9A, 0x73, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};
const CLSID jpegEncoder{0x557CF401, 0x1A04, 0x11D3, {0x9A, 0x73, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};
const CLSID pngEncoder{0x557CF406, 0x1A04, 0x11D3, {0x9A, 0x73, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};

// A stream over global memory, kept for the whole benchmark so that each
// iteration only rewinds it: a save writes over the block the first save
// grew, a load reads the same bytes again.
class Stream {
public:
    explicit Stream(const Bytes& bytes = {})
    {
        HGLOBAL block = GlobalAlloc(GHND, bytes.size());
        if (!bytes.empty()) {
            std::memcpy(GlobalLock(block), bytes.data(), bytes.size());
            GlobalUnlock(block);
        }
        CreateStreamOnHGlobal(block, 1, &stream_);
    }
    ~Stream()
    {
        if (stream_)
            stream_->lpVtbl->Release(stream_);
    }
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;

    IStream* rewound() const
    {
        stream_->lpVtbl->Seek(stream_, LARGE_INTEGER{0}, STREAM_SEEK_SET, nullptr);
        return stream_;
    }
    // The bytes written so far: from the start to the position.
    Bytes written() const
    {
        ULARGE_INTEGER end{};
        stream_->lpVtbl->Seek(stream_, LARGE_INTEGER{0}, STREAM_SEEK_CUR, &end);
        HGLOBAL block = nullptr;
        GetHGlobalFromStream(stream_, &block);
        const auto* address = static_cast<const std::uint8_t*>(GlobalLock(block));
        Bytes bytes(address, address + end.QuadPart);
        GlobalUnlock(block);
        return bytes;
    }

private:
    IStream* stream_ = nullptr;
};

// A picture like the ones the program makes: two vertical gradients, one a
// column, with rows of small glyph-like strokes over them (sharp edges and
// flat runs, as text on a background gives), opaque, straight BGRA bytes.
std::vector<std::uint32_t> makePicture()
{
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(Width) * Height);
    for (int y = 0; y < Height; ++y) {
        for (int x = 0; x < Width; ++x) {
            const bool left = x < Width / 2;
            const std::uint32_t shade = static_cast<std::uint32_t>(y * 255 / (Height - 1));
            std::uint32_t red = left ? 40 + shade * 180 / 255 : 230 - shade * 120 / 255;
            std::uint32_t green = left ? 90 + shade * 100 / 255 : 60 + shade * 60 / 255;
            std::uint32_t blue = left ? 200 - shade * 150 / 255 : 120 + shade * 100 / 255;
            // Lines of text: 48-pixel lines, 24-pixel cells, each cell a
            // glyph of a few strokes chosen by its position.
            const int line = y / 48;
            const int inLine = y % 48;
            const int cell = x / 24;
            const int inCell = x % 24;
            if (line % 3 != 2 && inLine >= 10 && inLine < 38 && inCell >= 3 && inCell < 21) {
                const unsigned glyph = static_cast<unsigned>(cell * 7 + line * 13) % 23;
                const bool stem = (inCell - 3) / 3 == static_cast<int>(glyph % 6);
                const bool bar = (inLine - 10) / 4 == static_cast<int>(glyph % 7);
                const bool bowl = glyph > 11 && std::abs(inCell - 12) + std::abs(inLine - 24) == 8;
                if (stem || bar || bowl) {
                    red = green = blue = left ? 250 : 20;
                }
            }
            pixels[static_cast<std::size_t>(y) * Width + x] = 0xFF000000u | red << 16 | green << 8 | blue;
        }
    }
    return pixels;
}

// A started engine, the picture as a bitmap, and the files the engine's
// encoders write for it: each decode benchmark reads the same file on both
// sides.
class Fixture {
public:
    Fixture() : pixels_(makePicture())
    {
        GdiplusStartupInput input{};
        input.GdiplusVersion = 1;
        GdiplusStartup(&token_, &input, nullptr);
        GdipCreateBitmapFromScan0(
            Width, Height, Width * 4, PixelFormat32bppARGB, reinterpret_cast<BYTE*>(pixels_.data()), &bitmap_);
        png_ = encode(pngEncoder);
        jpeg_ = encode(jpegEncoder);
        bmp_ = encode(bmpEncoder);
    }
    ~Fixture()
    {
        GdipDisposeImage(bitmap_);
        GdiplusShutdown(token_);
    }

    GpBitmap* bitmap() const { return bitmap_; }
    const std::uint8_t* pixels() const { return reinterpret_cast<const std::uint8_t*>(pixels_.data()); }
    const Bytes& png() const { return png_; }
    const Bytes& jpeg() const { return jpeg_; }
    const Bytes& bmp() const { return bmp_; }

private:
    Bytes encode(const CLSID& encoder) const
    {
        Stream stream;
        if (GdipSaveImageToStream(bitmap_, stream.rewound(), &encoder, nullptr) != Ok)
            return {};
        return stream.written();
    }

    ULONG_PTR token_ = 0;
    std::vector<std::uint32_t> pixels_;
    GpBitmap* bitmap_ = nullptr;
    Bytes png_;
    Bytes jpeg_;
    Bytes bmp_;
};

const Fixture& fixture()
{
    static const Fixture instance;
    return instance;
}

void LoadThroughEngine(benchmark::State& state, const Bytes& file)
{
    if (file.empty()) {
        state.SkipWithError("the engine did not encode the picture");
        return;
    }
    const Stream stream(file);
    for (auto _ : state) {
        GpImage* image = nullptr;
        if (GdipLoadImageFromStream(stream.rewound(), &image) != Ok) {
            state.SkipWithError("load failed");
            return;
        }
        GdipDisposeImage(image);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * PixelBytes));
}

void SaveThroughEngine(benchmark::State& state, const CLSID& encoder)
{
    const Stream stream;
    for (auto _ : state) {
        if (GdipSaveImageToStream(fixture().bitmap(), stream.rewound(), &encoder, nullptr) != Ok) {
            state.SkipWithError("save failed");
            return;
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * PixelBytes));
}

// ---- PNG ----

void PngDecodeEngine(benchmark::State& state)
{
    LoadThroughEngine(state, fixture().png());
}

void PngEncodeEngine(benchmark::State& state)
{
    SaveThroughEngine(state, pngEncoder);
}

struct PngSource {
    const Bytes* file;
    std::size_t position;
};

void readPng(png_structp png, png_bytep target, png_size_t count)
{
    auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
    const std::size_t copied = std::min(count, source->file->size() - source->position);
    std::memcpy(target, source->file->data() + source->position, copied);
    source->position += copied;
    if (copied < count)
        png_error(png, "truncated");
}

void writePng(png_structp png, png_bytep source, png_size_t count)
{
    auto* target = static_cast<Bytes*>(png_get_io_ptr(png));
    target->insert(target->end(), source, source + count);
}

void flushPng(png_structp)
{
}

// libpng's rows as the engine asks for them: 8-bit B, G, R, A.
void PngDecodeLibpng(benchmark::State& state)
{
    const Bytes& file = fixture().png();
    Bytes pixels(PixelBytes);
    std::vector<png_bytep> rows(Height);
    for (int y = 0; y < Height; ++y)
        rows[y] = pixels.data() + static_cast<std::size_t>(y) * Width * 4;
    for (auto _ : state) {
        png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        PngSource source{&file, 0};
        if (setjmp(png_jmpbuf(png))) {
            png_destroy_read_struct(&png, &info, nullptr);
            state.SkipWithError("libpng failed");
            return;
        }
        png_set_read_fn(png, &source, readPng);
        png_read_info(png, info);
        png_set_bgr(png);
        png_read_update_info(png, info);
        if (png_get_rowbytes(png, info) != static_cast<png_size_t>(Width) * 4) {
            png_destroy_read_struct(&png, &info, nullptr);
            state.SkipWithError("unexpected PNG layout");
            return;
        }
        png_read_image(png, rows.data());
        png_read_end(png, nullptr);
        png_destroy_read_struct(&png, &info, nullptr);
        benchmark::DoNotOptimize(pixels.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * PixelBytes));
}

// libpng's defaults (zlib level 6, adaptive filtering over all five
// filters), as the engine's simplified-interface writer uses them.
void PngEncodeLibpng(benchmark::State& state)
{
    const std::uint8_t* pixels = fixture().pixels();
    std::vector<png_bytep> rows(Height);
    for (int y = 0; y < Height; ++y)
        rows[y] = const_cast<png_bytep>(pixels + static_cast<std::size_t>(y) * Width * 4);
    Bytes output;
    output.reserve(fixture().png().size() * 2);
    for (auto _ : state) {
        output.clear();
        png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        if (setjmp(png_jmpbuf(png))) {
            png_destroy_write_struct(&png, &info);
            state.SkipWithError("libpng failed");
            return;
        }
        png_set_write_fn(png, &output, writePng, flushPng);
        png_set_IHDR(png, info, Width, Height, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
            PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        png_set_bgr(png);
        png_write_image(png, rows.data());
        png_write_end(png, info);
        png_destroy_write_struct(&png, &info);
        benchmark::DoNotOptimize(output.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * PixelBytes));
}

// ---- JPEG ----

void JpegDecodeEngine(benchmark::State& state)
{
    LoadThroughEngine(state, fixture().jpeg());
}

void JpegEncodeEngine(benchmark::State& state)
{
    SaveThroughEngine(state, jpegEncoder);
}

// libjpeg's rows as the engine asks for them: B, G, R, the default DCT.
void JpegDecodeLibjpeg(benchmark::State& state)
{
    const Bytes& file = fixture().jpeg();
    Bytes pixels(static_cast<std::size_t>(Width) * Height * 3);
    for (auto _ : state) {
        jpeg_decompress_struct info{};
        jpeg_error_mgr errors{};
        info.err = jpeg_std_error(&errors);
        jpeg_create_decompress(&info);
        jpeg_mem_src(&info, file.data(), static_cast<unsigned long>(file.size()));
        jpeg_read_header(&info, TRUE);
        info.out_color_space = JCS_EXT_BGR;
        jpeg_start_decompress(&info);
        while (info.output_scanline < info.output_height) {
            JSAMPROW row = pixels.data() + static_cast<std::size_t>(info.output_scanline) * Width * 3;
            jpeg_read_scanlines(&info, &row, 1);
        }
        jpeg_finish_decompress(&info);
        jpeg_destroy_decompress(&info);
        benchmark::DoNotOptimize(pixels.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * PixelBytes));
}

// libjpeg's defaults at the engine's default quality, reading the straight
// BGRA words as B, G, R and a skipped byte, as the engine does.
void JpegEncodeLibjpeg(benchmark::State& state)
{
    const std::uint8_t* pixels = fixture().pixels();
    unsigned long capacity = static_cast<unsigned long>(fixture().jpeg().size() * 2);
    auto* output = static_cast<unsigned char*>(std::malloc(capacity));
    for (auto _ : state) {
        jpeg_compress_struct info{};
        jpeg_error_mgr errors{};
        info.err = jpeg_std_error(&errors);
        jpeg_create_compress(&info);
        unsigned long size = capacity;
        jpeg_mem_dest(&info, &output, &size);
        info.image_width = Width;
        info.image_height = Height;
        info.in_color_space = JCS_EXT_BGRX;
        info.input_components = 4;
        jpeg_set_defaults(&info);
        jpeg_set_quality(&info, JpegQuality, TRUE);
        jpeg_start_compress(&info, TRUE);
        while (info.next_scanline < info.image_height) {
            JSAMPROW row = const_cast<JSAMPROW>(pixels + static_cast<std::size_t>(info.next_scanline) * Width * 4);
            jpeg_write_scanlines(&info, &row, 1);
        }
        jpeg_finish_compress(&info);
        jpeg_destroy_compress(&info);
        capacity = std::max(capacity, size);
        benchmark::DoNotOptimize(output);
    }
    std::free(output);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * PixelBytes));
}

// ---- BMP ----

void BmpDecodeEngine(benchmark::State& state)
{
    LoadThroughEngine(state, fixture().bmp());
}

void BmpEncodeEngine(benchmark::State& state)
{
    SaveThroughEngine(state, bmpEncoder);
}

void MemcpyOfThePixels(benchmark::State& state)
{
    const std::uint8_t* source = fixture().pixels();
    Bytes target(PixelBytes);
    for (auto _ : state) {
        std::memcpy(target.data(), source, PixelBytes);
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * PixelBytes));
}

BENCHMARK(PngDecodeEngine)->Unit(benchmark::kMillisecond);
BENCHMARK(PngDecodeLibpng)->Unit(benchmark::kMillisecond);
BENCHMARK(PngEncodeEngine)->Unit(benchmark::kMillisecond);
BENCHMARK(PngEncodeLibpng)->Unit(benchmark::kMillisecond);
BENCHMARK(JpegDecodeEngine)->Unit(benchmark::kMillisecond);
BENCHMARK(JpegDecodeLibjpeg)->Unit(benchmark::kMillisecond);
BENCHMARK(JpegEncodeEngine)->Unit(benchmark::kMillisecond);
BENCHMARK(JpegEncodeLibjpeg)->Unit(benchmark::kMillisecond);
BENCHMARK(BmpDecodeEngine)->Unit(benchmark::kMillisecond);
BENCHMARK(BmpEncodeEngine)->Unit(benchmark::kMillisecond);
BENCHMARK(MemcpyOfThePixels)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
