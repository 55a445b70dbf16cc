// Pixel access on a phone-sized 32bppARGB picture, each figure set against
// a memcpy of the same bytes measured in the same run: locks converting to
// 24bppRGB and 32bppPARGB and their unlocks back within 2x of the copy, a
// clone of the whole area in its own format within 1.5x, and GetPixel
// through the flat routine within 40 ns a call.

#include <gdiplus/flat_api.h>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

constexpr int Width = 1440;
constexpr int Height = 2560;
constexpr std::size_t Bytes = static_cast<std::size_t>(Width) * Height * 4;

// A started engine and a bitmap whose pixels vary in every channel,
// translucent ones included, so no conversion takes an opaque shortcut.
class Picture {
public:
    Picture()
    {
        GdiplusStartupInput input{};
        input.GdiplusVersion = 1;
        GdiplusStartup(&token_, &input, nullptr);
        pixels_.resize(static_cast<std::size_t>(Width) * Height);
        for (std::size_t index = 0; index < pixels_.size(); ++index)
            pixels_[index] = static_cast<std::uint32_t>(index * 2654435761u) | 0x01000000u;
        GdipCreateBitmapFromScan0(
            Width, Height, Width * 4, PixelFormat32bppARGB, reinterpret_cast<BYTE*>(pixels_.data()), &bitmap_);
    }
    ~Picture()
    {
        GdipDisposeImage(bitmap_);
        GdiplusShutdown(token_);
    }
    GpBitmap* bitmap() const { return bitmap_; }

private:
    ULONG_PTR token_ = 0;
    std::vector<std::uint32_t> pixels_;
    GpBitmap* bitmap_ = nullptr;
};

void MemcpyOfTheBitmapsBytes(benchmark::State& state)
{
    std::vector<std::uint8_t> source(Bytes, 0x5A), target(Bytes);
    for (auto _ : state) {
        std::memcpy(target.data(), source.data(), Bytes);
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * Bytes));
}

void LockAs(benchmark::State& state, PixelFormat format, UINT flags)
{
    Picture picture;
    for (auto _ : state) {
        BitmapData data{};
        if (GdipBitmapLockBits(picture.bitmap(), nullptr, flags, format, &data) != Ok ||
            GdipBitmapUnlockBits(picture.bitmap(), &data) != Ok) {
            state.SkipWithError("lock failed");
            return;
        }
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * Bytes));
}

void ReadLockAs24bppRGB(benchmark::State& state)
{
    LockAs(state, PixelFormat24bppRGB, ImageLockModeRead);
}
void ReadLockAs32bppPARGB(benchmark::State& state)
{
    LockAs(state, PixelFormat32bppPARGB, ImageLockModeRead);
}
// A write-only lock converts nothing on lock, so it measures the unlock.
void UnlockBackFrom24bppRGB(benchmark::State& state)
{
    LockAs(state, PixelFormat24bppRGB, ImageLockModeWrite);
}
void UnlockBackFrom32bppPARGB(benchmark::State& state)
{
    LockAs(state, PixelFormat32bppPARGB, ImageLockModeWrite);
}

void CloneWholeArea(benchmark::State& state)
{
    Picture picture;
    for (auto _ : state) {
        GpBitmap* copy = nullptr;
        if (GdipCloneBitmapAreaI(0, 0, Width, Height, PixelFormat32bppARGB, picture.bitmap(), &copy) != Ok) {
            state.SkipWithError("clone failed");
            return;
        }
        GdipDisposeImage(copy);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * Bytes));
}

void GetEveryPixel(benchmark::State& state)
{
    Picture picture;
    for (auto _ : state) {
        ARGB sum = 0;
        for (int y = 0; y < Height; y += 16)
            for (int x = 0; x < Width; ++x) {
                ARGB color = 0;
                GdipBitmapGetPixel(picture.bitmap(), x, y, &color);
                sum += color;
            }
        benchmark::DoNotOptimize(sum);
    }
    // One call per item: the figure to read is the time per item.
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * Width * (Height / 16));
}

BENCHMARK(MemcpyOfTheBitmapsBytes)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadLockAs24bppRGB)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadLockAs32bppPARGB)->Unit(benchmark::kMillisecond);
BENCHMARK(UnlockBackFrom24bppRGB)->Unit(benchmark::kMillisecond);
BENCHMARK(UnlockBackFrom32bppPARGB)->Unit(benchmark::kMillisecond);
BENCHMARK(CloneWholeArea)->Unit(benchmark::kMillisecond);
BENCHMARK(GetEveryPixel)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
