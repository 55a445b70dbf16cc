#include "image/pixel_surface.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace engine {
namespace {

std::shared_ptr<PixelSurface> describedSurface(int width, int height)
{
    std::shared_ptr<PixelSurface> surface;
    EXPECT_EQ(PixelSurface::allocate(width, height, pixelFormat(PixelFormat32bppARGB), surface), Ok);
    return surface;
}

// Regression: the description ends when its last row is written, and a
// walk over rows that ended it went on reading the bookkeeping of the rows
// after it (found by fuzzing text drawing).
TEST(PixelSurface, RowsWrittenOutOfOrderEndTheDescriptionOnce)
{
    const auto surface = describedSurface(3, 4);
    ASSERT_TRUE(surface->deferOpaqueFill(DeviceBox{0, 0, 3, 4}, 0xFF102030));
    std::memset(surface->writableRow(2).data(), 0x11, surface->rowBytes());
    std::memset(surface->writableRow(3).data(), 0x22, surface->rowBytes());

    const Canvas canvas = surface->canvas(DeviceBox{0, 0, 3, 4});
    ASSERT_NE(canvas.pixels, nullptr);
    EXPECT_EQ(surface->pixel(0, 0), 0xFF102030u) << "a described row is written with its fill";
    EXPECT_EQ(surface->pixel(2, 1), 0xFF102030u);
    EXPECT_EQ(surface->pixel(1, 2), 0x11111111u) << "a row written before keeps its bytes";
    EXPECT_EQ(surface->pixel(1, 3), 0x22222222u);
}

TEST(PixelSurface, WholeBufferAccessAfterSomeRowsWritesTheRest)
{
    const auto surface = describedSurface(2, 3);
    std::memset(surface->writableRow(1).data(), 0x7F, surface->rowBytes());
    const PixelSurface::Rows rows = surface->writablePixels();
    for (int y = 0; y < 3; ++y) {
        std::uint32_t first = 0;
        std::memcpy(&first, rows.scan0 + y * rows.stride, sizeof first);
        EXPECT_EQ(first, y == 1 ? 0x7F7F7F7Fu : 0u) << "row " << y;
    }
}

} // namespace
} // namespace engine
