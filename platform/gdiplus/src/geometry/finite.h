#pragma once

#include <gdiplus/flat_types.h>

#include <cmath>
#include <initializer_list>

namespace engine {

// Whether every value is a finite number. A transform built from an infinite
// or NaN argument would turn every later coordinate into infinity or NaN, so
// the routines that build one from numbers refuse such arguments.
inline bool allFinite(std::initializer_list<REAL> values)
{
    for (REAL value : values) {
        if (!std::isfinite(value))
            return false;
    }
    return true;
}

} // namespace engine
