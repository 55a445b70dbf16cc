#pragma once

// Where the engine's failures are made. Every status other than Ok that a
// routine answers passes through `fail`, so one breakpoint there sees where
// any failure comes from.

#include <gdiplus/flat_types.h>

namespace engine {

// Returns `status`, which must not be Ok. Kept out of line on purpose: a
// debugger's breakpoint on it catches every failure the engine answers.
[[gnu::noinline]] GpStatus fail(GpStatus status);

} // namespace engine

// Evaluates `expression` (a GpStatus) and returns it from the calling function
// unless it is Ok. The failure was made by whoever answered it, so it is
// passed on as it is.
#define ENGINE_PROPAGATE(expression)                                                                                   \
    do {                                                                                                               \
        if (const GpStatus propagatedStatus_ = (expression); propagatedStatus_ != Ok)                                  \
            return propagatedStatus_;                                                                                  \
    } while (false)
