#pragma once

#include <gdiplus/flat_types.h>

#include <algorithm>
#include <cmath>

namespace engine {

// One channel's lookup table made from a curve over 0..255: each entry is
// curve(v) rounded and clamped to a byte.
template <typename Curve> void fillTable(BYTE (&table)[256], Curve&& curve)
{
    for (int value = 0; value < 256; ++value) {
        const double mapped = curve(static_cast<double>(value));
        table[value] = static_cast<BYTE>(std::lround(std::clamp(std::isnan(mapped) ? 0.0 : mapped, 0.0, 255.0)));
    }
}

// Tables that leave every channel as it is.
inline ColorLUTParams identityTables()
{
    ColorLUTParams tables;
    const auto same = [](double value) { return value; };
    fillTable(tables.lutB, same);
    fillTable(tables.lutG, same);
    fillTable(tables.lutR, same);
    fillTable(tables.lutA, same);
    return tables;
}

// Contrast around the middle of the range: -100 flattens every value to
// the middle, 100 doubles every distance from it.
inline double contrasted(double value, int level)
{
    return (value - 128.0) * (100.0 + level) / 100.0 + 128.0;
}

// A power curve over 0..1: `exponent` below 1 lightens, above 1 darkens,
// black and white stay.
inline double gammaCurve(double value, double exponent)
{
    return 255.0 * std::pow(value / 255.0, exponent);
}

} // namespace engine
