/*
 * Releases an effect's remaining auxiliary data through the platform's allocator.
 */
#include "effect.h"

#include "gdiplus_binding.h"

namespace quillory {

Effect::~Effect()
{
    if (AuxData)
        Flat().GdipFree(AuxData);
}

} // namespace quillory
