// Turning a phone-sized 32bppARGB picture by a quarter turn through the flat
// routine, set against a memcpy of the same bytes measured in the same run:
// the turn is to stay within 4x of the copy.

#include <gdiplus/flat_api.h>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

constexpr int Width = 1440;
constexpr int Height = 2560;
constexpr std::size_t Bytes = static_cast<std::size_t>(Width) * Height * 4;

void MemcpySameBytes(benchmark::State& state)
{
    std::vector<std::uint8_t> from(Bytes, 0x5A);
    std::vector<std::uint8_t> to(Bytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), Bytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * Bytes);
}

void RotateFlip90(benchmark::State& state)
{
    GdiplusStartupInput input{};
    input.GdiplusVersion = 1;
    ULONG_PTR token = 0;
    GdiplusStartup(&token, &input, nullptr);
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(Width) * Height);
    for (std::size_t index = 0; index < pixels.size(); ++index)
        pixels[index] = static_cast<std::uint32_t>(index * 2654435761u);
    GpBitmap* bitmap = nullptr;
    // The pixels are copied in, so the bitmap owns memory the turn replaces.
    GdipCreateBitmapFromScan0(Width, Height, 0, PixelFormat32bppARGB, nullptr, &bitmap);
    BitmapData data{};
    data.Width = Width;
    data.Height = Height;
    data.Stride = Width * 4;
    data.PixelFormat = PixelFormat32bppARGB;
    data.Scan0 = pixels.data();
    GpRect all{0, 0, Width, Height};
    GdipBitmapLockBits(bitmap, &all, ImageLockModeWrite | ImageLockModeUserInputBuf, PixelFormat32bppARGB, &data);
    GdipBitmapUnlockBits(bitmap, &data);
    for (auto _ : state) {
        if (GdipImageRotateFlip(bitmap, Rotate90FlipNone) != Ok) {
            state.SkipWithError("GdipImageRotateFlip failed");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * Bytes);
    GdipDisposeImage(bitmap);
    GdiplusShutdown(token);
}

} // namespace

BENCHMARK(MemcpySameBytes)->Unit(benchmark::kMillisecond);
BENCHMARK(RotateFlip90)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
