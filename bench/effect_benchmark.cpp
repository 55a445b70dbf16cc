// A Gaussian blur of a phone-sized picture at a small and a large radius.
// The blur is built from running sums, so its cost follows the pixels and
// not the radius: the two figures, measured in one run, should stay within
// 1.5x of each other.

#include <gdiplus/flat_api.h>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace {

// {633C80A4-1843-482B-9EF2-BE2834C5FDD4}, the blur's class id.
constexpr GUID BlurClassId{0x633C80A4, 0x1843, 0x482B, {0x9E, 0xF2, 0xBE, 0x28, 0x34, 0xC5, 0xFD, 0xD4}};

void BlurAt(benchmark::State& state, float radius)
{
    constexpr int width = 1440;
    constexpr int height = 2560;
    GdiplusStartupInput input{};
    input.GdiplusVersion = 1;
    ULONG_PTR token = 0;
    if (GdiplusStartup(&token, &input, nullptr) != Ok) {
        state.SkipWithError("GdiplusStartup failed");
        return;
    }
    // Stripes and a gradient, so no row or column is uniform.
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            pixels[static_cast<std::size_t>(y) * width + x] =
                0xFF000000u | (x & 0xFF) << 16 | (y & 0xFF) << 8 | ((x / 7 + y / 5) % 2 ? 0xFFu : 0x00u);
    }
    GpBitmap* bitmap = nullptr;
    CGpEffect* blur = nullptr;
    const BlurParams parameters{radius, FALSE};
    if (GdipCreateBitmapFromScan0(
            width, height, width * 4, PixelFormat32bppARGB, reinterpret_cast<BYTE*>(pixels.data()), &bitmap) != Ok ||
        GdipCreateEffect(BlurClassId, &blur) != Ok ||
        GdipSetEffectParameters(blur, &parameters, sizeof parameters) != Ok) {
        state.SkipWithError("the bitmap or the blur could not be made");
    } else {
        for (auto _ : state) {
            if (GdipBitmapApplyEffect(bitmap, blur, nullptr, FALSE, nullptr, nullptr) != Ok) {
                state.SkipWithError("GdipBitmapApplyEffect failed");
                break;
            }
            benchmark::DoNotOptimize(pixels.data());
        }
    }
    if (blur)
        GdipDeleteEffect(blur);
    if (bitmap)
        GdipDisposeImage(bitmap);
    GdiplusShutdown(token);
}

BENCHMARK_CAPTURE(BlurAt, radius5, 5.0f)->Name("BM_Blur/1440x2560/radius5")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BlurAt, radius50, 50.0f)->Name("BM_Blur/1440x2560/radius50")->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
