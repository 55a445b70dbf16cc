/*
 * Funnels every engine failure through one out-of-line call that checks it is not Ok.
 */
#include "failure.h"

#include <cassert>

namespace engine {

GpStatus fail(GpStatus status)
{
    // With NDEBUG defined this check vanishes, and Ok passes through unchanged.
    assert(status != Ok);
    return status;
}

} // namespace engine
