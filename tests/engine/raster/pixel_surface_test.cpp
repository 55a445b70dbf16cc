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

// A run written into a 4-bit surface from inside a byte keeps the other
// nibble of the bytes it shares and takes the nearest entry of the
// surface's own palette.
TEST(PixelSurface, WritingARunKeepsTheNeighboursBitsAndUsesItsOwnPalette)
{
    std::shared_ptr<PixelSurface> surface;
    ASSERT_EQ(PixelSurface::allocate(6, 1, pixelFormat(PixelFormat4bppIndexed), surface), Ok);
    surface->setPalette(Palette{0, {0xFF112233, 0xFF332211, 0xFF405060, 0xFF605040}});
    const std::uint8_t before[] = {0x01, 0x23, 0x10};
    std::memcpy(surface->writableRow(0).data(), before, sizeof before);

    // Near entries 3, 0 and 1, none of them exactly.
    const ARGB run[] = {0xFF5F4F3F, 0xFF102132, 0xFF342312};
    surface->writePixels(0, 1, 3, run);

    const std::uint8_t* row = surface->row(0);
    EXPECT_EQ(row[0], 0x03u) << "the left pixel of the first byte is kept";
    EXPECT_EQ(row[1], 0x01u);
    EXPECT_EQ(row[2], 0x10u) << "the pixels after the run are kept";
}

} // namespace
} // namespace engine
