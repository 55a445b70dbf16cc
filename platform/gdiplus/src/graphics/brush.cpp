/*
 * Clones a solid brush into `copy` with the same colour.
 */
#include "graphics/brush.h"

namespace engine {

GpStatus SolidBrush::clone(std::unique_ptr<Brush>& copy) const
{
    copy = std::make_unique<SolidBrush>(color_);
    return Ok;
}

} // namespace engine
