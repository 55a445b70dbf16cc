/*
 * Shared helpers for the effect tests, all built on the flat API. bitmapOf builds a bitmap from a
 * row-major pixel list and pixelsOf reads one back in the same order. pixelsAre compares the two
 * and reports every mismatching pixel at once. effectOf creates an effect by id and effectWith
 * also sets its parameter record. BitmapOwner and EffectOwner dispose of the bitmap or effect when
 * they leave scope, so an assertion that ends a test early still frees them.
 */
#pragma once

// Owners and helpers for the effect tests: bitmaps made from rows of
// pixels stated in hex, effects made with their parameters.

#include "engine_fixture.h"

#include "effects/effect_ids.h"

#include <gdiplus/flat_api.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace effect_test {

namespace ids = engine::effect_id;

inline std::string hex(ARGB color)
{
    // 16 characters hold "0x", eight hex digits and the terminator.
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", color);
    return text;
}

struct ImageDisposal {
    void operator()(GpImage* image) const { GdipDisposeImage(image); }
};
using BitmapOwner = std::unique_ptr<GpImage, ImageDisposal>;

struct EffectDeletion {
    void operator()(CGpEffect* effect) const { GdipDeleteEffect(effect); }
};
using EffectOwner = std::unique_ptr<CGpEffect, EffectDeletion>;

// A 32bppARGB bitmap `width` wide holding `pixels` row after row.
inline BitmapOwner bitmapOf(int width, const std::vector<ARGB>& pixels, PixelFormat format = PixelFormat32bppARGB)
{
    // Integer division sets the row count, so pixels past the last full row are ignored; width
    // must not be zero.
    const int height = static_cast<int>(pixels.size()) / width;
    GpBitmap* bitmap = nullptr;
    // No pixel buffer is handed over, so the pixels are written one by one below with
    // GdipBitmapSetPixel.
    EXPECT_EQ(GdipCreateBitmapFromScan0(width, height, 0, format, nullptr, &bitmap), Ok);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            EXPECT_EQ(GdipBitmapSetPixel(bitmap, x, y, pixels[y * width + x]), Ok);
    }
    return BitmapOwner(bitmap);
}

inline std::vector<ARGB> pixelsOf(GpBitmap* bitmap)
{
    UINT width = 0;
    UINT height = 0;
    EXPECT_EQ(GdipGetImageWidth(bitmap, &width), Ok);
    EXPECT_EQ(GdipGetImageHeight(bitmap, &height), Ok);
    // Pixels are read back row-major into the same layout bitmapOf takes, so expected and actual
    // lists index alike.
    std::vector<ARGB> pixels(width * height);
    for (UINT y = 0; y < height; ++y) {
        for (UINT x = 0; x < width; ++x)
            EXPECT_EQ(GdipBitmapGetPixel(bitmap, x, y, &pixels[y * width + x]), Ok);
    }
    return pixels;
}

// Every mismatch with its x, y, expected and actual colour.
inline ::testing::AssertionResult pixelsAre(GpBitmap* bitmap, int width, const std::vector<ARGB>& expected)
{
    const std::vector<ARGB> actual = pixelsOf(bitmap);
    // A size mismatch is reported first; comparing element by element would otherwise index past
    // the shorter list.
    if (actual.size() != expected.size())
        return ::testing::AssertionFailure() << "the bitmap holds " << actual.size() << " pixels";
    std::string report;
    for (std::size_t index = 0; index < actual.size(); ++index) {
        if (actual[index] != expected[index]) {
            // The index is split by width, e.g. index 5 at width 4 is x 1, y 1.
            report += "\n  at x " + std::to_string(index % width) + ", y " + std::to_string(index / width) +
                ": expected " + hex(expected[index]) + ", actual " + hex(actual[index]);
        }
    }
    if (report.empty())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << report;
}

inline EffectOwner effectOf(const GUID& id)
{
    CGpEffect* effect = nullptr;
    EXPECT_EQ(GdipCreateEffect(id, &effect), Ok);
    return EffectOwner(effect);
}

// The record's address and sizeof are passed as-is, so Record must be the parameter struct the
// effect id expects.
template <typename Record> EffectOwner effectWith(const GUID& id, const Record& record)
{
    EffectOwner effect = effectOf(id);
    EXPECT_EQ(GdipSetEffectParameters(effect.get(), &record, sizeof record), Ok);
    return effect;
}

} // namespace effect_test
