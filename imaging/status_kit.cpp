/*
 * Holds the process-wide LastStatus and the two functions that write it.
 */
#include "status_kit.h"

namespace quillory {

std::int32_t LastStatus = 0;

GpStatus StoreStatus(GpStatus status)
{
    LastStatus = status;
    return status;
}

bool RefuseArgument()
{
    StoreStatus(InvalidParameter);
    return false;
}

} // namespace quillory
